#include "TDBText.h"

#include "TFieldDataLink.h"

#include "platform/db/TField.h"

TDBText::TDBText(QWidget* parent, const QString& name) : QLabel(parent), m_link(new TFieldDataLink(this)) {
    setObjectName(name);
    setTextFormat(Qt::PlainText);
    m_link->DataChange = [this] {
        const TField* field = m_link->Field();
        setText(field ? field->DisplayText() : QString());
    };
}

TDataSource* TDBText::DataSource() const { return m_link->DataSource(); }
void TDBText::SetDataSource(TDataSource* source) { m_link->SetDataSource(source); }
QString TDBText::DataField() const { return m_link->FieldName(); }
void TDBText::SetDataField(const QString& fieldName) { m_link->SetFieldName(fieldName); }
TField* TDBText::Field() const { return m_link->Field(); }
