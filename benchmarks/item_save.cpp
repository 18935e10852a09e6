// Saving one transfer order item: the item entry form's save (the whole check of the item, the
// write and the commit) against the same statements run raw on the same connection, each prepared
// once. The statements the module sends are counted on the wire. Run through ./bench item_save
// [ROUNDS].
#include "Mediana.h"
#include "SessaoHost.h"
#include "TestDatabase.h"
#include "WireTrace.h"
#include "data/U_Datamodule_Library.h"
#include "data/U_Funcoes.h"
#include "data/U_RotinasServidor.h"
#include "platform/db/TDBHandle.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TApplication.h"
#include "transfer/U_OrdemTransferencia.h"
#include "transfer/U_OrdemTransferenciaDetalhe.h"
#include "transfer/U_OrdemTransferenciaDetalheProduto.h"
#include "transfer/U_OrdemTransferenciaDetalheSQL.h"
#include "transfer/U_OrdemTransferenciaRegras.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr int Ordem = 2;   // pending, from company 1 to company 3
constexpr int Produto = 3; // 1003, sold by the transfer agent, in both price tables
// The form gets this text as CODIGO_PRODUTO while Remove deletes by the number in Produto, so both
// must name the same product. If only one is changed, the saved item stays in the order and the
// next save no longer starts from the same state.
const QString Codigo = QStringLiteral("1003");

// One statement of the raw save, prepared once on the connection.
struct Bruta {
    QSqlQuery q;
    // Parameter names in placeholder order, one entry per occurrence, so a name used twice in the
    // statement is listed and bound twice.
    QStringList nomes;
    Bruta(QSqlDatabase db, const QStringList& sql) : q(db) {
        const TParsedSql p = ParseSqlParams(sql.join('\n'));
        // Set before the statement runs, so that the driver need not keep rows already passed; the
        // raw side only reads forward.
        q.setForwardOnly(true);
        if (!q.prepare(p.sql))
            throw std::runtime_error(q.lastError().text().toStdString());
        nomes = p.occurrences;
    }
    // Every statement gets the same map and picks out the names it uses. A name missing from the
    // map is bound as NULL without an error, so a parameter added to one of the statements needs
    // its value added in gravaBruto too.
    void Executa(const QHash<QString, QVariant>& valores) {
        for (int i = 0; i < nomes.size(); ++i)
            q.bindValue(i, valores.value(nomes[i]));
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
        // Rows are read to the end and dropped, which keeps fetching inside the measured time. The
        // finish below then releases the result but keeps the statement prepared for the next
        // round.
        while (q.next()) {
        }
        q.finish();
    }
};

// The two times are medians over all rounds, while the counts and texts come from a single traced
// save. A default Medida has instrucoes at 0, which main takes as a sign that Mede did not finish.
struct Medida {
    double modulo = 0, bruto = 0; // ms
    int instrucoes = 0, idas = 0;
    QStringList textos;
};

// Puts the order back to having no such product, so that each save inserts under the same
// conditions. It deletes by order and product because the id the form gave the item is not known
// here. No transaction is opened on admin, so the delete commits at once, and it adds nothing to
// the traffic of the measured connection. Deleting no row is not an error.
void Remove(QSqlDatabase admin) {
    QSqlQuery q(admin);
    if (!q.exec(QString("DELETE FROM morva_pcp.ordem_transferencia_item WHERE id_ordem_transferencia = %1 "
                        "AND sequencial_produto = %2")
                    .arg(Ordem)
                    .arg(Produto)))
        throw std::runtime_error(q.lastError().text().toStdString());
}

// Needs the detail form and the item form to be open already, since it drives the detail form's
// item query directly. It works in three stages: an untimed save on each side, one traced save for
// the counts, then the timed rounds.
Medida Mede(QSqlDatabase conexao, QSqlDatabase admin, TF_OrdemTransferenciaDetalheProduto* form,
            int rodadas) {
    TF_OrdemTransferenciaDetalhe* detalhe = F_OrdemTransferenciaDetalhe;
    TQuery* item = detalhe->Q_OrdemTransferenciaItem;
    const TSqlDialect& dialeto = DataModule_Library->Database1->Dialect();

    // Quantity, price, unit and product must stay equal to the values gravaBruto binds, or the two
    // sides would save different items.
    const auto novoItem = [&] {
        form->Novo();
        item->FieldByName("CODIGO_PRODUTO")->SetAsString(Codigo);
        item->FieldByName("TIPO_UNIDADE")->SetAsString("P");
        item->FieldByName("QUANTIDADE")->SetAsFloat(10);
        item->FieldByName("VALOR_UNITARIO")->SetAsFloat(43.5);
    };
    // The form is filled before the timer starts, so only Grava is timed.
    const auto gravaModulo = [&] {
        novoItem();
        QElapsedTimer t;
        t.start();
        form->Grava();
        return t.nsecsElapsed() / 1e6;
    };

    using namespace OrdemTransferenciaRegras;
    // Preparing happens here, once and outside the timing; the rounds only bind and execute.
    Bruta dados(conexao, OrdemTransferenciaDetalheSQL::DadosPedido());
    Bruta especie(conexao, OrdemTransferenciaDetalheSQL::EspecieCobranca());
    Bruta parametros(conexao, OrdemTransferenciaDetalheSQL::Parametros());
    Bruta linha(conexao, LinhaRepresentante());
    Bruta produto(conexao, OrdemTransferenciaDetalheSQL::ProdutoDoItem());
    Bruta preco(conexao, PplTabelaPreco(dialeto));
    Bruta repetido(conexao, ItemRepetido());
    Bruta configuracao(conexao, {"SELECT UTILIZA_TABELA_PRECO FROM MORVA.CONFIG_MORVA"});
    Bruta categoria(conexao, Categoria());
    Bruta insere(conexao, OrdemTransferenciaDetalheSQL::InsereItem());
    // The third argument makes the setting local to the current transaction. It therefore has to
    // run after the transaction begins and be repeated for each save.
    Bruta espera(conexao, {"SELECT set_config('lock_timeout', :ESPERA, true)"});
    QSqlQuery d(admin);
    d.exec(
        QString("SELECT data_embarque FROM morva_pcp.ordem_transferencia WHERE id_ordem_transferencia = %1")
            .arg(Ordem));
    const QDate dataEmbarque = d.next() ? d.value(0).toDate() : QDate();
    const auto gravaBruto = [&] {
        // The id is drawn before the timer starts, so the raw time covers only the transaction and
        // its statements. The same id is bound as ITEM and as ID_ORDEM_TRANSFERENCIA_ITEM.
        const double id = ProximoSequencial(Sequencia::OrdemTransferenciaItem);
        // One map for all the statements, which name the same thing differently: product 3 appears
        // as SEQ_PRODUTO, SEQ_PROD and SEQUENCIAL_PRODUTO, and the quantity 10 also as PESO.
        const QHash<QString, QVariant> v{{"CODIGO_EMPRESA", 1.0},
                                         {"CODIGO_EMPRESA_DESTINO", 3.0},
                                         {"CLIENTE", 103.0},
                                         {"CODIGO_REPRESENTANTE", 1.0},
                                         {"CODIGO_PRODUTO", Codigo},
                                         {"SEQ_TABELA_PRECO", 2.0},
                                         {"SEQ_PRODUTO", double(Produto)},
                                         {"CODIGO_CLIENTE", 103.0},
                                         {"SEQ_CONDICAO_PAGAMENTO", 2.0},
                                         {"DATA", dataEmbarque},
                                         {"SEQUENCIAL_LINHA", 1.0},
                                         {"SEQUENCIAL_REGIAO_VENDA", 2.0},
                                         {"SEQ_ESPECIE_COBRANCA", 1.0},
                                         {"ID_SECAO_COMERCIAL", 0.0},
                                         {"PESO", 10.0},
                                         {"SEQ_PROD", double(Produto)},
                                         {"ORDEM", double(Ordem)},
                                         {"ITEM", id},
                                         {"SEQUENCIAL_CATEGORIA_PEDIDO", 1.0},
                                         {"ID_ORDEM_TRANSFERENCIA_ITEM", id},
                                         {"ID_ORDEM_TRANSFERENCIA", double(Ordem)},
                                         {"SEQUENCIAL_PRODUTO", double(Produto)},
                                         {"TIPO_UNIDADE", "P"},
                                         {"QUANTIDADE", 10.0},
                                         {"VALOR_UNITARIO", 43.5},
                                         {"PERMITE_CARREGAR_PRODUCAO_DIA", 0.0},
                                         {"ESPERA", QStringLiteral("5000ms")}};
        QElapsedTimer t;
        t.start();
        // Beginning and committing are both inside the timed span, because the form's save is
        // timed with its commit as well.
        if (!conexao.transaction())
            throw std::runtime_error("no transaction");
        // The lock timeout goes first so that it applies to every statement after it, and the
        // insert goes last, after the reads.
        for (Bruta* b : {&espera, &dados, &especie, &parametros, &linha, &produto, &preco, &repetido,
                         &configuracao, &categoria, &insere})
            b->Executa(v);
        if (!conexao.commit())
            throw std::runtime_error("commit failed");
        return t.nsecsElapsed() / 1e6;
    };

    Medida m;
    // The entry form opened on a new item; each save below inserts its own.
    item->Cancel();
    // The first save of each side prepares what it keeps; one more traced save counts.
    gravaModulo();
    // Without this the raw save would meet the product the form has just inserted.
    Remove(admin);
    gravaBruto();
    Remove(admin);
    {
        // The form is filled before the trace begins, so whatever that sends is not counted as
        // part of the save.
        novoItem();
        WireTrace rastro(conexao);
        form->Grava();
        const WireTrace::Count contagem = rastro.Stop();
        m.idas = contagem.exchanges;
        m.textos = contagem.statements;
        m.instrucoes = int(contagem.statements.size());
        Remove(admin);
    }
    std::vector<double> modulo, bruto;
    // The sides take turns within each round, so a change in the server's load affects both alike.
    // The deletes fall outside both timers.
    for (int i = 0; i < rodadas; ++i) {
        modulo.push_back(gravaModulo());
        Remove(admin);
        bruto.push_back(gravaBruto());
        Remove(admin);
    }
    m.modulo = Mediana(modulo);
    m.bruto = Mediana(bruto);
    return m;
}

// Shows no box: a benchmark that meets a message has failed.
class SemCaixas final : public Dialogs::Service {
public:
    // Throwing ends the save at once, where a real box would wait for a click that nobody makes.
    // Mede's caller catches the exception and main reports it.
    TModalResult Show(const Dialogs::Box& box) override {
        throw std::runtime_error(("message box: " + box.text).toStdString());
    }
};

} // namespace

int main(int argc, char** argv) {
    // The platform has to be chosen before QApplication is built. A value already in the
    // environment is kept, so the run can also be watched on a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Text that is not a number converts to 0 and so ends in the usage message below.
    const int rodadas = args.size() > 1 ? args[1].toInt() : 200;
    if (rodadas <= 0) {
        std::fprintf(stderr, "usage: item_save [ROUNDS]\n");
        return 2;
    }
    // Stays 1 until everything has been printed, so an exception anywhere in the block gives a
    // failing exit code.
    int resultado = 1;
    try {
        QSqlDatabase conexao = AbreConexaoDoHost("bench");
        QSqlDatabase admin = QSqlDatabase::addDatabase("QPSQL", "bench_admin");
        admin.setHostName(TestDatabase::env("MORVA_DB_HOST"));
        admin.setPort(TestDatabase::env("MORVA_DB_PORT", "5432").toInt());
        admin.setDatabaseName(TestDatabase::env("MORVA_DB_NAME"));
        admin.setUserName(TestDatabase::env("MORVA_DB_ADMIN_USER", "postgres"));
        if (!admin.open())
            throw std::runtime_error(admin.lastError().text().toStdString());

        SemCaixas caixas;
        Dialogs::Service* anterior = Dialogs::SetService(&caixas);
        // Carries the connection name "bench" opened above, which puts the module on the session
        // that the raw statements and the trace use.
        const TDBHandle handle{TDBHandle::Magic, "Default", "bench"};
        DataModule_Library = new TDataModule_Library();
        DataModule_Library->Database1->AttachHandle(&handle);
        // Must match the CODIGO_EMPRESA of 1 that the raw save binds, the company the order leaves
        // from.
        DataModule_Library->SetEmpresa(1);
        Application()->CreateForm(F_OrdemTransferencia);
        TF_OrdemTransferencia* lista = F_OrdemTransferencia;
        lista->Show();
        lista->chkPeriodo->SetChecked(false);
        lista->B_Localiza->Click();
        // Also moves MainTable to the order, and AlteraRegistro below opens the detail form from
        // that table.
        if (!lista->MainTable->Locate("ID_ORDEM_TRANSFERENCIA", Ordem))
            throw std::runtime_error("the order is not listed");

        // The measurement runs inside the item entry form's display, itself inside the detail
        // form's; errors are carried out of the modal loops.
        std::string erro;
        Medida m;
        QTimer detalhe;
        // AlteraRegistro does not return while the detail form is shown, so the work is queued
        // beforehand on a zero timer, which fires inside the form's modal loop.
        detalhe.setSingleShot(true);
        QObject::connect(&detalhe, &QTimer::timeout, [&] {
            // Same arrangement one level down. The timer may live on this stack because the click
            // below returns only after the item form has closed.
            QTimer item;
            item.setSingleShot(true);
            QObject::connect(&item, &QTimer::timeout, [&] {
                TF_OrdemTransferenciaDetalheProduto* form = F_OrdemTransferenciaDetalheProduto;
                // Exceptions must not travel through Qt's event loop, so the text is kept in erro
                // and thrown again once both forms have closed.
                try {
                    m = Mede(conexao, admin, form, rodadas);
                } catch (const std::exception& e) {
                    erro = e.what();
                }
                // Reached after a failure too; otherwise the item form would stay open and the
                // program would hang.
                form->SetModalResult(mrCancel);
            });
            item.start(0);
            try {
                F_OrdemTransferenciaDetalhe->btnAdicionaProdutoClick(nullptr);
            } catch (const std::exception& e) {
                erro = e.what();
            }
            F_OrdemTransferenciaDetalhe->SetModalResult(mrCancel);
        });
        detalhe.start(0);
        F_OrdemTransferenciaDetalhe->AlteraRegistro(lista->MainTable);
        if (!erro.empty())
            throw std::runtime_error(erro);
        // Catches the case where the timers never led to Mede, which would otherwise print a ratio
        // of 0 to 0.
        if (m.instrucoes == 0)
            throw std::runtime_error("no save was measured");
        std::printf("module statements:\n  %s\n", qPrintable(m.textos.join("\n  ")));
        std::printf("rounds=%d module_ms=%.3f raw_ms=%.3f round_trips=%d\n", rodadas, m.modulo, m.bruto,
                    m.idas);
        // With medians of 6 ms for the module and 4 ms for the raw save, ratio_raw is 1.50.
        std::printf("item_save statements=%d ratio_raw=%.2f\n", m.instrucoes, m.modulo / m.bruto);
        lista->Free();
        Dialogs::SetService(anterior);
        resultado = 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "item_save: %s\n", e.what());
    }
    return resultado;
}
