// The default page of every framework report: A4 with 10 mm margins, a page header with the current
// company's logo and the title, and a page footer with the product label, the print date and time
// and the page number.
#pragma once

#include "platform/report/TQuickRep.h"

#include <QImage>
#include <functional>
#include <memory>

class TF_Relatorio_Default5 : public TQuickRep {
    Q_OBJECT
public:
    explicit TF_Relatorio_Default5(QObject* owner = nullptr,
                                   const QString& name = QStringLiteral("F_Relatorio_Default5"));

    TQRBand* QRBand2; // page header
    TQRImage* QRImage1;
    TQRLabel* QRLabel1; // the title, set by the caller
    TQRShape* QRShape2;
    TQRBand* QRBand4; // page footer
    TQRShape* ShapeRodape;
    TQRLabel* QRLabel4; // product label
    TQRLabel* QRLabel5; // "Emissão:"
    TQRSysData* QRSysData1;
    TQRLabel* QRLabel6; // "Página:"
    TQRSysData* QRSysData2;

    // Where the logo comes from: the current company's logo (none on any failure).
    std::function<std::unique_ptr<QImage>()> LeLogotipo;

    void QuickRepBeforePrint(TQuickRep* Sender, bool& PrintReport);
    void QRBand2BeforePrint(TQRBand* Sender, bool& PrintBand);
    // Reads the logo once per report, at the first print of the report or of its header.
    void CarregaLogotipo();

    // The product's name and tagline printed in report footers: the deployment's setting
    // MORVA_PRODUTO, else the default text.
    static QString TextoProduto();
};
