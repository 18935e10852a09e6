// The transfer order list as its statement read it before: the reference that tests compare the
// list's rows with and that the list_open benchmark times the list's statement against.
#pragma once

#include "data/U_RotinasServidor.h"
#include "platform/db/TSqlDialect.h"

#include <QStringList>

// The list statement as it was before the host database kept each order's totals: one aggregate of
// the items per order, each item valued as the order's detail values it. The reference of the
// list's rows and of its server time.
inline QStringList ListaReferencia(const TSqlDialect& dialeto) {
    // Both expressions are pieces of SQL text, spliced into the last filter of the statement and
    // evaluated by the server, not here. Their arguments use the alias OT, which names the outer
    // derived table, so they resolve only in the outer WHERE; inside the subquery the same columns
    // belong to O. The filter compares each with 1, so the routine's result must stay comparable
    // with that number.
    const QString origem = dialeto.RoutineExpression(Rotina::PermissaoEmpresa, {"OT.CODIGO_EMPRESA"});
    // The two ends of a transfer are joined by OR, so permission for either one is enough, and
    // this applies only when :CODIGO_EMPRESA is 0. Any other value selects by the company itself:
    // with 1, orders from 1 to 2 and from 2 to 1 are listed, while one from 2 to 3 is not. With 0,
    // that last order is listed if the routine gives 1 for company 2 or for company 3.
    const QString destino =
        dialeto.RoutineExpression(Rotina::PermissaoEmpresa, {"OT.CODIGO_EMPRESA_DESTINO"});
    // The lateral aggregate has no GROUP BY, so an order without items still gets one row:
    // VALOR_TOTAL becomes 0, while QTDE_CAIXAS and PESO stay null. Dispatched figures replace
    // ordered ones once they are nonzero. For type 'P', 24.9 at NL 2.5 gives 9.96, rounded to 10.0
    // before TRUNC, hence 10 boxes; TRUNC alone would give 9. NL turns a null or zero weight into
    // 1 to keep that division valid, whereas the value uses the raw PESO_LIQUIDO. Values are
    // rounded per item before summing, so rounding only the sum could differ by cents. With all
    // seven situation flags at 0, no order is listed.
    return {
        "SELECT OT.*,",
        "  CASE OT.SITUACAO WHEN 'P' THEN 'Pendente' WHEN 'L' THEN 'Liberado Expedição'",
        "    WHEN 'E' THEN 'Expedido' WHEN 'T' THEN 'Em Trânsito' WHEN 'F' THEN 'Fechado'",
        "    WHEN 'C' THEN 'Cancelado' WHEN 'R' THEN 'Recepcionado' END DESCRICAO_SITUACAO",
        "FROM (",
        "  SELECT O.ID_ORDEM_TRANSFERENCIA, O.CODIGO_EMPRESA, O.CODIGO_EMPRESA_DESTINO, O.DATA_EMBARQUE,",
        "    O.DATA_LIBERACAO_EXPEDICAO, O.USUARIO_LIBERACAO_EXPEDICAO, O.OBSERVACAO_EXPEDICAO,",
        "    O.DATA_CANCELAMENTO, O.MOTIVO_CANCELAMENTO, O.USUARIO_CANCELAMENTO,",
        "    TOT.QTDE_CAIXAS, TOT.PESO, COALESCE(TOT.VALOR_TOTAL, 0) VALOR_TOTAL,",
        "    O.SITUACAO, O.TRANSF_NUMERO_NOTA_SAIDA, O.TRANSF_ROMANEIO, O.TRANSF_DATA_EMISSAO_NS,",
        "    O.TRANSF_SEQ_TRANSPORTADORA, O.TRANSF_PLACA_VEICULO, O.TRANSF_SEQUENCIAL_PEDIDO,",
        "    NS.SEQUENCIAL_NOTA_SAIDA, NS.NOTA_SAIDA,",
        "    CASE WHEN T.SEQUENCIAL_TRANSPORTADORA IS NOT NULL",
        "      THEN O.TRANSF_SEQ_TRANSPORTADORA || ' - ' || T.RAZAO_SOCIAL END RAZAO_TRANSPORTADORA,",
        "    CASE WHEN O.SEQUENCIAL_NOTA_ENTRADA IS NULL THEN 'AGUARDANDO RECEPÇÃO'",
        "      ELSE 'ID: ' || O.SEQUENCIAL_NOTA_ENTRADA ||",
        "        ' ENTRADA: ' || COALESCE(TO_CHAR(O.DATA_ENTRADA_NOTA, 'DD/MM/YYYY'), '') ||",
        "        ' SITUAÇÃO: ' || CASE O.SITUACAO_NOTA_ENTRADA WHEN 'A' THEN 'ABERTA'",
        "          WHEN 'C' THEN 'CANCELADA' WHEN 'R' THEN 'DENEGADA' WHEN 'D' THEN 'DIVERGÊNCIAS'",
        "          WHEN 'V' THEN 'ADVERTÊNCIAS' ELSE 'FECHADA' END END SITUACAO_ENTRADA,",
        "    CASE WHEN O.ID_RECEPCAO_PRODUTO IS NULL THEN 'AGUARDANDO RECEPÇÃO'",
        "      ELSE 'ID: ' || O.ID_RECEPCAO_PRODUTO ||",
        "        ' DATA: ' || COALESCE(TO_CHAR(O.DATA_RECEPCAO_PRODUTO, 'DD/MM/YYYY'), '') ||",
        "        ' SITUAÇÃO: ' || CASE O.SITUACAO_RECEPCAO WHEN 'A' THEN 'ABERTA' ELSE 'ENCERRADA' END",
        "      END SITUACAO_RECEPCAO,",
        "    O.PREVISAO_CHEGADA, O.DATA_ABATE, O.OPERACAO",
        "  FROM MORVA_PCP.ORDEM_TRANSFERENCIA O",
        "  LEFT JOIN MORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = O.TRANSF_SEQUENCIAL_PEDIDO",
        "  LEFT JOIN MORVA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = O.TRANSF_SEQ_TRANSPORTADORA",
        "  LEFT JOIN LATERAL (",
        "    SELECT",
        "      SUM(CASE WHEN COALESCE(I.QUANTIDADE_EXPEDIDO, 0) = 0",
        "        THEN CASE I.TIPO_UNIDADE WHEN 'U' THEN I.QUANTIDADE",
        "          WHEN 'P' THEN TRUNC(ROUND(I.QUANTIDADE / P.NL, 1)) END",
        "        ELSE I.QUANTIDADE_EXPEDIDO END) QTDE_CAIXAS,",
        "      SUM(CASE WHEN COALESCE(I.PESO_EXPEDIDO, 0) = 0",
        "        THEN CASE I.TIPO_UNIDADE WHEN 'U' THEN ROUND(I.QUANTIDADE * P.NL, 3)",
        "          WHEN 'P' THEN ROUND(I.QUANTIDADE, 3) END",
        "        ELSE I.PESO_EXPEDIDO END) PESO,",
        "      SUM(ROUND(CASE WHEN I.QUANTIDADE_EXPEDIDO > 0 THEN",
        "        CASE WHEN I.TIPO_UNIDADE = 'U' AND P.UNIDADE = 'KG'",
        "               THEN COALESCE(NULLIF(I.PESO_EXPEDIDO, 0), I.QUANTIDADE * P.PESO_LIQUIDO)",
        "             WHEN I.TIPO_UNIDADE = 'U' THEN I.QUANTIDADE_EXPEDIDO",
        "             ELSE COALESCE(NULLIF(I.PESO_EXPEDIDO, 0), I.QUANTIDADE) END",
        "      ELSE CASE WHEN I.TIPO_UNIDADE = 'U' AND P.UNIDADE = 'KG' THEN I.QUANTIDADE * P.PESO_LIQUIDO",
        "             ELSE I.QUANTIDADE END",
        "      END * I.VALOR_UNITARIO, 2)) VALOR_TOTAL",
        "    FROM MORVA_PCP.ORDEM_TRANSFERENCIA_ITEM I",
        "    JOIN (SELECT SEQUENCIAL_PRODUTO, COALESCE(NULLIF(PESO_LIQUIDO, 0), 1) NL, PESO_LIQUIDO,",
        "        COALESCE(CODIGO_UNIDADE_PESO, CODIGO_UNIDADE_MEDIDA) UNIDADE",
        "      FROM MORVA_VEN.PRODUTO) P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO",
        "    WHERE I.ID_ORDEM_TRANSFERENCIA = O.ID_ORDEM_TRANSFERENCIA) TOT ON 1 = 1",
        ") OT",
        "WHERE (:PERIODO = 0 OR (:PERIODO = 1 AND OT.DATA_EMBARQUE BETWEEN :DATA_INICIAL AND :DATA_FINAL))",
        "  AND ((:PENDENTE = 1 AND OT.SITUACAO = 'P') OR (:LIBERADO_EXPEDICAO = 1 AND OT.SITUACAO = 'L') OR",
        "    (:EXPEDIDO = 1 AND OT.SITUACAO = 'E') OR (:EM_TRANSITO = 1 AND OT.SITUACAO = 'T') OR",
        "    (:FECHADO = 1 AND OT.SITUACAO = 'F') OR (:CANCELADO = 1 AND OT.SITUACAO = 'C') OR",
        "    (:RECEPCIONADO = 1 AND OT.SITUACAO = 'R'))",
        "  AND ((:CODIGO_EMPRESA <> 0 AND",
        "      (OT.CODIGO_EMPRESA = :CODIGO_EMPRESA OR OT.CODIGO_EMPRESA_DESTINO = :CODIGO_EMPRESA)) OR",
        "    (:CODIGO_EMPRESA = 0 AND (" + origem + " = 1 OR " + destino + " = 1)))",
        "ORDER BY OT.ID_ORDEM_TRANSFERENCIA",
    };
}
