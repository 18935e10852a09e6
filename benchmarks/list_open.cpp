// Opening the transfer order list: the module's dataset against the same statement read raw on the
// same connection, for one company's 30-day window of orders with a small and then a large history
// of other orders before it; then the statement's own server time against the list's former
// statement on the same rows; last, the whole group's load: many other companies' orders inside the
// company's own 30 days up to today, where the opening (the session's company and the server's date)
// is timed against the same statement with that company and those dates given. Run through
// ./bench list_open [SMALL_HISTORY LARGE_HISTORY WINDOW CROWD].
#include "Mediana.h"
#include "SessaoHost.h"
#include "TestDatabase.h"
#include "Volume.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "tests/transfer/ListaReferencia.h"
#include "transfer/U_OrdemTransferencia.h"
#include "transfer/U_OrdemTransferenciaSQL.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr int Empresa = 5; // the demo group's company without orders of its own
const QDate JanelaInicio(2025, 1, 1);
const QDate JanelaFim(2025, 1, 30);
constexpr int Rodadas = 15;

struct Medida {
    double modulo; // ms
    double bruto;  // ms
};

// The window's search on a query: company, 30-day period, every situation.
void Janela(TQuery& q, const QDate& inicio = JanelaInicio, const QDate& fim = JanelaFim) {
    q.ParamByName("CODIGO_EMPRESA").SetAsFloat(Empresa);
    q.ParamByName("PERIODO").SetAsInteger(1);
    q.ParamByName("DATA_INICIAL").SetAsDate(inicio);
    q.ParamByName("DATA_FINAL").SetAsDate(fim);
    for (const char* flag : {"PENDENTE", "LIBERADO_EXPEDICAO", "EXPEDIDO", "EM_TRANSITO", "FECHADO",
                             "CANCELADO", "RECEPCIONADO"})
        q.ParamByName(flag).SetAsInteger(1);
}

// Every row of the query as one text, to compare two statements' results.
QString Linhas(TQuery& q) {
    QString texto;
    for (q.First(); !q.Eof(); q.Next()) {
        for (TField* f : q.Fields())
            texto += f->AsString() + QLatin1Char('|');
        texto += QLatin1Char('\n');
    }
    return texto;
}

// The statement's own time on the server, as EXPLAIN (ANALYZE) reports it: its planning (each
// search plans anew, the session forcing custom plans) and its execution; medians of a few runs.
struct TempoNoServidor {
    double plano;
    double execucao;
    double total() const { return plano + execucao; }
};

TempoNoServidor TempoServidor(const QStringList& sql) {
    TQuery q(nullptr, "Plano");
    q.SetDatabaseName("Data_Base");
    q.SQL().Assign(QStringList{"EXPLAIN (ANALYZE, SUMMARY ON)"} + sql);
    Janela(q);
    std::vector<double> planos, execucoes;
    for (int i = 0; i < Rodadas; ++i) {
        q.Close();
        q.Open();
        double plano = -1, execucao = -1;
        for (q.First(); !q.Eof(); q.Next()) {
            const QString linha = q.Fields()[0]->AsString();
            if (linha.startsWith("Planning Time:"))
                plano = linha.section(' ', 2, 2).toDouble();
            else if (linha.startsWith("Execution Time:"))
                execucao = linha.section(' ', 2, 2).toDouble();
        }
        if (plano < 0 || execucao < 0)
            throw std::runtime_error("no planning or execution time in the plan");
        planos.push_back(plano);
        execucoes.push_back(execucao);
    }
    return {Mediana(planos), Mediana(execucoes)};
}

// The list statement against the reference: the same rows, and the server time of each, measured
// in turns so that both meet the same load.
double RazaoServidor(TDatabase& database) {
    TQuery nova(nullptr, "Nova"), referencia(nullptr, "Referencia");
    nova.SetDatabaseName("Data_Base");
    referencia.SetDatabaseName("Data_Base");
    nova.SQL().Assign(OrdemTransferenciaSQL::Lista(database.Dialect()));
    referencia.SQL().Assign(ListaReferencia(database.Dialect()));
    Janela(nova);
    Janela(referencia);
    nova.Open();
    referencia.Open();
    if (Linhas(nova) != Linhas(referencia))
        throw std::runtime_error("the list statement and its reference read different rows");
    std::vector<double> razoes;
    TempoNoServidor tempoNova{}, tempoReferencia{};
    for (int i = 0; i < 3; ++i) {
        tempoNova = TempoServidor(nova.SQL().Lines());
        tempoReferencia = TempoServidor(referencia.SQL().Lines());
        razoes.push_back(tempoNova.total() / tempoReferencia.total());
        std::printf("server_ms new=%.2f (plan %.2f, run %.2f) reference=%.2f (plan %.2f, run %.2f)\n",
                    tempoNova.total(), tempoNova.plano, tempoNova.execucao, tempoReferencia.total(),
                    tempoReferencia.plano, tempoReferencia.execucao);
    }
    return Mediana(razoes);
}

// Opens the list through the module and runs its statement raw, alternately, and returns the
// median time of each.
Medida Mede(TDatabase& database, QSqlDatabase conexao, int esperadas) {
    TQuery lista(nullptr, "MainTable");
    lista.SetDatabaseName("Data_Base");
    lista.SQL().Assign(OrdemTransferenciaSQL::Lista(database.Dialect()));
    Janela(lista);

    const TParsedSql parsed = ParseSqlParams(lista.SQL().Text());
    QSqlQuery bruta(conexao);
    bruta.setForwardOnly(true);
    bruta.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!bruta.prepare(parsed.sql))
        throw std::runtime_error(bruta.lastError().text().toStdString());
    for (int i = 0; i < parsed.occurrences.size(); ++i)
        bruta.bindValue(i, lista.ParamByName(parsed.occurrences[i]).BoundValue());

    const auto abreModulo = [&] {
        lista.Close();
        lista.Open();
        return lista.RecordCount();
    };
    const auto abreBruto = [&] {
        if (!bruta.exec())
            throw std::runtime_error(bruta.lastError().text().toStdString());
        int linhas = 0;
        const int colunas = bruta.record().count();
        qint64 lidos = 0;
        while (bruta.next()) {
            for (int c = 0; c < colunas; ++c)
                lidos += bruta.value(c).isValid();
            ++linhas;
        }
        bruta.finish();
        if (lidos != qint64(linhas) * colunas)
            throw std::runtime_error("a value was not read");
        return linhas;
    };

    for (int i = 0; i < 3; ++i) {
        if (abreModulo() != esperadas || abreBruto() != esperadas)
            throw std::runtime_error("the list does not hold the window's orders");
    }
    std::vector<double> modulo, bruto;
    QElapsedTimer t;
    for (int i = 0; i < Rodadas; ++i) {
        t.start();
        abreModulo();
        modulo.push_back(t.nsecsElapsed() / 1e6);
        t.start();
        abreBruto();
        bruto.push_back(t.nsecsElapsed() / 1e6);
    }
    return {Mediana(modulo), Mediana(bruto)};
}

// The group's load: the window's first search, as the opening sends it (the session's company, the
// 30 days up to the server's date), against the statement with that company and those days given,
// in turns; the rows must be the same. Returns the ratio of the medians.
double Apinhado(TDatabase& database, QSqlDatabase conexao, int esperadas) {
    QSqlQuery sessao(conexao);
    if (!sessao.exec(QString("SELECT pkg_morva.set_empresa(%1), current_date").arg(Empresa)) ||
        !sessao.next())
        throw std::runtime_error(sessao.lastError().text().toStdString());
    const QDate hoje = sessao.value(1).toDate();
    sessao.finish();

    TQuery abertura(nullptr, "MainTable"), dada(nullptr, "Dada"), sessaoEData(nullptr, "Q_Abertura");
    for (TQuery* q : {&abertura, &dada, &sessaoEData}) {
        q->SetDatabaseName("Data_Base");
        q->SQL().Assign(OrdemTransferenciaSQL::Lista(database.Dialect()));
        Janela(*q, hoje.addDays(-30), hoje);
    }
    // The window's own first search, for the company the host logged in to.
    TF_OrdemTransferencia::PreparaPrimeiraPesquisa(sessaoEData, abertura, Empresa);
    abertura.Open();
    dada.Open();
    if (abertura.RecordCount() != esperadas || Linhas(abertura) != Linhas(dada))
        throw std::runtime_error("the opening and the search for its company read different rows");
    std::vector<double> tempos[2];
    QElapsedTimer t;
    for (int i = 0; i < Rodadas; ++i) {
        int lado = 0;
        for (TQuery* q : {&abertura, &dada}) {
            t.start();
            q->Close();
            q->Open();
            tempos[lado++].push_back(t.nsecsElapsed() / 1e6);
        }
    }
    const double deAbertura = Mediana(tempos[0]), comEmpresa = Mediana(tempos[1]);
    std::printf("crowded window=%d opening_ms=%.2f company_given_ms=%.2f\n", esperadas, deAbertura,
                comEmpresa);
    return deAbertura / comEmpresa;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int historicoPequeno = args.size() > 1 ? args[1].toInt() : 20000;
    const int historicoGrande = args.size() > 2 ? args[2].toInt() : 1000000;
    const int janela = args.size() > 3 ? args[3].toInt() : 2000;
    const int multidao = args.size() > 4 ? args[4].toInt() : 200000;
    if (historicoPequeno <= 0 || historicoGrande < historicoPequeno || janela <= 0 || multidao <= 0) {
        std::fprintf(stderr, "usage: list_open [SMALL_HISTORY LARGE_HISTORY WINDOW CROWD]\n");
        return 2;
    }
    try {
        QSqlDatabase conexao = AbreConexaoDoHost("bench");
        BancoNoHost banco("bench");
        TDatabase& database = banco.database;

        // History first, then the window, so that the window's orders sit among the history's.
        Gera(historicoPequeno, "2015-01-01", "2024-12-31");
        Gera(janela, JanelaInicio.toString(Qt::ISODate), JanelaFim.toString(Qt::ISODate),
             QString::number(Empresa));
        const Medida pequeno = Mede(database, conexao, janela);
        std::printf("history=%d window=%d module_ms=%.2f raw_ms=%.2f\n", historicoPequeno, janela,
                    pequeno.modulo, pequeno.bruto);
        std::fflush(stdout);

        Gera(historicoGrande - historicoPequeno, "2015-01-01", "2024-12-31");
        const Medida grande = Mede(database, conexao, janela);
        std::printf("history=%d window=%d module_ms=%.2f raw_ms=%.2f\n", historicoGrande, janela,
                    grande.modulo, grande.bruto);

        const double servidor = RazaoServidor(database);

        // The company's window among the other companies' orders of the same days.
        GeraNoGrupo(multidao);
        Gera(janela, QDate::currentDate().addDays(-29).toString(Qt::ISODate),
             QDate::currentDate().addDays(-1).toString(Qt::ISODate), QString::number(Empresa), 5);
        const double apinhado = Apinhado(database, conexao, janela);

        const double ratio = std::max(pequeno.modulo / pequeno.bruto, grande.modulo / grande.bruto);
        std::printf("list_open ratio_raw=%.2f growth=%.2f server_ratio=%.2f crowded_ratio=%.2f\n", ratio,
                    grande.modulo / pequeno.modulo, servidor, apinhado);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "list_open: %s\n", e.what());
        return 1;
    }
}
