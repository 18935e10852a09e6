// morva-host: behaves like the host ERP towards the transfer order module. It opens its own
// connection, writes the session rows, loads libtransferencia.so, hands over its connection with
// DBSync, opens the transfer order window (modal or not) and calls LibExit before unloading. It
// uses the library only through the header a host author gets with it.
#include "HostWindow.h"

#include "module/transferencia.h"
#include "platform/db/TConnectionSettings.h"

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
#include <optional>

namespace {

const char* const ConnectionName = "morva_host";

struct Options {
    int language = 1;
    int company = 1;
    bool modal = false;
    bool openAtStart = true;
    QString library;
};

// Reads the command line before any application object exists, so that the help, the version
// and a wrong option need no display. Returns the exit status when the process ends here: 0 after
// the help or the version, 2 after a wrong option or value.
std::optional<int> parseOptions(int argc, char** argv, Options& o) {
    // Qt's own options (-platform vnc, -style Fusion, ...) are the application object's to take.
    static const QStringList qtOptionsWithValue = {"-platform",        "-platformpluginpath",
                                                   "-platformtheme",   "-plugin",
                                                   "-qwindowgeometry", "-qwindowicon",
                                                   "-qwindowtitle",    "-display",
                                                   "-geometry",        "-style",
                                                   "-stylesheet",      "-session"};
    static const QStringList qtFlags = {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};
    QStringList args{QString::fromLocal8Bit(argv[0])};
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (qtOptionsWithValue.contains(arg))
            ++i;
        else if (!qtFlags.contains(arg))
            args << arg;
    }
    QCommandLineParser p;
    p.setApplicationDescription("Demo host of the transfer order module.\n"
                                "Connection: MORVA_DB_HOST, MORVA_DB_PORT, MORVA_DB_NAME, MORVA_DB_USER, "
                                "MORVA_DB_PASSWORD, or the settings file named by MORVA_SETTINGS.");
    const QCommandLineOption help = p.addHelpOption();
    const QCommandLineOption version = p.addVersionOption();
    QCommandLineOption language({"l", "language"}, "Interface language: 1 Portuguese, 2 Spanish, 3 English.",
                                "n", "1");
    QCommandLineOption company({"c", "company"}, "Current company of the session.", "code", "1");
    QCommandLineOption modal({"m", "modal"}, "Open the transfer order window modally.");
    QCommandLineOption menuOnly("menu-only", "Do not open the transfer order window at start.");
    QCommandLineOption library("library", "Path of libtransferencia.so (default: beside the host).", "path");
    QCommandLineOption db("db", "Database name (default: MORVA_DB_NAME or the settings file).", "name");
    p.addOptions({language, company, modal, menuOnly, library, db});

    auto wrong = [](const QString& text) {
        std::fprintf(stderr, "morva-host: %s\nTry 'morva-host --help'.\n", qPrintable(text));
        return 2;
    };
    if (!p.parse(args))
        return wrong(p.errorText());
    if (p.isSet(help) || p.isSet("help-all")) {
        // Without an application object the parser does not know the program's name.
        std::fputs(qPrintable(p.helpText().replace("<executable_name>", "morva-host")), stdout);
        return 0;
    }
    if (p.isSet(version)) {
        std::printf("morva-host %s\n", TRANSFERENCIA_VERSAO);
        return 0;
    }
    if (!p.positionalArguments().isEmpty())
        return wrong("unexpected argument: " + p.positionalArguments().first());
    bool number = false;
    o.language = p.value(language).toInt(&number);
    if (!number || o.language < 1 || o.language > 3)
        return wrong("--language takes 1, 2 or 3, not " + p.value(language));
    o.company = p.value(company).toInt(&number);
    if (!number || o.company < 1)
        return wrong("--company takes a company code, not " + p.value(company));
    o.modal = p.isSet(modal);
    o.openAtStart = !p.isSet(menuOnly);
    if (p.isSet(library))
        o.library = p.value(library);
    if (p.isSet(db))
        qputenv("MORVA_DB_NAME", p.value(db).toUtf8());
    return std::nullopt;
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
    QCoreApplication::setApplicationName("morva-host");
    QCoreApplication::setApplicationVersion(TRANSFERENCIA_VERSAO);
    Options options;
    if (const std::optional<int> status = parseOptions(argc, argv, options))
        return *status;
    QApplication app(argc, argv);
    if (options.library.isEmpty())
        options.library = QDir(QCoreApplication::applicationDirPath()).filePath("libtransferencia.so");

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
    auto dbSync = reinterpret_cast<TransferenciaDBSync>(library.resolve("DBSync"));
    auto exForm = reinterpret_cast<TransferenciaExForm>(library.resolve("Ex_F_OrdemTransferencia"));
    auto libExit = reinterpret_cast<TransferenciaLibExit>(library.resolve("LibExit"));
    if (!dbSync || !exForm || !libExit) {
        fail("O módulo não exporta DBSync, Ex_F_OrdemTransferencia e LibExit.");
        return 1;
    }
    const auto* version = reinterpret_cast<const char*>(library.resolve("TransferenciaVersao"));
    const QString moduleVersion = version ? QString::fromLatin1(version) : QString();
    if (moduleVersion.section('.', 0, 0).toInt() != TRANSFERENCIA_VERSAO_MAIOR) {
        fail(QString("O módulo %1 é de outra versão (%2); este programa usa a versão %3.")
                 .arg(options.library, moduleVersion.isEmpty() ? "?" : moduleVersion, TRANSFERENCIA_VERSAO));
        return 1;
    }

    static TransferenciaHandle handle{TRANSFERENCIA_HANDLE_MAGIC, "Default", ConnectionName};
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
    HostWindow window(
        QString("%1 · empresa %2 · módulo %3").arg(settings.database).arg(options.company).arg(moduleVersion),
        options.modal, openTransfers);
    window.show();
    if (options.openAtStart)
        QTimer::singleShot(0, &window, [&] { openTransfers(options.modal); });

    const int rc = app.exec();
    libExit();
    library.unload();
    db.close();
    return rc;
}
