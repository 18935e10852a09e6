// A grid view over a million rows: model reset plus the first paint, side by side with the same
// over a thousand rows. Fixed row heights and O(1) cells keep the two close.
#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include "platform/db/TDataSource.h"
#include "platform/ui/TGridView.h"
#include "tests/platform/grid/MemoryDataSet.h"

namespace {

// Milliseconds from binding a shown view to an open dataset (the model resets) to the end of the
// view's first paint.
double resetAndPaint(int rows) {
    QList<QVariantList> data;
    data.reserve(rows);
    for (int i = 0; i < rows; ++i)
        data.append({i + 1, i % 7 == 0 ? "C" : "P", 1000.0 + i * 0.125, QDate(2024, 1, 1).addDays(i % 365)});
    MemoryDataSet ds({{"ID", ftInteger}, {"SITUACAO", ftString}, {"PESO", ftFloat}, {"DATA", ftDate}}, data);
    data.clear();
    ds.Open();
    ds.FieldByName("PESO")->DisplayFormat = "###,###,##0.000";
    TDataSource source;
    source.SetDataSet(&ds);

    TGridView view;
    for (const char* field : {"ID", "SITUACAO", "PESO", "DATA"})
        view.CreateColumn(QString("col") + field)->SetFieldName(field);
    view.SetStyles(TGridStyleSheet::WindowsStandard());
    view.OnCustomDrawCell = [](TGridView*, TGridCanvas& canvas, const TGridCellViewInfo& info, bool&) {
        if (info.Value("SITUACAO").toString() == "C")
            canvas.FontColor = Qt::red;
    };
    view.resize(800, 600);
    view.show();
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    view.SetDataSource(&source);
    view.repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

double best(int rows, int runs) {
    double ms = 1e12;
    for (int i = 0; i < runs; ++i)
        ms = qMin(ms, resetAndPaint(rows));
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const double thousand = best(1000, 5);
    const double million = best(1000000, 3);
    out << "reset and first paint, 1 000 rows:     " << QString::number(thousand, 'f', 2) << " ms\n";
    out << "reset and first paint, 1 000 000 rows: " << QString::number(million, 'f', 2) << " ms\n";
    out << "grid_million_rows million_to_thousand=" << QString::number(million / qMax(thousand, 0.01), 'f', 2)
        << " million_ms=" << QString::number(million, 'f', 1) << "\n";
    return 0;
}
