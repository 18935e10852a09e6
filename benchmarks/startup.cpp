// Starting the transfer order window as the host does: the library loaded, DBSync run with the
// host's connection and session rows, and the list window shown with the demo group's orders, their
// rows painted, against a bare Qt dialog with a table of the same orders started the same way on
// the same connection, alternately, in one run. With CROWD, the group first gets that many orders of
// other companies inside the same 30 days. Run through ./bench startup [ROUNDS [CROWD]].
#include "LinhasPintadas.h"
#include "Mediana.h"
#include "SessaoHost.h"
#include "TestDatabase.h"
#include "Volume.h"
#include "platform/db/TDBHandle.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLibrary>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

const char* const Conexao = "host";
constexpr int Empresa = 1;

// The host's session and the parameter rows it writes before each DBSync.
void PreparaSessao(QSqlDatabase& db) {
    PreparaSessaoDoHost(db, Empresa, ParametrosDoHost(db.userName(), Empresa));
}

// A shown table with rows, exposed on the screen.
bool TabelaPronta(QWidget* janela) {
    if (!janela || !janela->isVisible())
        return false;
    for (const QTableView* t : janela->findChildren<QTableView*>())
        if (t->model() && t->model()->rowCount() > 0)
            return true;
    return false;
}

QWidget* JanelaDoModulo() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "F_OrdemTransferencia" && w->isVisible())
            return w;
    return nullptr;
}

double Modulo(QSqlDatabase& db) {
    PreparaSessao(db);
    const LinhasPintadas pintura;
    QElapsedTimer t;
    t.start();
    QLibrary biblioteca(QStringLiteral(MODULE_LIBRARY));
    if (!biblioteca.load())
        throw std::runtime_error(biblioteca.errorString().toStdString());
    auto dbSync = reinterpret_cast<void (*)(int, void*, int)>(biblioteca.resolve("DBSync"));
    auto abre = reinterpret_cast<void (*)(int, unsigned char)>(biblioteca.resolve("Ex_F_OrdemTransferencia"));
    auto sai = reinterpret_cast<void (*)()>(biblioteca.resolve("LibExit"));
    if (!dbSync || !abre || !sai)
        throw std::runtime_error("the library does not export its three functions");
    static TDBHandle handle;
    handle.connectionName = Conexao;
    dbSync(0, &handle, 0);
    abre(0, 0);
    if (!QTest::qWaitFor([&] { return TabelaPronta(JanelaDoModulo()) && pintura.Pintou(); }, 30000))
        throw std::runtime_error("the transfer order list did not show its orders");
    const double ms = t.nsecsElapsed() / 1e6;
    sai();
    if (!biblioteca.unload())
        throw std::runtime_error("the library did not unload");
    return ms;
}

double Bare(QSqlDatabase& db) {
    PreparaSessao(db);
    ExecutaNoHost(db, "DELETE FROM morva.morva_session");
    const LinhasPintadas pintura;
    QElapsedTimer t;
    t.start();
    QDialog janela;
    auto* layout = new QVBoxLayout(&janela);
    auto* tabela = new QTableView(&janela);
    layout->addWidget(tabela);
    QSqlQueryModel modelo;
    // The orders the list shows first: the company's of the 30 days up to today.
    modelo.setQuery(QString("SELECT * FROM morva_pcp.ordem_transferencia "
                            "WHERE (codigo_empresa = %1 OR codigo_empresa_destino = %1) "
                            "AND data_embarque BETWEEN current_date - 30 AND current_date ORDER BY 1")
                        .arg(Empresa),
                    db);
    if (modelo.lastError().isValid())
        throw std::runtime_error(modelo.lastError().text().toStdString());
    tabela->setModel(&modelo);
    janela.resize(900, 600);
    janela.show();
    if (!QTest::qWaitFor([&] { return TabelaPronta(&janela) && pintura.Pintou(); }, 30000))
        throw std::runtime_error("the bare dialog did not show its rows");
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    // Without a display the windows are drawn offscreen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rodadas = app.arguments().size() > 1 ? app.arguments()[1].toInt() : 7;
    const int multidao = app.arguments().size() > 2 ? app.arguments()[2].toInt() : 0;
    if (rodadas <= 0 || multidao < 0) {
        std::fprintf(stderr, "usage: startup [ROUNDS [CROWD]]\n");
        return 2;
    }
    try {
        if (multidao > 0)
            GeraNoGrupo(multidao);
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", Conexao);
        db.setHostName(TestDatabase::env("MORVA_DB_HOST"));
        db.setPort(TestDatabase::env("MORVA_DB_PORT", "5432").toInt());
        db.setDatabaseName(TestDatabase::env("MORVA_DB_NAME"));
        db.setUserName(TestDatabase::env("MORVA_DB_USER", "morva_app"));
        db.setPassword(TestDatabase::env("MORVA_DB_PASSWORD"));
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        // One of each first: files and fonts read once belong to neither side.
        Bare(db);
        Modulo(db);
        std::vector<double> modulo, bare;
        for (int i = 0; i < rodadas; ++i) {
            modulo.push_back(Modulo(db));
            bare.push_back(Bare(db));
            std::printf("round %d module_ms=%.1f bare_ms=%.1f\n", i + 1, modulo.back(), bare.back());
            std::fflush(stdout);
        }
        const double m = Mediana(modulo), b = Mediana(bare);
        std::printf("startup ratio_bare=%.2f module_ms=%.1f crowd=%d\n", m / b, m, multidao);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "startup: %s\n", e.what());
        return 1;
    }
}
