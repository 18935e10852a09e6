// The criteria filter's values written into SQL: literals of each field type and LIKE patterns.
#include "FuzzInput.h"

#include "framework/U_CriterioSql.h"
#include "platform/db/TParams.h"
#include "platform/db/TPostgresDialect.h"

#include <QRegularExpression>
#include <optional>

namespace {

const TFieldType Tipos[] = {ftString, ftFixedChar, ftMemo, ftSmallint, ftInteger,
                            ftFloat,  ftBCD,       ftDate, ftDateTime};
const char* const Operadores[] = {"CONTENDO", "DENTRO", "DIFERENTE",   "ENTRE", "FINALIZADO",  "IGUAL",
                                  "INICIADO", "MAIOR",  "MAIOR IGUAL", "MENOR", "MENOR IGUAL", "NULO"};

// The text a PostgreSQL string literal at the start of sql stands for (standard strings: '' is a
// quote; E strings: a backslash escapes the next character), with where the literal ends; none
// when sql starts no complete literal or an E string holds an escape other than \\ and \'.
std::optional<QString> ReadLiteral(const QString& sql, qsizetype& end) {
    qsizetype i = 0;
    const bool escapes = sql.startsWith(u'E');
    if (escapes)
        ++i;
    if (i >= sql.size() || sql[i] != u'\'')
        return std::nullopt;
    QString out;
    for (++i; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (escapes && c == u'\\') {
            if (i + 1 >= sql.size() || (sql[i + 1] != u'\\' && sql[i + 1] != u'\''))
                return std::nullopt;
            out += sql[++i];
        } else if (c == u'\'') {
            if (i + 1 < sql.size() && sql[i + 1] == u'\'') {
                out += c;
                ++i;
            } else {
                end = i + 1;
                return out;
            }
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

} // namespace

// The first byte picks the field type and the operator; then the two values typed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const TFieldType tipo = Tipos[data[0] % std::size(Tipos)];
    const QString operador =
        QString::fromLatin1(Operadores[(data[0] / std::size(Tipos)) % std::size(Operadores)]);
    const QStringList texts = FuzzTexts(data + 1, size - 1, 2);
    const QStringList shown{operador, texts[0], texts[1]};
    static const TPostgresDialect dialeto;
    QString valor;
    try {
        valor = ValorCriterio(tipo, operador, texts[0], texts[1], dialeto);
    } catch (const EDataInvalida&) {
        return 0;
    } catch (const ECriterioInvalido&) {
        return 0;
    }
    FuzzCheck(valor.isEmpty() == (operador == "NULO"), "a value for every operator but NULO", shown);
    if (valor.isEmpty())
        return 0;

    // Whatever was typed stays inside its literals: no parameter, no comment, no second statement,
    // and code written after the value is still code.
    const QString linha = "SELECT 1 FROM t WHERE c = " + valor;
    FuzzCheck(ParseSqlParams(linha).occurrences.isEmpty(), "no parameter in a value", shown);
    FuzzCheck(!HoldsSeveralStatements(linha + "\n"), "one statement", shown);
    FuzzCheck(HoldsSeveralStatements(linha + "\n; SELECT 2"), "the value's literals closed", shown);
    FuzzCheck(!IsCommentOnlySql(valor), "no comment in a value", shown);

    const QString v1 = texts[0].trimmed();
    if (IsTextType(tipo)) {
        qsizetype end = 0;
        const std::optional<QString> texto = ReadLiteral(valor, end);
        if (operador == "IGUAL" || operador == "DIFERENTE" || operador.startsWith("MAIOR") ||
            operador.startsWith("MENOR")) {
            FuzzCheck(texto.has_value() && end == valor.size(), "one literal", shown);
            FuzzCheck(*texto == v1, "the literal is the text typed", shown);
        } else if (operador == "CONTENDO" || operador == "INICIADO" || operador == "FINALIZADO") {
            FuzzCheck(texto.has_value(), "a pattern literal", shown);
            FuzzCheck(valor.mid(end) == " ESCAPE " + dialeto.TextLiteral(QStringLiteral("\\")),
                      "the escape named", shown);
            // The pattern with each escaped backslash read back as one is the text typed, between
            // the wildcards the operator adds.
            QString padrao = *texto;
            if (operador != "INICIADO")
                padrao.remove(0, 1);
            if (operador != "FINALIZADO")
                padrao.chop(1);
            QString lido;
            for (qsizetype i = 0; i < padrao.size(); ++i) {
                if (padrao[i] == u'\\') {
                    FuzzCheck(i + 1 < padrao.size() && padrao[i + 1] == u'\\', "a backslash typed escaped",
                              shown);
                    ++i;
                }
                lido += padrao[i];
            }
            FuzzCheck(lido == v1, "the pattern is the text typed", shown);
        }
    } else if (tipo == ftDate || tipo == ftDateTime) {
        static const QRegularExpression data(
            QStringLiteral("TO_DATE\\('\\d\\d/\\d\\d/\\d{4}', 'DD-MM-YYYY'\\)"));
        FuzzCheck(data.match(valor).hasMatch(), "a date literal", shown);
    } else if (operador == "IGUAL") {
        FuzzCheck(valor == v1, "a number as typed", shown);
    }
    return 0;
}
