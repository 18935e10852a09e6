/*
 * Ties a control to one dataset field. Source signals end in Changed, which drops pending input
 * and calls DataChange, while the update handler registered with the source calls UpdateRecord,
 * which sends modified input through WriteData. Edit must succeed before a picked value is
 * written, and TDataAware::WriteFromUser keeps that order for the controls. The free functions
 * decide field equality, auto-edit and which keys count as text changes.
 */
#include "TFieldDataLink.h"

#include "TApplication.h"

#include "platform/db/Variants.h"

#include <QKeyEvent>
#include <QWidget>

namespace {

const char* const AutoEditProperty = "AutoEdit";

} // namespace

bool SameValue(const QVariant& a, const QVariant& b) {
    return VarSameValue(a, b, TNullRule::NullMatchesNothing);
}

bool AutoEdit(const TDataSource* source) {
    // An unset property reads as an invalid QVariant, which counts as auto-edit on.
    const QVariant v = source->property(AutoEditProperty);
    return !v.isValid() || v.toBool();
}

void SetAutoEdit(TDataSource* source, bool autoEdit) {
    source->setProperty(AutoEditProperty, autoEdit);
}

bool KeyChangesText(const QKeyEvent* e, bool multiLine) {
    // These shortcuts come before the modifier test below, which would otherwise turn Ctrl+V down
    // as it does Ctrl+A.
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo) ||
        e->matches(QKeySequence::Redo))
        return true;
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return multiLine;
    default:
        break;
    }
    if (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString text = e->text();
    // F5 has no text and Escape yields a control character, so both answer false; a plain letter
    // answers true.
    return !text.isEmpty() && text.at(0).isPrint();
}

TFieldDataLink::TFieldDataLink(QWidget* control) : QObject(control), m_control(control) {}

TFieldDataLink::~TFieldDataLink() {
    if (m_source)
        m_source->RemoveUpdateDataHandlers(m_control);
}

void TFieldDataLink::SetDataSource(TDataSource* source) {
    if (source == m_source)
        return;
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    // Handlers are keyed by control, so the old source's must go before m_source is replaced.
    if (m_source)
        m_source->RemoveUpdateDataHandlers(m_control);
    m_source = source;
    if (source) {
        m_connections << connect(source, &TDataSource::ActiveChanged, this, &TFieldDataLink::Changed)
                      << connect(source, &TDataSource::StateChanged, this, &TFieldDataLink::Changed)
                      << connect(source, &TDataSource::RecordChanged, this, &TFieldDataLink::Changed)
                      << connect(source, &TDataSource::DataSetChanged, this, &TFieldDataLink::Changed)
                      << connect(source, &TDataSource::FieldChanged, this, [this](TField* field) {
                             // Changes to the dataset's other fields leave pending input here
                             // alone.
                             if (field == Field())
                                 Changed();
                         });
        source->AddUpdateDataHandler(m_control, [this] { UpdateRecord(); });
    }
    Changed();
}

void TFieldDataLink::SetFieldName(const QString& name) {
    m_fieldName = name;
    Changed();
}

TDataSet* TFieldDataLink::DataSet() const {
    return m_source ? m_source->DataSet() : nullptr;
}

TField* TFieldDataLink::Field() const {
    TDataSet* ds = DataSet();
    return ds && Active() && !m_fieldName.isEmpty() ? ds->FindField(m_fieldName) : nullptr;
}

bool TFieldDataLink::Active() const {
    return m_source && m_source->State() != dsInactive;
}

bool TFieldDataLink::Editing() const {
    return m_source && (m_source->State() == dsEdit || m_source->State() == dsInsert);
}

bool TFieldDataLink::CanModify() const {
    const TField* field = Field();
    // A non-null field implies a source and an open dataset, so DataSet() is dereferenced without
    // its own check.
    return !ReadOnly && field && !field->ReadOnly && DataSet()->CanModify();
}

bool TFieldDataLink::Edit() {
    if (!CanModify())
        return false;
    if (Editing())
        return true;
    if (!AutoEdit(m_source) || m_source->State() != dsBrowse)
        return false;
    DataSet()->Edit();
    // The state is read again, as only edit or insert state counts as success.
    return Editing();
}

void TFieldDataLink::Reset() {
    m_modified = false;
    if (DataChange)
        DataChange();
}

void TFieldDataLink::UpdateRecord() {
    if (!m_modified)
        return;
    // If WriteData throws, the line that clears m_modified is not reached; without a field the
    // pending input is dropped.
    if (Field() && WriteData)
        WriteData();
    m_modified = false;
}

void TFieldDataLink::Changed() {
    m_modified = false;
    if (DataChange)
        DataChange();
}

// The link is a QObject child of the control, which deletes it.
TDataAware::TDataAware(QWidget* control) : m_link(new TFieldDataLink(control)) {}

TDataSource* TDataAware::DataSource() const {
    return m_link->DataSource();
}
void TDataAware::SetDataSource(TDataSource* source) {
    m_link->SetDataSource(source);
}
QString TDataAware::DataField() const {
    return m_link->FieldName();
}
void TDataAware::SetDataField(const QString& fieldName) {
    m_link->SetFieldName(fieldName);
}
TField* TDataAware::Field() const {
    return m_link->Field();
}

bool TDataAware::WriteFromUser(QWidget* control, const std::function<void(TField*)>& write) {
    if (!DataSource())
        return true;
    bool written = false;
    // written stays false both when Edit refuses and when an error ends the lambda early, so
    // either way Reset shows the field again.
    Application()->Guard(control, [&] {
        if (!m_link->Edit())
            return;
        write(m_link->Field());
        written = true;
    });
    if (!written)
        m_link->Reset();
    return written;
}
