/*
 * Builds the SQL texts behind a transfer order's items: reading and writing them, the transfer
 * parameters, and the checks and prices of a product. The functions return a statement as a list
 * of lines with named parameters, except the lookup, which is one string with its two numbers
 * written in. Nothing is bound or run here, so parameter names and column aliases are the contract
 * with the callers. Two fragments are shared: UnidadeMedida, which needs PRODUTO under the alias
 * P, and PromocoesVigentes, which completes the WHERE of both promotion statements. The update
 * borrows the row test of the deletion, so both find an item by the same conditions.
 */
#include "U_OrdemTransferenciaDetalheSQL.h"

#include "U_OrdemTransferenciaSQL.h"

namespace OrdemTransferenciaDetalheSQL {

namespace {

// The product's unit: its weight unit, else its unit of measure.
const QString UnidadeMedida = QStringLiteral("COALESCE(P.CODIGO_UNIDADE_PESO, P.CODIGO_UNIDADE_MEDIDA)");

// The promotions of the origin's price table that are active on the shipping date and open to the
// agent (a promotion that names agents is only for them).
QStringList PromocoesVigentes() {
    // The block opens with AND, so it fits only behind a WHERE that already has a condition, in a
    // statement that names PROMOCAO as PR. The date tests cover whole days even when the columns
    // hold a time: with :DATA_EMBARQUE at 10 March 00:00 and :DIA_SEGUINTE at 11 March 00:00, a
    // promotion that starts on 10 March at 14:00 or ends on 10 March at 00:00 counts, and one that
    // starts on 11 March at 00:00 does not.
    return {
        "   AND PR.ATIVA = 1",
        "   AND PR.CODIGO_EMPRESA = :CODIGO_EMPRESA",
        "   AND PR.SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO",
        "   AND PR.DATA_INICIAL < :DIA_SEGUINTE AND PR.DATA_FINAL >= :DATA_EMBARQUE",
        "   AND (NOT EXISTS (SELECT 1 FROM MORVA_VEN.PROMOCAO_REPRESENTANTE R",
        "                     WHERE R.ID_PROMOCAO = PR.ID_PROMOCAO)",
        "        OR EXISTS (SELECT 1 FROM MORVA_VEN.PROMOCAO_REPRESENTANTE R",
        "                    WHERE R.ID_PROMOCAO = PR.ID_PROMOCAO",
        "                      AND R.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE))",
    };
}

} // namespace

// VALOR_TOTAL chooses a quantity, multiplies it by the unit price and rounds to cents. Ten units
// of a 'KG' product with net weight 2.5 at 4.00 give 100.00; once QUANTIDADE_EXPEDIDO is above 0
// and PESO_EXPEDIDO is 26, they give 104.00. NULLIF turns a shipped weight of 0 into null, so that
// COALESCE moves on to the ordered figures.
QStringList Itens() {
    return {
        "SELECT I.ID_ORDEM_TRANSFERENCIA_ITEM, I.ID_ORDEM_TRANSFERENCIA, I.SEQUENCIAL_PRODUTO,",
        "       I.SEQUENCIAL_ITEM_PEDIDO, I.TIPO_UNIDADE, I.QUANTIDADE, I.VALOR_UNITARIO,",
        "       I.QUANTIDADE_EXPEDIDO, I.PESO_EXPEDIDO, I.PESO_RECEBIDO, I.QUANTIDADE_RECEBIDA,",
        "       I.PERMITE_CARREGAR_PRODUCAO_DIA, P.CODIGO_PRODUTO, P.PESO_LIQUIDO,",
        "       P.DESCRICAO DESCRICAO_PRODUTO,",
        "       CASE I.TIPO_UNIDADE WHEN 'U' THEN 'UN' WHEN 'P' THEN 'KG' END TIPO_UNIDADE_MEDIDA,",
        "       " + UnidadeMedida + " CODIGO_UNIDADE_MEDIDA,",
        "       CASE I.TIPO_UNIDADE WHEN 'P' THEN 'QUILOS' ELSE 'UNIDADE' END DESCRICAO_UNIDADE,",
        // Shipped figures take the place of ordered ones; units of a product sold by the
        // kilogram are valued by their weight.
        "       ROUND(CASE WHEN I.QUANTIDADE_EXPEDIDO > 0 THEN",
        "         CASE WHEN I.TIPO_UNIDADE = 'U' AND " + UnidadeMedida + " = 'KG'",
        "                THEN COALESCE(NULLIF(I.PESO_EXPEDIDO, 0), I.QUANTIDADE * P.PESO_LIQUIDO)",
        "              WHEN I.TIPO_UNIDADE = 'U' THEN I.QUANTIDADE_EXPEDIDO",
        "              ELSE COALESCE(NULLIF(I.PESO_EXPEDIDO, 0), I.QUANTIDADE) END",
        "       ELSE",
        "         CASE WHEN I.TIPO_UNIDADE = 'U' AND " + UnidadeMedida + " = 'KG'",
        "                THEN I.QUANTIDADE * P.PESO_LIQUIDO",
        "              WHEN I.TIPO_UNIDADE = 'U' THEN I.QUANTIDADE",
        "              ELSE COALESCE(I.QUANTIDADE, 0) END",
        "       END * I.VALOR_UNITARIO, 2) VALOR_TOTAL",
        "  FROM MORVA_PCP.ORDEM_TRANSFERENCIA_ITEM I",
        "  JOIN MORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO",
        " WHERE I.ID_ORDEM_TRANSFERENCIA = :ID_ORDEM_TRANSFERENCIA",
        " ORDER BY I.ID_ORDEM_TRANSFERENCIA_ITEM",
    };
}

// Reads stored totals instead of summing the items. Only the value becomes 0 when null: boxes and
// weight can come back null, and an order without a totals row gives no row at all rather than
// zeros.
QStringList Totais() {
    return {
        "SELECT TOT.QTDE_CAIXAS, TOT.PESO, COALESCE(TOT.VALOR_TOTAL, 0) VALOR_TOTAL",
        "  FROM MORVA_PCP.ORDEM_TRANSFERENCIA_TOTAL TOT",
        " WHERE TOT.ID_ORDEM_TRANSFERENCIA = :ID_ORDEM_TRANSFERENCIA",
    };
}

// The item's id is a parameter, so the caller must have one before the insert. The shipped and
// received figures are not among the columns written.
QStringList InsereItem() {
    return {
        "INSERT INTO MORVA_PCP.ORDEM_TRANSFERENCIA_ITEM",
        "  (ID_ORDEM_TRANSFERENCIA_ITEM, ID_ORDEM_TRANSFERENCIA, SEQUENCIAL_PRODUTO, TIPO_UNIDADE,",
        "   QUANTIDADE, VALOR_UNITARIO, PERMITE_CARREGAR_PRODUCAO_DIA)",
        "VALUES",
        "  (:ID_ORDEM_TRANSFERENCIA_ITEM, :ID_ORDEM_TRANSFERENCIA, :SEQUENCIAL_PRODUTO, :TIPO_UNIDADE,",
        "   :QUANTIDADE, :VALOR_UNITARIO, :PERMITE_CARREGAR_PRODUCAO_DIA)",
    };
}

namespace {

// The columns of an item the module writes once it exists.
const QStringList ColunasItem{"SEQUENCIAL_PRODUTO", "TIPO_UNIDADE", "QUANTIDADE", "VALOR_UNITARIO",
                              "PERMITE_CARREGAR_PRODUCAO_DIA"};

} // namespace

// An item is named as it was read, so that a change or deletion by another user meanwhile makes
// the write find no row.
QStringList AlteraItem(const TSqlDialect& dialeto) {
    // mid(1) drops the DELETE line and keeps the conditions behind it. This holds only while the
    // first element of ExcluiItem is the whole DELETE clause and the WHERE starts in the second.
    return QStringList{"UPDATE MORVA_PCP.ORDEM_TRANSFERENCIA_ITEM",
                       OrdemTransferenciaSQL::Atribuicoes(ColunasItem)} +
           ExcluiItem(dialeto).mid(1);
}

QStringList ExcluiItem(const TSqlDialect& dialeto) {
    // The :OLD_ parameter is the id as it was read. Only the columns of ColunasItem are handed
    // over for comparison, so a column added to that list is both written by the update and
    // compared by both statements.
    return QStringList{
               "DELETE FROM MORVA_PCP.ORDEM_TRANSFERENCIA_ITEM",
               " WHERE ID_ORDEM_TRANSFERENCIA_ITEM = :OLD_ID_ORDEM_TRANSFERENCIA_ITEM",
           } +
           OrdemTransferenciaSQL::ComoLido(dialeto, ColunasItem);
}

QStringList Parametros() {
    return {
        "SELECT SEQUENCIAL_TABELA_PRECO_OT, SEQUENCIAL_CONDICAO_PAGTO_OT, ID_ESPECIE_COBRANCA_OT,",
        "       SEQUENCIAL_CATEGORIA_PEDIDO_OT",
        "  FROM MORVA_PCP.PARAMETROS_TRANSFERENCIA",
        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA",
    };
}

// The inner join gives no row for a pair of companies without a configured transit time, which the
// caller can tell apart from a stored 0.
QStringList DiasTransito() {
    return {
        "SELECT D.DIAS_TRANSITO",
        "  FROM MORVA_PCP.PARAMETROS_TRANSFERENCIA P",
        "  JOIN MORVA_PCP.PARAMETROS_TRANSF_DESTINO D",
        "    ON P.ID_PARAMETRO_TRANSFERENCIA = D.ID_PARAMETROS_TRANSFERENCIA",
        " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA",
        "   AND D.CODIGO_EMPRESA_DESTINO = :CODIGO_EMPRESA_DESTINO",
    };
}

// The destination is joined by its parameter alone, since nothing links it to the origin's row;
// the customer is then found by an equal CGC. Several customers may share that CGC, so the ORDER
// BY makes the first row predictable: with customers 40 and 12 under the same parameter row, 12
// comes first. A destination without a matching customer gives no row, and the agent is then
// missing too.
QStringList DadosPedido() {
    return {
        "SELECT /*PRG# 0000*/ PT.CODIGO_REPRESENTANTE_OT CODIGO_REPRESENTANTE, C.CODIGO_CLIENTE,",
        "       C.SEQUENCIAL_REGIAO_VENDA",
        "  FROM MORVA_PCP.PARAMETROS_TRANSFERENCIA PT",
        "  JOIN MORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = :CODIGO_EMPRESA_DESTINO",
        "  JOIN MORVA_FIN.CLIENTE C ON C.CGC = E.CGC",
        " WHERE PT.CODIGO_EMPRESA = :CODIGO_EMPRESA",
        " ORDER BY PT.ID_PARAMETRO_TRANSFERENCIA, C.CODIGO_CLIENTE",
    };
}

// Goes through the link table, so a customer without linked species gets no row.
QStringList EspecieCobranca() {
    return {
        "SELECT /*PRG# 0000*/ EC.ID_ESPECIE_COBRANCA, EC.DESCRICAO",
        "  FROM MORVA_FIN.ESPECIE_COBRANCA EC",
        "  JOIN MORVA_FIN.ESPECIE_COBRANCA_CLIENTE ECC ON ECC.ID_ESPECIE_COBRANCA = EC.ID_ESPECIE_COBRANCA",
        " WHERE ECC.CODIGO_CLIENTE = :CLIENTE",
    };
}

// The alias SEQUENCIAL is read by name in TConsultasItem::Produto and Dependentes, so it must
// change together with them.
QStringList ProdutoDoItem() {
    return {
        "SELECT /*PRG# 0000*/ SEQUENCIAL_PRODUTO SEQUENCIAL, PERMITE_CARREGAR_PRODUCAO_DIA, PESO_LIQUIDO",
        "  FROM MORVA_VEN.PRODUTO",
        " WHERE CODIGO_PRODUTO = :CODIGO_PRODUTO",
    };
}

// The first arg fills %1 and the second %2, so their order matters. IN and EXISTS are used instead
// of joins so that a product appears once even if several rows of the line or price tables match
// it. The quotes keep the case and accents of the two column names.
QString PesquisaProduto(qint64 representante, qint64 tabelaPreco) {
    return QStringLiteral("SELECT /*PRG# 0000*/ P.DESCRICAO \"Descrição\", P.CODIGO_PRODUTO \"Código\" "
                          "FROM MORVA_VEN.PRODUTO P "
                          "WHERE P.SEQUENCIAL_LINHA IN (SELECT L.SEQUENCIAL_LINHA "
                          "FROM MORVA_VEN.LINHA_REPRESENTANTE L WHERE L.CODIGO_REPRESENTANTE = %1) "
                          "AND EXISTS (SELECT 1 FROM MORVA_VEN.ITEM_PRECO IP "
                          "WHERE IP.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO "
                          "AND IP.SEQUENCIAL_TABELA_PRECO = %2) "
                          "ORDER BY P.DESCRICAO")
        .arg(representante)
        .arg(tabelaPreco);
}

// No row means that the product is not in the price table, which differs from a row whose
// VENDA_LIBERADA withholds it from sale.
QStringList ItemPreco() {
    return {
        "SELECT /*PRG# 0000*/ IP.PRECO, IP.VENDA_LIBERADA",
        "  FROM MORVA_VEN.ITEM_PRECO IP",
        "  JOIN MORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO",
        " WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO",
        "   AND IP.SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO",
    };
}

QStringList Linha() {
    return {
        "/*PRG# 271*/",
        "SELECT SEQUENCIAL_LINHA FROM MORVA_VEN.PRODUTO WHERE CODIGO_PRODUTO = :CODIGO_PRODUTO",
    };
}

// PRODUTO must keep the alias P here, because the unit expression spliced in refers to it.
QStringList UnidadeProduto() {
    return {
        "SELECT /*PRG# 0000*/ P.TIPO_UNIDADE_EXPEDICAO, " + UnidadeMedida + " CODIGO_UNIDADE_MEDIDA",
        "  FROM MORVA_VEN.PRODUTO P",
        " WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO",
    };
}

// Only the presence of a row matters to the check; the line number is selected because a statement
// needs a column.
QStringList LinhaDoRepresentante() {
    return {
        "SELECT /*PRG #0000*/ L.SEQUENCIAL_LINHA",
        "  FROM MORVA_VEN.PRODUTO P",
        "  JOIN MORVA_VEN.LINHA_REPRESENTANTE L ON L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA",
        " WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO",
        "   AND L.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE",
    };
}

// Returns the whole history, newest first, so the caller reads just the first row. The id settles
// entries with the same date, and a material without history gives no row.
QStringList BloqueioMaterial() {
    return {
        "SELECT /*PRG #0000*/ H.TIPO",
        "  FROM MORVA_VEN.PRODUTO P",
        "  JOIN MORVA_MAT.HISTORICO_BLOQUEIO_MATERIAL H ON H.CODIGO_MATERIAL = P.CODIGO_MATERIAL",
        " WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO",
        " ORDER BY H.DATA DESC, H.ID_HISTORICO DESC",
    };
}

// An empty DATA_VENCIMENTO_FINAL makes the liberation valid on the single day DATA_VENCIMENTO.
// With REDE = 1 the price given to one customer also serves those that share its CGC or
// CGC_MATRIZ; null values never match. The sort puts the usable price first: among 10.20 for the
// requested condition, 9.80 for no condition and 10.00 for the requested condition, the first row
// is 10.00. The company's parameter row must hold 0 in LIBERAR_PRECO_ACORDO_QTDE_NEG, or nothing
// is returned.
QStringList LiberacaoPreco() {
    return {
        "/*PRG#271*/",
        "SELECT LP.PRECO_LIBERADO, LP.SEQUENCIAL_CONDICAO_PAGAMENTO",
        "  FROM MORVA_VEN.LIBERACAO_PRECO LP",
        "  JOIN MORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = LP.SEQUENCIAL_PRODUTO",
        "  JOIN MORVA_VEN.PARAMETROS PV ON PV.CODIGO_EMPRESA = LP.CODIGO_EMPRESA",
        " WHERE LP.SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO",
        "   AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO",
        "   AND LP.CODIGO_EMPRESA = :CODIGO_EMPRESA",
        "   AND LP.CODIGO_REPRESENTANTE = :CODIGO_REPRESENTANTE",
        "   AND PV.LIBERAR_PRECO_ACORDO_QTDE_NEG = 0",
        "   AND ((LP.REDE = 0 AND LP.CODIGO_CLIENTE = :CODIGO_CLIENTE)",
        "     OR (LP.REDE = 1 AND LP.CODIGO_CLIENTE IN (",
        "           SELECT C.CODIGO_CLIENTE FROM MORVA_FIN.CLIENTE C, MORVA_FIN.CLIENTE CC",
        "            WHERE CC.CODIGO_CLIENTE = :CODIGO_CLIENTE",
        "              AND (C.CGC = CC.CGC OR C.CGC_MATRIZ = CC.CGC_MATRIZ))))",
        "   AND :DATA_EMBARQUE BETWEEN LP.DATA_VENCIMENTO",
        "                          AND COALESCE(LP.DATA_VENCIMENTO_FINAL, LP.DATA_VENCIMENTO)",
        "   AND (LP.SEQUENCIAL_CONDICAO_PAGAMENTO = :SEQUENCIAL_CONDICAO_PAGAMENTO",
        "        OR LP.SEQUENCIAL_CONDICAO_PAGAMENTO IS NULL)",
        " ORDER BY LP.SEQUENCIAL_CONDICAO_PAGAMENTO NULLS LAST, LP.PRECO_LIBERADO NULLS LAST",
    };
}

QStringList PromocaoLinha() {
    QStringList sql{
        "/*PRG#271*/",
        "SELECT PL.DESCONTO",
        "  FROM MORVA_VEN.PROMOCAO PR",
        "  JOIN MORVA_VEN.PROMOCAO_LINHA PL ON PL.ID_PROMOCAO = PR.ID_PROMOCAO",
        "  JOIN MORVA_VEN.PRODUTO P ON P.SEQUENCIAL_LINHA = PL.SEQUENCIAL_LINHA",
        " WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO",
    };
    // The shared conditions can be appended only because sql ends inside its WHERE; an ORDER BY
    // would have to go after them.
    return sql + PromocoesVigentes();
}

QStringList PromocaoProduto() {
    // Both discounts become 0 when null, since PrecoPromocaoProduto takes 0 as "not given" when it
    // chooses between percentage and amount.
    QStringList sql{
        "/*PRG#271*/",
        "SELECT COALESCE(PP.DESCONTO, 0) DESCONTO, COALESCE(PP.VALOR_DESCONTO, 0) VALOR_DESCONTO",
        "  FROM MORVA_VEN.PROMOCAO PR",
        "  JOIN MORVA_VEN.PROMOCAO_PRODUTO PP ON PP.ID_PROMOCAO = PR.ID_PROMOCAO",
        "  JOIN MORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = PP.SEQUENCIAL_PRODUTO",
        " WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO",
    };
    return sql + PromocoesVigentes();
}

} // namespace OrdemTransferenciaDetalheSQL
