/*
 * Fills the settings in two passes, file first and environment second, so a variable that is set
 * wins and a missing file is no error.
 */
#include "TConnectionSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

void override(QString& value, const char* variable) {
    const QString v = qEnvironmentVariable(variable);
    // An unset and an empty variable look the same here, so the environment cannot blank a value
    // that the file gave.
    if (!v.isEmpty())
        value = v;
}

} // namespace

TConnectionSettings TConnectionSettings::Load() {
    TConnectionSettings s;
    QString file = qEnvironmentVariable("MORVA_SETTINGS");
    if (file.isEmpty())
        file = QDir::homePath() + "/.config/transferencia/connection.ini";
    if (QFileInfo::exists(file)) {
        QSettings ini(file, QSettings::IniFormat);
        ini.beginGroup("database");
        s.host = ini.value("host").toString();
        s.port = ini.value("port", 5432).toInt();
        s.database = ini.value("name").toString();
        s.user = ini.value("user").toString();
        s.password = ini.value("password").toString();
        s.rolePassword = ini.value("role_password").toString();
    }
    QString port = QString::number(s.port);
    override(s.host, "MORVA_DB_HOST");
    override(port, "MORVA_DB_PORT");
    override(s.database, "MORVA_DB_NAME");
    override(s.user, "MORVA_DB_USER");
    override(s.password, "MORVA_DB_PASSWORD");
    override(s.rolePassword, "MORVA_ROLE_PASSWORD");
    // Text that is not a number converts to 0, so "abc", "0" and "-1" all fall back to 5432.
    s.port = port.toInt() > 0 ? port.toInt() : 5432;
    return s;
}

QString TConnectionSettings::ServerName() const {
    return QString("%1:%2/%3").arg(host).arg(port).arg(database);
}
