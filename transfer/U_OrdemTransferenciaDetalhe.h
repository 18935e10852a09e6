// The transfer order detail form: one order's header edited modally on the list's dataset through
// the detail framework's record operations.
#pragma once

#include "framework/C_DetailGrid5.h"

class TDataSource;
class TDBDateEdit;
class TDBLookupComboBox;
class TDBMemo;
class TDBText;
class TF_OrdemTransferencia;
class TLabel;

class TF_OrdemTransferenciaDetalhe : public TF_DetailGrid5 {
    Q_OBJECT
public:
    // The header controls show and write the list's current order (its DS_MainTable).
    explicit TF_OrdemTransferenciaDetalhe(TF_OrdemTransferencia* owner);
    ~TF_OrdemTransferenciaDetalhe() override;

    TPanel* pnlCabecalho;
    TLabel* lblOrdemTransferencia;
    TDBText* txtOrdemTransferencia;
    TLabel* lblSituacao;
    TDBText* txtSituacao;
    TLabel* lblEmpresa;
    TDBLookupComboBox* cmbEmpresa;
    TLabel* lblDestino;
    TDBLookupComboBox* cmbDestino;
    TLabel* lblDataExpedicao;
    TDBDateEdit* edtDataExpedicao;
    TLabel* lblPrevisaoChegada;
    TDBDateEdit* editPrevisaoChegada;
    TPanel* pnlDataAbate;
    TLabel* lblDataAbate;
    TDBDateEdit* edtDataAbate;
    TLabel* lblObservacaoExpedicao;
    TDBMemo* edtObservacaoExpedicao;

    TQuery* Q_Empresa;
    TDataSource* DS_Empresa;
    TQuery* Q_EmpresaDestino;
    TDataSource* DS_EmpresaDestino;

    // Origin company when the company field was entered and when it was last left.
    double oldEmpresa = 0;
    double newEmpresa = 0;
    double vIdOrdemTransferencia = 0;

    void FormShow(QObject* Sender) override;
};

// The detail form while the list that owns it exists.
extern TF_OrdemTransferenciaDetalhe* F_OrdemTransferenciaDetalhe;
