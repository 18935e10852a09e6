/*
 * Builds the module's shared database connection, language dispatcher and grid text localizer, and
 * keeps track of which company the database session works for. Creation fills the connection's
 * parameters from the site settings, hooks the after-connect step and then loads the grid texts.
 * When the connection opens, that step enables the role, sets the session's language parameters
 * and makes the default company current. Later company changes go through the same server routine
 * and are remembered with the connection's serial, so a value from an earlier connection is not
 * taken for the present one.
 */
#include "U_Datamodule_Library.h"

#include "U_RotinasServidor.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TConnectionSettings.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSqlDialect.h"
#include "platform/lang/TLocalizer.h"
#include "platform/lang/TsiLangDispatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

// The constructor leaves this pointer alone, so the code that creates the module must set it; the
// destructor clears it.
TDataModule_Library* DataModule_Library = nullptr;

namespace {

// A static inside the function is built on first use, so the override can be set or read during
// static initialization too. Empty means no override.
QString& pastaExecutavel() {
    static QString folder;
    return folder;
}

QString& pastaBiblioteca() {
    static QString folder;
    return folder;
}

// The folder of the file that holds this code: the module's library when a host loaded it.
QString pastaDoCodigo() {
    // Looks up the loaded file by the address of this very function, so the answer is the
    // library's path even when another program is the executable.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&pastaDoCodigo), &info) || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

} // namespace

TDataModule_Library::TDataModule_Library(QObject* owner) : QObject(owner) {
    setObjectName("DataModule_Library");
    siLangDispatcher_Main = new TsiLangDispatcher(this);
    siLangDispatcher_Main->setObjectName("siLangDispatcher_Main");
    Database1 = new TDatabase(this, "Database1");
    Database1->SetDatabaseName(Data_Base);
    Database1->SetSessionName("Default");
    Database1->Params().Assign(ParametrosPadrao());
    // Hooked before anything here connects, so that even the first session gets its role and
    // company.
    Database1->AfterConnect = [this](TDatabase* db) { Database1AfterConnect(db); };
    cxLocalizer = new TLocalizer(this);
    cxLocalizer->setObjectName("cxLocalizer");
    // Must come last, since it uses cxLocalizer.
    DataModuleCreate(this);
}

TDataModule_Library::~TDataModule_Library() {
    // Destroying another instance leaves the global one in place.
    if (DataModule_Library == this)
        DataModule_Library = nullptr;
}

QStringList TDataModule_Library::ParametrosPadrao() {
    const TConnectionSettings site = TConnectionSettings::Load();
    return {
        "SERVER NAME=" + site.ServerName(),
        "NET PROTOCOL=TNS",
        "OPEN MODE=READ/WRITE",
        "SCHEMA CACHE SIZE=8",
        "LANGDRIVER=BLLT1PT0",
        "SQLQRYMODE=SERVER",
        "SQLPASSTHRU MODE=SHARED AUTOCOMMIT",
        "SCHEMA CACHE TIME=-1",
        "MAX ROWS=-1",
        "BATCH COUNT=200",
        "ENABLE SCHEMA CACHE=FALSE",
        "SCHEMA CACHE DIR=",
        "ENABLE BCD=FALSE",
        "ENABLE INTEGERS=FALSE",
        "LIST SYNONYMS=NONE",
        "ROWSET SIZE=20",
        "BLOBS TO CACHE=6144",
        "BLOB SIZE=8192",
        "USER NAME=" + site.user,
        "PASSWORD=" + site.password,
        "DEFAULT COMPANY=1",
    };
}

std::function<void(const Exception&)> TDataModule_Library::MostraErroCriacao;

QString TDataModule_Library::PastaExecutavel() {
    if (!pastaExecutavel().isEmpty())
        return pastaExecutavel();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // A host that links the library loads it before it makes its application object.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

void TDataModule_Library::SetPastaExecutavel(const QString& folder) {
    pastaExecutavel() = folder;
}

// The override is tested at each call, so setting an empty folder brings back the library's own.
QString TDataModule_Library::PastaBiblioteca() {
    return pastaBiblioteca().isEmpty() ? pastaDoCodigo() : pastaBiblioteca();
}

void TDataModule_Library::SetPastaBiblioteca(const QString& folder) {
    pastaBiblioteca() = folder;
}

void TDataModule_Library::DataModuleCreate(QObject*) {
    // Beside the host's executable first, as the host installs it; else beside the library, where
    // the module's package puts it for any host.
    QString arquivo;
    for (const QString& pasta : {PastaExecutavel(), PastaBiblioteca()}) {
        arquivo = QDir(pasta).filePath("traducaodevexpress.ini");
        if (QFileInfo(arquivo).isFile())
            break;
    }
    // A std::exception stops here, so an unreadable texts file does not keep the data module from
    // being built.
    try {
        if (!cxLocalizer->LoadFromFile(arquivo))
            return;
        cxLocalizer->SetLanguageIndex(1);
        cxLocalizer->SetActive(true);
    } catch (const std::exception& e) {
        // The error form is not installed yet at load: the display the module chose shows it.
        if (MostraErroCriacao)
            MostraErroCriacao(Exception(QString::fromUtf8(e.what())));
        else
            qWarning("%s", e.what());
    }
}

void TDataModule_Library::Database1AfterConnect(QObject* Sender) {
    // Sender must be a TDatabase: the cast is unchecked.
    auto* db = static_cast<TDatabase*>(Sender);
    const TSqlDialect& dialect = db->Dialect();
    TQuery q;
    q.SetDatabaseName(db->DatabaseName());
    q.SQL().Assign({dialect.EnableRoleStatement("MORVA_USER", TConnectionSettings::Load().rolePassword)});
    q.ExecSQL();
    q.SQL().Assign(dialect.RoutineCallStatement(Rotina::SetNlsParameters));
    q.ExecSQL();
    q.SQL().Assign(dialect.RoutineCallStatement(Rotina::SetEmpresa, {":empresa"}));
    bool numero = false;
    // Text that is no number falls back to company 1: " 3 " gives 3, while "abc" or a blank gives
    // 1.
    const double empresa = db->ParamValue("DEFAULT COMPANY").trimmed().toDouble(&numero);
    q.ParamByName("empresa").SetAsFloat(numero ? empresa : 1);
    q.ExecSQL();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
    TQuery q;
    q.SetDatabaseName(Data_Base);
    q.SQL().Assign(Database1->Dialect().RoutineCallStatement(Rotina::SetEmpresa, {":empresa"}));
    q.ParamByName("empresa").SetAsFloat(codigo_empresa);
    q.ExecSQL();
    // Reached only once the server call has returned; if it throws, the company noted before
    // stays.
    LembraEmpresa(codigo_empresa);
}

double TDataModule_Library::EmpresaPresumida() const {
    // The noted company counts only for the connection it was noted on: 5 noted at serial 2 is
    // ignored once the serial is 3, and the default parameter, which the after-connect step
    // applies, answers instead.
    if (m_empresaDaConexao != 0 && m_empresaDaConexao == Database1->ConnectionSerial())
        return m_empresa;
    bool numero = false;
    const double padrao = Database1->ParamValue("DEFAULT COMPANY").trimmed().toDouble(&numero);
    return numero ? padrao : 0;
}

void TDataModule_Library::LembraEmpresa(double codigo_empresa) {
    m_empresa = codigo_empresa;
    m_empresaDaConexao = Database1->ConnectionSerial();
}
