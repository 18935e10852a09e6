#include "TPostgresDialect.h"

#include "Exceptions.h"

namespace {

// The server's date and time now (not at the start of the transaction), to the second.
const QString Clock = QStringLiteral("CAST(clock_timestamp() AS timestamp(0))");
// The same at the start of the statement: it stays fixed while the statement runs, so a bound
// taken from it finds rows by an index (the clock read at each call cannot).
const QString StatementClock = QStringLiteral("CAST(statement_timestamp() AS timestamp(0))");

QString Call(const QString& routine, const QStringList& args) {
    return TPostgresDialect::RoutineName(routine) + QLatin1Char('(') + args.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

} // namespace

QString TPostgresDialect::RoutineName(const QString& routine) {
    CheckQualifiedName(routine);
    QStringList parts = routine.toLower().split(QLatin1Char('.'));
    // OWNER.PACKAGE.ROUTINE: the package is the schema of its routines.
    if (parts.size() == 3)
        parts.removeFirst();
    return parts.join(QLatin1Char('.'));
}

QString TPostgresDialect::ServerClockSelect(const QString& alias) const {
    CheckQualifiedName(alias);
    return QStringLiteral("SELECT %1 AS \"%2\"").arg(Clock, alias);
}

QString TPostgresDialect::ServerDateExpression(int days) const {
    const QString date = QStringLiteral("CAST(%1 AS date)").arg(StatementClock);
    return days == 0 ? date : QStringLiteral("(%1 + %2)").arg(date).arg(days);
}

QString TPostgresDialect::ServerInstantSelect(const QString& alias) const {
    CheckQualifiedName(alias);
    return QStringLiteral("SELECT floor(extract(epoch FROM clock_timestamp()) * 1000) AS \"%1\"").arg(alias);
}

QString TPostgresDialect::NextValueSelect(const QString& sequence, const QString& alias) const {
    CheckQualifiedName(sequence);
    CheckQualifiedName(alias);
    return QStringLiteral("SELECT nextval('%1') AS %2").arg(sequence.toLower(), alias);
}

QString TPostgresDialect::RoutineExpression(const QString& routine, const QStringList& args) const {
    return Call(routine, args);
}

QStringList TPostgresDialect::RoutineCallStatement(const QString& routine, const QStringList& args) const {
    return {QStringLiteral("SELECT ") + Call(routine, args)};
}

QString TPostgresDialect::TableFunctionSource(const QString& routine, const QStringList& args) const {
    return Call(routine, args);
}

QString TPostgresDialect::EnableRoleStatement(const QString& role, const QString&) const {
    // The engine has no role passwords: membership of the login decides.
    CheckQualifiedName(role);
    return QStringLiteral("SET ROLE ") + role.toLower();
}

QString TPostgresDialect::ColumnName(const QString& reported) const {
    // Unquoted aliases come back folded to lower case; the module knows them in upper case.
    return reported == reported.toLower() ? reported.toUpper() : reported;
}

QString TPostgresDialect::EngineColumnName(const QString& moduleName) const {
    return moduleName == moduleName.toUpper() ? moduleName.toLower() : moduleName;
}

QString TPostgresDialect::TextLiteral(const QString& text) const {
    QString quoted = QString(text).replace(QLatin1Char('\''), QStringLiteral("''"));
    if (!text.contains(QLatin1Char('\\')))
        return QLatin1Char('\'') + quoted + QLatin1Char('\'');
    return QStringLiteral("E'") + quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")) +
           QLatin1Char('\'');
}
