/*
 * Passes each QLineEdit text change to a copy of OnChange, run under the application's guard.
 */
#include "TEdit.h"

#include "TApplication.h"

TEdit::TEdit(QWidget* parent, const QString& name) : TControl<QLineEdit>(parent) {
    setObjectName(name);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (const TNotifyEvent handler = OnChange)
            Application()->Guard(this, [&] { handler(this); });
    });
}
