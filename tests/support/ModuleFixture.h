// A fresh test database handed over to the module's shared data module as the host does it:
// the application's login connection wrapped in a handle that Database1 attaches to.
#pragma once

#include "TestDatabase.h"
#include "data/U_Datamodule_Library.h"
#include "platform/db/TDBHandle.h"
#include "platform/db/TDatabase.h"

#include <QtTest>

struct ModuleFixture {
    TestDatabase db;
    QByteArray connection = db.connectionName().toUtf8();
    TDBHandle handle{TDBHandle::Magic, "Default", connection.constData()};

    // attach: whether Database1 attaches to the handle now (as after DBSync).
    explicit ModuleFixture(bool attach = true) {
        qputenv("MORVA_DB_NAME", db.name().toUtf8());
        DataModule_Library = new TDataModule_Library();
        if (attach)
            DataModule_Library->Database1->AttachHandle(&handle);
    }
    ~ModuleFixture() {
        delete DataModule_Library;
        DataModule_Library = nullptr;
    }
    ModuleFixture(const ModuleFixture&) = delete;
    ModuleFixture& operator=(const ModuleFixture&) = delete;

    TDatabase* database() const { return DataModule_Library->Database1; }
};
