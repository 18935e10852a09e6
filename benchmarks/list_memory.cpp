// The list's memory per row: the heap the transfer order list's dataset holds once opened on one
// company's window of many orders, against Qt's QSqlQueryModel holding the same rows of the same
// statement, measured in one run. Run through ./bench list_memory [ORDERS].
#include "SessaoHost.h"
#include "TestDatabase.h"
#include "Volume.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "transfer/U_OrdemTransferenciaSQL.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <cstdio>
#include <malloc.h>
#include <stdexcept>

namespace {

constexpr int Empresa = 5; // the demo group's company without orders of its own
// Both dates go to Gera and to the search, so the generated orders fall inside the window that is
// listed.
const QDate Inicio(2025, 1, 1);
const QDate Fim(2025, 1, 30);

// Bytes of heap in use now, after handing back what is free.
qint64 HeapEmUso() {
    malloc_trim(0);
    // Blocks taken from the arenas and blocks mapped on their own are counted separately, and
    // large buffers are usually mapped, so both are added. mallinfo2 has size_t fields, which do
    // not wrap on heaps of several gigabytes as the int fields of mallinfo can.
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

// All seven situation flags are set, so that no order is left out for its situation and the row
// count can be compared with the number generated.
void Janela(TQuery& q) {
    q.ParamByName("CODIGO_EMPRESA").SetAsFloat(Empresa);
    q.ParamByName("PERIODO").SetAsInteger(1);
    q.ParamByName("DATA_INICIAL").SetAsDate(Inicio);
    q.ParamByName("DATA_FINAL").SetAsDate(Fim);
    for (const char* flag : {"PENDENTE", "LIBERADO_EXPEDICAO", "EXPEDIDO", "EM_TRANSITO", "FECHADO",
                             "CANCELADO", "RECEPCIONADO"})
        q.ParamByName(flag).SetAsInteger(1);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Text that is not a number becomes 0 and is refused below.
    const int pedidos = app.arguments().size() > 1 ? app.arguments()[1].toInt() : 100000;
    if (pedidos <= 0) {
        std::fprintf(stderr, "usage: list_memory [ORDERS]\n");
        return 2;
    }
    try {
        QSqlDatabase conexao = AbreConexaoDoHost("bench");
        BancoNoHost banco("bench");
        TDatabase& database = banco.database;
        Gera(pedidos, Inicio.toString(Qt::ISODate), Fim.toString(Qt::ISODate), QString::number(Empresa), 1);

        TQuery lista(nullptr, "MainTable");
        lista.SetDatabaseName("Data_Base");
        lista.SQL().Assign(OrdemTransferenciaSQL::Lista(database.Dialect()));
        Janela(lista);
        // Taken after the statement and its parameters are in place, so the difference is what
        // Open alone adds.
        const qint64 antesModulo = HeapEmUso();
        lista.Open();
        const qint64 modulo = HeapEmUso() - antesModulo;
        const int linhas = lista.RecordCount();

        const TParsedSql parsed = ParseSqlParams(lista.SQL().Text());
        // The dataset's rows must be freed before the next baseline; freed later, they would be
        // subtracted from the model's figure. The parameters are still read from lista further
        // down.
        lista.Close();
        const qint64 antesQt = HeapEmUso();
        // Declared outside the block because it must still hold the rows when the heap is read;
        // the query itself is moved into it.
        QSqlQueryModel modelo;
        {
            QSqlQuery q(conexao);
            if (!q.prepare(parsed.sql))
                throw std::runtime_error(q.lastError().text().toStdString());
            for (int i = 0; i < parsed.occurrences.size(); ++i)
                q.bindValue(i, lista.ParamByName(parsed.occurrences[i]).BoundValue());
            if (!q.exec())
                throw std::runtime_error(q.lastError().text().toStdString());
            modelo.setQuery(std::move(q));
        }
        // The model may load its rows in batches, so it is asked until none are left. Otherwise it
        // could be measured while holding only part of the result.
        while (modelo.canFetchMore())
            modelo.fetchMore();
        const qint64 qt = HeapEmUso() - antesQt;
        // Equal counts make the two sizes comparable. Since pedidos is above 0, this also ensures
        // that linhas is not 0 in the division below.
        if (modelo.rowCount() != linhas || linhas < pedidos)
            throw std::runtime_error("the list and the model hold different rows");

        // For example, 40,000,000 bytes over 100,000 rows give 400 bytes per row.
        const double porLinha = double(modulo) / linhas;
        std::printf("rows=%d module_bytes=%lld qsqlquerymodel_bytes=%lld\n", linhas, (long long)modulo,
                    (long long)qt);
        std::printf("list_memory bytes_per_row=%.0f ratio_qsqlquerymodel=%.2f\n", porLinha,
                    double(modulo) / qt);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "list_memory: %s\n", e.what());
        return 1;
    }
}
