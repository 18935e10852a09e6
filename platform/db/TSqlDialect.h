// The SQL forms that differ between database engines. The module writes portable SQL once and asks
// the connection's dialect for the rest. Routines and sequences are named in the host's logical
// form "OWNER.PACKAGE.ROUTINE" or "OWNER.ROUTINE" (any case); arguments are SQL texts (usually
// parameters such as ":EMPRESA").
#pragma once

#include <QString>
#include <QStringList>

class QSqlDriver;

// The direction of an ORDER BY: none written, ascending or descending, and nothing else.
enum class TOrderDirection { Default, Ascending, Descending };

class TSqlDialect {
public:
    virtual ~TSqlDialect() = default;

    virtual QString Name() const = 0;
    // SELECT of the server's current date and time as one column with the given alias.
    virtual QString ServerClockSelect(const QString& alias) const = 0;
    // The day of the server's date and time at the start of the statement (as ServerClockSelect
    // reads it) plus a number of days, as an expression of type date that stays fixed while the
    // statement runs, so that the server can find rows by it through an index.
    virtual QString ServerDateExpression(int days = 0) const = 0;
    // SELECT of the server's current instant as one column with the given alias: whole
    // milliseconds since 1970-01-01 00:00 UTC (as finely as the engine tells it), whatever the
    // session's time zone and date style.
    virtual QString ServerInstantSelect(const QString& alias) const = 0;
    // SELECT of the next value of a sequence as one column with the given alias.
    virtual QString NextValueSelect(const QString& sequence, const QString& alias) const = 0;
    // A routine called inside an expression of a select.
    virtual QString RoutineExpression(const QString& routine, const QStringList& args = {}) const = 0;
    // A routine called as a statement, as the lines of the statement.
    virtual QStringList RoutineCallStatement(const QString& routine, const QStringList& args = {}) const = 0;
    // What follows a select list that reads no table (" FROM DUAL" or nothing).
    virtual QString OneRowFrom() const = 0;
    // What follows "FROM (select) alias" to keep only its first row.
    virtual QString FirstRowOnly() const = 0;
    // The FROM source that reads the rows of a table function.
    virtual QString TableFunctionSource(const QString& routine, const QStringList& args) const = 0;
    // The statement that enables a database role; the password is used only where the engine
    // asks for one.
    virtual QString EnableRoleStatement(const QString& role, const QString& password) const = 0;
    // The name a result column is known by in the module, from the name the engine reports.
    virtual QString ColumnName(const QString& reported) const = 0;
    // The reverse: the name to quote in a statement for a column the module knows by that name.
    virtual QString EngineColumnName(const QString& moduleName) const = 0;
    // A text as a quoted literal that means the same whatever the session's string settings.
    virtual QString TextLiteral(const QString& text) const = 0;
    // A condition true when both SQL expressions hold the same value, two nulls included.
    virtual QString NullSafeEqual(const QString& left, const QString& right) const = 0;

    // A column the module knows by that name, as the engine's quoted identifier: its engine name
    // escaped by the connection's driver (a double quote inside is doubled). A name that already
    // looks quoted, or holds a NUL, is refused.
    QString QuotedColumnName(const QSqlDriver& driver, const QString& moduleName) const;
    // "ORDER BY" with that quoted column and the direction ("ASC", "DESC" or none).
    QString OrderByClause(const QSqlDriver& driver, const QString& moduleName, TOrderDirection direction) const;
    // "ASC" or "DESC" in any case, or an empty text; any other text throws EDatabaseError.
    static TOrderDirection OrderDirectionOf(const QString& text);

    // Whether the text is one statement of the engine (a second one after a ';' is refused).
    virtual bool IsOneStatement(const QString& sql) const;

    // Throws EDatabaseError when the text is not a dotted list of plain identifiers, so that a
    // name can never change a statement.
    static void CheckQualifiedName(const QString& name);
};
