/*
 * Builds the fixed parts of a report page in the constructor and leaves the logo for printing
 * time. The print events of the report and of its header band both lead to CarregaLogotipo, where
 * the Tag of QRImage1 lets only the first attempt read the image. LeLogotipo can therefore be
 * replaced after construction, as long as that happens before the first print.
 */
#include "U_Relatorio_Default5.h"

#include "data/U_Funcoes.h"

TF_Relatorio_Default5::TF_Relatorio_Default5(QObject* owner, const QString& name) : TQuickRep(owner, name) {
    ReportTitle = "Visualização";
    Margins = QMarginsF(10, 10, 10, 10);
    PrintIfEmpty = true;
    // Assigning another BeforePrint to the report drops this handler; the header band's handler
    // below then still loads the logo.
    BeforePrint = [this](TQuickRep* s, bool& print) { QuickRepBeforePrint(s, print); };
    LeLogotipo = LogotipoEmpresa;

    QRBand2 = new TQRBand(this, "QRBand2", rbPageHeader, 56);
    QRBand2->BeforePrint = [this](TQRBand* s, bool& print) { QRBand2BeforePrint(s, print); };
    QRImage1 = new TQRImage(QRBand2, "QRImage1");
    QRImage1->Left = 4;
    QRImage1->Top = 2;
    QRImage1->Width = 145;
    QRImage1->Height = 47;
    QRImage1->Stretch = true;
    QRLabel1 = new TQRLabel(QRBand2, "QRLabel1", "Título do Relatório");
    QRLabel1->Font.setPointSizeF(14);
    QRLabel1->Alignment = taRightJustify;
    QRLabel1->AlignToBand = true;
    QRLabel1->Top = 26;
    QRLabel1->Height = 23;
    QRLabel1->Transparent = false;
    QRLabel1->Color = Qt::white;
    QRShape2 = new TQRShape(QRBand2, "QRShape2");
    QRShape2->Top = 49;

    QRBand4 = new TQRBand(this, "QRBand4", rbPageFooter, 33);
    ShapeRodape = new TQRShape(QRBand4, "ShapeRodape");
    ShapeRodape->Top = 4;
    // The labels share one line at Top 8 and fit around the system fields: 388 + 56 ends at 444,
    // before the date at 446, which ends at 616, before 624.
    const auto label = [this](const QString& name, const QString& caption, double left, double width) {
        auto* l = new TQRLabel(QRBand4, name, caption);
        l->Left = left;
        l->Top = 8;
        l->Width = width;
        return l;
    };
    QRLabel4 = label("QRLabel4", TextoProduto(), 0, 380);
    QRLabel5 = label("QRLabel5", "Emissão:", 388, 56);
    QRSysData1 = new TQRSysData(QRBand4, "QRSysData1", qrsDateTime);
    QRSysData1->Left = 446;
    QRSysData1->Top = 8;
    QRSysData1->Width = 170;
    QRLabel6 = label("QRLabel6", "Página:", 624, 52);
    QRSysData2 = new TQRSysData(QRBand4, "QRSysData2", qrsPageNumber);
    QRSysData2->Left = 678;
    QRSysData2->Top = 8;
    QRSysData2->Width = 40;
    QRSysData2->Alignment = taRightJustify;
    QRSysData2->AlignToBand = true;
}

void TF_Relatorio_Default5::QuickRepBeforePrint(TQuickRep*, bool&) {
    CarregaLogotipo();
}

void TF_Relatorio_Default5::QRBand2BeforePrint(TQRBand*, bool&) {
    CarregaLogotipo();
}

void TF_Relatorio_Default5::CarregaLogotipo() {
    // A disabled image returns with Tag still 0, so enabling it later still allows the read.
    if (!QRImage1->Enabled || QRImage1->Tag != 0)
        return;
    // Marked before the read, so that a missing or failing logo is not tried again for each page
    // header.
    QRImage1->Tag = 1;
    try {
        if (const std::unique_ptr<QImage> logo = LeLogotipo ? LeLogotipo() : nullptr)
            QRImage1->Picture = *logo;
    } catch (const std::exception&) {
        // A logo that cannot be read leaves the header without it.
    }
}

QString TF_Relatorio_Default5::TextoProduto() {
    const QString setting = qEnvironmentVariable("MORVA_PRODUTO").trimmed();
    return setting.isEmpty() ? QStringLiteral("Morva - Gestão Empresarial Integrada") : setting;
}
