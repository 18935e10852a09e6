/*
 * Turns a masked text editor into a date editor by overriding how the field becomes text and how
 * text becomes a field value; the base class decides when each happens.
 */
#include "TDBDateEdit.h"

#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"

namespace {

const QString DateFormat = QStringLiteral("dd/MM/yyyy");

// An empty masked editor still returns its separators, "//", so blank means no digits rather than
// no characters.
bool isBlank(const QString& text) {
    for (QChar c : text)
        if (c.isDigit())
            return false;
    return true;
}

} // namespace

TDBDateEdit::TDBDateEdit(QWidget* parent, const QString& name) : TDBEdit(parent, name) {
    setInputMask(QStringLiteral("99/99/9999;_"));
}

QDate TDBDateEdit::Date() const {
    return QDate::fromString(text(), DateFormat);
}

void TDBDateEdit::SetDate(const QDate& date) {
    SetText(date.isValid() ? date.toString(DateFormat) : QString());
}

QString TDBDateEdit::FieldText(const TField* field, bool) const {
    return field->IsNull() ? QString() : field->AsDateTime().date().toString(DateFormat);
}

void TDBDateEdit::WriteField(TField* field, const QString& text) {
    if (isBlank(text)) {
        field->Clear();
        return;
    }
    const QDate date = QDate::fromString(text, DateFormat);
    // A complete but impossible date such as 31/02/2024 ends here, before the field is touched.
    if (!date.isValid())
        throw EConvertError(QStringLiteral("'%1' não é uma data válida").arg(text));
    field->SetAsDateTime(date.startOfDay());
}
