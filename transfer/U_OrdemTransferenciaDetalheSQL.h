// The statements of the transfer order detail form and of its item entry form: the order's items
// with their values and write statements, the transit days, the order data that stands for the
// destination as a customer, and the product checks and price suggestion of an item.
#pragma once

#include <QStringList>

class TSqlDialect;

namespace OrdemTransferenciaDetalheSQL {

// --- detail form

// The items of order :ID_ORDEM_TRANSFERENCIA with their product, unit texts and value.
QStringList Itens();
// The kept totals of order :ID_ORDEM_TRANSFERENCIA as the list shows them.
QStringList Totais();
// UPD_OrdemTransferenciaItem's statements.
QStringList InsereItem();
QStringList AlteraItem(const TSqlDialect& dialeto);
QStringList ExcluiItem(const TSqlDialect& dialeto);
// The price table, payment condition, charge species and order category of the transfers of
// :CODIGO_EMPRESA.
QStringList Parametros();
// DIAS_TRANSITO of the pair :CODIGO_EMPRESA -> :CODIGO_EMPRESA_DESTINO.
QStringList DiasTransito();
// The destination :CODIGO_EMPRESA_DESTINO as a customer (by its tax number) with its sales region,
// and the transfer agent of the origin :CODIGO_EMPRESA.
QStringList DadosPedido();
// The charge species of customer :CLIENTE.
QStringList EspecieCobranca();
// The product data an item is written with, by :CODIGO_PRODUTO.
QStringList ProdutoDoItem();

// --- item entry form

// The products the lookup offers: those of the agent's sales lines that are in the price table,
// as "Descrição" and "Código". Both numbers come from the database, written as plain numbers.
QString PesquisaProduto(qint64 representante, qint64 tabelaPreco);
// PRECO and VENDA_LIBERADA of product :CODIGO_PRODUTO in table :SEQUENCIAL_TABELA_PRECO.
QStringList ItemPreco();
// SEQUENCIAL_LINHA of product :CODIGO_PRODUTO.
QStringList Linha();
// The counting mode (TIPO_UNIDADE_EXPEDICAO) and unit (weight unit, else unit of measure) of
// product :CODIGO_PRODUTO.
QStringList UnidadeProduto();
// A row when product :CODIGO_PRODUTO belongs to a sales line of agent :CODIGO_REPRESENTANTE.
QStringList LinhaDoRepresentante();
// TIPO of the latest block-history entry of the material of product :CODIGO_PRODUTO.
QStringList BloqueioMaterial();

// Price rows of product :CODIGO_PRODUTO in table :SEQUENCIAL_TABELA_PRECO for the origin
// :CODIGO_EMPRESA, the agent :CODIGO_REPRESENTANTE and the shipping date: :DATA_EMBARQUE and
// :DIA_SEGUINTE (the day after), which together stand for the promotions' whole days.
// Liberated prices for customer :CODIGO_CLIENTE (or its network) and payment condition
// :SEQUENCIAL_CONDICAO_PAGAMENTO or none, the exact condition first, then the lowest price.
QStringList LiberacaoPreco();
// DESCONTO of the line promotions of the product's sales line.
QStringList PromocaoLinha();
// DESCONTO and VALOR_DESCONTO (0 when empty) of the product promotions.
QStringList PromocaoProduto();

} // namespace OrdemTransferenciaDetalheSQL
