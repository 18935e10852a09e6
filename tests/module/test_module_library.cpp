// libtransferencia.so as the host uses it: its exports, then load, DBSync, the list in both
// display modes, LibExit and unload in a process with its own application, leaving nothing behind.
#include "TestDatabase.h"
#include "module/transferencia.h"
#include "platform/db/TDBHandle.h"

#include <QApplication>
#include <QLibrary>
#include <QPointer>
#include <QProcess>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

// Drives the built library from outside, as a program that knows only its file and its symbol
// names. One test reads the dynamic symbol table with nm; the other loads the library, hands it a
// database connection, opens its window non-modally and modally, then shuts it down and unloads
// it. The widget count taken before loading is compared with the one after unloading, so a widget
// left over on either side of the cycle fails the test.
class TestModuleLibrary : public QObject {
    Q_OBJECT

    static QWidget* janela(const QString& nome) {
        // Hidden windows are in this list too, so a null result means that no such top-level
        // window exists, not that it is out of sight.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == nome)
                return w;
        return nullptr;
    }

private slots:
    // Three functions and the version text, nothing else of the module's code.
    void exportaApenasAsTresFuncoes() {
        QProcess nm;
        nm.start("nm", {"-D", "--defined-only", TRANSFERENCIA_LIB});
        QVERIFY(nm.waitForFinished(30000));
        QStringList funcoes;
        QStringList dados;
        for (const QString& linha : QString::fromUtf8(nm.readAllStandardOutput()).split('\n')) {
            const QStringList partes = linha.split(' ', Qt::SkipEmptyParts);
            // A defined symbol is printed as address, type letter and name. Names with a leading
            // underscore are passed over, which covers toolchain symbols such as _init and also
            // mangled C++ names.
            if (partes.size() != 3 || partes[2].startsWith('_'))
                continue;
            if (partes[1] == "T" || partes[1] == "W")
                funcoes << partes[2];
            else if (QStringList{"D", "R", "B", "V"}.contains(partes[1]))
                dados << partes[2];
        }
        // Sorted so that the comparison does not depend on the order in which nm prints the
        // symbols.
        funcoes.sort();
        QCOMPARE(funcoes, (QStringList{"DBSync", "Ex_F_OrdemTransferencia", "LibExit"}));
        QCOMPARE(dados, QStringList{"TransferenciaVersao"});
    }

    void cicloDeVida() {
        if (!TestDatabase::available())
            QSKIP("no test database (run through ./test)");
        TestDatabase db;
        const QByteArray conexao = db.connectionName().toUtf8();
        static TDBHandle handle;
        // The handle keeps only a pointer into conexao's buffer, so conexao must stay alive and
        // unchanged while the library may read the name.
        handle.connectionName = conexao.constData();
        {
            QSqlQuery q(db.app());
            QVERIFY(q.exec("INSERT INTO morva.morva_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '3', 1)"));
        }
        const int widgetsAntes = QApplication::allWidgets().size();

        QLibrary biblioteca(TRANSFERENCIA_LIB);
        QVERIFY2(biblioteca.load(), qPrintable(biblioteca.errorString()));
        // resolve returns a bare address, so the compiler cannot check these signatures; they must
        // be kept equal to the library's own by hand.
        auto dbSync = reinterpret_cast<void (*)(int, void*, int)>(biblioteca.resolve("DBSync"));
        auto exForm = reinterpret_cast<void (*)(int, unsigned char)>(biblioteca.resolve("Ex_F_OrdemTransferencia"));
        auto libExit = reinterpret_cast<void (*)()>(biblioteca.resolve("LibExit"));
        QVERIFY(dbSync && exForm && libExit);
        // For a data symbol resolve gives the address of the data itself, so the text is read
        // directly from there, up to its terminating zero. The pointer is good only while the
        // library is loaded.
        const auto* versao = reinterpret_cast<const char*>(biblioteca.resolve("TransferenciaVersao"));
        QVERIFY(versao);
        QCOMPARE(QByteArray(versao), QByteArray(TRANSFERENCIA_VERSAO));
        QVERIFY(!janela("F_Erro")); // made with the first error it shows

        dbSync(0, &handle, 0);
        {
            QSqlQuery q(db.app());
            QVERIFY(q.exec("SELECT count(*) FROM morva.morva_session") && q.next());
            QCOMPARE(q.value(0).toInt(), 0); // the rows were taken over
        }

        exForm(0, 0);
        QPointer<QWidget> naoModal = janela("F_OrdemTransferencia");
        QVERIFY(naoModal && naoModal->isVisible());

        QPointer<QWidget> modal;
        QString nomeModal;
        // Queued before the modal call because that call returns only once its window is closed;
        // the timer fires in the event loop running inside it. The window is picked by its
        // modality, since the non-modal one is open under the same object name.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowModality() == Qt::ApplicationModal)
                    modal = w;
            if (modal) {
                // Copied before closing, as the widget may be gone by the time the name is
                // compared. It stays empty if no modal window was found, and the comparison then
                // fails.
                nomeModal = modal->objectName();
                modal->close();
            }
        });
        exForm(0, 1);
        QCOMPARE(nomeModal, QString("F_OrdemTransferencia"));
        // Deferred deletions normally wait for control to return to the event loop, which does not
        // happen inside this test, so they are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(modal.isNull()); // released after the modal display
        QVERIFY(!naoModal.isNull());

        // LibExit has to come before the unload, while the library's code is still mapped.
        libExit();
        QVERIFY(!janela("F_Erro"));
        QVERIFY(db.app().isOpen()); // the host's connection stays open
        QVERIFY(biblioteca.unload());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(naoModal.isNull()); // gone with the module's application object
        QCOMPARE(QApplication::allWidgets().size(), widgetsAntes);
    }
};

// The windows need a full QApplication, which this macro creates before the library is loaded.
QTEST_MAIN(TestModuleLibrary)
#include "test_module_library.moc"
