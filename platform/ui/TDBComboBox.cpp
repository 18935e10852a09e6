#include "TDBComboBox.h"

#include "TApplication.h"
#include "TFieldDataLink.h"

#include "platform/db/TField.h"

TDBComboBox::TDBComboBox(QWidget* parent, const QString& name)
    : TControl<QComboBox>(parent), m_link(new TFieldDataLink(this)) {
    setObjectName(name);
    m_link->DataChange = [this] { ShowField(); };
    connect(this, &QComboBox::activated, this, &TDBComboBox::Picked);
}

TDataSource* TDBComboBox::DataSource() const { return m_link->DataSource(); }
void TDBComboBox::SetDataSource(TDataSource* source) { m_link->SetDataSource(source); }
QString TDBComboBox::DataField() const { return m_link->FieldName(); }
void TDBComboBox::SetDataField(const QString& fieldName) { m_link->SetFieldName(fieldName); }
TField* TDBComboBox::Field() const { return m_link->Field(); }

void TDBComboBox::SetItems(const QStringList& items) {
    clear();
    addItems(items);
    ShowField();
}

void TDBComboBox::ShowField() {
    const TField* field = m_link->Field();
    setCurrentIndex(field ? findText(field->AsString()) : -1);
}

void TDBComboBox::Picked(int index) {
    bool written = false;
    Application()->Guard(this, [&] {
        if (DataSource() && !m_link->Edit())
            return;
        if (TField* field = m_link->Field())
            field->SetAsString(itemText(index));
        written = true;
    });
    if (!written) {
        ShowField();
        return;
    }
    if (const TNotifyEvent handler = OnChange)
        Application()->Guard(this, [&] { handler(this); });
}
