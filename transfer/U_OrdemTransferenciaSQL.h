// The statements of the transfer order windows: the list with its totals, the company list, the
// header's write statements, the transfer parameter look-ups and the cancellation call. Written
// once in portable SQL; server routines come from the connection's dialect.
#pragma once

#include <QStringList>

class TSqlDialect;

namespace OrdemTransferenciaSQL {

// The list of orders (MainTable): one row per order and outgoing invoice of its sales order, with
// the boxes, weight and value of its items as the host database keeps them per order. Parameters
// CODIGO_EMPRESA (0 = every permitted company; a value, so that the planner folds the company's
// filter into an index condition), PERIODO with DATA_INICIAL and DATA_FINAL, and the
// seven situation flags (0 or 1).
QStringList Lista(const TSqlDialect& dialeto);

// The session's company as the server tells it, 0 when none is set.
QString EmpresaDaSessao(const TSqlDialect& dialeto);

// Companies the user may work with: CODIGO_EMPRESA, RAZAO_SOCIAL as "( 07) Name" and CGC, by that
// text; excetoOrigem leaves out the company :CODIGO_EMPRESA (the destinations of an origin).
QStringList Empresas(const TSqlDialect& dialeto, bool excetoOrigem = false);

// UPD_MainTable's statements for a header row.
QStringList InsereCabecalho();
QStringList AlteraCabecalho(const TSqlDialect& dialeto);
QStringList ExcluiCabecalho(const TSqlDialect& dialeto);
// The WHERE clause that names the header row as it was read.
QStringList CabecalhoComoLido(const TSqlDialect& dialeto);
// The SET clause that writes each column with its new value (:COLUNA).
QString Atribuicoes(const QStringList& colunas);
// The conditions that name a row as it was read: each column equal to its :OLD_ value, two nulls
// counting as equal, one "   AND ..." line each.
QStringList ComoLido(const TSqlDialect& dialeto, const QStringList& colunas);

// The transfer parameter rows of the origin :CODIGO_EMPRESA.
QStringList ParametrosOrigem();
// The destination row of the pair :CODIGO_EMPRESA -> :CODIGO_EMPRESA_DESTINO, with DIAS_TRANSITO
// and OPERACAO; no row when the pair is not configured.
QStringList ParametrosDestino();

// Cancels order :ID_ORDEM_TRANSFERENCIA with the reason :MOTIVO_CANCELAMENTO.
QStringList CancelaOrdem(const TSqlDialect& dialeto);

} // namespace OrdemTransferenciaSQL
