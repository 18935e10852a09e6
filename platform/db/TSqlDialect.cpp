#include "TSqlDialect.h"

#include "Exceptions.h"
#include "TParams.h"

#include <QRegularExpression>
#include <QSqlDriver>

void TSqlDialect::CheckQualifiedName(const QString& name) {
    static const QRegularExpression plain(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*(\\.[A-Za-z_][A-Za-z0-9_$#]*)*$"));
    if (!plain.match(name).hasMatch())
        throw EDatabaseError(QStringLiteral("Invalid object name '%1'").arg(name));
}

bool TSqlDialect::IsOneStatement(const QString& sql) const {
    return !HoldsSeveralStatements(sql);
}

QString TSqlDialect::QuotedColumnName(const QSqlDriver& driver, const QString& moduleName) const {
    // The driver doubles a quote inside the name, but leaves a name that already looks quoted as
    // it is: such a name could close the quotes itself, and is no column name.
    const QString engineName = EngineColumnName(moduleName);
    if (moduleName.trimmed().isEmpty() || moduleName.contains(QChar(0)) ||
        driver.isIdentifierEscaped(engineName, QSqlDriver::FieldName))
        throw EDatabaseError(QStringLiteral("Invalid column name '%1'").arg(moduleName));
    // A result column's name is one identifier even when it holds a dot, which the driver would
    // take for a table and column pair and quote in two parts; and the driver leaves a name that
    // only begins or only ends with a quote unquoted, so such names are quoted here.
    if (engineName.contains(QLatin1Char('.')) || engineName.contains(QLatin1Char('"'))) {
        QString quoted = engineName;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    return driver.escapeIdentifier(engineName, QSqlDriver::FieldName);
}

QString TSqlDialect::OrderByClause(const QSqlDriver& driver, const QString& moduleName,
                                   TOrderDirection direction) const {
    QString clause = QStringLiteral("ORDER BY ") + QuotedColumnName(driver, moduleName);
    if (direction == TOrderDirection::Ascending)
        clause += QStringLiteral(" ASC");
    else if (direction == TOrderDirection::Descending)
        clause += QStringLiteral(" DESC");
    return clause;
}

TOrderDirection TSqlDialect::OrderDirectionOf(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return TOrderDirection::Default;
    if (t.compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0)
        return TOrderDirection::Ascending;
    if (t.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
        return TOrderDirection::Descending;
    throw EDatabaseError(QStringLiteral("Invalid sort direction '%1'").arg(text));
}
