#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "C_Form5.h"
#include "data/U_Funcoes.h"
#include "data/U_RotinasServidor.h"
#include "platform/db/Formats.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/Variants.h"
#include "platform/ui/TAlignLayout.h"
#include "platform/ui/TGrid.h"
#include "platform/ui/TGridView.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TToolBar.h"
#include "platform/ui/TToolSeparator.h"

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* owner)
    : TF_Single_Form5(owner, "F_ProcessarContabilizacaoInconsistencia") {
    SetCaption("Inconsistências Contábeis");
    SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
    SetClientSize(885, 560);

    ToolButton1 = CriaSeparador(ToolBar1, "ToolButton1", 8, true);
    B_Imprime = CriaBotao(ToolBar1, "B_Imprime", "&Imprime", "Imprimir o relatório", TGlyph::Print, {65, 26});
    B_Imprime->OnClick = [this](QObject* s) { B_ImprimeClick(s); };
    // Until the printed listing exists there is nothing to print: no button that does nothing.
    B_Imprime->SetVisible(false);

    Q_Inconsistencia = new TQuery(this, "Q_Inconsistencia");
    Q_Inconsistencia->SetDatabaseName(Data_Base);
    Q_Inconsistencia->SQL().Assign({"select i.*,", "substr(i.descricao_erro, 1, 250) descricao",
                                    "from morva_fis.inconsistencia_contabilizacao i", "order by i.data,",
                                    "i.especie"});
    DS_Inconsistencia = new TDataSource(this, "DS_Inconsistencia");
    DS_Inconsistencia->SetDataSet(Q_Inconsistencia);

    cxGrid1 = new TGrid(this, "cxGrid1");
    SetAlign(cxGrid1, alClient);
    cxGrid1DBTableView1 = new TGridView(cxGrid1, "cxGrid1DBTableView1");
    cxGrid1DBTableView1->SetDataSource(DS_Inconsistencia);
    cxGrid1DBTableView1->SetShowFooter(true);
    // The description takes the room the other columns leave at the window's designed width.
    cxGrid1DBTableView1->SetColumnAutoWidth(true);
    const auto column = [this](const QString& field, const QString& caption, int width) {
        TGridColumn* c = cxGrid1DBTableView1->CreateColumn("cxGrid1DBTableView1" + field);
        c->SetFieldName(field);
        c->SetCaption(caption);
        c->SetWidth(width);
        c->SetHeaderAlignment(Qt::AlignHCenter);
        return c;
    };
    cxGrid1DBTableView1CODIGO_EMPRESA = column("CODIGO_EMPRESA", "Empresa", 76);
    cxGrid1DBTableView1DATA = column("DATA", "Data", 74);
    cxGrid1DBTableView1CHAVE = column("CHAVE", "Chave", 69);
    cxGrid1DBTableView1ESPECIE = column("ESPECIE", "Espécie", 126);
    cxGrid1DBTableView1DOCUMENTO = column("DOCUMENTO", "Documento", 146);
    cxGrid1DBTableView1DESCRICAO = column("DESCRICAO", "Descrição", 380);
    cxGrid1DBTableView1CODIGO_EMPRESA->SetFooter(skCount, "Total:,0");
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject* Sender) {
    TF_Single_Form5::FormCreate(Sender);
    Q_Inconsistencia->Open();
    sEmpresaContabil = NomeEmpresa(VarToFloat(EmpresaAtual()));
    const QString dia = FormatDateTime(ShortDateFormat, DataHoraServidor());
    sPeriodoContabil = dia + " a " + FormatDateTime(ShortDateFormat, DataHoraServidor());
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject* Sender) {
    TF_Single_Form5::FormShow(Sender);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject*) {
    // The printed listing comes with the report layer; until then the button prints nothing.
}
