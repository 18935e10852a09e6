#include "U_OrdemTransferenciaSQL.h"

#include "data/U_RotinasServidor.h"
#include "platform/db/TSqlDialect.h"

namespace OrdemTransferenciaSQL {

QStringList Lista(const TSqlDialect& dialeto) {
    const QString origemPermitida = dialeto.RoutineExpression(Rotina::PermissaoEmpresa, {"O.CODIGO_EMPRESA"});
    const QString destinoPermitido =
        dialeto.RoutineExpression(Rotina::PermissaoEmpresa, {"O.CODIGO_EMPRESA_DESTINO"});
    return {
        // The totals are kept per order by the host database (one row per order, written with its
        // items), so the list reads no item.
        "SELECT O.ID_ORDEM_TRANSFERENCIA, O.CODIGO_EMPRESA, O.CODIGO_EMPRESA_DESTINO, O.DATA_EMBARQUE,",
        "  O.DATA_LIBERACAO_EXPEDICAO, O.USUARIO_LIBERACAO_EXPEDICAO, O.OBSERVACAO_EXPEDICAO,",
        "  O.DATA_CANCELAMENTO, O.MOTIVO_CANCELAMENTO, O.USUARIO_CANCELAMENTO,",
        "  TOT.QTDE_CAIXAS, TOT.PESO, COALESCE(TOT.VALOR_TOTAL, 0) VALOR_TOTAL,",
        "  O.SITUACAO, O.TRANSF_NUMERO_NOTA_SAIDA, O.TRANSF_ROMANEIO, O.TRANSF_DATA_EMISSAO_NS,",
        "  O.TRANSF_SEQ_TRANSPORTADORA, O.TRANSF_PLACA_VEICULO, O.TRANSF_SEQUENCIAL_PEDIDO,",
        "  NS.SEQUENCIAL_NOTA_SAIDA, NS.NOTA_SAIDA,",
        "  CASE WHEN T.SEQUENCIAL_TRANSPORTADORA IS NOT NULL",
        "    THEN O.TRANSF_SEQ_TRANSPORTADORA || ' - ' || T.RAZAO_SOCIAL END RAZAO_TRANSPORTADORA,",
        "  CASE WHEN O.SEQUENCIAL_NOTA_ENTRADA IS NULL THEN 'AGUARDANDO RECEPÇÃO'",
        "    ELSE 'ID: ' || O.SEQUENCIAL_NOTA_ENTRADA ||",
        "      ' ENTRADA: ' || COALESCE(TO_CHAR(O.DATA_ENTRADA_NOTA, 'DD/MM/YYYY'), '') ||",
        "      ' SITUAÇÃO: ' || CASE O.SITUACAO_NOTA_ENTRADA WHEN 'A' THEN 'ABERTA'",
        "        WHEN 'C' THEN 'CANCELADA' WHEN 'R' THEN 'DENEGADA' WHEN 'D' THEN 'DIVERGÊNCIAS'",
        "        WHEN 'V' THEN 'ADVERTÊNCIAS' ELSE 'FECHADA' END END SITUACAO_ENTRADA,",
        "  CASE WHEN O.ID_RECEPCAO_PRODUTO IS NULL THEN 'AGUARDANDO RECEPÇÃO'",
        "    ELSE 'ID: ' || O.ID_RECEPCAO_PRODUTO ||",
        "      ' DATA: ' || COALESCE(TO_CHAR(O.DATA_RECEPCAO_PRODUTO, 'DD/MM/YYYY'), '') ||",
        "      ' SITUAÇÃO: ' || CASE O.SITUACAO_RECEPCAO WHEN 'A' THEN 'ABERTA' ELSE 'ENCERRADA' END",
        "    END SITUACAO_RECEPCAO,",
        "  O.PREVISAO_CHEGADA, O.DATA_ABATE, O.OPERACAO,",
        "  CASE O.SITUACAO WHEN 'P' THEN 'Pendente' WHEN 'L' THEN 'Liberado Expedição'",
        "    WHEN 'E' THEN 'Expedido' WHEN 'T' THEN 'Em Trânsito' WHEN 'F' THEN 'Fechado'",
        "    WHEN 'C' THEN 'Cancelado' WHEN 'R' THEN 'Recepcionado' END DESCRICAO_SITUACAO",
        "FROM MORVA_PCP.ORDEM_TRANSFERENCIA O",
        "LEFT JOIN MORVA_PCP.ORDEM_TRANSFERENCIA_TOTAL TOT",
        "  ON TOT.ID_ORDEM_TRANSFERENCIA = O.ID_ORDEM_TRANSFERENCIA",
        "LEFT JOIN MORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = O.TRANSF_SEQUENCIAL_PEDIDO",
        "LEFT JOIN MORVA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = O.TRANSF_SEQ_TRANSPORTADORA",
        // Every filter is one predicate whose inactive arm the planner drops for the values given.
        "WHERE (:PERIODO = 0 OR (:PERIODO = 1 AND O.DATA_EMBARQUE BETWEEN :DATA_INICIAL AND :DATA_FINAL))",
        "  AND ((:PENDENTE = 1 AND O.SITUACAO = 'P') OR (:LIBERADO_EXPEDICAO = 1 AND O.SITUACAO = 'L') OR",
        "    (:EXPEDIDO = 1 AND O.SITUACAO = 'E') OR (:EM_TRANSITO = 1 AND O.SITUACAO = 'T') OR",
        "    (:FECHADO = 1 AND O.SITUACAO = 'F') OR (:CANCELADO = 1 AND O.SITUACAO = 'C') OR",
        "    (:RECEPCIONADO = 1 AND O.SITUACAO = 'R'))",
        "  AND ((:CODIGO_EMPRESA <> 0 AND",
        "      (O.CODIGO_EMPRESA = :CODIGO_EMPRESA OR O.CODIGO_EMPRESA_DESTINO = :CODIGO_EMPRESA)) OR",
        "    (:CODIGO_EMPRESA = 0 AND (" + origemPermitida + " = 1 OR " + destinoPermitido + " = 1)))",
        "ORDER BY O.ID_ORDEM_TRANSFERENCIA",
    };
}

QString EmpresaDaSessao(const TSqlDialect& dialeto) {
    return "COALESCE(" + dialeto.RoutineExpression(Rotina::GetEmpresa) + ", 0)";
}

QStringList Empresas(const TSqlDialect& dialeto, bool excetoOrigem) {
    QStringList sql{
        "/*PRG# 0000*/",
        "SELECT EMPRESA.CODIGO_EMPRESA,",
        "       '(' || TO_CHAR(EMPRESA.CODIGO_EMPRESA, '09') || ') ' || EMPRESA.RAZAO_SOCIAL RAZAO_SOCIAL,",
        "       EMPRESA.CGC",
        "  FROM MORVA_FIS.EMPRESA",
        " WHERE " + dialeto.RoutineExpression(Rotina::PermissaoEmpresa, {"EMPRESA.CODIGO_EMPRESA"}) + " = 1",
    };
    if (excetoOrigem)
        sql << "   AND EMPRESA.CODIGO_EMPRESA <> :CODIGO_EMPRESA";
    sql << " ORDER BY 2";
    return sql;
}

QStringList InsereCabecalho() {
    return {
        "INSERT INTO MORVA_PCP.ORDEM_TRANSFERENCIA",
        "  (ID_ORDEM_TRANSFERENCIA, CODIGO_EMPRESA, CODIGO_EMPRESA_DESTINO, DATA_EMBARQUE,",
        "   OBSERVACAO_EXPEDICAO, SITUACAO, TRANSF_NUMERO_NOTA_SAIDA, PREVISAO_CHEGADA, DATA_ABATE,",
        "   OPERACAO)",
        "VALUES",
        "  (:ID_ORDEM_TRANSFERENCIA, :CODIGO_EMPRESA, :CODIGO_EMPRESA_DESTINO, :DATA_EMBARQUE,",
        "   :OBSERVACAO_EXPEDICAO, :SITUACAO, :TRANSF_NUMERO_NOTA_SAIDA, :PREVISAO_CHEGADA, :DATA_ABATE,",
        "   :OPERACAO)",
    };
}

namespace {

// The columns of the header the module writes.
const QStringList ColunasCabecalho{"CODIGO_EMPRESA",   "CODIGO_EMPRESA_DESTINO",
                                   "DATA_EMBARQUE",    "OBSERVACAO_EXPEDICAO",
                                   "PREVISAO_CHEGADA", "DATA_ABATE",
                                   "OPERACAO"};

} // namespace

QString Atribuicoes(const QStringList& colunas) {
    QStringList atribuicoes;
    for (const QString& coluna : colunas)
        atribuicoes << coluna + " = :" + coluna;
    return "   SET " + atribuicoes.join(", ");
}

QStringList ComoLido(const TSqlDialect& dialeto, const QStringList& colunas) {
    QStringList condicoes;
    for (const QString& coluna : colunas)
        condicoes << "   AND " + dialeto.NullSafeEqual(coluna, ":OLD_" + coluna);
    return condicoes;
}

// The situation changes only through the server's routines: the module never writes it. The order
// is named as it was read (key, situation and every column written), so that whatever another
// user saved or did to it meanwhile makes the write find no row instead of being overwritten.
QStringList AlteraCabecalho(const TSqlDialect& dialeto) {
    return QStringList{"UPDATE MORVA_PCP.ORDEM_TRANSFERENCIA", Atribuicoes(ColunasCabecalho)} +
           CabecalhoComoLido(dialeto);
}

QStringList CabecalhoComoLido(const TSqlDialect& dialeto) {
    return QStringList{
               " WHERE ID_ORDEM_TRANSFERENCIA = :OLD_ID_ORDEM_TRANSFERENCIA",
               "   AND SITUACAO = :OLD_SITUACAO",
           } +
           ComoLido(dialeto, ColunasCabecalho);
}

// The order's items (which go with it) are locked before the order itself, one by one in the
// order the release locks them: a delete and a release of one order never each hold what the
// other waits for. The count reads every item, so all are locked before the order is.
QStringList ExcluiCabecalho(const TSqlDialect& dialeto) {
    return QStringList{"DELETE FROM MORVA_PCP.ORDEM_TRANSFERENCIA"} + CabecalhoComoLido(dialeto) +
           QStringList{
               "   AND EXISTS (SELECT COUNT(*) FROM (SELECT 1 FROM MORVA_PCP.ORDEM_TRANSFERENCIA_ITEM I",
               "                WHERE I.ID_ORDEM_TRANSFERENCIA = :OLD_ID_ORDEM_TRANSFERENCIA",
               "                ORDER BY I.ID_ORDEM_TRANSFERENCIA_ITEM FOR UPDATE) ITENS)",
           };
}

QStringList ParametrosOrigem() {
    return {
        "SELECT * FROM MORVA_PCP.PARAMETROS_TRANSFERENCIA",
        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA",
    };
}

QStringList ParametrosDestino() {
    return {
        "SELECT D.CODIGO_EMPRESA_DESTINO, D.DIAS_TRANSITO, D.OPERACAO",
        "  FROM MORVA_PCP.PARAMETROS_TRANSF_DESTINO D",
        "  JOIN MORVA_PCP.PARAMETROS_TRANSFERENCIA P",
        "    ON D.ID_PARAMETROS_TRANSFERENCIA = P.ID_PARAMETRO_TRANSFERENCIA",
        " WHERE D.CODIGO_EMPRESA_DESTINO = :CODIGO_EMPRESA_DESTINO",
        "   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA",
    };
}

QStringList CancelaOrdem(const TSqlDialect& dialeto) {
    return dialeto.RoutineCallStatement(Rotina::CancelarOrdemTransferencia,
                                        {":ID_ORDEM_TRANSFERENCIA", ":MOTIVO_CANCELAMENTO"});
}

} // namespace OrdemTransferenciaSQL
