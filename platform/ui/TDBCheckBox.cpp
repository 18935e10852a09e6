/*
 * Keeps a check box and its field in step: field changes arrive through the link's DataChange, and
 * clicks go back through WriteFromUser, with OnClick run after that succeeds.
 */
#include "TDBCheckBox.h"

#include "TApplication.h"
#include "TFieldDataLink.h"

#include "platform/db/TField.h"

TDBCheckBox::TDBCheckBox(QWidget* parent, const QString& name)
    : TControl<QCheckBox>(parent), TDataAware(this) {
    setObjectName(name);
    Link()->DataChange = [this] { ShowField(); };
    connect(this, &QCheckBox::clicked, this, &TDBCheckBox::Clicked);
}

void TDBCheckBox::ShowField() {
    const TField* field = Link()->Field();
    // setChecked does not emit clicked, so showing the field cannot write it back.
    setChecked(field && SameValue(field->Value(), ValueChecked));
}

void TDBCheckBox::Clicked(bool checked) {
    if (!WriteFromUser(this,
                       [&](TField* field) { field->SetValue(checked ? ValueChecked : ValueUnchecked); }))
        return;
    if (const TNotifyEvent handler = OnClick)
        Application()->Guard(this, [&] { handler(this); });
}
