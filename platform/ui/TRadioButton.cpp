/*
 * Runs OnClick under the application's guard when the button becomes checked, whether by the user
 * or by code.
 */
#include "TRadioButton.h"

#include "TApplication.h"

TRadioButton::TRadioButton(QWidget* parent, const QString& name, const QString& caption)
    : TControl<QRadioButton>(parent) {
    setObjectName(name);
    setText(caption);
    connect(this, &QRadioButton::toggled, this, [this](bool checked) {
        // Choosing another button in the group unchecks this one, which also emits toggled.
        if (!checked)
            return;
        if (const TNotifyEvent handler = OnClick)
            Application()->Guard(this, [&] { handler(this); });
    });
}
