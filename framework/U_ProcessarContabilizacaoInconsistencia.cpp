/*
 * Shows the recorded accounting inconsistencies in a grid and prints them as a report. The
 * constructor builds the query, the grid and the report but reads no data; FormCreate opens the
 * query and prepares the company and period texts. Grid and report share Q_Inconsistencia, so
 * reopening it renews the rows of both. The two prepared texts wait in members until
 * RelatorioBeforePrint copies them into the page header.
 */
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "C_Form5.h"
#include "U_Relatorio_Default5.h"
#include "data/U_Funcoes.h"
#include "data/U_RotinasServidor.h"
#include "platform/db/Formats.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/Variants.h"
#include "platform/report/TQuickRep.h"
#include "platform/ui/TAlignLayout.h"
#include "platform/ui/TGrid.h"
#include "platform/ui/TGridView.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TToolBar.h"
#include "platform/ui/TToolSeparator.h"

// The error form hands this pointer to CreateForm and sets it back to null before it releases the
// form.
TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* owner)
    : TF_Single_Form5(owner, "F_ProcessarContabilizacaoInconsistencia") {
    SetCaption("Inconsistências Contábeis");
    SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
    SetClientSize(885, 560);

    ToolButton1 = CriaSeparador(ToolBar1, "ToolButton1", 8, true);
    B_Imprime = CriaBotao(ToolBar1, "B_Imprime", "&Imprime", "Imprimir o relatório", TGlyph::Print, {65, 26});
    B_Imprime->OnClick = [this](QObject* s) { B_ImprimeClick(s); };

    Q_Inconsistencia = new TQuery(this, "Q_Inconsistencia");
    Q_Inconsistencia->SetDatabaseName(Data_Base);
    // Besides the table's own columns, the query returns the first 250 characters of
    // descricao_erro as descricao. The grid shows this short text, while the report prints the
    // full DESCRICAO_ERRO, so both fields must stay in the result.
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
    // The component name is the view's name followed by the field, so DATA gives
    // cxGrid1DBTableView1DATA. The field name must match a column of the query, as it is what
    // binds the grid column to its data.
    const auto column = [this](const QString& field, const QString& caption, int width) {
        TGridColumn* c = cxGrid1DBTableView1->CreateColumn("cxGrid1DBTableView1" + field);
        c->SetFieldName(field);
        c->SetCaption(caption);
        c->SetWidth(width);
        c->SetHeaderAlignment(Qt::AlignHCenter);
        return c;
    };
    // The six widths add up to 871, just inside the window's 885, so the automatic width has
    // little to adjust at the designed size.
    cxGrid1DBTableView1CODIGO_EMPRESA = column("CODIGO_EMPRESA", "Empresa", 76);
    cxGrid1DBTableView1DATA = column("DATA", "Data", 74);
    cxGrid1DBTableView1CHAVE = column("CHAVE", "Chave", 69);
    cxGrid1DBTableView1ESPECIE = column("ESPECIE", "Espécie", 126);
    cxGrid1DBTableView1DOCUMENTO = column("DOCUMENTO", "Documento", 146);
    cxGrid1DBTableView1DESCRICAO = column("DESCRICAO", "Descrição", 380);
    // The footer counts rows; it sits under the company code only because that is the first
    // column.
    cxGrid1DBTableView1CODIGO_EMPRESA->SetFooter(skCount, "Total:,0");
    // Must follow the creation of Q_Inconsistencia, because the report and its value fields take
    // that pointer.
    CriaRelatorio();
}

// Lays the report out in code: a page header with title, company, period and column headings, a
// detail band repeated for the rows, and a page footer. The company and period labels start empty
// and are kept in members so that they can be filled at print time.
void TF_ProcessarContabilizacaoInconsistencia::CriaRelatorio() {
    Relatorio = new TQuickRep(this, "Relatorio");
    Relatorio->ReportTitle = "Inconsistências Contábeis";
    Relatorio->Margins = QMarginsF(6.35, 6.35, 6.35, 19.05);
    Relatorio->DataSet = Q_Inconsistencia;
    Relatorio->BeforePrint = [this](TQuickRep* s, bool& print) { RelatorioBeforePrint(s, print); };

    // The height is twice the point size: the title at 14 points is 28 high and, from top 2, ends
    // at 30, just above the first line at 32. A larger font needs the items below it moved.
    const auto label = [](TQRBand* band, const QString& name, const QString& caption, double left, double top,
                          double width, double points = 10, bool bold = false) {
        auto* l = new TQRLabel(band, name, caption);
        l->Left = left;
        l->Top = top;
        l->Width = width;
        l->Height = points * 2;
        l->Font.setPointSizeF(points);
        l->Font.setBold(bold);
        return l;
    };
    const auto line = [](TQRBand* band, const QString& name, double top) {
        auto* s = new TQRShape(band, name);
        s->Top = top;
        return s;
    };
    struct Coluna {
        const char* campo;
        const char* titulo;
        double left, width;
        TQRAlignment alignment;
    };
    // One entry drives both the heading and the value of a column. The last column ends at 442 +
    // 303 = 745, the width used by the title and the right edge of the page number, so a wider
    // column must take its room from another.
    const Coluna colunas[] = {{"CODIGO_EMPRESA", "Empresa", 0, 50, taRightJustify},
                              {"DATA", "Data", 58, 66, taLeftJustify},
                              {"CHAVE", "Chave", 128, 70, taRightJustify},
                              {"ESPECIE", "Espécie", 206, 112, taLeftJustify},
                              {"DOCUMENTO", "Documento", 324, 112, taLeftJustify},
                              {"DESCRICAO_ERRO", "Descrição", 442, 303, taLeftJustify}};

    auto* cabecalho = new TQRBand(Relatorio, "ppHeaderBand1", rbPageHeader, 104);
    TQRLabel* titulo = label(cabecalho, "lblTitulo", "Relação Inconsistências Contabilização", 0, 2, 745, 14);
    titulo->Alignment = taRightJustify;
    titulo->AlignToBand = true;
    line(cabecalho, "ppLine1", 32);
    label(cabecalho, "ppLabelEmpresa", "Empresa:", 0, 38, 60, 10, true);
    lblEmpresa = label(cabecalho, "lblEmpresa", {}, 64, 38, 600);
    label(cabecalho, "ppLabelPeriodo", "Período:", 0, 58, 60, 10, true);
    lblPeriodo = label(cabecalho, "lblPeriodo", {}, 64, 58, 600);
    line(cabecalho, "ppLine2", 80);
    line(cabecalho, "ppLine3", 100);

    auto* detalhe = new TQRBand(Relatorio, "ppDetailBand1", rbDetail, 16);
    // Heading and value take the same left edge, width and alignment, which keeps them in line
    // across the two bands.
    for (const Coluna& c : colunas) {
        TQRLabel* t = label(cabecalho, QString("ppTitulo") + c.campo, c.titulo, c.left, 83, c.width, 9, true);
        t->Alignment = c.alignment;
        auto* valor = new TQRDBText(detalhe, QString("ppDB") + c.campo);
        valor->DataSet = Q_Inconsistencia;
        valor->DataField = c.campo;
        valor->Left = c.left;
        valor->Top = 1;
        valor->Width = c.width;
        valor->Height = 14;
        valor->Font.setPointSizeF(8);
        valor->Alignment = c.alignment;
        // A text longer than its column wraps and the row grows, the description most of all.
        valor->Stretch = true;
        // Overwritten on each pass, so after the loop it points to the last entry's value. The
        // description must therefore stay last in colunas.
        dbDescricao = valor;
    }

    // The footer's tops are relative to its own band, so the line at 2 and the texts at 8 stay put
    // when the header or the rows change height.
    auto* rodape = new TQRBand(Relatorio, "ppFooterBand1", rbPageFooter, 30);
    line(rodape, "ppLine4", 2);
    label(rodape, "ppLabelProduto", TF_Relatorio_Default5::TextoProduto(), 0, 8, 400, 8);
    label(rodape, "ppLabelEmissao", "Emissão:", 480, 8, 50, 8);
    auto* emissao = new TQRSysData(rodape, "ppSystemVariable1", qrsDate);
    emissao->Left = 530;
    emissao->Top = 8;
    emissao->Width = 80;
    emissao->Font.setPointSizeF(8);
    label(rodape, "ppLabelPagina", "Pag.:", 640, 8, 40, 8);
    auto* pagina = new TQRSysData(rodape, "ppSystemVariable2", qrsPageNumber);
    pagina->Left = 685;
    pagina->Top = 8;
    pagina->Width = 60;
    pagina->Font.setPointSizeF(8);
    pagina->Alignment = taRightJustify;
    pagina->AlignToBand = true;
}

// The base class's creation work runs first, then the query is opened. The company and period
// texts are worked out once here, so a later print repeats the values from the form's creation. If
// opening the query throws, both texts stay unset.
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
    // When Print returns false the preview opens instead, so the button still brings up the
    // report.
    if (!Relatorio->Print())
        Relatorio->Preview();
}

// Runs before printing, once FormCreate has set both texts. The flag parameter is left as it came,
// so this handler does not stop the report.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(TQuickRep*, bool&) {
    lblEmpresa->Caption = sEmpresaContabil;
    lblPeriodo->Caption = sPeriodoContabil;
}
