// The benchmarks' volume: transfer orders generated through the host database's generator
// (hostdb/volume.sh), on the database of the environment.
#pragma once

#include "TestDatabase.h"

#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <stdexcept>

// pedidos orders of itens items each, shipped from de to ate (ISO dates), between the configured
// pairs of companies, or from company empresa to the others; grupo makes the group 20 companies
// first and puts the orders only between the companies from 6 on.
inline void Gera(int pedidos, const QString& de, const QString& ate, const QString& empresa = {},
                 int itens = 5, bool grupo = false) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PGHOST", TestDatabase::env("MORVA_DB_HOST"));
    env.insert("PGPORT", TestDatabase::env("MORVA_DB_PORT", "5432"));
    env.insert("PGUSER", TestDatabase::env("MORVA_DB_ADMIN_USER", "postgres"));
    if (grupo) {
        env.insert("VOLUME_COMPANIES", "20");
        env.insert("VOLUME_FROM_COMPANY", "6");
    }
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{TestDatabase::env("MORVA_DB_NAME"), QString::number(pedidos), QString::number(itens), de,
                     ate};
    if (!empresa.isEmpty())
        args << empresa;
    p.start(QStringLiteral(HOSTDB_DIR "/volume.sh"), args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("volume generation failed");
    std::printf("generated %d orders in %.1f s\n", pedidos, t.elapsed() / 1000.0);
    std::fflush(stdout);
}

// The whole group's load: pedidos orders of one item between companies 6 to 20 of a group of 20,
// inside the 30 days up to today, beside the first five companies' own orders.
inline void GeraNoGrupo(int pedidos) {
    const QDate hoje = QDate::currentDate();
    Gera(pedidos, hoje.addDays(-30).toString(Qt::ISODate), hoje.toString(Qt::ISODate), {}, 1, true);
}
