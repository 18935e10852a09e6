/*
 * Decides whether an item of a transfer order may be saved and with which refusal. Prices are
 * brought to a fixed number of decimals, then compared with the lower limits and the maximum found
 * in a TPrecoTabela row. TConsultasItem owns the queries these checks need: its Parametros methods
 * bind a query without opening it, so that a caller can open several together and report them
 * through Lidas. The check methods then bind the same values again, and Abre reuses a reported
 * result once if the values agree, or else reads anew.
 */
#include "U_OrdemTransferenciaRegras.h"

#include "U_OrdemTransferenciaDetalheProduto.h"
#include "U_OrdemTransferenciaDetalheSQL.h"
#include "data/U_Funcoes.h"
#include "data/U_RotinasServidor.h"
#include "platform/db/Formats.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSqlDialect.h"

#include <algorithm>
#include <cmath>

namespace OrdemTransferenciaRegras {

const QString QuantidadeInvalida =
    QStringLiteral("ATENÇÃO! A quantidade do item deverá ser maior que ZERO. Por favor verifique.");
const QString RepresentanteNaoVende =
    QStringLiteral("ATENÇÃO! Este produto não pode ser vendido pelo Representante informado nos Parâmetros "
                   "de Transferência! ");
const QString SemPesoLiquido =
    QStringLiteral("ATENÇÃO! Produto sem Peso Líquido Cadastrado. Por favor verifique.");
const QString ValorUnitarioInvalido =
    QStringLiteral("ATENÇÃO! O valor unitário do item deverá ser maior que ZERO. Por favor verifique.");
const QString ProdutoRepetido = QStringLiteral(
    "ATENÇÃO! Este produto já foi Informado Anteriormente nessa Ordem de Transferência. Não pode "
    "ser lançado novamente. Por favor verifique.");
// This text and DesfazerConfirma stop after a trailing space, leaving the sentence open for what
// the caller appends.
const QString LiberarConfirma = QStringLiteral("Deseja liberar a Ordem de Transferência ");
const QString LiberarSucesso =
    QStringLiteral("Liberação da Ordem de Transferência realizado com sucesso ! !");
const QString LiberarFalha = QStringLiteral("Problemas ao Liberar a Ordem de Transferência !");
const QString DesfazerConfirma = QStringLiteral("Deseja cancelar a liberação da Ordem de Transferência ");
const QString DesfazerSucesso =
    QStringLiteral("Cancelado a liberação da Ordem de Transferência com sucesso !");
const QString DesfazerFalha = QStringLiteral("Problemas ao cancelar a liberação da Ordem de Transferência!");

// A tie goes to the even neighbour: with two decimals 0.125 becomes 12.5, then 12, then 0.12.
// Prices must pass through here before they are compared with ==.
double ArredondaCasas(int Casas, double Valor) {
    // The product is taken in extended precision, so that a price stored as 9.4899999… and typed
    // as 9.49 is the same number of ten-thousandths.
    const long double escala = std::pow(10.0L, Casas);
    // nearbyint follows the current rounding mode, whose default is half to even; changing that
    // mode would change the results.
    return double(std::nearbyint(static_cast<long double>(Valor) * escala) / escala);
}

// Differs from ArredondaCasas only at a tie, which goes away from zero: 0.125 gives 0.13 and
// -0.125 gives -0.13. The two are not interchangeable.
double ValorGravado(int Casas, double Valor) {
    const long double escala = std::pow(10.0L, Casas);
    return double(std::round(static_cast<long double>(Valor) * escala) / escala);
}

double ComoGravado(const TField& Campo) {
    const double valor = Campo.AsFloat();
    // A negative scale means that there is no number of decimals to round to, so the value passes
    // as read. With scale 4, 0.03125 becomes 0.0313.
    return Campo.Scale() < 0 ? valor : ValorGravado(Campo.Scale(), valor);
}

// Only a value that converts to the number 1 turns the price table on. The text "1" does; null, 0,
// 2 and a text such as "S" do not.
bool UtilizaTabelaPreco(const QVariant& Valor) {
    if (Valor.isNull() || !Valor.isValid())
        return false;
    bool ok = false;
    const double numero = Valor.toDouble(&ok);
    return ok && numero == 1;
}

// Reads the setting on its own; TConsultasItem::UtilizaTabelaPreco applies the same rule to a
// query that can be opened with others.
bool UtilizaTabelaPreco() {
    return UtilizaTabelaPreco(LeConfiguracao(QStringLiteral("UTILIZA_TABELA_PRECO")));
}

// QString::number writes a point whatever the locale, so it is replaced by the application's
// separator. There is no thousands grouping: 1234.5 gives 1234,5000 where the separator is a
// comma.
QString PrecoMensagem(double Valor) {
    return QString::number(Valor, 'f', 4).replace(QLatin1Char('.'), DecimalSeparator);
}

QString PrecoMoeda(double Valor) {
    // The second section of the mask puts the minus sign before the currency sign; the first
    // serves positive values and zero.
    return FormatFloat(QStringLiteral("\"R$ \"#,##0.0000;-\"R$ \"#,##0.0000"), Valor);
}

TPrecoTabela TPrecoTabela::Da(const TDataSet& linha) {
    TPrecoTabela p;
    // A closed or empty dataset gives a default-built result, so a caller needs no test of its own
    // before reading the limits.
    if (!linha.Active() || linha.IsEmpty())
        return p;
    const auto numero = [&](const char* campo) { return linha.FieldByName(campo)->AsFloat(); };
    p.TabelaPrecoBase = numero("TABELA_PRECO_BASE");
    // Kept as a variant because LimitesInferiores must tell a null apart from a number: null means
    // that the product is missing from the base table.
    p.SequencialProdutoBase = linha.FieldByName("SEQUENCIAL_PRODUTO_BASE")->Value();
    p.NumeroTabelaBase = linha.FieldByName("NUMERO_TABELA_BASE")->AsString();
    p.PrecoBase = numero("PRECO_BASE");
    p.PrecoMinimo = numero("PRECO_MINIMO");
    p.PrecoLiberado = numero("PRECO_LIBERADO");
    p.PrecoPromocao = numero("PRECO_PROMOCAO");
    p.PrecoTabela = numero("PRECO_TABELA");
    p.PrecoMaximo = numero("PRECO_MAXIMO");
    return p;
}

namespace {

// The item form suggests prices to cents, the limits are kept to four decimals: a price that is a
// limit as the form would suggest it (rounded to cents) meets that limit.
double Sugestao(double Limite) {
    // ArredondaPreco brings the limit to cents, so 9.4832 becomes 9.48 and 9.4872 becomes 9.49.
    // The second rounding gives the result the same double as a unit price that went through
    // ArredondaCasas with four places.
    return ArredondaCasas(4, TF_OrdemTransferenciaDetalheProduto::ArredondaPreco(Limite));
}
bool SugestaoDoLimite(double Limite, double ValorUnitario) {
    // Exact equality works only if ValorUnitario was already rounded to four decimals by
    // ArredondaCasas.
    return Sugestao(Limite) == ValorUnitario;
}

// The limit as the check applies it, which is the one a refusal names: the lowest price a lower
// limit accepts, the highest a cap accepts.
double MenorAceito(double Limite) {
    // For a limit of 9.4832 the message names 9.48, which the check accepts; for 9.4872 it names
    // 9.4872, since the suggestion 9.49 lies above it.
    return std::min(Limite, Sugestao(Limite));
}
double MaiorAceito(double Limite) {
    // A cap of 9.4872 is named as 9.49, while one of 9.4832 stays 9.4832.
    return std::max(Limite, Sugestao(Limite));
}

// Whether a unit price (four decimals) is below or above a limit compared as given.
bool Abaixo(double Limite, double ValorUnitario) {
    // The exception is a single price, not a range: under a limit of 9.4832, 9.48 passes but 9.481
    // is still too low.
    return ValorUnitario < Limite && !SugestaoDoLimite(Limite, ValorUnitario);
}
bool Acima(double Limite, double ValorUnitario) {
    // Mirrors Abaixo: over a limit of 9.4872, 9.49 passes but 9.488 is too high.
    return ValorUnitario > Limite && !SugestaoDoLimite(Limite, ValorUnitario);
}

} // namespace

std::optional<TRecusa> LimitesInferiores(const TPrecoTabela& Preco, const QString& CodigoProduto,
                                         double ValorUnitario) {
    const double vu = ArredondaCasas(4, ValorUnitario);
    // The lambda names the limit through MenorAceito, so the user is told a price that the check
    // would accept. The refusal points to the product field, although it concerns the price.
    const auto abaixo = [](const QString& prefixo, double limite) {
        return TRecusa{prefixo + "Valor unitário não pode ser menor que " +
                           PrecoMensagem(MenorAceito(limite)) + " !",
                       TCampoItem::Produto};
    };
    if (Preco.TabelaPrecoBase != 0) {
        // This must come before the comparison, because without a product in the base table there
        // is no base price to compare with.
        if (Preco.SequencialProdutoBase.isNull())
            return TRecusa{"ATENÇÃO! O Produto " + CodigoProduto + " não está informado na Tabela Base " +
                               Preco.NumeroTabelaBase + " .Verifique!",
                           TCampoItem::Produto};
        if (!Abaixo(ArredondaCasas(4, Preco.PrecoBase), vu))
            return std::nullopt;
        // A liberated price decides alone: the promotional price is not consulted, even when it is
        // lower.
        if (Preco.PrecoLiberado > 0) {
            if (Abaixo(ArredondaCasas(4, Preco.PrecoLiberado), vu))
                return abaixo(QStringLiteral("ATENÇÃO! "), Preco.PrecoLiberado);
            return std::nullopt;
        }
        // The promotional price is compared as the table gives it.
        if (Abaixo(Preco.PrecoPromocao, vu))
            return abaixo({}, Preco.PrecoPromocao);
        return std::nullopt;
    }
    if (Abaixo(ArredondaCasas(4, Preco.PrecoMinimo), vu))
        return abaixo({}, Preco.PrecoMinimo);
    return std::nullopt;
}

// ValorUnitario must already have four decimals, since it is not rounded here. A price of 0 is not
// judged. With a maximum of 10.00 and a liberated price of 12.00, 11.50 passes and 12.01 does not.
TPrecoMaximo ValidaPrecoMaximo(double ValorUnitario, double PrecoLiberado, double PrecoMaximo,
                               bool NecessitaAprovacao, const std::function<QVariant()>& CalculoFaturamento) {
    if (ValorUnitario == 0 || !Acima(PrecoMaximo, ValorUnitario))
        return {};
    // A liberated price allows prices above the maximum up to itself.
    if (PrecoLiberado > 0 && !Acima(PrecoLiberado, ValorUnitario))
        return {};
    const double teto = PrecoLiberado > 0 ? PrecoLiberado : PrecoMaximo;
    const QString texto = "O valor máximo permitido é de " + PrecoMoeda(MaiorAceito(teto));
    // CalculoFaturamento is a function so that its value is fetched only for a price above the cap
    // in a category that needs approval. With METODO_O the price is refused even there.
    if (NecessitaAprovacao && CalculoFaturamento().toString() != QLatin1String("METODO_O"))
        return {TPrecoMaximo::AceitoParaAprovacao, texto + ". O Pedido será enviado para Aprovação!"};
    return {TPrecoMaximo::Recusado, texto};
}

// --- statements

QStringList LinhaRepresentante() {
    return {
        "SELECT /*PRG# 0000*/ L.SEQUENCIAL_LINHA",
        "  FROM MORVA_VEN.PRODUTO P",
        "  JOIN MORVA_VEN.LINHA_REPRESENTANTE L ON P.SEQUENCIAL_LINHA = L.SEQUENCIAL_LINHA",
        " WHERE L.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE",
        "   AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO",
    };
}

// The names in valores are those ParametrosPreco binds, and their order is the order in which they
// are handed to the function, so an argument added here needs a binding there. All result columns
// are selected; TPrecoTabela::Da picks the ones it uses by name.
QStringList PplTabelaPreco(const TSqlDialect& Dialeto) {
    const QStringList valores{":SEQ_TABELA_PRECO",       ":SEQ_PRODUTO",
                              ":CODIGO_EMPRESA",         ":CODIGO_CLIENTE",
                              ":SEQ_CONDICAO_PAGAMENTO", ":DATA",
                              ":SEQUENCIAL_LINHA",       ":SEQUENCIAL_REGIAO_VENDA",
                              ":CODIGO_REPRESENTANTE",   ":SEQ_ESPECIE_COBRANCA",
                              ":ID_SECAO_COMERCIAL",     ":PESO"};
    return {
        "SELECT PPL.*",
        "  FROM " + Dialeto.TableFunctionSource(Rotina::PplTabelaPreco, valores) + " PPL",
    };
}

// The last condition keeps an item being changed from counting as its own repetition. :ITEM must
// hold a value for a new item too: a comparison with null is never true, so no repetition would be
// found.
QStringList ItemRepetido() {
    return {
        "SELECT /*PRG# 0000*/ I.ID_ORDEM_TRANSFERENCIA_ITEM",
        "  FROM MORVA_PCP.ORDEM_TRANSFERENCIA_ITEM I",
        " WHERE I.SEQUENCIAL_PRODUTO = :SEQ_PROD",
        "   AND I.ID_ORDEM_TRANSFERENCIA = :ORDEM",
        "   AND I.ID_ORDEM_TRANSFERENCIA_ITEM <> :ITEM",
    };
}

// The check of an item reads only NECESSITA_APROVACAO from this row.
QStringList Categoria() {
    return {
        "SELECT /*PRG#270*/ BLOQUEIO_POR_LIMITE, NECESSITA_APROVACAO, SUB_OPERACAO, GERAR_NOTA_REMESSA",
        "  FROM MORVA_VEN.CATEGORIA_PEDIDO",
        " WHERE SEQUENCIAL_CATEGORIA_PEDIDO = :SEQUENCIAL_CATEGORIA_PEDIDO",
    };
}

QStringList Liberar(const TSqlDialect& Dialeto) {
    return Dialeto.RoutineCallStatement(Rotina::LiberarOrdemTransferencia,
                                        {":ID_ORDEM_TRANSFERENCIA", ":NOME_TERMINAL"});
}

QStringList Desfazer(const TSqlDialect& Dialeto) {
    return Dialeto.RoutineCallStatement(Rotina::DesfazerOrdemTransferencia, {":ID_ORDEM_TRANSFERENCIA"});
}

// --- the statements of an item's save

namespace {

// Prepares a query without opening it. The owner passed as parent deletes it, so callers keep
// plain pointers.
TQuery* Consulta(QObject* owner, const QString& name, const QStringList& sql) {
    auto* query = new TQuery(owner, name);
    query->SetDatabaseName(Data_Base);
    query->SQL().Assign(sql);
    return query;
}

// Takes the values in parameter order, so two lists from the same query can be compared directly.
QVariantList ValoresDe(TQuery* q) {
    QVariantList valores;
    for (int i = 0; i < q->ParamCount(); ++i)
        valores << q->Params()[i].Value();
    return valores;
}

} // namespace

// The queries are children of this object and live as long as it does. They are created with their
// texts but not opened, so building the object reads nothing from the database.
TConsultasItem::TConsultasItem(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("ConsultasItem"));
    Q_LinhaRepresentante = Consulta(this, "Q_LinhaRepresentante", LinhaRepresentante());
    Q_Produto = Consulta(this, "Q_Produto", OrdemTransferenciaDetalheSQL::ProdutoDoItem());
    // The price function's text depends on the connection's dialect: written at the first use.
    Q_PPL_TABELA_PRECO = new TQuery(this, "Q_PPL_TABELA_PRECO");
    Q_PPL_TABELA_PRECO->SetDatabaseName(Data_Base);
    Q_ItemRepetido = Consulta(this, "Q_ItemRepetido", ItemRepetido());
    Q_Categoria = Consulta(this, "Q_Categoria", Categoria());
    Q_Configuracao = Consulta(this, "Q_Configuracao", ConfiguracaoSelect(QStringLiteral("UTILIZA_TABELA_PRECO")));
}

// To be called after the queries have been opened and before their parameters change, since the
// values noted here stand for what each result was read with.
void TConsultasItem::Lidas(const QList<TQuery*>& Consultas) {
    for (TQuery* q : Consultas)
        m_lidas.insert(q, ValoresDe(q));
}

TQuery& TConsultasItem::Abre(TQuery* q) {
    const auto lida = m_lidas.constFind(q);
    // A result is reused only if the query is open, was reported by Lidas and still has the same
    // parameter values. After a joint read for product A, a check of A uses that result, while a
    // check of B closes the query and reads again.
    if (!q->Active() || lida == m_lidas.constEnd() || *lida != ValoresDe(q)) {
        q->Close();
        q->Open();
    }
    // The note serves one use. A later check with the same values reads again, and so sees what
    // other users saved in the meantime.
    m_lidas.remove(q);
    return *q;
}

// Binding apart from opening lets this query join a shared read, while RepresentanteVende uses the
// same binding for its check.
TQuery* TConsultasItem::ParametrosLinha(const QString& CodigoProduto, double Representante) {
    Q_LinhaRepresentante->ParamByName("CODIGO_REPRESENTANTE").SetAsFloat(Representante);
    Q_LinhaRepresentante->ParamByName("CODIGO_PRODUTO").SetAsString(CodigoProduto);
    return Q_LinhaRepresentante;
}

bool TConsultasItem::RepresentanteVende(const QString& CodigoProduto, double Representante) {
    return !Abre(ParametrosLinha(CodigoProduto, Representante)).IsEmpty();
}

TQuery* TConsultasItem::ParametrosProduto(const QString& CodigoProduto) {
    Q_Produto->ParamByName("CODIGO_PRODUTO").SetAsString(CodigoProduto);
    return Q_Produto;
}

// An unknown code gives a default-built TProdutoItem. The values stay variants, so a null net
// weight is not mistaken for 0.
TProdutoItem TConsultasItem::Produto(const QString& CodigoProduto) {
    TQuery& q = Abre(ParametrosProduto(CodigoProduto));
    if (q.IsEmpty())
        return {};
    return {q.FieldByName("SEQUENCIAL")->Value(), q.FieldByName("PERMITE_CARREGAR_PRODUCAO_DIA")->Value(),
            q.FieldByName("PESO_LIQUIDO")->Value()};
}

TPrecoTabela TConsultasItem::Preco(const TContextoItem& c, const QVariant& SequencialProduto, double Peso) {
    return TPrecoTabela::Da(Abre(ParametrosPreco(c, SequencialProduto, Peso)));
}

bool TConsultasItem::UtilizaTabelaPreco() {
    const TQuery& q = Abre(Q_Configuracao);
    // A missing configuration row counts as null and so as "not used". The namespace is spelled
    // out because the method's own name hides the free function.
    return OrdemTransferenciaRegras::UtilizaTabelaPreco(q.IsEmpty() ? QVariant()
                                                                    : q.FieldByName("UTILIZA_TABELA_PRECO")->Value());
}

// Binds the four queries whose parameters come from other queries' results, so that all can be
// opened in one go. Dados, Especie, Parametros and Produto are the source queries; Dados and
// Especie may be null. Nothing is opened here, and Abre reuses the results only after the caller
// has reported them through Lidas.
QList<TQuery*> TConsultasItem::Dependentes(const QString& CodigoProduto, const TContextoItem& Contexto, TQuery* Dados,
                                           TQuery* Especie, TQuery* Parametros, TQuery* Produto,
                                           const QVariant& Ordem, const QVariant& Item, double Quantidade,
                                           bool PorPeso) {
    // A value of the order data, or 0 without a destination.
    const auto doPedido = [](TParam& p, TQuery* leitura, const char* coluna) {
        if (leitura)
            p.SetFromQuery(leitura, coluna, 0.0);
        else
            p.SetAsFloat(0);
    };
    // Binds the product code; the agent 0 is a filler that the next line replaces.
    ParametrosLinha(CodigoProduto, 0);
    doPedido(Q_LinhaRepresentante->ParamByName("CODIGO_REPRESENTANTE"), Dados, "CODIGO_REPRESENTANTE");
    Q_Categoria->ParamByName("SEQUENCIAL_CATEGORIA_PEDIDO")
        .SetFromQuery(Parametros, "SEQUENCIAL_CATEGORIA_PEDIDO_OT", {});
    // This must come before the next line, because it also writes SEQ_PROD, here with a null.
    ParametrosRepetido({}, Ordem, Item);
    Q_ItemRepetido->ParamByName("SEQ_PROD").SetFromQuery(Produto, "SEQUENCIAL", {});
    // Writes the statement at its first use and sets all twelve parameters, so it has to run
    // before the lines below replace some of them. Company, date, sales line and section keep the
    // values set here.
    TQuery* q = ParametrosPreco(Contexto, {}, Quantidade);
    q->ParamByName("SEQ_TABELA_PRECO").SetFromQuery(Parametros, "SEQUENCIAL_TABELA_PRECO_OT", {});
    q->ParamByName("SEQ_CONDICAO_PAGAMENTO").SetFromQuery(Parametros, "SEQUENCIAL_CONDICAO_PAGTO_OT", {});
    q->ParamByName("SEQ_PRODUTO").SetFromQuery(Produto, "SEQUENCIAL", {});
    doPedido(q->ParamByName("CODIGO_CLIENTE"), Dados, "CODIGO_CLIENTE");
    doPedido(q->ParamByName("SEQUENCIAL_REGIAO_VENDA"), Dados, "SEQUENCIAL_REGIAO_VENDA");
    doPedido(q->ParamByName("CODIGO_REPRESENTANTE"), Dados, "CODIGO_REPRESENTANTE");
    doPedido(q->ParamByName("SEQ_ESPECIE_COBRANCA"), Especie, "ID_ESPECIE_COBRANCA");
    // With PorPeso the quantity already is the weight and stays as bound above; otherwise the
    // weight is derived from the product's net weight and the quantity.
    if (!PorPeso)
        q->ParamByName("PESO").SetFromQuery(Produto, "PESO_LIQUIDO", 0.0, Quantidade);
    return {Q_LinhaRepresentante, Q_Categoria, Q_ItemRepetido, q};
}

// Binds every argument of the price function and returns the query unopened, for Preco to open or
// Dependentes to adjust.
TQuery* TConsultasItem::ParametrosPreco(const TContextoItem& c, const QVariant& SequencialProduto, double Peso) {
    TQuery* q = Q_PPL_TABELA_PRECO;
    // The text is assigned once, when still empty, and must be there before the parameters below
    // are looked up by name.
    if (q->SQL().Count() == 0)
        q->SQL().Assign(PplTabelaPreco(Dialeto()));
    const auto numero = [q](const char* nome, const QVariant& valor) {
        TParam& p = q->ParamByName(nome);
        if (valor.isNull() || !valor.isValid())
            p.Clear();
        else
            p.SetAsFloat(valor.toDouble());
    };
    numero("SEQ_TABELA_PRECO", c.TabelaPreco);
    numero("SEQ_PRODUTO", SequencialProduto);
    numero("CODIGO_EMPRESA", c.CodigoEmpresa);
    numero("CODIGO_CLIENTE", c.Cliente);
    numero("SEQ_CONDICAO_PAGAMENTO", c.CondicaoPagamento);
    // toDate drops any time of day, so the price is asked for the date alone.
    q->ParamByName("DATA").SetAsDate(c.DataEmbarque.toDate());
    numero("SEQUENCIAL_LINHA", c.Linha);
    numero("SEQUENCIAL_REGIAO_VENDA", c.RegiaoVenda);
    numero("CODIGO_REPRESENTANTE", c.Representante);
    numero("SEQ_ESPECIE_COBRANCA", c.EspecieCobranca);
    numero("ID_SECAO_COMERCIAL", 0);
    numero("PESO", Peso);
    return q;
}

TQuery* TConsultasItem::ParametrosRepetido(const QVariant& SequencialProduto, const QVariant& Ordem,
                                           const QVariant& Item) {
    Q_ItemRepetido->ParamByName("SEQ_PROD").SetValue(SequencialProduto);
    Q_ItemRepetido->ParamByName("ORDEM").SetValue(Ordem);
    Q_ItemRepetido->ParamByName("ITEM").SetValue(Item);
    return Q_ItemRepetido;
}

// SequencialProduto is the product's sequential number, not the code the user types, so Produto
// has to be read first.
bool TConsultasItem::Repetido(const QVariant& SequencialProduto, const QVariant& Ordem,
                              const QVariant& Item) {
    return !Abre(ParametrosRepetido(SequencialProduto, Ordem, Item)).IsEmpty();
}

TQuery* TConsultasItem::ParametrosCategoria(const QVariant& CategoriaPedido) {
    Q_Categoria->ParamByName("SEQUENCIAL_CATEGORIA_PEDIDO").SetValue(CategoriaPedido);
    return Q_Categoria;
}

bool TConsultasItem::NecessitaAprovacao(const QVariant& CategoriaPedido) {
    TQuery& q = Abre(ParametrosCategoria(CategoriaPedido));
    // Only an exact "S" asks for approval; an unknown category counts as not needing it, and
    // ValidaPrecoMaximo then refuses a price above the cap outright.
    return !q.IsEmpty() && q.FieldByName("NECESSITA_APROVACAO")->AsString() == QLatin1String("S");
}

} // namespace OrdemTransferenciaRegras
