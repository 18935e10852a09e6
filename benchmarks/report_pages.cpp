// The listing of a long list in the preview: the pages laid out (with the progress the clerk may
// stop), then pages brought into sight one after the other from the first to the last (at most
// Folheadas of them, evenly spread), as a clerk paging through it would. Prints the rows, the pages, the
// seconds of each step and how far the process's peak resident memory grew over the list already in memory.
// Run through ./bench report_pages [ROWS].
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include "framework/U_Listagem5.h"
#include "platform/db/TDataSource.h"
#include "platform/report/TQRPageView.h"
#include "platform/report/TQRPreview.h"
#include "platform/ui/TGridView.h"
#include "tests/platform/grid/MemoryDataSet.h"

namespace {

// A figure of /proc/self/status, in kB.
qint64 Status(const char* key) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Starts the peak resident size over from the current one.
void ResetPeak() {
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Pages brought into sight after the layout.
constexpr int Folheadas = 400;

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int rows = app.arguments().size() > 1 ? app.arguments()[1].toInt() : 200000;
    if (rows <= 0) {
        out << "usage: report_pages [ROWS]\n";
        return 2;
    }

    // The transfer order list's columns: number, date, situation, origin and destination, weight
    // and value; other companies' names and notes of different lengths.
    QList<QVariantList> data;
    data.reserve(rows);
    static const char* const empresas[] = {"Matriz Curitiba", "Filial Joinville", "Depósito Maringá",
                                           "Filial Londrina"};
    for (int i = 0; i < rows; ++i)
        data.append({i + 1, QDate(2025, 1, 1).addDays(i % 30), QString(i % 9 == 0 ? "C" : "P"),
                     QString::fromUtf8(empresas[i % 4]), QString::fromUtf8(empresas[(i + 1) % 4]),
                     1000.0 + i * 0.125, 25.5 * (i % 400),
                     QString("Pedido %1 do cliente %2").arg(i * 7).arg(i % 977)});
    MemoryDataSet lista({{"ID_ORDEM_TRANSFERENCIA", ftInteger},
                         {"DATA_EMISSAO", ftDate},
                         {"SITUACAO", ftString},
                         {"ORIGEM", ftString},
                         {"DESTINO", ftString},
                         {"PESO", ftFloat},
                         {"VALOR", ftFloat},
                         {"OBSERVACAO", ftString}},
                        data);
    data.clear();
    lista.Open();
    TDataSource source;
    source.SetDataSet(&lista);
    TGridView grade;
    const QList<QPair<const char*, int>> colunas{{"ID_ORDEM_TRANSFERENCIA", 60},
                                                 {"DATA_EMISSAO", 70},
                                                 {"SITUACAO", 30},
                                                 {"ORIGEM", 120},
                                                 {"DESTINO", 120},
                                                 {"PESO", 70},
                                                 {"VALOR", 70},
                                                 {"OBSERVACAO", 150}};
    for (const auto& [campo, largura] : colunas) {
        TGridColumn* c = grade.CreateColumn(QString("col") + campo);
        c->SetFieldName(campo);
        c->SetCaption(campo);
        c->SetWidth(largura);
    }
    grade.SetDataSource(&source);

    TF_Listagem5 listagem;
    listagem.LeLogotipo = nullptr;
    listagem.CriaRelatorio(&grade);
    listagem.SetTitulo("Listagem Ordens de Transferência");

    const qint64 antes = Status("VmRSS:");
    ResetPeak();
    QElapsedTimer clock;
    clock.start();
    TQRPreview preview(&listagem);
    if (!preview.Prepare()) {
        out << "report_pages: stopped\n";
        return 1;
    }
    const double preparar = clock.nsecsElapsed() / 1e9;
    const int paginas = preview.PageCount();

    preview.resize(1000, 800);
    preview.show();
    QApplication::processEvents();
    clock.restart();
    const int vistas = qMin(paginas, Folheadas);
    for (int i = 0; i < vistas; ++i) {
        preview.Paginas->SetCurrentPage(1 + int(qint64(i) * (paginas - 1) / qMax(1, vistas - 1)));
        preview.Paginas->viewport()->repaint();
    }
    const double folhear = clock.nsecsElapsed() / 1e9;
    const qint64 pico = Status("VmHWM:");

    out << "rows=" << rows << " pages=" << paginas << " resident_before_mb=" << antes / 1024
        << " pages_kept=" << preview.Paginas->PagesKept() << "\n";
    out << "report_pages rows=" << rows << " pages=" << paginas
        << " prepare_seconds=" << QString::number(preparar, 'f', 2) << " pages_seen=" << vistas
        << " seconds_per_page_seen=" << QString::number(folhear / qMax(1, vistas), 'f', 3)
        << " peak_rss_growth_mb=" << QString::number((pico - antes) / 1024.0, 'f', 1) << "\n";
    return 0;
}
