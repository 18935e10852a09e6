#include "TMemo.h"

#include "TApplication.h"

TMemo::TMemo(QWidget* parent, const QString& name) : TControl<QPlainTextEdit>(parent) {
    setObjectName(name);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (const TNotifyEvent handler = OnChange)
            Application()->Guard(this, [&] { handler(this); });
    });
}

QStringList TMemo::Lines() const {
    return toPlainText().split(QLatin1Char('\n'));
}
