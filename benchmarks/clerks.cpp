// Many clerks at once on one database server: each clerk is a process of its own, attached the way
// the host attaches the module, looping over the module's own non-window code (the list search,
// the items of an order, the item save through the detail form's check chain and update
// statements, release, undo and cancel) on a shared set of hot and cold orders, with a clerk's
// pause between actions. First one clerk works alone, then N together; at the end the database is
// checked against every clerk's journal. Run through ./bench clerks [N] [SECONDS] [--no-think]
// [--chaos]. With --chaos the clerks work through faults: their sessions ended by the server, the
// branch line cut, the server restarted; a clerk that lost its connection logs in again. A run of
// 300 s or more is a soak: the clerks' memory, the server's sessions and the latency over time.
#include "ClerkJournal.h"
#include "DelayProxy.h"
#include "SessaoHost.h"
#include "TestDatabase.h"
#include "data/U_Datamodule_Library.h"
#include "data/U_Funcoes.h"
#include "data/U_RotinasServidor.h"
#include "framework/U_Erro.h"
#include "module/U_Transferencia.h"
#include "platform/db/TConnectionSettings.h"
#include "platform/db/TDBHandle.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TApplication.h"
#include "transfer/U_OrdemTransferenciaDetalheSQL.h"
#include "transfer/U_OrdemTransferenciaRegras.h"
#include "transfer/U_OrdemTransferenciaSQL.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>

using namespace OrdemTransferenciaRegras;
using Diario::TRegistro;

namespace {

constexpr int Origem = 1;        // the matrix, whose transfer agent sells three sales lines
constexpr int Destino = 3;       // the distribution centre, a customer of the matrix
constexpr int OrdensQuentes = 4; // orders every clerk keeps coming back to
constexpr int OrdensFrias = 40;  // orders a clerk meets now and then
const QString ProdutoNaoVendido = QStringLiteral("4001"); // of a line the agent does not sell
const QString Conexao = QStringLiteral("balconista");     // the host's connection in a clerk's process
// What the error form tells a clerk (language 1) whose connection was lost; any other text for an
// action that lost its connection is an error.
const QString ConexaoPerdida =
    QStringLiteral("A conexão com o banco de dados foi perdida. Feche a janela e entre novamente.");

qint64 Agora() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QSqlDatabase Conecta(const QString& nome, const QString& usuario) {
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", nome);
    db.setHostName(TestDatabase::env("MORVA_DB_HOST"));
    db.setPort(TestDatabase::env("MORVA_DB_PORT", "5432").toInt());
    db.setDatabaseName(TestDatabase::env("MORVA_DB_NAME"));
    db.setUserName(usuario);
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    return db;
}

QSqlQuery Executa(const QSqlDatabase& db, const QString& sql, const QVariantList& valores = {}) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    for (const QVariant& v : valores)
        q.addBindValue(v);
    if (!ok || !q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
    return q;
}

TRegistro Registro(const QString& acao, qint64 ordem) {
    TRegistro r;
    r.Acao = acao;
    r.Ordem = ordem;
    return r;
}

// Shows no box: the clerk's code asks nothing of a user.
class SemCaixas final : public Dialogs::Service {
public:
    TModalResult Show(const Dialogs::Box& box) override {
        throw std::runtime_error(("message box: " + box.text).toStdString());
    }
};

// ---------------------------------------------------------------------------------------------
// The clerk

// The header row of the order the clerk works on, as the list gave it.
struct TCabecalho {
    QVariant Id;
    double Empresa = 0;
    double Destino = 0;
    QVariant DataEmbarque;
    QString Situacao;
    double Pedido = 0;
};

struct TProduto {
    qint64 Sequencial = 0;
    QString Codigo;
    double Linha = 0;
    QString Tipo;
    double Preco = 0; // a unit price the price rules accept
};

// What the order data of the detail form (buscaDadosPedido) and its transfer parameters hold.
TContextoItem Contexto(const TCabecalho& cab, TQuery& parametros) {
    TContextoItem c;
    c.CodigoEmpresa = cab.Empresa;
    c.DataEmbarque = cab.DataEmbarque;
    if (cab.Destino > 0) {
        TQuery dados;
        dados.SetDatabaseName(Data_Base);
        dados.SQL().Assign(OrdemTransferenciaDetalheSQL::DadosPedido());
        dados.ParamByName("CODIGO_EMPRESA").SetAsFloat(cab.Empresa);
        dados.ParamByName("CODIGO_EMPRESA_DESTINO").SetAsFloat(cab.Destino);
        dados.Open();
        if (!dados.IsEmpty()) {
            c.Cliente = dados.FieldByName("CODIGO_CLIENTE")->AsFloat();
            c.Representante = dados.FieldByName("CODIGO_REPRESENTANTE")->AsFloat();
            c.RegiaoVenda = dados.FieldByName("SEQUENCIAL_REGIAO_VENDA")->AsFloat();
        }
        TQuery especie;
        especie.SetDatabaseName(Data_Base);
        especie.SQL().Assign(OrdemTransferenciaDetalheSQL::EspecieCobranca());
        especie.ParamByName("CLIENTE").SetAsFloat(c.Cliente);
        especie.Open();
        c.EspecieCobranca = especie.IsEmpty() ? 0 : especie.FieldByName("ID_ESPECIE_COBRANCA")->AsFloat();
    }
    parametros.Close();
    parametros.ParamByName("CODIGO_EMPRESA").SetAsFloat(cab.Empresa);
    parametros.Open();
    c.TabelaPreco = parametros.FieldByName("SEQUENCIAL_TABELA_PRECO_OT")->Value();
    c.CondicaoPagamento = parametros.FieldByName("SEQUENCIAL_CONDICAO_PAGTO_OT")->Value();
    return c;
}

// The detail form's item save, the one place the clerk reaches it: the check of its item
// dataset's before-post handler, statement by statement in the handler's order, then the post,
// the write through the update object's statements and the commit, in one transaction as the
// framework's Grava runs them. The item (itens' current record, in insert or edit) carries the
// product code, counting mode, quantity and unit price the clerk typed; Linha is the product's
// sales line, which the item entry form keeps. Returns the refusal the form would show.
std::optional<TRecusa> GravaItem(const TCabecalho& cab, TQuery& itens, TQuery& parametros,
                                 TConsultasItem& consultas, double Linha) {
    TDatabase& db = itens.ResolveDatabase();
    db.StartTransaction();
    try {
        const std::optional<TRecusa> recusa = [&]() -> std::optional<TRecusa> {
            TContextoItem contexto = Contexto(cab, parametros);
            contexto.Linha = Linha;
            const double quantidade = itens.FieldByName("QUANTIDADE")->AsFloat();
            if (!(quantidade > 0))
                return TRecusa{QuantidadeInvalida, TCampoItem::Quantidade};
            if (!(itens.FieldByName("VALOR_UNITARIO")->AsFloat() > 0))
                return TRecusa{ValorUnitarioInvalido, TCampoItem::ValorUnitario};
            const QString codigo = itens.FieldByName("CODIGO_PRODUTO")->AsString();
            if (!consultas.RepresentanteVende(codigo, contexto.Representante))
                return TRecusa{RepresentanteNaoVende, TCampoItem::Produto};
            const TProdutoItem produto = consultas.Produto(codigo);
            itens.FieldByName("SEQUENCIAL_PRODUTO")->SetValue(produto.Sequencial);
            itens.FieldByName("PERMITE_CARREGAR_PRODUCAO_DIA")->SetValue(produto.PermiteCarregarProducaoDia);
            itens.FieldByName("PESO_LIQUIDO")->SetValue(produto.PesoLiquido);
            if (!(produto.PesoLiquido.toDouble() > 0))
                return TRecusa{SemPesoLiquido, TCampoItem::Nenhum};
            const double peso = itens.FieldByName("TIPO_UNIDADE")->AsString() == QLatin1String("P")
                                    ? quantidade
                                    : quantidade * produto.PesoLiquido.toDouble();
            const TPrecoTabela preco = consultas.Preco(contexto, produto.Sequencial, peso);
            if (consultas.Repetido(produto.Sequencial, itens.FieldByName("ID_ORDEM_TRANSFERENCIA")->Value(),
                                   itens.FieldByName("ID_ORDEM_TRANSFERENCIA_ITEM")->Value()))
                return TRecusa{ProdutoRepetido, TCampoItem::Produto};
            if (!UtilizaTabelaPreco())
                return std::nullopt;
            const double unitario = itens.FieldByName("VALOR_UNITARIO")->AsFloat();
            if (std::optional<TRecusa> abaixo = LimitesInferiores(preco, codigo, unitario))
                return abaixo;
            const TPrecoMaximo maximo =
                ValidaPrecoMaximo(ArredondaCasas(4, unitario), ArredondaCasas(4, preco.PrecoLiberado),
                                  ArredondaCasas(4, preco.PrecoMaximo),
                                  consultas.NecessitaAprovacao(
                                      parametros.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO_OT")->Value()),
                                  [] { return LeConfiguracao("CALCULO_FATURAMENTO"); });
            if (maximo.Resultado == TPrecoMaximo::Recusado)
                return TRecusa{maximo.Texto, TCampoItem::Nenhum};
            return std::nullopt;
        }();
        if (recusa) {
            itens.Cancel();
            if (db.InTransaction())
                db.Rollback();
            return recusa;
        }
        itens.Post();
        itens.ApplyUpdates();
        db.Commit();
    } catch (...) {
        if (db.InTransaction())
            db.Rollback();
        itens.CancelUpdates();
        throw;
    }
    itens.CommitUpdates();
    return std::nullopt;
}

// What the module's error form shows for the error, as the clerk reads it before closing it.
QString MostraErro(const Exception& e) {
    QTimer fecha;
    QObject::connect(&fecha, &QTimer::timeout, [] {
        if (TF_Erro* erro = F_Erro.Made(); erro && erro->isVisible())
            erro->SetModalResult(mrOk);
    });
    fecha.start(5);
    Application()->HandleException(nullptr, e);
    // The form tells a lost connection once per action: it is ready for the next after this turn.
    QCoreApplication::processEvents();
    const TF_Erro* erro = F_Erro.Made();
    return erro ? erro->Memo1->toPlainText() : QString();
}

class TBalconista {
public:
    // Each journal line goes to escreve as its action ends; entra logs in again once the
    // connection was lost.
    TBalconista(int numero, const QList<qint64>& quentes, const QList<qint64>& frias, bool pausa,
                std::function<void(const TRegistro&)> escreve, std::function<void()> entra)
        : m_numero(numero), m_quentes(quentes), m_frias(frias), m_pausa(pausa),
          m_sorte(quint32(numero) * 7919u + 17u), m_escreve(std::move(escreve)), m_entra(std::move(entra)) {
        m_lista.SetDatabaseName(Data_Base);
        m_lista.SQL().Assign(OrdemTransferenciaSQL::Lista(Dialeto()));
        m_itens.SetDatabaseName(Data_Base);
        m_itens.SQL().Assign(OrdemTransferenciaDetalheSQL::Itens());
        m_atualiza.InsertSQL().Assign(OrdemTransferenciaDetalheSQL::InsereItem());
        m_atualiza.ModifySQL().Assign(OrdemTransferenciaDetalheSQL::AlteraItem(Dialeto()));
        m_atualiza.DeleteSQL().Assign(OrdemTransferenciaDetalheSQL::ExcluiItem(Dialeto()));
        m_itens.CachedUpdates = true;
        m_itens.UpdateObject = &m_atualiza;
        m_parametros.SetDatabaseName(Data_Base);
        m_parametros.SQL().Assign(OrdemTransferenciaDetalheSQL::Parametros());
        m_produtos = Produtos();
    }

    void Trabalha(qint64 segundos) {
        const qint64 fim = Agora() + segundos * 1000000000LL;
        while (Agora() < fim) {
            if (m_perdida)
                Reentra();
            Visita();
        }
    }

private:
    // The products the transfer agent sells, each with a unit price that passes the price rules
    // for an order from the origin to the destination, as the price-table function gives them.
    QList<TProduto> Produtos() {
        TQuery q;
        q.SetDatabaseName(Data_Base);
        q.SQL().Assign(
            {"SELECT P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.SEQUENCIAL_LINHA, P.TIPO_UNIDADE_EXPEDICAO",
             "  FROM MORVA_VEN.PRODUTO P",
             "  JOIN MORVA_VEN.LINHA_REPRESENTANTE L ON L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA",
             "  JOIN MORVA_PCP.PARAMETROS_TRANSFERENCIA PT ON PT.CODIGO_REPRESENTANTE_OT = "
             "L.CODIGO_REPRESENTANTE",
             " WHERE PT.CODIGO_EMPRESA = :ORIGEM AND COALESCE(P.PESO_LIQUIDO, 0) > 0",
             " ORDER BY P.SEQUENCIAL_PRODUTO"});
        q.ParamByName("ORIGEM").SetAsFloat(Origem);
        q.Open();
        TCabecalho cab;
        cab.Empresa = Origem;
        cab.Destino = Destino;
        cab.DataEmbarque = QDate::currentDate();
        const TContextoItem contexto = Contexto(cab, m_parametros);
        QList<TProduto> produtos;
        for (q.First(); !q.Eof(); q.Next()) {
            TProduto p{q.FieldByName("SEQUENCIAL_PRODUTO")->AsInteger(),
                       q.FieldByName("CODIGO_PRODUTO")->AsString(),
                       q.FieldByName("SEQUENCIAL_LINHA")->AsFloat(),
                       q.FieldByName("TIPO_UNIDADE_EXPEDICAO")->AsString() == "U" ? "U" : "P", 0};
            const TPrecoTabela preco = m_consultas.Preco(contexto, p.Sequencial, 1);
            for (double candidato :
                 {preco.PrecoTabela, preco.PrecoBase, preco.PrecoLiberado, preco.PrecoMinimo}) {
                const double vu = ArredondaCasas(4, candidato);
                if (vu > 0 && !LimitesInferiores(preco, p.Codigo, vu) &&
                    ValidaPrecoMaximo(
                        vu, ArredondaCasas(4, preco.PrecoLiberado), ArredondaCasas(4, preco.PrecoMaximo),
                        false, [] {
                            return QVariant();
                        }).Resultado == TPrecoMaximo::Aceito) {
                    p.Preco = vu;
                    break;
                }
            }
            if (p.Preco > 0)
                produtos << p;
        }
        if (produtos.size() < 3)
            throw std::runtime_error("the transfer agent sells too few products with an accepted price");
        return produtos;
    }

    // The clerk logs in again, as the host does after a lost connection, and goes on.
    void Reentra() {
        TRegistro r = Registro(Diario::Entra, 0);
        r.Balconista = m_numero;
        r.Inicio = Agora();
        m_entra();
        r.Resultado = Diario::Feito;
        r.Fim = Agora();
        m_escreve(r);
        m_perdida = false;
    }

    // Whether the host's session still answers, after an error not told as a lost connection.
    static bool Responde() {
        QSqlQuery q(QSqlDatabase::database(Conexao, false));
        return q.exec(QStringLiteral("SELECT 1"));
    }

    void Pausa() {
        if (m_pausa)
            QThread::msleep(200 + m_sorte.bounded(801));
    }

    bool Sorte(int porCento) { return int(m_sorte.bounded(100)) < porCento; }

    // Runs one action, timed, and writes down what the clerk was told; the action may complete its
    // journal line.
    template <class F> const TRegistro& Acao(TRegistro r, F&& f) {
        r.Balconista = m_numero;
        r.Inicio = Agora();
        try {
            if (const std::optional<TRecusa> recusa = f(r)) {
                r.Resultado = Diario::Recusado;
                r.Mensagem = recusa->Texto;
            } else {
                r.Resultado = Diario::Feito;
            }
        } catch (const EUpdateConflict& e) {
            r.Resultado = Diario::Conflito;
            r.Mensagem = e.Message();
        } catch (const EDatabaseError& e) {
            const QString codigo = e.NativeErrorCode();
            r.Mensagem = e.Message();
            if (TF_Erro::ConexaoPerdida(e)) {
                // Whether a commit in flight happened is unknown: the check asks the database.
                r.Resultado = Diario::Perdida;
                r.Mensagem = MostraErro(e);
                m_perdida = true;
            } else if (e.IsLockTimeout() ||
                       // The routines' own word for a lock they waited for too long.
                       r.Mensagem.contains(QStringLiteral("está sendo alterada por outro usuário")))
                r.Resultado = Diario::Espera;
            else if (codigo == QLatin1String("40P01"))
                r.Resultado = Diario::Impasse;
            else if (codigo == QLatin1String("40001") || codigo == QLatin1String("23505"))
                r.Resultado = Diario::Conflito;
            else if (codigo == QLatin1String("P0001"))
                r.Resultado = Diario::Recusado;
            else
                r.Resultado = Diario::Erro;
        } catch (const std::exception& e) {
            r.Resultado = Diario::Erro;
            r.Mensagem = QString::fromUtf8(e.what());
        }
        r.Fim = Agora();
        // An error that hid a lost connection stays an error; the clerk still logs in again.
        if (r.Resultado == Diario::Erro && !Responde())
            m_perdida = true;
        m_escreve(r);
        m_ultima = r;
        return m_ultima;
    }

    // One visit to an order: the list, the order's items, then what the order allows.
    void Visita() {
        const QList<qint64>& grupo = Sorte(50) ? m_quentes : m_frias;
        const qint64 ordem = grupo[int(m_sorte.bounded(grupo.size()))];
        TCabecalho cab;
        Acao(Registro(Diario::Lista, ordem), [&](TRegistro&) -> std::optional<TRecusa> {
            m_lista.Close();
            m_lista.ParamByName("CODIGO_EMPRESA").SetAsFloat(Origem);
            m_lista.ParamByName("PERIODO").SetAsInteger(1);
            m_lista.ParamByName("DATA_INICIAL").SetAsDate(QDate::currentDate().addDays(-1));
            m_lista.ParamByName("DATA_FINAL").SetAsDate(QDate::currentDate().addDays(1));
            for (const char* situacao : {"PENDENTE", "LIBERADO_EXPEDICAO"})
                m_lista.ParamByName(situacao).SetAsInteger(1);
            for (const char* situacao : {"EXPEDIDO", "EM_TRANSITO", "FECHADO", "CANCELADO", "RECEPCIONADO"})
                m_lista.ParamByName(situacao).SetAsInteger(0);
            m_lista.Open();
            if (m_lista.Locate("ID_ORDEM_TRANSFERENCIA", double(ordem))) {
                cab.Id = m_lista.FieldByName("ID_ORDEM_TRANSFERENCIA")->Value();
                cab.Empresa = m_lista.FieldByName("CODIGO_EMPRESA")->AsFloat();
                cab.Destino = m_lista.FieldByName("CODIGO_EMPRESA_DESTINO")->AsFloat();
                cab.DataEmbarque = m_lista.FieldByName("DATA_EMBARQUE")->Value();
                cab.Situacao = m_lista.FieldByName("SITUACAO")->AsString();
                cab.Pedido = m_lista.FieldByName("TRANSF_SEQUENCIAL_PEDIDO")->AsFloat();
            }
            return std::nullopt;
        });
        Pausa();
        if (cab.Id.isNull()) // cancelled: the list no longer shows it
            return;
        if (Acao(Registro(Diario::Abre, ordem), [&](TRegistro&) -> std::optional<TRecusa> {
                m_itens.Close();
                m_itens.ParamByName("ID_ORDEM_TRANSFERENCIA").SetValue(cab.Id);
                m_itens.Open();
                return std::nullopt;
            }).Resultado != Diario::Feito)
            return;
        Pausa();
        // The detail form offers the undo on a released order and the item buttons, release and
        // cancellation on a pending one.
        if (cab.Pedido != 0) {
            if (Sorte(60))
                Chama(Diario::Desfaz, ordem, Desfazer(Dialeto()), {});
        } else if (cab.Situacao == QLatin1String("P")) {
            const int escolha = int(m_sorte.bounded(100));
            if (escolha < 72)
                SalvaItem(cab, ordem);
            else if (escolha < 97 || m_quentes.contains(ordem))
                Chama(Diario::Libera, ordem, Liberar(Dialeto()), {{"NOME_TERMINAL", NomeEstacao()}});
            else
                Chama(Diario::Cancela, ordem, OrdemTransferenciaSQL::CancelaOrdem(Dialeto()),
                      {{"MOTIVO_CANCELAMENTO", QStringLiteral("Cliente desistiu da transferência")}});
        }
        Pausa();
    }

    void Chama(const QString& acao, qint64 ordem, const QStringList& sql, const QVariantMap& valores) {
        Acao(Registro(acao, ordem), [&](TRegistro&) -> std::optional<TRecusa> {
            TQuery chamada;
            chamada.SetDatabaseName(Data_Base);
            chamada.SQL().Assign(sql);
            chamada.ParamByName("ID_ORDEM_TRANSFERENCIA").SetAsFloat(double(ordem));
            for (auto it = valores.cbegin(); it != valores.cend(); ++it)
                chamada.ParamByName(it.key()).SetValue(it.value());
            chamada.ExecSQL();
            return std::nullopt;
        });
    }

    // A change of one of the items read, or a product the order does not have yet; now and then
    // one the rules refuse. Every quantity saved is this clerk's own, never saved before.
    void SalvaItem(const TCabecalho& cab, qint64 ordem) {
        QList<qint64> presentes;
        for (m_itens.First(); !m_itens.Eof(); m_itens.Next())
            presentes << m_itens.FieldByName("SEQUENCIAL_PRODUTO")->AsInteger();
        QList<TProduto> novos;
        for (const TProduto& p : m_produtos)
            if (!presentes.contains(p.Sequencial))
                novos << p;
        const bool inclui = presentes.isEmpty() || (!novos.isEmpty() && Sorte(40));
        TProduto produto;
        TRegistro r = Registro(inclui ? Diario::Inclui : Diario::Altera, ordem);
        if (inclui) {
            produto = novos[int(m_sorte.bounded(novos.size()))];
        } else {
            m_itens.SetRecNo(1 + int(m_sorte.bounded(m_itens.RecordCount())));
            const qint64 seq = m_itens.FieldByName("SEQUENCIAL_PRODUTO")->AsInteger();
            produto = *std::find_if(m_produtos.begin(), m_produtos.end(),
                                    [seq](const TProduto& p) { return p.Sequencial == seq; });
            r.QuantidadeLida = m_itens.FieldByName("QUANTIDADE")->AsFloat();
        }
        ++m_gravacoes;
        r.Quantidade = m_gravacoes + m_numero / 1000.0;
        r.Preco = produto.Preco;
        QString codigo = produto.Codigo;
        const int desvio = int(m_sorte.bounded(100));
        if (desvio < 6)
            r.Preco = 0.01; // below every lower limit
        else if (desvio < 9)
            r.Quantidade = 0;
        else if (desvio < 12 && inclui)
            codigo = ProdutoNaoVendido;
        r.Produto = produto.Sequencial;
        Acao(r, [&](TRegistro& registro) -> std::optional<TRecusa> {
            if (inclui) {
                m_itens.Append();
                m_itens.FieldByName("ID_ORDEM_TRANSFERENCIA_ITEM")
                    ->SetAsFloat(ProximoSequencial(Sequencia::OrdemTransferenciaItem));
                m_itens.FieldByName("ID_ORDEM_TRANSFERENCIA")->SetValue(cab.Id);
            } else {
                m_itens.Edit();
            }
            m_itens.FieldByName("CODIGO_PRODUTO")->SetAsString(codigo);
            m_itens.FieldByName("TIPO_UNIDADE")->SetAsString(produto.Tipo);
            m_itens.FieldByName("QUANTIDADE")->SetAsFloat(r.Quantidade);
            m_itens.FieldByName("VALOR_UNITARIO")->SetAsFloat(r.Preco);
            registro.Item = m_itens.FieldByName("ID_ORDEM_TRANSFERENCIA_ITEM")->AsInteger();
            return GravaItem(cab, m_itens, m_parametros, m_consultas, produto.Linha);
        });
    }

    const int m_numero;
    const QList<qint64> m_quentes, m_frias;
    const bool m_pausa;
    QRandomGenerator m_sorte;
    TQuery m_lista{nullptr, "MainTable"};
    TQuery m_itens{nullptr, "Q_OrdemTransferenciaItem"};
    TUpdateSQL m_atualiza{nullptr, "UPD_OrdemTransferenciaItem"};
    TQuery m_parametros{nullptr, "Q_Parametros"};
    TConsultasItem m_consultas{nullptr};
    QList<TProduto> m_produtos;
    const std::function<void(const TRegistro&)> m_escreve;
    const std::function<void()> m_entra;
    TRegistro m_ultima;
    bool m_perdida = false;
    int m_gravacoes = 0;
};

// The host's log-in, at the start and again once its connection was lost: the connection opened,
// the session set up and handed over to the module. While the server is away (a restart) it
// tries again for up to a minute.
void Entra(QSqlDatabase& db) {
    const TConnectionSettings settings = TConnectionSettings::Load();
    const QByteArray nome = Conexao.toUtf8();
    const TDBHandle handle{TDBHandle::Magic, "Default", nome.constData()};
    QElapsedTimer desde;
    desde.start();
    for (;;) {
        try {
            db.close();
            if (!db.open())
                throw std::runtime_error(db.lastError().text().toStdString());
            PreparaSessaoDoHost(db, Origem,
                                {{"SERVER NAME", settings.ServerName()},
                                 {"USER NAME", settings.user},
                                 {"DEFAULT COMPANY", QString::number(Origem)},
                                 {"LANGUAGE", "1"}});
            Modulo::DBSync(0, const_cast<TDBHandle*>(&handle), 0);
            return;
        } catch (const std::exception& e) {
            if (desde.elapsed() > 60000)
                throw std::runtime_error(std::string("cannot log in again: ") + e.what());
            QThread::msleep(200);
        }
    }
}

// The clerk's process: the host's session set up and handed over to the module as the host does
// it, then the work once the benchmark says go; each journal line goes to a file as its action
// ends, so that a clerk that dies leaves what it did.
int Balconista(const QStringList& args) {
    const int numero = args.value(0).toInt();
    const QString arquivo = args.value(1);
    const qint64 segundos = args.value(2).toLongLong();
    const bool pausa = args.value(3) == QLatin1String("pausa");
    const auto ids = [](const QString& texto) {
        QList<qint64> l;
        for (const QString& s : texto.split(',', Qt::SkipEmptyParts))
            l << s.toLongLong();
        return l;
    };
    SemCaixas caixas;
    Dialogs::SetService(&caixas);
    Modulo::Carregar();
    QSqlDatabase db = Conecta(Conexao, TestDatabase::env("MORVA_DB_USER", "morva_app"));
    Entra(db);
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        throw std::runtime_error("cannot write the journal");
    {
        TBalconista balconista(
            numero, ids(args.value(4)), ids(args.value(5)), pausa,
            [&f](const TRegistro& r) {
                f.write((r.Linha() + '\n').toUtf8());
                f.flush();
            },
            [&db] { Entra(db); });
        std::printf("pronto\n");
        std::fflush(stdout);
        std::string vai;
        std::getline(std::cin, vai);
        balconista.Trabalha(segundos);
    }
    Modulo::LibExit();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The benchmark

struct TFase {
    int Balconistas = 0;
    qint64 Segundos = 0;
    QList<TRegistro> Diario;
    qint64 Inicio = 0; // when the clerks were told to go
    int Quebrados = 0; // clerks whose process died or failed
};

// What watches the clerks while they work: Tique runs about ten times a second with the time since
// they were told to go and their processes' ids.
class TVigia {
public:
    virtual ~TVigia() = default;
    virtual void Tique(qint64 decorrido, const std::vector<qint64>& processos) = 0;
};

// The soak's samples: each clerk's memory every second, and every five seconds how many sessions
// of the clerks' user the server holds. A clerk's own memory is its anonymous resident memory (its
// heap and stacks); all it has resident also counts the pages of the shared libraries' code that
// it came to use, which a rare action met late adds once.
class TAmostras final : public TVigia {
public:
    struct TAmostra {
        qint64 Quando = 0;
        qint64 Propria = 0;   // bytes
        qint64 Residente = 0; // bytes
    };

    TAmostras(const QSqlDatabase& admin, int balconistas) : Memoria(size_t(balconistas)), m_admin(admin) {}

    void Tique(qint64 decorrido, const std::vector<qint64>& processos) override {
        if (decorrido - m_ultima < 1000000000LL && m_ultima >= 0)
            return;
        m_ultima = decorrido;
        for (size_t i = 0; i < processos.size(); ++i)
            if (const TAmostra a = Le(processos[i], decorrido); a.Residente > 0)
                Memoria[i].push_back(a);
        if (decorrido - m_ultimaConexoes >= 5000000000LL) {
            m_ultimaConexoes = decorrido;
            QSqlQuery q = Executa(m_admin,
                                  "SELECT count(*) FROM pg_stat_activity WHERE usename = ? "
                                  "AND datname = current_database()",
                                  {TestDatabase::env("MORVA_DB_USER", "morva_app")});
            q.next();
            const int n = q.value(0).toInt();
            ConexoesMin = std::min(ConexoesMin, n);
            ConexoesMax = std::max(ConexoesMax, n);
        }
    }

    // How much a clerk's memory grew from the ten seconds after the warm-up to the last ten
    // seconds (the largest sample of each), the most of any clerk.
    double Crescimento(qint64 TAmostra::*campo, qint64 aquecimento, qint64 fim) const {
        double pior = 0;
        for (const auto& amostras : Memoria) {
            qint64 antes = 0, depois = 0;
            for (const TAmostra& a : amostras) {
                if (a.Quando >= aquecimento && a.Quando < aquecimento + 10000000000LL)
                    antes = std::max(antes, a.*campo);
                if (a.Quando >= fim - 10000000000LL)
                    depois = std::max(depois, a.*campo);
            }
            if (antes > 0 && depois > 0)
                pior = std::max(pior, double(depois) / double(antes) - 1);
        }
        return pior;
    }

    // The clerks' mean memory in each minute (the largest sample of each clerk), in MB.
    QStringList PorMinuto(qint64 TAmostra::*campo) const {
        QStringList texto;
        for (qint64 minuto = 0;; ++minuto) {
            double soma = 0;
            int clerks = 0;
            for (const auto& amostras : Memoria) {
                qint64 maior = 0;
                for (const TAmostra& a : amostras)
                    if (a.Quando / 60000000000LL == minuto)
                        maior = std::max(maior, a.*campo);
                soma += double(maior);
                clerks += maior > 0;
            }
            if (!clerks)
                return texto;
            texto << QString::number(soma / clerks / 1048576.0, 'f', 2);
        }
    }

    std::vector<std::vector<TAmostra>> Memoria; // per clerk
    int ConexoesMin = std::numeric_limits<int>::max();
    int ConexoesMax = 0;

private:
    static TAmostra Le(qint64 processo, qint64 quando) {
        TAmostra a;
        a.Quando = quando;
        QFile f(QStringLiteral("/proc/%1/status").arg(processo));
        if (!f.open(QIODevice::ReadOnly))
            return a;
        for (const QByteArray& linha : f.readAll().split('\n')) {
            const QList<QByteArray> campos = linha.simplified().split(' ');
            if (campos.value(0) == "VmRSS:")
                a.Residente = campos.value(1).toLongLong() * 1024;
            else if (campos.value(0) == "RssAnon:")
                a.Propria = campos.value(1).toLongLong() * 1024;
        }
        return a;
    }

    QSqlDatabase m_admin;
    qint64 m_ultima = -1;
    qint64 m_ultimaConexoes = 0;
};

// The faults of a chaos run: from the third second on, every two seconds a random clerk's server
// session is ended, every twelve the branch line is cut (the clerks of the branch lose their
// connections), and once, at half time, the server restarts with a fast shutdown.
class TCaos final : public TVigia {
public:
    TCaos(QSqlDatabase& admin, DelayProxy& filial, qint64 segundos)
        : m_admin(admin), m_filial(filial), m_metade(segundos * 500000000LL) {}

    void Tique(qint64 decorrido, const std::vector<qint64>&) override {
        if (!Reinicios && decorrido >= m_metade) {
            Reinicia();
            return;
        }
        if (decorrido >= m_proximoTermino) {
            m_proximoTermino = decorrido + 2000000000LL;
            QSqlQuery q = Executa(m_admin,
                                  "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = ? "
                                  "AND datname = current_database() ORDER BY random() LIMIT 1",
                                  {TestDatabase::env("MORVA_DB_USER", "morva_app")});
            if (q.next() && q.value(0).toBool())
                ++Terminadas;
        }
        if (decorrido >= m_proximoCorte) {
            m_proximoCorte = decorrido + 12000000000LL;
            Cortes += m_filial.Cut() > 0;
        }
    }

    int Falhas() const { return Terminadas + Cortes + Reinicios; }

    int Terminadas = 0, Cortes = 0, Reinicios = 0;

private:
    // pg_ctl restart as the cluster's owner; the benchmark's own session then connects again.
    void Reinicia() {
        const QString dados = TestDatabase::env("MORVA_PG_DATA");
        const QString bin = TestDatabase::env("MORVA_PG_BIN", "/usr/lib/postgresql/15/bin");
        if (dados.isEmpty())
            throw std::runtime_error("MORVA_PG_DATA names no cluster to restart (run through ./bench)");
        QStringList comando{bin + "/pg_ctl",          "-D",     dados, "-m", "fast", "-w", "-l",
                            dados + "/../server.log", "restart"};
        if (geteuid() == 0)
            comando = QStringList{"runuser", "-u", "postgres", "--"} + comando;
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(comando.takeFirst(), comando);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            throw std::runtime_error("the server did not restart");
        ++Reinicios;
        QElapsedTimer desde;
        desde.start();
        m_admin.close();
        while (!m_admin.open()) {
            if (desde.elapsed() > 60000)
                throw std::runtime_error(m_admin.lastError().text().toStdString());
            QThread::msleep(200);
        }
    }

    QSqlDatabase& m_admin;
    DelayProxy& m_filial;
    const qint64 m_metade;
    qint64 m_proximoTermino = 3000000000LL;
    qint64 m_proximoCorte = 6000000000LL;
};

// The pending orders from the origin to the destination, shipping today, two items each; their
// items go into the journal as the saves they start from.
QList<qint64> CriaOrdens(const QSqlDatabase& admin, int quantas, QList<TRegistro>& inicio) {
    QList<qint64> ordens;
    QSqlQuery q =
        Executa(admin, "SELECT p.sequencial_produto, ip.preco FROM morva_ven.produto p "
                       "JOIN morva_ven.item_preco ip ON ip.sequencial_produto = p.sequencial_produto "
                       "AND ip.sequencial_tabela_preco = 2 WHERE p.sequencial_produto IN (1, 3) "
                       "ORDER BY p.sequencial_produto");
    QList<QPair<qint64, double>> produtos;
    while (q.next())
        produtos << qMakePair(q.value(0).toLongLong(), q.value(1).toDouble());
    for (int i = 0; i < quantas; ++i) {
        QSqlQuery n = Executa(admin, "SELECT nextval('morva_pcp.sq_ordem_transferencia')");
        n.next();
        const qint64 id = n.value(0).toLongLong();
        Executa(admin,
                "INSERT INTO morva_pcp.ordem_transferencia (id_ordem_transferencia, codigo_empresa, "
                "codigo_empresa_destino, data_embarque, previsao_chegada, situacao, operacao) "
                "VALUES (?, ?, ?, current_date, current_date + 5, 'P', 'N')",
                {id, Origem, Destino});
        for (const auto& [produto, preco] : produtos) {
            QSqlQuery m = Executa(admin, "SELECT nextval('morva_pcp.sq_ordem_transferencia_item')");
            m.next();
            TRegistro r = Registro(Diario::Inclui, id);
            r.Item = m.value(0).toLongLong();
            r.Produto = produto;
            r.Quantidade = 100000.0 + inicio.size();
            r.Preco = preco;
            r.Resultado = Diario::Feito;
            Executa(admin,
                    "INSERT INTO morva_pcp.ordem_transferencia_item (id_ordem_transferencia_item, "
                    "id_ordem_transferencia, sequencial_produto, tipo_unidade, quantidade, valor_unitario, "
                    "permite_carregar_producao_dia) VALUES (?, ?, ?, 'P', ?, ?, 0)",
                    {r.Item, id, produto, r.Quantidade, preco});
            inicio << r;
        }
        ordens << id;
    }
    return ordens;
}

// Starts the clerks, lets them go together once all are attached, and gathers their journals.
// Clerks of the branch (even numbers, when there is one) connect through its line; the watcher
// sees them work.
TFase Roda(int primeiro, int balconistas, qint64 segundos, bool pausa, const QList<qint64>& quentes,
           const QList<qint64>& frias, const QTemporaryDir& dir, const DelayProxy* filial = nullptr,
           TVigia* vigia = nullptr) {
    const auto lista = [](const QList<qint64>& l) {
        QStringList s;
        for (qint64 v : l)
            s << QString::number(v);
        return s.join(',');
    };
    const auto diario = [&dir](int i) { return dir.filePath(QString("balconista%1.txt").arg(i)); };
    std::vector<std::unique_ptr<QProcess>> processos;
    for (int i = primeiro; i < primeiro + balconistas; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (filial && i % 2 == 0) {
            QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
            ambiente.insert("MORVA_DB_HOST", "127.0.0.1");
            ambiente.insert("MORVA_DB_PORT", QString::number(filial->Port()));
            p->setProcessEnvironment(ambiente);
        }
        p->start(QCoreApplication::applicationFilePath(),
                 {"--balconista", QString::number(i), diario(i), QString::number(segundos),
                  pausa ? "pausa" : "sem-pausa", lista(quentes), lista(frias)});
        processos.push_back(std::move(p));
    }
    for (auto& p : processos) {
        while (!p->canReadLine())
            if (!p->waitForReadyRead(120000))
                throw std::runtime_error("a clerk did not get ready");
        if (p->readLine().trimmed() != "pronto")
            throw std::runtime_error("a clerk did not get ready");
    }
    std::vector<qint64> ids;
    for (auto& p : processos)
        ids.push_back(p->processId());
    // Written out now: a process's pipe is otherwise served only while waiting for that process.
    for (auto& p : processos) {
        p->write("vai\n");
        if (!p->waitForBytesWritten(10000))
            throw std::runtime_error("a clerk could not be told to start");
    }
    TFase fase{balconistas, segundos, {}, Agora(), 0};
    // An action waits at most the module's lock timeout, a log-in again a minute: a clerk still
    // busy long after that is stuck.
    const qint64 limite = fase.Inicio + (segundos + 90) * 1000000000LL;
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const bool todos = std::all_of(processos.begin(), processos.end(),
                                       [](const auto& p) { return p->state() == QProcess::NotRunning; });
        if (todos)
            break;
        if (Agora() > limite) {
            for (auto& p : processos) {
                p->kill();
                p->waitForFinished();
            }
            throw std::runtime_error("a clerk did not stop by itself");
        }
        if (vigia)
            vigia->Tique(Agora() - fase.Inicio, ids);
        QThread::msleep(100);
    }
    for (int i = 0; i < balconistas; ++i) {
        QProcess& p = *processos[size_t(i)];
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            ++fase.Quebrados;
            std::fprintf(stderr, "clerks: clerk %d %s\n", primeiro + i,
                         p.exitStatus() != QProcess::NormalExit ? "crashed" : "failed");
        }
        if (QFile::exists(diario(primeiro + i)))
            fase.Diario << Diario::Le(diario(primeiro + i));
    }
    return fase;
}

double Percentil(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// Prints the figures of a phase per action and returns the p95 of all its actions together.
double Relata(const TFase& fase) {
    std::printf("\n%d clerk%s, %lld s:\n", fase.Balconistas, fase.Balconistas == 1 ? "" : "s",
                (long long)fase.Segundos);
    std::printf("  %-8s %6s %8s %8s %8s  outcomes\n", "action", "count", "per_s", "p50_ms", "p95_ms");
    std::vector<double> todas;
    int total = 0;
    for (const QString& acao : {Diario::Lista, Diario::Abre, Diario::Inclui, Diario::Altera, Diario::Libera,
                                Diario::Desfaz, Diario::Cancela}) {
        std::vector<double> ms;
        QMap<QString, int> resultados;
        for (const TRegistro& r : fase.Diario) {
            if (r.Acao != acao)
                continue;
            ms.push_back((r.Fim - r.Inicio) / 1e6);
            QString resultado = r.Resultado;
            if (r.Resultado != Diario::Feito)
                resultado +=
                    " \"" + QString(r.Mensagem).replace(QRegularExpression("[0-9]+"), "#").left(90) + "\"";
            ++resultados[resultado];
        }
        todas.insert(todas.end(), ms.begin(), ms.end());
        total += int(ms.size());
        QStringList texto;
        for (auto it = resultados.cbegin(); it != resultados.cend(); ++it)
            texto << QString("%1 %2").arg(it.value()).arg(it.key());
        std::printf("  %-8s %6zu %8.1f %8.2f %8.2f  %s\n", qPrintable(acao), ms.size(),
                    double(ms.size()) / double(fase.Segundos), Percentil(ms, 0.5), Percentil(ms, 0.95),
                    qPrintable(texto.join("\n" + QString(48, ' '))));
    }
    const double p95 = Percentil(todas, 0.95);
    std::printf("  %-8s %6d %8.1f %8.2f %8.2f\n", "all", total, double(total) / double(fase.Segundos),
                Percentil(todas, 0.5), p95);
    return p95;
}

// The p95 of the phase's actions that began between desde and ate (nanoseconds after the start).
double P95Entre(const TFase& fase, qint64 desde, qint64 ate) {
    std::vector<double> ms;
    for (const TRegistro& r : fase.Diario)
        if (r.Acao != Diario::Entra && r.Inicio - fase.Inicio >= desde && r.Inicio - fase.Inicio < ate)
            ms.push_back((r.Fim - r.Inicio) / 1e6);
    return Percentil(ms, 0.95);
}

int Benchmark(const QStringList& args) {
    QStringList posicionais;
    bool pausa = true, caos = false;
    for (const QString& a : args) {
        if (a == QLatin1String("--no-think"))
            pausa = false;
        else if (a == QLatin1String("--chaos"))
            caos = true;
        else
            posicionais << a;
    }
    const int n = posicionais.size() > 0 ? posicionais[0].toInt() : 20;
    const qint64 segundos = posicionais.size() > 1 ? posicionais[1].toLongLong() : 30;
    if (n <= 0 || n > 150 || segundos <= 0 || (caos && segundos < 10)) {
        std::fprintf(stderr,
                     "usage: clerks [N] [SECONDS] [--no-think] [--chaos]  (--chaos: SECONDS >= 10)\n");
        return 2;
    }
    QSqlDatabase admin = Conecta("admin", TestDatabase::env("MORVA_DB_ADMIN_USER", "postgres"));
    QList<TRegistro> inicio;
    const QList<qint64> ordens = CriaOrdens(admin, OrdensQuentes + OrdensFrias, inicio);
    const QList<qint64> quentes = ordens.mid(0, OrdensQuentes), frias = ordens.mid(OrdensQuentes);
    const auto impasses = [&admin] {
        Executa(admin, "SELECT pg_stat_clear_snapshot()");
        QSqlQuery q =
            Executa(admin, "SELECT deadlocks FROM pg_stat_database WHERE datname = current_database()");
        return q.next() ? q.value(0).toLongLong() : 0;
    };
    // The server keeps its counts through a restart with a fast (clean) shutdown.
    const qint64 impassesAntes = impasses();
    QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("no temporary folder");
    std::printf("clerks: %d hot and %d cold orders, think time %s%s\n", OrdensQuentes, OrdensFrias,
                pausa ? "0.2 to 1 s" : "none",
                caos ? "; chaos: sessions ended, the branch line cut, the server restarted" : "");
    std::fflush(stdout);

    // One clerk alone has nobody to wait for: without pauses its actions are the same, only more.
    // Clerks are numbered apart, so that no two save the same quantity.
    const TFase sozinho = Roda(n + 1, 1, std::min<qint64>(10, segundos), false, quentes, frias, dir);
    std::unique_ptr<DelayProxy> filial;
    std::unique_ptr<TCaos> falhas;
    TAmostras amostras(admin, n);
    if (caos) {
        filial = std::make_unique<DelayProxy>(
            QString("%1/.s.PGSQL.%2")
                .arg(TestDatabase::env("MORVA_DB_HOST"), TestDatabase::env("MORVA_DB_PORT", "5432"))
                .toStdString());
        falhas = std::make_unique<TCaos>(admin, *filial, segundos);
    }
    const TFase todos = Roda(1, n, segundos, pausa, quentes, frias, dir, filial.get(),
                             caos ? static_cast<TVigia*>(falhas.get()) : &amostras);
    const double p95Sozinho = Relata(sozinho);
    const double p95Todos = Relata(todos);
    // Backends report their deadlocks when they end: the clerks' sessions are gone by now.
    QThread::msleep(1500);
    const qint64 servidor = impasses() - impassesAntes;

    QList<TRegistro> diario = inicio + sozinho.Diario + todos.Diario;
    const Diario::TVerificacao v = Diario::Verifica(admin, ordens, diario);
    for (const QString& achado : v.Achados.mid(0, 30))
        std::printf("  ! %s\n", qPrintable(achado));
    int erros = 0, vistos = 0, perdidas = 0, reentradas = 0;
    for (const TRegistro& r : diario) {
        erros +=
            r.Resultado == Diario::Erro || (r.Resultado == Diario::Perdida && r.Mensagem != ConexaoPerdida);
        vistos += r.Resultado == Diario::Impasse;
        perdidas += r.Resultado == Diario::Perdida;
        reentradas += r.Acao == Diario::Entra;
    }
    const int quebrados = sozinho.Quebrados + todos.Quebrados;
    std::printf("\ndeadlocks: %lld detected by the server, %d told to a clerk\n", (long long)servidor,
                vistos);
    std::printf("clerks n=%d p95_ratio=%.2f lost=%d inconsistent=%d deadlocks=%lld errors=%d\n", n,
                p95Sozinho > 0 ? p95Todos / p95Sozinho : 0.0, v.Perdidos, v.Inconsistentes,
                (long long)std::max<qint64>(servidor, vistos), erros);
    bool bom = v.Perdidos == 0 && v.Inconsistentes == 0 && servidor == 0 && vistos == 0 && erros == 0 &&
               quebrados == 0;
    if (caos) {
        std::printf("\nchaos: %d sessions ended, %d branch line cuts, %d server restart%s; %d actions lost "
                    "their connection\n",
                    falhas->Terminadas, falhas->Cortes, falhas->Reinicios, falhas->Reinicios == 1 ? "" : "s",
                    perdidas);
        std::printf("clerks_chaos n=%d faults=%d lost=%d inconsistent=%d crashed=%d reconnected=%d\n", n,
                    falhas->Falhas(), v.Perdidos, v.Inconsistentes, quebrados, reentradas);
        return bom && falhas->Reinicios == 1 ? 0 : 1;
    }
    // A run long enough is a soak: memory after the first minute, the server's sessions, and the
    // last minute's p95 against the first's.
    if (segundos >= 300) {
        constexpr qint64 Minuto = 60000000000LL;
        const qint64 fim = segundos * 1000000000LL;
        const double crescimento = amostras.Crescimento(&TAmostras::TAmostra::Propria, Minuto, fim);
        const double residente = amostras.Crescimento(&TAmostras::TAmostra::Residente, Minuto, fim);
        const double primeiro = P95Entre(todos, 0, Minuto), ultimo = P95Entre(todos, fim - Minuto, fim);
        const double deriva = primeiro > 0 ? ultimo / primeiro : 0;
        std::printf("\nsoak: p95 %.2f ms in the first minute, %.2f ms in the last; server sessions of the "
                    "clerks %d to %d\n",
                    primeiro, ultimo, amostras.ConexoesMin, amostras.ConexoesMax);
        std::printf("soak: a clerk's own memory in each minute, MB (mean of the clerks): %s\n",
                    qPrintable(amostras.PorMinuto(&TAmostras::TAmostra::Propria).join(' ')));
        std::printf("soak: all it has resident, with the libraries' pages it uses: %s (grew at most %.3f)\n",
                    qPrintable(amostras.PorMinuto(&TAmostras::TAmostra::Residente).join(' ')), residente);
        std::printf("soak n=%d seconds=%lld connections=%d..%d rss_growth=%.3f p95_drift=%.2f\n", n,
                    (long long)segundos, amostras.ConexoesMin, amostras.ConexoesMax, crescimento, deriva);
        bom = bom && crescimento <= 0.05 && deriva <= 1.2 && amostras.ConexoesMin == n &&
              amostras.ConexoesMax == n;
    }
    return bom ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    try {
        if (args.value(0) == QLatin1String("--balconista"))
            return Balconista(args.mid(1));
        return Benchmark(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "clerks: %s\n", e.what());
        return 1;
    }
}
