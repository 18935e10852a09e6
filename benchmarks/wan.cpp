// A clerk at a branch office: the main actions run through the module's windows on the offscreen
// platform, with the host's connection passing a loopback proxy that delays each direction by half
// a round-trip time. Per action, the round trips counted on the wire, the median time with no delay
// and with the delay, and the floor: the round trips the action's data need, times the round-trip
// time. The bench's own set-up runs outside the counted spans or on a connection of its own.
// Run through ./bench wan [ROUNDS] [RTT_MS].
#include "DelayProxy.h"
#include "LinhasPintadas.h"
#include "Mediana.h"
#include "ScriptedDialogs.h"
#include "SessaoHost.h"
#include "TestDatabase.h"
#include "data/U_Datamodule_Library.h"
#include "module/U_Transferencia.h"
#include "platform/db/TDBHandle.h"
#include "platform/db/TQuery.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TSpeedButton.h"
#include "transfer/U_OrdemTransferencia.h"
#include "transfer/U_OrdemTransferenciaDetalhe.h"
#include "transfer/U_OrdemTransferenciaDetalheProduto.h"
#include "transfer/U_OrdemTransferenciaRegras.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>

namespace {

const char* const Conexao = "host";
constexpr int Empresa = 1;
constexpr int OrdemItem = 2;   // pending, from company 1 to company 3
constexpr int Produto = 3;     // 1003, sold by the transfer agent, in both price tables
constexpr int OrdemLibera = 1; // pending with priced items
const QString Codigo = QStringLiteral("1003");

using Viagens = std::vector<std::vector<std::string>>;

// An action of the clerk: its floor, the round trips its data dependencies need, and the round
// trips aimed at (0 when none is set).
struct TAcao {
    const char* nome;
    int piso;
    int meta;
};

// The floors count only the points where the client must see an answer before it can decide what
// to send next (a message, a question, a choice of the next statement); reads that merely feed
// other reads can be joined on the server.

// DBSync must hand the session back to the host idle, its rows read and removed (one statement);
// the list's reads can leave only once the host opens the list, since the host may change the
// session's company or the orders in between.
constexpr TAcao AbreModulo{"module_open", 2, 5};
// The same on the first opening after the host's log-in: a new server session, whose first use of
// the module's tables, routines and policies costs the server more.
constexpr TAcao AbreModuloPrimeiraVez{"module_first_open", 2, 5};
// The list statement needs only the criteria on the screen.
constexpr TAcao Pesquisa{"list_search", 1, 2};
// The header's lookups and the items need only the order's id.
constexpr TAcao AbreDetalhe{"detail_open", 1, 0};
// The product's checks, line and price rows need only the typed code and the open order.
constexpr TAcao Sugestao{"product_price", 1, 0};
// The checks decide whether the write is sent; the write, the commit and the items read again go together.
constexpr TAcao GravaItem{"item_save", 2, 3};
// The routine's answer decides between the success message and the refusal; the reads after it go together.
constexpr TAcao Libera{"release", 2, 3};
constexpr TAcao Desfaz{"undo", 2, 3}; // as the release
constexpr TAcao Acoes[] = {
    AbreModuloPrimeiraVez, AbreModulo, Pesquisa, AbreDetalhe, Sugestao, GravaItem, Libera, Desfaz};

// What the rounds of one action gave.
struct TResultado {
    std::vector<double> ms0, msAtraso;
    std::vector<double> idas;
    Viagens viagens; // of the last delayed round
};

// Counts and times one action at a time through the proxy.
class Medidor {
public:
    Medidor(DelayProxy& proxy, int rttMs) : m_proxy(proxy), m_rtt(rttMs) {}

    // Starts the span of acao, delayed or not.
    void Inicia(const TAcao& acao, bool atrasado) {
        m_atual = &m_resultados[acao.nome];
        m_atrasado = atrasado;
        m_proxy.SetRoundTrip(std::chrono::milliseconds(atrasado ? m_rtt : 0));
        m_proxy.Reset();
        m_tempo.start();
    }
    void Termina() {
        const double ms = m_tempo.nsecsElapsed() / 1e6;
        if (!m_atual)
            throw std::runtime_error("a span ended that never started");
        (m_atrasado ? m_atual->msAtraso : m_atual->ms0).push_back(ms);
        m_atual->idas.push_back(m_proxy.RoundTrips());
        if (m_atrasado)
            m_atual->viagens = m_proxy.Trips();
        m_proxy.SetRoundTrip(std::chrono::milliseconds(0));
        m_atual = nullptr;
    }
    const TResultado& Resultado(const TAcao& acao) { return m_resultados[acao.nome]; }

private:
    DelayProxy& m_proxy;
    const int m_rtt;
    std::map<std::string, TResultado> m_resultados;
    TResultado* m_atual = nullptr;
    bool m_atrasado = false;
    QElapsedTimer m_tempo;
};

// The host's log-in on a fresh session and the parameter rows it writes before DBSync.
void Conecta(QSqlDatabase& db) {
    db.close();
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    PreparaSessaoDoHost(db, Empresa, ParametrosDoHost(db.userName(), Empresa));
}

// The boxes an action showed must be those it shows when it succeeds.
void Confere(ScriptedDialogs& caixas, const QStringList& esperadas, const char* acao) {
    if (caixas.Texts() != esperadas)
        throw std::runtime_error(
            QString("%1 showed: %2").arg(acao, caixas.Texts().join(" | ")).toStdString());
    caixas.Clear();
}

// Runs step once, from the event loop of the modal display that ready() waits for; an error is kept
// for the caller, since nothing may cross the event loop.
class Quando {
public:
    Quando(std::function<bool()> ready, std::function<void()> step, std::string& erro) {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this, ready = std::move(ready), step = std::move(step), &erro] {
                             if (!ready())
                                 return;
                             m_timer.stop();
                             try {
                                 step();
                             } catch (const std::exception& e) {
                                 erro = e.what();
                             }
                         });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

bool MostradoModal(TForm* f) {
    return f && f->Modal() && f->isVisible() && f->ModalResult() == mrNone;
}

// Makes form the active window, so that keys and focus moves reach it as a clerk's would.
void Ativa(QWidget* form) {
    QApplication::setActiveWindow(form);
    if (!QTest::qWaitForWindowActive(form))
        throw std::runtime_error("the window did not become active");
}

// Types text into edit, replacing what it shows.
void Digita(QWidget* edit, const QString& text) {
    edit->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(edit))
        e->selectAll();
    QTest::keyClicks(edit, text);
}

class Bancada {
public:
    Bancada(DelayProxy& proxy, int rtt, int rodadas, QSqlDatabase host, QSqlDatabase admin)
        : m_medidor(proxy, rtt), m_rodadas(rodadas), m_host(host), m_admin(admin) {}

    void Roda() {
        AbreOModulo(AbreModuloPrimeiraVez);
        AbreOModulo(AbreModulo);
        PesquisaALista();
        AbreODetalhe();
        DentroDoDetalhe(OrdemItem, [this] { IncluiItens(); });
        DentroDoDetalhe(OrdemLibera, [this] { LiberaEDesfaz(); });
        lista()->Free();
    }

    const TResultado& Resultado(const TAcao& acao) { return m_medidor.Resultado(acao); }

private:
    TF_OrdemTransferencia* lista() const { return F_OrdemTransferencia; }
    TF_OrdemTransferenciaDetalhe* detalhe() const { return F_OrdemTransferenciaDetalhe; }

    // A warm-up round first, then each round once without and once with the delay.
    void Rodadas(const std::function<void(bool medido, bool atrasado)>& rodada) {
        rodada(false, false);
        for (int i = 0; i < m_rodadas; ++i)
            for (bool atrasado : {false, true})
                rodada(true, atrasado);
    }
    void Inicia(bool medido, const TAcao& acao, bool atrasado) {
        if (medido)
            m_medidor.Inicia(acao, atrasado);
    }
    void Termina(bool medido) {
        if (medido)
            m_medidor.Termina();
    }

    // DBSync with the host's session rows, to the list's orders painted: on a fresh session after
    // the host's log-in, or on the session the host used for its previous opening.
    void AbreOModulo(const TAcao& acao) {
        static TDBHandle handle{TDBHandle::Magic, "Default", Conexao};
        const bool primeira = &acao == &AbreModuloPrimeiraVez;
        if (!primeira)
            Conecta(m_host);
        Rodadas([&](bool medido, bool atrasado) {
            if (lista())
                lista()->Free();
            if (primeira)
                Conecta(m_host);
            else
                EscreveLinhasDoHost(m_host, ParametrosDoHost(m_host.userName(), Empresa));
            const LinhasPintadas pintura;
            Inicia(medido, acao, atrasado);
            Modulo::DBSync(0, &handle, 0);
            // An error shows as a plain box, which the run reports, instead of the error form.
            Application()->ClearOnException();
            Modulo::Ex_F_OrdemTransferencia(0, 0);
            if (!QTest::qWaitFor(
                    [&] { return lista() && lista()->MainTable->RecordCount() > 0 && pintura.Pintou(); },
                    30000))
                throw std::runtime_error("the transfer order list did not show its orders");
            Termina(medido);
            Confere(m_caixas, {}, "module open");
        });
        Ativa(lista());
        lista()->chkPeriodo->SetChecked(false); // every order of the company, whatever its date
    }

    void PesquisaALista() {
        Rodadas([&](bool medido, bool atrasado) {
            Inicia(medido, Pesquisa, atrasado);
            lista()->B_Localiza->Click();
            Termina(medido);
            Confere(m_caixas, {}, "list search");
            if (!lista()->MainTable->Locate("ID_ORDEM_TRANSFERENCIA", OrdemLibera))
                throw std::runtime_error("the search did not list the demo orders");
        });
    }

    // From the click on "Altera" to the detail form shown with the order's items.
    void AbreODetalhe() {
        Rodadas([&](bool medido, bool atrasado) {
            if (!lista()->MainTable->Locate("ID_ORDEM_TRANSFERENCIA", OrdemItem))
                throw std::runtime_error("the order is not listed");
            std::string erro;
            Quando aberto([this] { return MostradoModal(detalhe()); },
                          [&] {
                              Termina(medido);
                              if (detalhe()->Q_OrdemTransferenciaItem->RecordCount() == 0)
                                  erro = "the detail form showed no items";
                              detalhe()->B_Sair->Click();
                          },
                          erro);
            Inicia(medido, AbreDetalhe, atrasado);
            lista()->B_Altera->Click();
            if (!erro.empty())
                throw std::runtime_error(erro);
            Confere(m_caixas, {}, "detail open");
        });
    }

    // Runs steps inside the detail form's display of order id, then closes it.
    void DentroDoDetalhe(int id, const std::function<void()>& steps) {
        if (!lista()->MainTable->Locate("ID_ORDEM_TRANSFERENCIA", id))
            throw std::runtime_error("the order is not listed");
        std::string erro;
        Quando aberto([this] { return MostradoModal(detalhe()); },
                      [&] {
                          const auto sai = qScopeGuard([this] { detalhe()->B_Sair->Click(); });
                          steps();
                      },
                      erro);
        lista()->B_Altera->Click();
        if (!erro.empty())
            throw std::runtime_error(erro);
    }

    // Per round an item added from the detail form: the product code typed and left (the
    // suggestion), quantity and price typed, then from "Grava" to the detail form showing its items
    // again (the save). The saved item is deleted again outside the spans.
    void IncluiItens() {
        Rodadas([&](bool medido, bool atrasado) {
            std::string erro;
            Quando noItem([] { return MostradoModal(F_OrdemTransferenciaDetalheProduto); },
                          [&] {
                              TF_OrdemTransferenciaDetalheProduto* p = F_OrdemTransferenciaDetalheProduto;
                              Ativa(p);
                              Inicia(medido, Sugestao, atrasado);
                              Digita(p->edtProduto, Codigo);
                              QTest::keyClick(p->edtProduto, Qt::Key_Tab);
                              Termina(medido);
                              Confere(m_caixas, {}, "product and price suggestion");
                              Digita(p->edtQuantidade, "10");
                              Digita(p->edtValorUnitario, "43,5");
                              Inicia(medido, GravaItem, atrasado);
                              p->B_Grava->Click();
                              if (p->ModalResult() == mrNone) { // a refused save keeps the form open
                                  p->OnClose = nullptr;
                                  p->OnCloseQuery = nullptr;
                                  p->SetModalResult(mrAbort);
                                  throw std::runtime_error("the item form stayed open after its save");
                              }
                          },
                          erro);
            detalhe()->btnAdicionaProduto->Click();
            if (!erro.empty())
                throw std::runtime_error(erro + " (" + m_caixas.Texts().join(" | ").toStdString() + ")");
            Termina(medido);
            Confere(m_caixas, {}, "item save");
            QSqlQuery q(m_admin);
            if (!q.exec(
                    QString(
                        "DELETE FROM morva_pcp.ordem_transferencia_item WHERE id_ordem_transferencia = %1 "
                        "AND sequencial_produto = %2")
                        .arg(OrdemItem)
                        .arg(Produto)) ||
                q.numRowsAffected() != 1)
                throw std::runtime_error("the item was not saved");
        });
    }

    // Per round the release to shipping and its undo, each answering yes to its question.
    void LiberaEDesfaz() {
        using namespace OrdemTransferenciaRegras;
        const QString id = QString::number(OrdemLibera) + " ?";
        Rodadas([&](bool medido, bool atrasado) {
            for (const bool libera : {true, false}) {
                m_caixas.Answer(mrYes);
                Inicia(medido, libera ? Libera : Desfaz, atrasado);
                detalhe()->B_LiberarExpedicao->Click();
                Termina(medido);
                Confere(m_caixas,
                        {(libera ? LiberarConfirma : DesfazerConfirma) + id,
                         libera ? LiberarSucesso : DesfazerSucesso},
                        libera ? Libera.nome : Desfaz.nome);
            }
        });
    }

    ScriptedDialogs m_caixas;
    Medidor m_medidor;
    const int m_rodadas;
    QSqlDatabase m_host, m_admin;
};

// A statement as one short line.
std::string Resumo(const std::string& sql) {
    QString s = QString::fromStdString(sql).simplified();
    s.remove(QRegularExpression("^/\\*[^*]*\\*/ *"));
    return (s.size() > 90 ? s.left(87) + "..." : s).toStdString();
}

QSqlDatabase Abre(const QString& nome, const QString& host, int porta, const QString& usuario) {
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", nome);
    db.setHostName(host);
    db.setPort(porta);
    db.setDatabaseName(TestDatabase::env("MORVA_DB_NAME"));
    db.setUserName(usuario);
    db.setPassword(TestDatabase::env("MORVA_DB_PASSWORD"));
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    return db;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rodadas = args.size() > 1 ? args[1].toInt() : 5;
    const int rtt = args.size() > 2 ? args[2].toInt() : 20;
    if (rodadas <= 0 || rtt <= 0) {
        std::fprintf(stderr, "usage: wan [ROUNDS] [RTT_MS]\n");
        return 2;
    }
    try {
        const QString servidor = TestDatabase::env("MORVA_DB_HOST");
        const int porta = TestDatabase::env("MORVA_DB_PORT", "5432").toInt();
        if (!servidor.startsWith('/'))
            throw std::runtime_error("the server must be on a Unix socket (run through ./bench wan)");
        DelayProxy proxy(QString("%1/.s.PGSQL.%2").arg(servidor).arg(porta).toStdString());
        QSqlDatabase host =
            Abre(Conexao, "127.0.0.1", proxy.Port(), TestDatabase::env("MORVA_DB_USER", "morva_app"));
        QSqlDatabase admin =
            Abre("admin", servidor, porta, TestDatabase::env("MORVA_DB_ADMIN_USER", "postgres"));
        Modulo::Carregar();
        Bancada bancada(proxy, rtt, rodadas, host, admin);
        bancada.Roda();
        Modulo::LibExit();

        double pior = 0;
        int total = 0;
        QStringList metas;
        for (const TAcao& a : Acoes) {
            const TResultado& r = bancada.Resultado(a);
            const int n = int(Mediana(r.idas));
            const double ms0 = Mediana(r.ms0), msAtraso = Mediana(r.msAtraso);
            const double piso = double(a.piso * rtt);
            const auto [menos, mais] = std::minmax_element(r.idas.begin(), r.idas.end());
            std::printf("%s, round trips at %d ms%s:\n", a.nome, rtt,
                        *menos == *mais
                            ? ""
                            : qPrintable(QString(" (from %1 to %2 in the rounds)").arg(*menos).arg(*mais)));
            for (size_t i = 0; i < r.viagens.size(); ++i) {
                std::printf("  %2zu:", i + 1);
                for (const std::string& sql : r.viagens[i])
                    std::printf(" [%s]", Resumo(sql).c_str());
                std::printf("\n");
            }
            std::printf("wan_action name=%s round_trips=%d ms_0=%.1f ms_%d=%.1f floor_ms=%.0f\n", a.nome, n,
                        ms0, rtt, msAtraso, piso);
            std::fflush(stdout);
            pior = std::max(pior, msAtraso / piso);
            total += n;
            const QString razao = QString::number(msAtraso / piso, 'f', 2);
            metas << (a.meta > 0 ? QString("%1 %2/%3 %4x").arg(a.nome).arg(n).arg(a.meta).arg(razao)
                                 : QString("%1 %2x").arg(a.nome, razao));
        }
        std::printf("goals (round trips/at most, time/floor at most 1.5x): %s\n",
                    qPrintable(metas.join(", ")));
        std::printf("wan actions=%zu worst_ratio_floor=%.2f round_trips_total=%d\n", std::size(Acoes), pior,
                    total);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wan: %s\n", e.what());
        return 1;
    }
}
