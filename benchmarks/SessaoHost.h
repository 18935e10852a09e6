// The host's log-in as the benchmarks repeat it: the session settings it makes and the parameter
// rows it writes for DBSync to take over.
#pragma once

#include "TestDatabase.h"
#include "platform/db/TDBHandle.h"
#include "platform/db/TDatabase.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTimeZone>
#include <QVariant>
#include <stdexcept>

// Opens the host's connection NAME to the benchmark's database as the clerk's login; throws its error.
inline QSqlDatabase AbreConexaoDoHost(const QString& nome) {
    QSqlDatabase conexao = QSqlDatabase::addDatabase("QPSQL", nome);
    conexao.setHostName(TestDatabase::env("MORVA_DB_HOST"));
    conexao.setPort(TestDatabase::env("MORVA_DB_PORT", "5432").toInt());
    conexao.setDatabaseName(TestDatabase::env("MORVA_DB_NAME"));
    conexao.setUserName(TestDatabase::env("MORVA_DB_USER", "morva_app"));
    if (!conexao.open())
        throw std::runtime_error(conexao.lastError().text().toStdString());
    return conexao;
}

// Runs sql on db with values bound in order; throws its error.
inline void ExecutaNoHost(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const bool ok = q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!ok || !q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
}

// The parameter rows the host writes before each DBSync ("*BDE*NAME", numbered in order).
inline void EscreveLinhasDoHost(const QSqlDatabase& db, const QList<QPair<QString, QString>>& parametros) {
    int posicao = 1;
    for (const auto& [nome, valor] : parametros)
        ExecutaNoHost(db, "INSERT INTO morva.morva_session (name, c_value, n_value) VALUES (?, ?, ?)",
                      {"*BDE*" + nome, valor, posicao++});
}

// The host's settings for company empresa, then its parameter rows.
inline void PreparaSessaoDoHost(const QSqlDatabase& db, int empresa,
                                const QList<QPair<QString, QString>>& parametros) {
    ExecutaNoHost(db, "SELECT set_config('TimeZone', ?, false)", {QString::fromUtf8(QTimeZone::systemTimeZoneId())});
    ExecutaNoHost(db, "SELECT morva.set_nls_parameters()");
    ExecutaNoHost(db, "SELECT pkg_morva.set_empresa(CAST(? AS numeric))", {empresa});
    EscreveLinhasDoHost(db, parametros);
}

// The rows of a host that logged user in to company empresa, in language 1.
inline QList<QPair<QString, QString>> ParametrosDoHost(const QString& usuario, int empresa) {
    return {{"USER NAME", usuario},
            {"SQLPASSTHRU MODE", "SHARED AUTOCOMMIT"},
            {"DEFAULT COMPANY", QString::number(empresa)},
            {"LANGUAGE", "1"}};
}

// The module's database alias attached to the host's open connection named conexao, as DBSync
// attaches it, without the rest of the module.
struct BancoNoHost {
    explicit BancoNoHost(const char* conexao) : handle{TDBHandle::Magic, "Default", conexao} {
        database.SetDatabaseName("Data_Base");
        database.AttachHandle(&handle);
    }
    const TDBHandle handle;
    TDatabase database{nullptr, "Database1"};
};
