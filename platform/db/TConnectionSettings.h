// Where a connection's site settings come from: a settings file or the environment, never the
// code. The demo host uses them to open its connection, the data module when it connects by itself.
#pragma once

#include <QString>

struct TConnectionSettings {
    QString host;     // host name or unix socket directory
    int port = 5432;
    QString database;
    QString user;
    QString password;     // never logged or shown
    QString rolePassword; // password of the database role, where the engine asks for one

    // Reads the settings file named by MORVA_SETTINGS (else ~/.config/transferencia/connection.ini,
    // when present; INI group [database], keys host, port, name, user, password, role_password),
    // then lets the environment override each value (MORVA_DB_HOST, MORVA_DB_PORT, MORVA_DB_NAME,
    // MORVA_DB_USER, MORVA_DB_PASSWORD, MORVA_ROLE_PASSWORD).
    static TConnectionSettings Load();

    // "host:port/database", the form of the SERVER NAME connection parameter.
    QString ServerName() const;
};
