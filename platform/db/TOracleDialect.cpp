/*
 * Builds the Oracle wording of statements and expressions as plain text; nothing is run here.
 * Routine, sequence, role and alias names become part of the text, so each passes
 * CheckQualifiedName first. Arguments are joined as they come, so callers must hand over finished
 * SQL expressions or placeholders.
 */
#include "TOracleDialect.h"

#include "Exceptions.h"

#include <QRegularExpression>

namespace {

QString Call(const QString& routine, const QStringList& args) {
    TSqlDialect::CheckQualifiedName(routine);
    // Without arguments the parentheses are left out, which Oracle accepts: "P.F", but "P.F(:A,
    // :B)" with two.
    return args.isEmpty() ? routine
                          : routine + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
}

} // namespace

QString TOracleDialect::ServerClockSelect(const QString& alias) const {
    CheckQualifiedName(alias);
    return QStringLiteral("SELECT SYSDATE \"%1\" FROM DUAL").arg(alias);
}

QString TOracleDialect::ServerDateExpression(int days) const {
    // A negative count works too: -7 gives "(TRUNC(SYSDATE) + -7)". The parentheses keep the sum
    // together inside a larger expression.
    return days == 0 ? QStringLiteral("TRUNC(SYSDATE)") : QStringLiteral("(TRUNC(SYSDATE) + %1)").arg(days);
}

QString TOracleDialect::ServerInstantSelect(const QString& alias) const {
    CheckQualifiedName(alias);
    // Subtracting two DATEs gives days, and a day has 86400000 milliseconds: 1.5 days give
    // 129600000. A DATE has no fractions of a second, so the result is in whole seconds; ROUND
    // removes what the day fraction leaves over.
    return QStringLiteral("SELECT ROUND((CAST(SYS_EXTRACT_UTC(SYSTIMESTAMP) AS DATE) - DATE '1970-01-01') * 86400000)"
                          " \"%1\" FROM DUAL")
        .arg(alias);
}

QString TOracleDialect::NextValueSelect(const QString& sequence, const QString& alias) const {
    CheckQualifiedName(sequence);
    CheckQualifiedName(alias);
    return QStringLiteral("SELECT %1.NEXTVAL %2 FROM DUAL").arg(sequence, alias);
}

QString TOracleDialect::RoutineExpression(const QString& routine, const QStringList& args) const {
    return Call(routine, args);
}

QStringList TOracleDialect::RoutineCallStatement(const QString& routine, const QStringList& args) const {
    return {QStringLiteral("BEGIN"), QStringLiteral("  ") + Call(routine, args) + QLatin1Char(';'),
            QStringLiteral("END;")};
}

QString TOracleDialect::TableFunctionSource(const QString& routine, const QStringList& args) const {
    CheckQualifiedName(routine);
    // Unlike Call, this writes the parentheses even when there are no arguments.
    return QStringLiteral("TABLE(") + routine + QLatin1Char('(') + args.join(QStringLiteral(", ")) +
           QStringLiteral("))");
}

QString TOracleDialect::EnableRoleStatement(const QString& role, const QString& password) const {
    CheckQualifiedName(role);
    // The password cannot be bound in this statement: accept only a plain word so that the
    // setting can never change it.
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!word.match(password).hasMatch())
        throw EDatabaseError(QStringLiteral("Invalid role password setting"));
    return QStringLiteral("SET ROLE %1 IDENTIFIED BY %2").arg(role, password);
}

bool TOracleDialect::IsOneStatement(const QString& sql) const {
    // The word boundary keeps a longer word such as BEGINNING from counting as a block. Only
    // blanks may come before the keyword; other text goes to the base class's test.
    static const QRegularExpression block(QStringLiteral("^\\s*(BEGIN|DECLARE)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return block.match(sql).hasMatch() || TSqlDialect::IsOneStatement(sql);
}
