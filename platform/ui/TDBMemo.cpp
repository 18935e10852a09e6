/*
 * Ties a multi-line editor to a field through the data link. A data change calls ShowField, typing
 * marks the link modified, and WriteData stores the text in the field. m_showing tells the two
 * directions apart.
 */
#include "TDBMemo.h"

#include "ControlLook.h"
#include "TApplication.h"
#include "TFieldDataLink.h"

#include "platform/db/TField.h"

#include <QScopedValueRollback>

TDBMemo::TDBMemo(QWidget* parent, const QString& name) : TControl<QPlainTextEdit>(parent), TDataAware(this) {
    setObjectName(name);
    setTabChangesFocus(true);
    Link()->DataChange = [this] { ShowField(); };
    Link()->WriteData = [this] { Link()->Field()->SetAsString(toPlainText()); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // ShowField's own setPlainText fires textChanged too; without the flag, showing a record
        // would count as a user's change.
        if (!m_showing && DataSource())
            Link()->Modified();
    });
}

void TDBMemo::SetReadOnly(bool readOnly) {
    setReadOnly(readOnly);
    Link()->ReadOnly = readOnly;
}

QColor TDBMemo::Color() const {
    return ControlColor(this);
}
void TDBMemo::SetColor(const QColor& color) {
    SetControlColor(this, color);
}

void TDBMemo::UpdateRecord() {
    Link()->UpdateRecord();
}

void TDBMemo::ShowField() {
    const TField* field = Link()->Field();
    const QString shown = field ? field->AsString() : QString();
    // Setting equal text again would still reset the caret and the undo history.
    if (shown == toPlainText())
        return;
    const QScopedValueRollback showing(m_showing, true);
    setPlainText(shown);
}

void TDBMemo::keyPressEvent(QKeyEvent* event) {
    if (ControlKeyPress(this, event))
        return;
    // Edit mode is entered before the key reaches the editor, so when it is not granted the key is
    // swallowed and the text still matches the field.
    if (DataSource() && KeyChangesText(event, true) && !isReadOnly() && !Link()->Editing()) {
        bool editing = false;
        Application()->Guard(this, [&] { editing = Link()->Edit(); });
        if (!editing) {
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}
