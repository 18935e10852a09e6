// The PostgreSQL forms: packaged routines live in a schema named after the package, names are
// written in lower case, and all-lower-case result columns are reported in upper case.
#pragma once

#include "TSqlDialect.h"

class TPostgresDialect : public TSqlDialect {
public:
    QString Name() const override { return QStringLiteral("PostgreSQL"); }
    QString ServerClockSelect(const QString& alias) const override;
    QString ServerDateExpression(int days = 0) const override;
    QString ServerInstantSelect(const QString& alias) const override;
    QString NextValueSelect(const QString& sequence, const QString& alias) const override;
    QString RoutineExpression(const QString& routine, const QStringList& args = {}) const override;
    QStringList RoutineCallStatement(const QString& routine, const QStringList& args = {}) const override;
    QString OneRowFrom() const override { return {}; }
    QString FirstRowOnly() const override { return QStringLiteral(" LIMIT 1"); }
    QString TableFunctionSource(const QString& routine, const QStringList& args) const override;
    QString EnableRoleStatement(const QString& role, const QString& password) const override;
    QString ColumnName(const QString& reported) const override;
    QString EngineColumnName(const QString& moduleName) const override;
    // A plain literal means the same under either standard_conforming_strings unless it holds a
    // backslash; one that does is written as an escape string, its backslashes doubled.
    QString TextLiteral(const QString& text) const override;
    QString NullSafeEqual(const QString& left, const QString& right) const override {
        return left + QStringLiteral(" IS NOT DISTINCT FROM ") + right;
    }

    // "MORVA.PKG_MORVA.GET_EMPRESA" -> "pkg_morva.get_empresa"; "MORVA.X" -> "morva.x".
    static QString RoutineName(const QString& routine);
};
