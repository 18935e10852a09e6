/*
 * Writes the values of a filter row as SQL text. ValorCriterio picks the shape that the operator
 * word needs and passes each value through LiteralCriterio, which checks it against the field type
 * and writes the literal. A value that does not fit its type ends in an exception, so no partial
 * condition is returned.
 */
#include "U_CriterioSql.h"

#include "platform/db/TSqlDialect.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QChar EscapeLike = QLatin1Char('\\');

} // namespace

QString LiteralCriterio(TFieldType Tipo, const QString& Valor, const TSqlDialect& Dialeto) {
    if (Valor.contains(QChar(0)))
        throw ECriterioInvalido("Valor com caractere nulo");
    if (IsTextType(Tipo))
        return Dialeto.TextLiteral(Valor);
    if (Tipo == ftDate || Tipo == ftDateTime) {
        // Day and month may have one digit and are written back with two: 5/3/2024 becomes
        // 05/03/2024.
        const QDate data = QDate::fromString(Valor, "d/M/yyyy");
        if (!data.isValid())
            throw EDataInvalida("Data inválida: " + Valor);
        return "TO_DATE('" + data.toString("dd/MM/yyyy") + "', 'DD-MM-YYYY')";
    }
    // The decimal sign is a point: -1.5, 5. and .5 pass, while 1,5, 1e3 and an empty text are
    // refused.
    static const QRegularExpression numero(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (!numero.match(Valor).hasMatch())
        throw ECriterioInvalido("Não é um número: " + Valor);
    return Valor;
}

QString ValorCriterio(TFieldType Tipo, const QString& Operador, const QString& Valor1, const QString& Valor2,
                      const TSqlDialect& Dialeto) {
    const auto literal = [&](const QString& valor) { return LiteralCriterio(Tipo, valor, Dialeto); };
    const QString v1 = Valor1.trimmed();
    // In a pattern the user's % and _ stay wildcards; the escape character is named and a
    // backslash typed is doubled, so that it stands for itself.
    const QString padrao = QString(v1).replace(EscapeLike, QString(2, EscapeLike));
    // Typing a\b with INICIADO gives the pattern a\\b%. The pattern operators need a text type,
    // since the added % fails the number and date checks.
    const QString escape = " ESCAPE " + Dialeto.TextLiteral(EscapeLike);
    if (Operador == "CONTENDO")
        return literal("%" + padrao + "%") + escape;
    if (Operador == "INICIADO")
        return literal(padrao + "%") + escape;
    if (Operador == "FINALIZADO")
        return literal("%" + padrao) + escape;
    if (Operador == "ENTRE")
        return literal(v1) + " AND " + literal(Valor2.trimmed());
    if (Operador == "DENTRO") {
        QStringList partes;
        // On a number field "1, 2,3" gives (1,2,3), while the empty item in "1,,2" throws.
        for (const QString& parte : Valor1.split(','))
            partes << literal(parte.trimmed());
        return "(" + partes.join(',') + ")";
    }
    if (Operador == "NULO")
        return {};
    return literal(v1);
}
