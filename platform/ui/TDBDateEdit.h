// A date editor with the input mask "dd/mm/yyyy" (date only), bound to a date field, or unbound
// (search panels) where Date() is empty or a date.
#pragma once

#include "TDBEdit.h"

#include <QDate>

class TDBDateEdit : public TDBEdit {
    Q_OBJECT
public:
    explicit TDBDateEdit(QWidget* parent = nullptr, const QString& name = {});

    // The date shown; a null date when the editor is empty or holds no valid date.
    QDate Date() const;
    // Shows date (a null date empties the editor); bound, the date is written into the field when
    // the editor is left or before a post, as typed text is.
    void SetDate(const QDate& date);
    void Clear() { SetDate(QDate()); }

protected:
    QString FieldText(const TField* field, bool editing) const override;
    void WriteField(TField* field, const QString& text) override;
};
