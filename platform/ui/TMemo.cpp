#include "TMemo.h"

#include "TApplication.h"

#include <QTextCursor>

TMemo::TMemo(QWidget* parent, const QString& name) : TControl<QPlainTextEdit>(parent) {
    setObjectName(name);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // A cut changes the text again, and that change tells OnChange.
        if (cutExcess())
            return;
        if (const TNotifyEvent handler = OnChange)
            Application()->Guard(this, [&] { handler(this); });
    });
}

QStringList TMemo::Lines() const {
    return toPlainText().split(QLatin1Char('\n'));
}

void TMemo::SetMaxLength(int length) {
    m_maxLength = qMax(0, length);
    cutExcess();
}

bool TMemo::cutExcess() {
    const int size = int(toPlainText().size());
    const int excess = m_maxLength > 0 ? size - m_maxLength : 0;
    if (excess <= 0)
        return false;
    // The characters just typed or pasted end at the cursor; a text set by code is cut at its end.
    QTextCursor cursor = textCursor();
    const int end = cursor.position() >= excess ? cursor.position() : size;
    cursor.setPosition(end - excess);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    setTextCursor(cursor);
    return true;
}
