// The transfer order item entry form: one item of the order shown by the detail form, added or
// changed modally on its item dataset. The product is checked as it is entered (price table,
// release for sale, the transfer agent's lines, blocked material), its counting mode and unit
// proposed, its unit price suggested with the origin of the suggestion, and the item total shown.
#pragma once

#include "framework/C_DetailGrid5.h"

class TDBEdit;
class TDBRadioGroup;
class TDBText;
class TF_OrdemTransferenciaDetalhe;
class TLabel;

class TF_OrdemTransferenciaDetalheProduto : public TF_DetailGrid5 {
    Q_OBJECT
public:
    // The controls show and write the item dataset of detalhe, which owns the form.
    explicit TF_OrdemTransferenciaDetalheProduto(TF_OrdemTransferenciaDetalhe* detalhe);
    ~TF_OrdemTransferenciaDetalheProduto() override;

    TLabel* lblProduto;
    TDBEdit* edtProduto;
    TSpeedButton* btnProduto;
    TDBText* txtProduto;
    TLabel* lblTipoMedida;
    TDBRadioGroup* rgTipoUnidadeMedida;
    TLabel* lblQuantidade;
    TDBEdit* edtQuantidade;
    TDBText* txtUnidadeMedida;
    TLabel* lblValorUnitario;
    TDBEdit* edtValorUnitario;
    TLabel* lb_descricao_preco;
    TLabel* Label6;
    TDBText* txtValorTotal;

    TQuery* Q_Linha;
    TQuery* Q_ItemPreco; // the product's row of the price table
    TQuery* Q_LiberacaoPreco;
    TQuery* Q_PromocaoLinha;
    TQuery* Q_PromocaoProduto;

    // Product code when the form was shown or the code field last received the focus, and at the
    // last exit of the code field with a code.
    QString Old_produto;
    QString New_produto;
    // List price of the last suggestion.
    double v_preco_tabela = 0;

    void FormShow(QObject* Sender) override;
    // Another clerk saved the product in the order first: the order's own refusal of a repeated
    // product, not the database's.
    void Grava() override;
    void btnProdutoClick(QObject* Sender);
    void edtProdutoKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void edtProdutoEnter(QObject* Sender);
    void edtProdutoExit(QObject* Sender);
    void rgTipoUnidadeMedidaClick(QObject* Sender);
    void rgTipoUnidadeMedidaExit(QObject* Sender);
    void edtQuantidadeExit(QObject* Sender);
    void edtValorUnitarioExit(QObject* Sender);

    // The suggested unit price of a product in a price table: a liberated price, a line promotion,
    // a product promotion or the list price, in that order; lb_descricao_preco says which.
    double BuscaPrecoSugerido(const QString& Produto, double TabelaPreco);
    // The reads of that suggestion, bound for the product and table, to be opened together.
    QList<TQuery*> ParametrosPrecoSugerido(const QString& Produto, double TabelaPreco);
    // The suggestion from those reads once open.
    double PrecoSugeridoLido();
    // Writes VALOR_TOTAL from the quantity, the unit price and the counting mode.
    void CalculaValorTotal();

    // Two decimals, halves away from zero; a value stored a hair below a half (2.34499999 for
    // 2.345) counts as the half.
    static double ArredondaPreco(double Valor);
    // A product promotion on list price t: percentage d or amount v off; 0 when both or neither.
    static double PrecoPromocaoProduto(double t, double d, double v);
    // The item total: units of a product sold by the kilogram ('KG') valued by their net weight;
    // cents rounded half to even.
    static double ValorTotal(const QString& TipoUnidade, const QString& UnidadeMedida, double Quantidade,
                             double ValorUnitario, double PesoLiquido);

private:
    TF_OrdemTransferenciaDetalhe* m_detalhe;
    // The net weight of a product read with its code, for the item total.
    QString m_produtoDoPeso;
    QVariant m_pesoLiquido;
    TQuery* Item() const;
    void FocaProduto();
    // The value the lookup dialog returns for the product lookup, null when nothing was chosen.
    QVariant PesquisaProduto(const QString& sql);
};

// The item entry form while an item operation of the detail form runs.
extern TF_OrdemTransferenciaDetalheProduto* F_OrdemTransferenciaDetalheProduto;
