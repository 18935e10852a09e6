#include "TDBCheckBox.h"

#include "TApplication.h"
#include "TFieldDataLink.h"

#include "platform/db/TField.h"

TDBCheckBox::TDBCheckBox(QWidget* parent, const QString& name)
    : TControl<QCheckBox>(parent), m_link(new TFieldDataLink(this)) {
    setObjectName(name);
    m_link->DataChange = [this] { ShowField(); };
    connect(this, &QCheckBox::clicked, this, &TDBCheckBox::Clicked);
}

TDataSource* TDBCheckBox::DataSource() const { return m_link->DataSource(); }
void TDBCheckBox::SetDataSource(TDataSource* source) { m_link->SetDataSource(source); }
QString TDBCheckBox::DataField() const { return m_link->FieldName(); }
void TDBCheckBox::SetDataField(const QString& fieldName) { m_link->SetFieldName(fieldName); }
TField* TDBCheckBox::Field() const { return m_link->Field(); }

void TDBCheckBox::ShowField() {
    const TField* field = m_link->Field();
    setChecked(field && SameValue(field->Value(), ValueChecked));
}

void TDBCheckBox::Clicked(bool checked) {
    bool written = !DataSource();
    if (DataSource()) {
        Application()->Guard(this, [&] {
            if (!m_link->Edit())
                return;
            m_link->Field()->SetValue(checked ? ValueChecked : ValueUnchecked);
            written = true;
        });
    }
    if (!written) {
        ShowField();
        return;
    }
    if (const TNotifyEvent handler = OnClick)
        Application()->Guard(this, [&] { handler(this); });
}
