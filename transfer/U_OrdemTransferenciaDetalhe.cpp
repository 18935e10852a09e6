#include "U_OrdemTransferenciaDetalhe.h"

#include "U_OrdemTransferencia.h"
#include "U_OrdemTransferenciaSQL.h"
#include "data/U_Funcoes.h"
#include "data/U_RotinasServidor.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ControlLook.h"
#include "platform/ui/TAlignLayout.h"
#include "platform/ui/TDBDateEdit.h"
#include "platform/ui/TDBLookupComboBox.h"
#include "platform/ui/TDBMemo.h"
#include "platform/ui/TDBText.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"

TF_OrdemTransferenciaDetalhe* F_OrdemTransferenciaDetalhe = nullptr;

namespace {

// A caption above the control that will sit at left, top.
TLabel* Rotulo(QWidget* parent, const QString& name, const QString& caption, int left, int top) {
    auto* label = new TLabel(parent, name, caption);
    label->move(left, top - 16);
    label->adjustSize();
    return label;
}

// The order's number and situation: bold navy in a large font.
TDBText* TextoDestaque(QWidget* parent, const QString& name, TDataSource* source, const QString& field) {
    auto* text = new TDBText(parent, name);
    text->SetDataSource(source);
    text->SetDataField(field);
    QFont font = text->font();
    font.setPointSize(14);
    font.setBold(true);
    text->setFont(font);
    SetFontColor(text, clNavy);
    return text;
}

TDBLookupComboBox* ComboEmpresa(QWidget* parent, const QString& name, TDataSource* source,
                                const QString& field, TDataSource* list) {
    auto* combo = new TDBLookupComboBox(parent, name);
    combo->SetDataSource(source);
    combo->SetDataField(field);
    combo->SetListSource(list);
    combo->SetKeyField("CODIGO_EMPRESA");
    combo->SetListField("RAZAO_SOCIAL");
    return combo;
}

TDBDateEdit* Data(QWidget* parent, const QString& name, TDataSource* source, const QString& field) {
    auto* edit = new TDBDateEdit(parent, name);
    edit->SetDataSource(source);
    edit->SetDataField(field);
    return edit;
}

} // namespace

TF_OrdemTransferenciaDetalhe::TF_OrdemTransferenciaDetalhe(TF_OrdemTransferencia* owner)
    : TF_DetailGrid5(owner, "F_OrdemTransferenciaDetalhe") {
    SetCaption("Detalhe Ordem Transferência");
    SetClientSize(700, 470);
    TDataSource* cabecalho = owner->DS_MainTable;

    Q_Empresa = new TQuery(this, "Q_Empresa");
    Q_Empresa->SetDatabaseName(Data_Base);
    Q_Empresa->SQL().Assign(OrdemTransferenciaSQL::Empresas(Dialeto()));
    DS_Empresa = new TDataSource(this, "DS_Empresa");
    DS_Empresa->SetDataSet(Q_Empresa);
    Q_EmpresaDestino = new TQuery(this, "Q_EmpresaDestino");
    Q_EmpresaDestino->SetDatabaseName(Data_Base);
    Q_EmpresaDestino->SQL().Assign(OrdemTransferenciaSQL::Empresas(Dialeto(), true));
    DS_EmpresaDestino = new TDataSource(this, "DS_EmpresaDestino");
    DS_EmpresaDestino->SetDataSet(Q_EmpresaDestino);

    pnlCabecalho = new TPanel(this, "pnlCabecalho");
    pnlCabecalho->setFixedHeight(236);
    SetAlign(pnlCabecalho, alTop);

    lblOrdemTransferencia = Rotulo(pnlCabecalho, "lblOrdemTransferencia", "Ordem Transferência", 8, 26);
    txtOrdemTransferencia =
        TextoDestaque(pnlCabecalho, "txtOrdemTransferencia", cabecalho, "ID_ORDEM_TRANSFERENCIA");
    txtOrdemTransferencia->setGeometry(8, 26, 180, 26);
    lblSituacao = Rotulo(pnlCabecalho, "lblSituacao", "Situação", 350, 26);
    txtSituacao = TextoDestaque(pnlCabecalho, "txtSituacao", cabecalho, "DESCRICAO_SITUACAO");
    txtSituacao->setGeometry(350, 26, 330, 26);

    lblEmpresa = Rotulo(pnlCabecalho, "lblEmpresa", "Empresa", 8, 76);
    cmbEmpresa = ComboEmpresa(pnlCabecalho, "cmbEmpresa", cabecalho, "CODIGO_EMPRESA", DS_Empresa);
    cmbEmpresa->setGeometry(8, 76, 330, 22);
    lblDestino = Rotulo(pnlCabecalho, "lblDestino", "Destino", 350, 76);
    cmbDestino =
        ComboEmpresa(pnlCabecalho, "cmbDestino", cabecalho, "CODIGO_EMPRESA_DESTINO", DS_EmpresaDestino);
    cmbDestino->setGeometry(350, 76, 330, 22);

    lblDataExpedicao = Rotulo(pnlCabecalho, "lblDataExpedicao", "Data Embarque", 8, 124);
    edtDataExpedicao = Data(pnlCabecalho, "edtDataExpedicao", cabecalho, "DATA_EMBARQUE");
    edtDataExpedicao->setGeometry(8, 124, 100, 22);
    lblPrevisaoChegada = Rotulo(pnlCabecalho, "lblPrevisaoChegada", "Previsão Chegada", 120, 124);
    editPrevisaoChegada = Data(pnlCabecalho, "editPrevisaoChegada", cabecalho, "PREVISAO_CHEGADA");
    editPrevisaoChegada->setGeometry(120, 124, 100, 22);
    // Only orders of operation 'A' carry a slaughter date.
    pnlDataAbate = new TPanel(pnlCabecalho, "pnlDataAbate");
    pnlDataAbate->setGeometry(232, 104, 120, 44);
    lblDataAbate = Rotulo(pnlDataAbate, "lblDataAbate", "Data Abate", 0, 20);
    edtDataAbate = Data(pnlDataAbate, "edtDataAbate", cabecalho, "DATA_ABATE");
    edtDataAbate->setGeometry(0, 20, 100, 22);
    pnlDataAbate->hide();

    lblObservacaoExpedicao = Rotulo(pnlCabecalho, "lblObservacaoExpedicao", "Observação Expedição", 8, 172);
    edtObservacaoExpedicao = new TDBMemo(pnlCabecalho, "edtObservacaoExpedicao");
    edtObservacaoExpedicao->SetDataSource(cabecalho);
    edtObservacaoExpedicao->SetDataField("OBSERVACAO_EXPEDICAO");
    edtObservacaoExpedicao->setGeometry(8, 172, 672, 56);

    SetActiveControl(cmbEmpresa);
}

TF_OrdemTransferenciaDetalhe::~TF_OrdemTransferenciaDetalhe() {
    if (F_OrdemTransferenciaDetalhe == this)
        F_OrdemTransferenciaDetalhe = nullptr;
}

void TF_OrdemTransferenciaDetalhe::FormShow(QObject* Sender) {
    TF_DetailGrid5::FormShow(Sender);
    Q_Empresa->Close();
    Q_Empresa->Open();
    oldEmpresa = newEmpresa = cmbEmpresa->KeyValue().toDouble();
    Q_EmpresaDestino->Close();
    Q_EmpresaDestino->ParamByName("CODIGO_EMPRESA").SetAsFloat(newEmpresa);
    Q_EmpresaDestino->Open();
    vIdOrdemTransferencia = MainTable->FieldByName("ID_ORDEM_TRANSFERENCIA")->AsFloat();
    SetActiveControl(cmbEmpresa);
}
