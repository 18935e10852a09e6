// The module's shared data module: the connection every query reaches through the Data_Base
// alias, the language dispatcher every form follows, and the grids' text localizer.
#pragma once

#include <QObject>
#include <functional>

class Exception;
class TDatabase;
class TLocalizer;
class TsiLangDispatcher;

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* owner = nullptr);
    ~TDataModule_Library() override;

    TsiLangDispatcher* siLangDispatcher_Main;
    TDatabase* Database1;
    TLocalizer* cxLocalizer;

    void DataModuleCreate(QObject* Sender);
    void Database1AfterConnect(QObject* Sender);
    // Makes the company current in the database session.
    void SetEmpresa(double codigo_empresa);
    // The session's company as the module last knew it (set by it, or read from the server on
    // this connection), else the host's default company, else 0: what a search sent before the
    // server answers takes, to be checked against the session's when the answer comes.
    double EmpresaPresumida() const;
    // Notes the session's company read from the server.
    void LembraEmpresa(double codigo_empresa);

    // The parameter list Database1 keeps for connecting by itself.
    static QStringList ParametrosPadrao();
    // The folders whose "traducaodevexpress.ini" is read at creation, the first that has one: the
    // host executable's, then the module library's; tests point them elsewhere.
    static QString PastaExecutavel();
    static void SetPastaExecutavel(const QString& folder);
    static QString PastaBiblioteca();
    static void SetPastaBiblioteca(const QString& folder);
    // Shows an error met while the data module is created (the grid texts file that cannot be
    // read); the module sets the application's default display, since no error form exists yet.
    static std::function<void(const Exception&)> MostraErroCriacao;

private:
    double m_empresa = 0;
    quint64 m_empresaDaConexao = 0; // the connection serial m_empresa holds for; 0: none
};

extern TDataModule_Library* DataModule_Library;
