// The value side of a criteria row of the filter as SQL: literals of the field's type and LIKE
// patterns, written so that nothing typed can leave its literal.
#pragma once

#include "platform/db/Exceptions.h"
#include "platform/db/TFieldType.h"

#include <QString>

class TSqlDialect;

// A criteria value that cannot be written for its field: a date that does not read as a date.
class EDataInvalida : public Exception {
public:
    using Exception::Exception;
};
// Any other criteria row that cannot become a condition (not a number, unknown field, operator or
// connector, a value holding a NUL character).
class ECriterioInvalido : public Exception {
public:
    using Exception::Exception;
};

// A value written as a literal of a field of type Tipo: a quoted text that means the same whatever
// the session's string settings (the dialect writes it), a TO_DATE of a day/month/year date, or a
// plain number.
QString LiteralCriterio(TFieldType Tipo, const QString& Valor, const TSqlDialect& Dialeto);
// What follows the SQL operator of a criteria row with the operator word Operador (one of the
// filter's twelve): a LIKE pattern with its escape, two literals joined by AND, a parenthesised
// list of the comma-separated values, one literal, or nothing for NULO.
QString ValorCriterio(TFieldType Tipo, const QString& Operador, const QString& Valor1, const QString& Valor2,
                      const TSqlDialect& Dialeto);
