/*
 * Fills and reads back a plain drop-down list, and passes the user's picks, not index changes made
 * by code, to a handler run under the application's guard.
 */
#include "TComboBox.h"

#include "TApplication.h"

TComboBox::TComboBox(QWidget* parent, const QString& name) : TControl<QComboBox>(parent) {
    setObjectName(name);
    connect(this, &QComboBox::activated, this, [this] {
        if (const TNotifyEvent handler = OnChange)
            Application()->Guard(this, [&] { handler(this); });
    });
}

QStringList TComboBox::Items() const {
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

void TComboBox::SetItems(const QStringList& items) {
    clear();
    addItems(items);
}
