// The host database's server routines and sequences the module calls, by their logical names;
// the connection's dialect turns each into the form its engine runs.
#pragma once

#include <QString>

namespace Rotina {
inline const QString SetNlsParameters = QStringLiteral("MORVA.SET_NLS_PARAMETERS");
inline const QString SetEmpresa = QStringLiteral("MORVA.PKG_MORVA.SET_EMPRESA");
inline const QString GetEmpresa = QStringLiteral("MORVA.PKG_MORVA.GET_EMPRESA");
inline const QString GetNoInsert = QStringLiteral("MORVA.PKG_MORVA.GET_NO_INSERT");
inline const QString GetNoUpdate = QStringLiteral("MORVA.PKG_MORVA.GET_NO_UPDATE");
inline const QString GetNoDelete = QStringLiteral("MORVA.PKG_MORVA.GET_NO_DELETE");
inline const QString PermissaoEmpresa = QStringLiteral("MORVA.PERMISSAO_EMPRESA");
inline const QString MensagemErro = QStringLiteral("MORVA.PKG_ERRO.MENSAGEM_ERRO");
inline const QString GravaInconsistencia = QStringLiteral("MORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA");
inline const QString ZeraInconsistencia = QStringLiteral("MORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA");
inline const QString PplTabelaPreco = QStringLiteral("MORVA_VEN.PKG_TABELA_PRECO.PPL_TABELA_PRECO");
inline const QString LiberarOrdemTransferencia =
    QStringLiteral("MORVA_PCP.PKG_ORDEM_TRANSFERENCIA.LIBERAR_ORDEM_TRANSFERENCIA");
inline const QString DesfazerOrdemTransferencia =
    QStringLiteral("MORVA_PCP.PKG_ORDEM_TRANSFERENCIA.DESFAZER_ORDEM_TRANSFERENCIA");
inline const QString CancelarOrdemTransferencia =
    QStringLiteral("MORVA_PCP.PKG_ORDEM_TRANSFERENCIA.CANCELAR_ORDEM_TRANSFERENCIA");
} // namespace Rotina

namespace Sequencia {
inline const QString OrdemTransferencia = QStringLiteral("MORVA_PCP.SQ_ORDEM_TRANSFERENCIA");
inline const QString OrdemTransferenciaItem = QStringLiteral("MORVA_PCP.SQ_ORDEM_TRANSFERENCIA_ITEM");
} // namespace Sequencia

// The alias every query of the module names.
inline const QString Data_Base = QStringLiteral("Data_Base");
