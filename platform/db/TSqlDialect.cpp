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
    // The driver leaves a name that already looks quoted as it is: such a name is no column name.
    if (moduleName.trimmed().isEmpty() || moduleName.contains(QLatin1Char('"')) || moduleName.contains(QChar(0)))
        throw EDatabaseError(QStringLiteral("Invalid column name '%1'").arg(moduleName));
    return driver.escapeIdentifier(EngineColumnName(moduleName), QSqlDriver::FieldName);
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
