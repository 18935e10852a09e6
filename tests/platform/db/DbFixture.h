// A fresh test database with the module's connection "Database1" (alias "Data_Base") attached to
// the application's connection, as the host hands it over, plus a small table of our own.
#pragma once

#include "TestDatabase.h"
#include "platform/db/TDBHandle.h"
#include "platform/db/TDatabase.h"

#include <QtTest>
#include <memory>

struct DbFixture {
    TestDatabase db;
    QByteArray connection = db.connectionName().toUtf8();
    TDBHandle handle{TDBHandle::Magic, "Default", connection.constData()};
    TDatabase database{nullptr, QStringLiteral("Database1")};

    DbFixture() {
        database.SetDatabaseName(QStringLiteral("Data_Base"));
        database.AttachHandle(&handle);
    }

    // produto(id, nome, preco, quando, criado, obs, foto, ativo) with three rows, writable by the
    // application's login.
    void createProducts() const {
        db.exec("CREATE TABLE public.produto (id integer PRIMARY KEY, nome varchar(30), preco numeric(12,4), "
                "quando date, criado timestamp(0), obs text, foto bytea, ativo boolean)");
        db.exec("GRANT ALL ON public.produto TO PUBLIC");
        db.exec("INSERT INTO public.produto VALUES "
                "(1, 'Arroz', 10.5, '2024-03-05', '2024-03-05 14:07:09', 'tipo 1', '\\x0102', true), "
                "(2, 'Feijão', 1234.5678, NULL, NULL, NULL, NULL, false), "
                "(3, 'arroz integral', 0, '2024-01-31', NULL, NULL, NULL, NULL)");
    }

    QVariant scalar(const QString& sql) const { return db.scalar(sql); }
};

#define REQUIRE_DATABASE()                                                                                   \
    if (!TestDatabase::available())                                                                          \
    QSKIP("no test database (run through ./test)")
