// The rules of a transfer order item's save (quantity, the transfer agent's lines, net weight,
// duplicates and the price limits of the transfer price table) and the server calls of the release
// to shipping. The detail form asks, these decide; the form shows the refusal and places the focus.
#pragma once

#include <QDate>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class TDataSet;
class TField;
class TQuery;
class TSqlDialect;

namespace OrdemTransferenciaRegras {

// Valor with Casas decimals, ties to the even neighbour (the processor's default rounding).
double ArredondaCasas(int Casas, double Valor);
// Valor as a numeric column of Casas decimals keeps it: ties away from zero, as the server rounds.
double ValorGravado(int Casas, double Valor);
// The value of a field as its column will keep it; as it stands when the column declares no scale.
double ComoGravado(const TField& Campo);

// Whether a configuration value switches the price rules on: a value equal to 1. Null, or a value
// that cannot be compared with 1, leaves them off.
bool UtilizaTabelaPreco(const QVariant& Valor);
// The same for the configuration's UTILIZA_TABELA_PRECO.
bool UtilizaTabelaPreco();

// A price in a refusal: fixed, four decimals, decimal comma, no thousands groups ("9,5000").
QString PrecoMensagem(double Valor);
// A price cap as currency with four decimals ("R$ 1.234,5000").
QString PrecoMoeda(double Valor);

// The field of the item entry form that a refusal sends the user back to.
enum class TCampoItem { Nenhum, Quantidade, Produto, ValorUnitario };

struct TRecusa {
    QString Texto;
    TCampoItem Campo = TCampoItem::Nenhum;
};

// The price row of a product in the transfer price table; no row reads as zeros and nulls.
struct TPrecoTabela {
    double TabelaPrecoBase = 0;
    QVariant SequencialProdutoBase;
    QString NumeroTabelaBase;
    double PrecoBase = 0;
    double PrecoMinimo = 0;
    double PrecoLiberado = 0;
    double PrecoPromocao = 0;
    double PrecoTabela = 0;
    double PrecoMaximo = 0;

    // The current row of an open price-row dataset, or the empty row.
    static TPrecoTabela Da(const TDataSet& linha);
};

// The lower limits of a unit price: the base table's price (down to the liberated price, or the
// promotional price when there is none) when the table has a base table, else the minimum price.
// Here and in the cap, a price equal to a limit rounded to cents (the item form's suggestion of
// that limit) meets the limit.
std::optional<TRecusa> LimitesInferiores(const TPrecoTabela& Preco, const QString& CodigoProduto,
                                         double ValorUnitario);

// What the maximum-price rule decides for a unit price.
struct TPrecoMaximo {
    enum Decisao { Aceito, AceitoParaAprovacao, Recusado } Resultado = Aceito;
    QString Texto; // the notice or the refusal
};
// The cap is the liberated price when there is one, else the maximum price; a price above it
// passes with a notice only when the order category needs approval and the billing method
// (asked only then) is not 'METODO_O'. Prices already rounded to four decimals.
TPrecoMaximo ValidaPrecoMaximo(double ValorUnitario, double PrecoLiberado, double PrecoMaximo,
                               bool NecessitaAprovacao, const std::function<QVariant()>& CalculoFaturamento);

// The message texts of the item check.
extern const QString QuantidadeInvalida;
extern const QString RepresentanteNaoVende;
extern const QString SemPesoLiquido;
extern const QString ValorUnitarioInvalido;
extern const QString ProdutoRepetido;
extern const QString LiberarConfirma; // + id + " ?"
extern const QString LiberarSucesso;
extern const QString LiberarFalha;     // + line break + server message
extern const QString DesfazerConfirma; // + id + " ?"
extern const QString DesfazerSucesso;
extern const QString DesfazerFalha; // + line break + server message

// What an item save reads besides the item: the order's commercial data and transfer parameters.
struct TContextoItem {
    double CodigoEmpresa = 0;
    QVariant DataEmbarque;
    double Representante = 0;
    double Cliente = 0;
    double RegiaoVenda = 0;
    double EspecieCobranca = 0;
    double Linha = 0;
    QVariant TabelaPreco;
    QVariant CondicaoPagamento;
};

// The product data an item is written with.
struct TProdutoItem {
    QVariant Sequencial;
    QVariant PermiteCarregarProducaoDia;
    QVariant PesoLiquido;
};

// The statements of an item's save, prepared once and kept by the detail form between saves.
class TConsultasItem : public QObject {
    Q_OBJECT
public:
    explicit TConsultasItem(QObject* owner);

    // Whether agent Representante may sell the product's sales line.
    bool RepresentanteVende(const QString& CodigoProduto, double Representante);
    TProdutoItem Produto(const QString& CodigoProduto);
    // Reopens Q_PPL_TABELA_PRECO for the product and weight in that context and reads its row.
    TPrecoTabela Preco(const TContextoItem& Contexto, const QVariant& SequencialProduto, double Peso);
    // Whether the configuration switches the price rules on (UtilizaTabelaPreco).
    bool UtilizaTabelaPreco();
    // Whether another saved item of the order holds the product.
    bool Repetido(const QVariant& SequencialProduto, const QVariant& Ordem, const QVariant& Item);
    // Reads Q_Categoria: whether the order category needs approval.
    bool NecessitaAprovacao(const QVariant& CategoriaPedido);

    // The parameters of each read, set without opening it, so that the check can send the reads
    // whose values are known together (TQuery::OpenTogether) and then mark them as read.
    TQuery* ParametrosLinha(const QString& CodigoProduto, double Representante);
    TQuery* ParametrosProduto(const QString& CodigoProduto);
    TQuery* ParametrosRepetido(const QVariant& SequencialProduto, const QVariant& Ordem,
                               const QVariant& Item);
    TQuery* ParametrosCategoria(const QVariant& CategoriaPedido);
    TQuery* ParametrosPreco(const TContextoItem& Contexto, const QVariant& SequencialProduto, double Peso);
    // The reads of a check that need the order data (Dados and Especie, the reads of the
    // customer and of its charge species; null without a destination, the values then 0), the
    // transfer parameters or the product, bound so that the server takes those values from
    // those reads in the same exchange. Contexto gives the rest; the weight is Quantidade, or
    // Quantidade times the product's net weight for an item counted in units.
    QList<TQuery*> Dependentes(const QString& CodigoProduto, const TContextoItem& Contexto, TQuery* Dados,
                               TQuery* Especie, TQuery* Parametros, TQuery* Produto, const QVariant& Ordem,
                               const QVariant& Item, double Quantidade, bool PorPeso);
    // Queries just opened for their current parameters: the reads above take them as they are
    // while their parameters stay the same. Esquece starts a new check.
    void Lidas(const QList<TQuery*>& Consultas);
    void Esquece() { m_lidas.clear(); }

    TQuery* Q_LinhaRepresentante;
    TQuery* Q_Produto;
    TQuery* Q_PPL_TABELA_PRECO;
    TQuery* Q_ItemRepetido;
    TQuery* Q_Categoria;
    TQuery* Q_Configuracao; // UTILIZA_TABELA_PRECO

private:
    TQuery& Abre(TQuery* Consulta);
    QHash<TQuery*, QVariantList> m_lidas; // read ahead, with the parameter values they were read for
};

// --- statements

// A row when the product :CODIGO_PRODUTO is of a sales line of agent :CODIGO_REPRESENTANTE.
QStringList LinhaRepresentante();
// The price row of the price-table function for the twelve values of an item.
QStringList PplTabelaPreco(const TSqlDialect& Dialeto);
// Another item of order :ORDEM, other than :ITEM, with product :SEQ_PROD.
QStringList ItemRepetido();
// The order category :SEQUENCIAL_CATEGORIA_PEDIDO.
QStringList Categoria();
// The release to shipping of :ID_ORDEM_TRANSFERENCIA from workstation :NOME_TERMINAL, and its undo.
QStringList Liberar(const TSqlDialect& Dialeto);
QStringList Desfazer(const TSqlDialect& Dialeto);

} // namespace OrdemTransferenciaRegras
