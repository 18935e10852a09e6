/*
 * Moves text between a line editor and a field through the data link. Before a key or a paste
 * changes the text, the dataset is asked to go into edit; the change is then marked as pending and
 * written when UpdateRecord runs. While text is pending, the focus handlers do not redraw the
 * field over it.
 */
#include "TDBEdit.h"

#include "ControlLook.h"
#include "TApplication.h"
#include "TFieldDataLink.h"

#include "platform/db/TField.h"

#include <QScopedValueRollback>

TDBEdit::TDBEdit(QWidget* parent, const QString& name) : TControl<QLineEdit>(parent), TDataAware(this) {
    setObjectName(name);
    Link()->DataChange = [this] { ShowField(); };
    Link()->WriteData = [this] { WriteField(Link()->Field(), text()); };
    connect(this, &QLineEdit::textEdited, this, &TDBEdit::UserEdited);
}

void TDBEdit::SetText(const QString& text) {
    setText(text);
    if (DataSource())
        Link()->Modified();
}

void TDBEdit::SetReadOnly(bool readOnly) {
    setReadOnly(readOnly);
    Link()->ReadOnly = readOnly;
}

QColor TDBEdit::Color() const {
    return ControlColor(this);
}
void TDBEdit::SetColor(const QColor& color) {
    SetControlColor(this, color);
}

void TDBEdit::UpdateRecord() {
    Link()->UpdateRecord();
}

QString TDBEdit::FieldText(const TField* field, bool editing) const {
    return editing ? field->Text() : field->DisplayText();
}

void TDBEdit::WriteField(TField* field, const QString& text) {
    field->SetAsString(text);
}

void TDBEdit::ShowField() {
    if (!DataSource())
        return;
    const TField* field = Link()->Field();
    // The edit text needs both the focus and a field that can be modified; otherwise the display
    // text is shown.
    const QString shown = field ? FieldText(field, Entered() && Link()->CanModify()) : QString();
    // Setting equal text again would still move the cursor and drop the undo history.
    if (shown == text())
        return;
    const QScopedValueRollback showing(m_showing, true);
    setText(shown);
}

bool TDBEdit::AllowChange() {
    if (!DataSource())
        return true;
    if (isReadOnly())
        return false;
    bool editing = false;
    // If Edit throws inside the guard, editing stays false and the change is refused.
    Application()->Guard(this, [&] { editing = Link()->Edit(); });
    return editing;
}

// A change that did not come through a key (a paste from the context menu, a drop).
void TDBEdit::UserEdited() {
    if (!DataSource() || m_showing)
        return;
    if (!Link()->Editing()) {
        // Going into edit can make the link show the field again, so the typed text is kept aside
        // and put back afterwards.
        const QString typed = text();
        if (!AllowChange()) {
            Link()->Reset();
            return;
        }
        const QScopedValueRollback showing(m_showing, true);
        setText(typed);
    }
    Link()->Modified();
}

void TDBEdit::keyPressEvent(QKeyEvent* event) {
    if (ControlKeyPress(this, event))
        return;
    // With nothing pending, Escape falls through to the ordinary key handling.
    if (DataSource() && event->key() == Qt::Key_Escape && Link()->IsModified()) {
        // Escape drops what was typed and shows the field again.
        Link()->Reset();
        selectAll();
        return;
    }
    if (KeyChangesText(event, false) && !Link()->Editing() && !AllowChange()) {
        event->accept();
        return;
    }
    // Calls QLineEdit directly, because TControl's version would run the key handlers a second
    // time.
    QLineEdit::keyPressEvent(event);
}

void TDBEdit::focusInEvent(QFocusEvent* event) {
    TControl<QLineEdit>::focusInEvent(event);
    // Pending text, such as input whose write was just refused, must survive the focus coming
    // back.
    if (Link()->IsModified())
        return;
    ShowField();
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        selectAll();
}

void TDBEdit::focusOutEvent(QFocusEvent* event) {
    TControl<QLineEdit>::focusOutEvent(event);
    // After a window switch or a popup the control still counts as entered, so it keeps its edit
    // text.
    if (!Entered() && !Link()->IsModified())
        ShowField();
}
