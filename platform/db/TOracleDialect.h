// The host's original engine forms: DUAL, SEQUENCE.NEXTVAL, BEGIN ... END; blocks and TABLE(...).
#pragma once

#include "TSqlDialect.h"

// Supplies the Oracle forms behind the TSqlDialect interface. It holds no state of its own, and
// its methods only return text or test it.
class TOracleDialect : public TSqlDialect {
public:
    QString Name() const override { return QStringLiteral("Oracle"); }
    QString ServerClockSelect(const QString& alias) const override;
    QString ServerDateExpression(int days = 0) const override;
    QString ServerInstantSelect(const QString& alias) const override;
    QString NextValueSelect(const QString& sequence, const QString& alias) const override;
    QString RoutineExpression(const QString& routine, const QStringList& args = {}) const override;
    QStringList RoutineCallStatement(const QString& routine, const QStringList& args = {}) const override;
    // The leading blank lets the clause be joined directly to a select list.
    QString OneRowFrom() const override { return QStringLiteral(" FROM DUAL"); }
    // This is a whole WHERE clause, so it can only follow a FROM that has no condition yet.
    QString FirstRowOnly() const override { return QStringLiteral(" WHERE ROWNUM = 1"); }
    QString TableFunctionSource(const QString& routine, const QStringList& args) const override;
    QString EnableRoleStatement(const QString& role, const QString& password) const override;
    QString ColumnName(const QString& reported) const override { return reported; }
    QString EngineColumnName(const QString& moduleName) const override { return moduleName; }
    // Doubles each quote inside the text: O'Brien becomes 'O''Brien'. An empty text gives '',
    // which Oracle reads as null.
    QString TextLiteral(const QString& text) const override {
        return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    }
    // DECODE takes two nulls as equal.
    QString NullSafeEqual(const QString& left, const QString& right) const override {
        // A plain "=" with a null on either side would be unknown, not true or false; DECODE gives
        // 1 or 0. Both texts are filled in by one arg call, so a "%2" inside left is not replaced.
        return QStringLiteral("DECODE(%1, %2, 1, 0) = 1").arg(left, right);
    }
    // An anonymous block (BEGIN ... END;) is one statement whatever it holds.
    bool IsOneStatement(const QString& sql) const override;
};
