#include "TDBMemo.h"

#include "ControlLook.h"
#include "TApplication.h"
#include "TFieldDataLink.h"

#include "platform/db/TField.h"

TDBMemo::TDBMemo(QWidget* parent, const QString& name) : TControl<QPlainTextEdit>(parent), m_link(new TFieldDataLink(this)) {
    setObjectName(name);
    setTabChangesFocus(true);
    m_link->DataChange = [this] { ShowField(); };
    m_link->WriteData = [this] { m_link->Field()->SetAsString(toPlainText()); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing && DataSource())
            m_link->Modified();
    });
}

TDataSource* TDBMemo::DataSource() const { return m_link->DataSource(); }
void TDBMemo::SetDataSource(TDataSource* source) { m_link->SetDataSource(source); }
QString TDBMemo::DataField() const { return m_link->FieldName(); }
void TDBMemo::SetDataField(const QString& fieldName) { m_link->SetFieldName(fieldName); }
TField* TDBMemo::Field() const { return m_link->Field(); }

void TDBMemo::SetReadOnly(bool readOnly) {
    setReadOnly(readOnly);
    m_link->ReadOnly = readOnly;
}

QColor TDBMemo::Color() const { return ControlColor(this); }
void TDBMemo::SetColor(const QColor& color) { SetControlColor(this, color); }

void TDBMemo::UpdateRecord() { m_link->UpdateRecord(); }

void TDBMemo::ShowField() {
    const TField* field = m_link->Field();
    const QString shown = field ? field->AsString() : QString();
    if (shown == toPlainText())
        return;
    m_showing = true;
    setPlainText(shown);
    m_showing = false;
}

void TDBMemo::keyPressEvent(QKeyEvent* event) {
    if (ControlKeyPress(this, event))
        return;
    if (DataSource() && KeyChangesText(event, true) && !isReadOnly() && !m_link->Editing()) {
        bool editing = false;
        Application()->Guard(this, [&] { editing = m_link->Edit(); });
        if (!editing) {
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}
