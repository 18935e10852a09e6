// morva-host: behaves like the host ERP towards the transfer order module. It opens its own
// connection, writes the session rows, loads libtransferencia.so, hands over its connection with
// DBSync, opens the transfer order window (modal or not) and calls LibExit before unloading.
#include "HostWindow.h"

#include "platform/db/TConnectionSettings.h"
#include "platform/db/TDBHandle.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLibrary>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QTimer>
#include <cstdio>
#include <exception>

namespace {

using DBSyncFn = void (*)(int, void*, int);
using ExFormFn = void (*)(int, unsigned char);
using LibExitFn = void (*)();

const char* const ConnectionName = "morva_host";

struct Options {
    int language = 1;
    int company = 1;
    bool modal = false;
    bool openAtStart = true;
    QString library;
};

Options parseOptions(const QApplication& app) {
    QCommandLineParser p;
    p.setApplicationDescription("Demo host of the transfer order module.");
    p.addHelpOption();
    QCommandLineOption language({"l", "language"}, "Interface language: 1 Portuguese, 2 Spanish, 3 English.",
                                "n", "1");
    QCommandLineOption company({"c", "company"}, "Current company of the session.", "code", "1");
    QCommandLineOption modal({"m", "modal"}, "Open the transfer order window modally.");
    QCommandLineOption menuOnly("menu-only", "Do not open the transfer order window at start.");
    QCommandLineOption library("library", "Path of libtransferencia.so (default: beside the host).", "path");
    QCommandLineOption db("db", "Database name (default: MORVA_DB_NAME or the settings file).", "name");
    p.addOptions({language, company, modal, menuOnly, library, db});
    p.process(app);
    Options o;
    o.language = p.value(language).toInt();
    o.company = p.value(company).toInt();
    o.modal = p.isSet(modal);
    o.openAtStart = !p.isSet(menuOnly);
    o.library = p.isSet(library) ? p.value(library)
                                 : QDir(QCoreApplication::applicationDirPath()).filePath("libtransferencia.so");
    if (p.isSet(db))
        qputenv("MORVA_DB_NAME", p.value(db).toUtf8());
    return o;
}

void exec(QSqlDatabase& db, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
}

// The host's own session: its time zone, current company and formats, as the ERP prepares it at
// log-in (date-times travel without their zone, so the session must use the workstation's).
void prepareSession(QSqlDatabase& db, int company) {
    exec(db, "SELECT set_config('TimeZone', ?, false)", {QString::fromUtf8(QTimeZone::systemTimeZoneId())});
    exec(db, "SELECT morva.set_nls_parameters()");
    exec(db, "SELECT pkg_morva.set_empresa(CAST(? AS numeric))", {company});
}

// The connection parameters the module takes over, one row each, in list order. The password
// is not among them: the module finds it in its own settings if it ever connects by itself.
void writeSessionRows(QSqlDatabase& db, const TConnectionSettings& s, const Options& o) {
    const QList<QPair<QString, QString>> params = {
        {"SERVER NAME", s.ServerName()},
        {"USER NAME", s.user},
        {"SQLPASSTHRU MODE", "SHARED AUTOCOMMIT"},
        {"DEFAULT COMPANY", QString::number(o.company)},
        {"LANGUAGE", QString::number(o.language)},
    };
    int position = 1;
    for (const auto& [name, value] : params)
        exec(db, "INSERT INTO morva.morva_session (name, c_value, n_value) VALUES (?, ?, ?)",
             {"*BDE*" + name, value, position++});
}

void fail(const QString& text) {
    std::fprintf(stderr, "morva-host: %s\n", qPrintable(text));
    if (QGuiApplication::platformName() != "offscreen")
        QMessageBox::critical(nullptr, "Morva", text);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("morva-host");
    const Options options = parseOptions(app);

    const TConnectionSettings settings = TConnectionSettings::Load();
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", ConnectionName);
    db.setHostName(settings.host);
    db.setPort(settings.port);
    db.setDatabaseName(settings.database);
    db.setUserName(settings.user);
    db.setPassword(settings.password);
    if (!db.open()) {
        fail("Não foi possível conectar ao banco de dados: " + db.lastError().text());
        return 1;
    }

    QLibrary library(options.library);
    if (!library.load()) {
        fail("Não foi possível carregar o módulo: " + library.errorString());
        return 1;
    }
    auto dbSync = reinterpret_cast<DBSyncFn>(library.resolve("DBSync"));
    auto exForm = reinterpret_cast<ExFormFn>(library.resolve("Ex_F_OrdemTransferencia"));
    auto libExit = reinterpret_cast<LibExitFn>(library.resolve("LibExit"));
    if (!dbSync || !exForm || !libExit) {
        fail("O módulo não exporta DBSync, Ex_F_OrdemTransferencia e LibExit.");
        return 1;
    }

    static TDBHandle handle;
    handle.connectionName = ConnectionName;
    try {
        prepareSession(db, options.company);
        writeSessionRows(db, settings, options);
        dbSync(0, &handle, 0);
    } catch (const std::exception& e) {
        fail(QString("Falha ao entregar a conexão ao módulo: ") + e.what());
        return 1;
    }

    auto openTransfers = [exForm](bool modal) {
        try {
            exForm(0, modal ? 1 : 0);
        } catch (const std::exception& e) {
            fail(QString("Ordem de Transferência: ") + e.what());
        }
    };
    HostWindow window(QString("%1 · empresa %2").arg(settings.database).arg(options.company), options.modal,
                      openTransfers);
    window.show();
    if (options.openAtStart)
        QTimer::singleShot(0, &window, [&] { openTransfers(options.modal); });

    const int rc = app.exec();
    libExit();
    library.unload();
    db.close();
    return rc;
}
