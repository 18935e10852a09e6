/*
 * Turns the columns of a grid into a printed report. The CriaRelatorio overloads take the data set
 * from the grid and hand its columns one by one to AdicionaColuna, which places a title on the
 * header band and a bound value on the detail band. Each position depends on what the header band
 * already holds, so the order of the calls is the order on paper. The orientation is shared by all
 * columns: one column that is too wide turns the whole page.
 */
#include "U_Listagem5.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TGridBandedView.h"
#include "platform/ui/TGridView.h"

TF_Listagem5* F_Listagem5 = nullptr;

namespace {

// How far the footer's date and page number move when the page turns to landscape.
constexpr double DeslocamentoPaisagem = 328;
constexpr double EspacoEntreColunas = 10;

// A date column is thus left-aligned when it comes from a TDBGrid and right-aligned when it comes
// from a grid view.
bool AlinhaADireita(TFieldType tipo, bool visao) {
    if (IsNumericType(tipo))
        return true;
    // Grid views also put texts and dates on the right.
    return visao && (tipo == ftString || tipo == ftDate || tipo == ftDateTime);
}

} // namespace

TF_Listagem5::TF_Listagem5(QObject* owner) : TF_Relatorio_Default5(owner, "F_Listagem5") {
    F_Listagem5 = this;
    QRBand2->Height = 66;
    QRImage1->Height = 61;
    QRLabel1->Top = 40;
    QRShape2->Top = 61;
    QRShape2->Enabled = false;

    QRBand4->FrameTop = true;
    ShapeRodape->Enabled = false;
    // The casts give the braced list a single element type, which the loop needs because labels
    // and system data are different classes.
    for (TQRPrintable* p : {(TQRPrintable*)QRLabel4, (TQRPrintable*)QRLabel5, (TQRPrintable*)QRSysData1,
                            (TQRPrintable*)QRLabel6, (TQRPrintable*)QRSysData2})
        p->Top = 4;
    QRLabel5->Left = 393;
    QRSysData1->Left = 451;

    ColumnHeaderBand1 = new TQRBand(this, "ColumnHeaderBand1", rbColumnHeader, 20);
    ColumnHeaderBand1->Color = QColor(0xC0, 0xC0, 0xC0);
    DetailBand1 = new TQRBand(this, "DetailBand1", rbDetail, 17);
    DetailBand1->Color = Qt::white;
}

TF_Listagem5::~TF_Listagem5() {
    // A newer listing may have taken over the global pointer, and destroying an older one must not
    // clear it.
    if (F_Listagem5 == this)
        F_Listagem5 = nullptr;
}

std::unique_ptr<TListagemGrade> TF_Listagem5::Cria() {
    return std::make_unique<TF_Listagem5>(Application());
}

void TF_Listagem5::CriaRelatorio(TDBGrid* Grid) {
    DataSet = Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
    // A grid without a data source or data set leaves the report with no columns and raises no
    // error.
    if (!DataSet)
        return;
    const QList<TColumn*> colunas = Grid->Columns();
    for (int i = 0; i < colunas.size(); ++i) {
        const QString campo = colunas[i]->FieldName();
        // The title comes from the grid's model, so it is the heading shown on screen. The index i
        // serves the column list, the model and the width alike, so the three must stay in the
        // same order.
        const QString titulo = Grid->model()->headerData(i, Qt::Horizontal).toString();
        AdicionaColuna(DataSet->FindField(campo), campo, titulo, Grid->ColumnWidth(i), tgPlain);
    }
}

void TF_Listagem5::CriaRelatorio(TGridView* cxGridTV) {
    DataSet = cxGridTV->DataSource() ? cxGridTV->DataSource()->DataSet() : nullptr;
    if (!DataSet)
        return;
    // A banded view lists only what it shows.
    const bool soVisiveis = qobject_cast<TGridBandedView*>(cxGridTV) != nullptr;
    for (TGridColumn* c : cxGridTV->Columns()) {
        if (soVisiveis && !c->Visible())
            continue;
        // A hidden column has no width on screen, so the width set on the column itself is used.
        // This matters for a plain table view, whose hidden columns are printed too.
        const int tela = c->Visible() ? cxGridTV->columnWidth(c->Index()) : 0;
        AdicionaColuna(DataSet->FindField(c->FieldName()), c->FieldName(), c->Caption(),
                       tela > 0 ? tela : c->Width(), tgView);
    }
}

void TF_Listagem5::CriaRelatorio(TGridBandedView* cxGridBDTV) {
    // The cast selects the TGridView overload; without it the method would call itself endlessly.
    // The banded view is recognised again there by its run-time type.
    CriaRelatorio(static_cast<TGridView*>(cxGridBDTV));
}

void TF_Listagem5::CriaRelatorio(QWidget* Grade) {
    if (auto* grid = qobject_cast<TDBGrid*>(Grade))
        CriaRelatorio(grid);
    else if (auto* view = qobject_cast<TGridView*>(Grade))
        CriaRelatorio(view);
}

void TF_Listagem5::SetTitulo(const QString& Titulo) {
    QRLabel1->Caption = Titulo;
}

void TF_Listagem5::Preview() {
    // The qualified name reaches the report's own preview, where an unqualified call would come
    // straight back here.
    TQuickRep::Preview();
}

void TF_Listagem5::AdicionaColuna(TField* Campo, const QString& FieldName, const QString& Titulo, int Largura,
                                  TTipoGrade Tipo) {
    // Campo is null when the data set has no such field, and the column is then aligned to the
    // left.
    const TQRAlignment alinhamento =
        Campo && AlinhaADireita(Campo->DataType(), Tipo == tgView) ? taRightJustify : taLeftJustify;
    const int numero = int(ColumnHeaderBand1->Printables().size()) + 1;
    const double left = ColumnHeaderBand1->RightmostEdge() + EspacoEntreColunas;

    auto* titulo = new TQRLabel(ColumnHeaderBand1, QString("QRLabelColuna%1").arg(numero), Titulo);
    titulo->Left = left;
    titulo->Top = 3;
    titulo->Width = Largura;
    titulo->Height = 16;
    titulo->Font.setBold(true);
    titulo->Transparent = true;
    titulo->Alignment = alinhamento;

    auto* valor = new TQRDBText(DetailBand1, QString("QRDBTextColuna%1").arg(numero));
    valor->DataSet = DataSet;
    valor->DataField = FieldName;
    valor->Left = titulo->Left;
    valor->Top = 1;
    valor->Width = Largura;
    valor->Height = 15;
    valor->Alignment = alinhamento;
    // A value wider than its column wraps and its row grows, rather than being cut.
    valor->Stretch = true;

    const double direita = valor->Left + valor->Width;
    // The flag lets the page turn, and the footer items move by 328, only once. On a band 740
    // wide, a right edge at 800 triggers the turn.
    if (direita > DetailBand1->Width() && !m_paisagem) {
        m_paisagem = true;
        SetOrientation(QPageLayout::Landscape);
        for (TQRPrintable* p : {(TQRPrintable*)QRLabel5, (TQRPrintable*)QRSysData1, (TQRPrintable*)QRLabel6,
                                (TQRPrintable*)QRSysData2})
            p->Left += DeslocamentoPaisagem;
    }
    // The width is read again after the turn, so a column that fits in landscape stays. Title and
    // value are deleted together, which keeps both bands matched.
    if (direita > DetailBand1->Width()) {
        delete titulo;
        delete valor;
    }
}
