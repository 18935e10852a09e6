#include "TDBEdit.h"

#include "ControlLook.h"
#include "TApplication.h"
#include "TFieldDataLink.h"

#include "platform/db/TField.h"

TDBEdit::TDBEdit(QWidget* parent, const QString& name) : TControl<QLineEdit>(parent), m_link(new TFieldDataLink(this)) {
    setObjectName(name);
    m_link->DataChange = [this] { ShowField(); };
    m_link->WriteData = [this] { WriteField(m_link->Field(), text()); };
    connect(this, &QLineEdit::textEdited, this, &TDBEdit::UserEdited);
}

TDataSource* TDBEdit::DataSource() const { return m_link->DataSource(); }
void TDBEdit::SetDataSource(TDataSource* source) { m_link->SetDataSource(source); }
QString TDBEdit::DataField() const { return m_link->FieldName(); }
void TDBEdit::SetDataField(const QString& fieldName) { m_link->SetFieldName(fieldName); }
TField* TDBEdit::Field() const { return m_link->Field(); }

void TDBEdit::SetText(const QString& text) {
    setText(text);
    if (DataSource())
        m_link->Modified();
}

void TDBEdit::SetReadOnly(bool readOnly) {
    setReadOnly(readOnly);
    m_link->ReadOnly = readOnly;
}

QColor TDBEdit::Color() const { return ControlColor(this); }
void TDBEdit::SetColor(const QColor& color) { SetControlColor(this, color); }

void TDBEdit::UpdateRecord() { m_link->UpdateRecord(); }

QString TDBEdit::FieldText(const TField* field, bool editing) const {
    return editing ? field->Text() : field->DisplayText();
}

void TDBEdit::WriteField(TField* field, const QString& text) { field->SetAsString(text); }

void TDBEdit::ShowField() {
    if (!DataSource())
        return;
    const TField* field = m_link->Field();
    const QString shown = field ? FieldText(field, Entered() && m_link->CanModify()) : QString();
    if (shown == text())
        return;
    m_showing = true;
    setText(shown);
    m_showing = false;
}

bool TDBEdit::AllowChange() {
    if (!DataSource())
        return true;
    if (isReadOnly())
        return false;
    bool editing = false;
    Application()->Guard(this, [&] { editing = m_link->Edit(); });
    return editing;
}

// A change that did not come through a key (a paste from the context menu, a drop).
void TDBEdit::UserEdited() {
    if (!DataSource() || m_showing)
        return;
    if (!m_link->Editing()) {
        const QString typed = text();
        if (!AllowChange()) {
            m_link->Reset();
            return;
        }
        m_showing = true;
        setText(typed);
        m_showing = false;
    }
    m_link->Modified();
}

void TDBEdit::keyPressEvent(QKeyEvent* event) {
    if (ControlKeyPress(this, event))
        return;
    if (DataSource() && event->key() == Qt::Key_Escape && m_link->IsModified()) {
        // Escape drops what was typed and shows the field again.
        m_link->Reset();
        selectAll();
        return;
    }
    if (KeyChangesText(event, false) && !m_link->Editing() && !AllowChange()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TDBEdit::focusInEvent(QFocusEvent* event) {
    TControl<QLineEdit>::focusInEvent(event);
    if (m_link->IsModified())
        return;
    ShowField();
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        selectAll();
}

void TDBEdit::focusOutEvent(QFocusEvent* event) {
    TControl<QLineEdit>::focusOutEvent(event);
    if (!Entered() && !m_link->IsModified())
        ShowField();
}
