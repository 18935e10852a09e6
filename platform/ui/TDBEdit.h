// A single-line editor bound to a field: shows the field's display text, its edit text while it has
// the focus, puts the dataset into edit when the user types, and writes the text into the field
// when it is left (or when the dataset asks before a post). Without a data source it is a plain
// editor.
#pragma once

#include "TControl.h"
#include "TFieldDataLink.h"

#include <QLineEdit>

class TDBEdit : public TControl<QLineEdit>, public TDataAware {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget* parent = nullptr, const QString& name = {});

    QString Text() const { return text(); }
    void SetText(const QString& text);
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool readOnly);
    QColor Color() const;
    void SetColor(const QColor& color);

    void UpdateRecord() override;

protected:
    // The text shown for the field: its edit text while the user can edit it in the control, else
    // its display text.
    virtual QString FieldText(const TField* field, bool editing) const;
    // Stores the control's text in the field; throws when it is not a valid value.
    virtual void WriteField(TField* field, const QString& text);
    // Shows the field again (or nothing without one).
    void ShowField();

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Readies the dataset before a key changes the text; false refuses the key.
    bool AllowChange();
    void UserEdited();

    bool m_showing = false;
};
