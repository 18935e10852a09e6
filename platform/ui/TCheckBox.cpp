/*
 * Passes each toggle to OnClick inside the application's guard, calling a copy so the handler may
 * replace OnClick meanwhile.
 */
#include "TCheckBox.h"

#include "TApplication.h"

TCheckBox::TCheckBox(QWidget* parent, const QString& name, const QString& caption)
    : TControl<QCheckBox>(parent) {
    setObjectName(name);
    setText(caption);
    connect(this, &QCheckBox::toggled, this, [this] {
        if (const TNotifyEvent handler = OnClick)
            Application()->Guard(this, [&] { handler(this); });
    });
}
