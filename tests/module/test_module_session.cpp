// The module's life in one process: load, the hand-over of the host's connection and language,
// the exception hook, the clock check before the modal list, and the release at LibExit.
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "data/U_Datamodule_Library.h"
#include "data/U_Funcoes.h"
#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/C_PesquisaGlobal5Report.h"
#include "framework/U_Erro.h"
#include "framework/U_ProcessarContabilizacaoInconsistencia.h"
#include "module/U_Transferencia.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDBHandle.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/lang/TsiLangDispatcher.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TSpeedButton.h"
#include "transfer/U_OrdemTransferencia.h"
#include "transfer/U_OrdemTransferenciaCancelamento.h"
#include "transfer/U_OrdemTransferenciaDetalhe.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTimeZone>
#include <QTimer>
#include <QtTest>
#include <memory>

using Linhas = QList<QVariantList>; // name, c_value, n_value

namespace {

// The "&" letter of a caption (a doubled "&" is a plain one); none when it has no letter.
QChar letraDeAtalho(const QString& texto) {
    for (qsizetype i = 0; i + 1 < texto.size(); ++i) {
        if (texto[i] != '&')
            continue;
        if (texto[i + 1] != '&')
            return texto[i + 1].toLower();
        ++i;
    }
    return {};
}

// The "&" letters of the controls the window shows, by letter; windows inside it count apart.
void letrasDeAtalho(QWidget* pai, QWidget* janela, QMap<QChar, QStringList>& uso) {
    for (QObject* o : pai->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || c->isWindow())
            continue;
        if (c->isVisibleTo(janela)) {
            QStringList textos;
            if (auto* b = qobject_cast<QAbstractButton*>(c))
                textos << b->text();
            else if (auto* l = qobject_cast<QLabel*>(c))
                textos << l->text();
            else if (auto* g = qobject_cast<QGroupBox*>(c))
                textos << g->title();
            else if (auto* t = qobject_cast<QTabBar*>(c))
                for (int i = 0; i < t->count(); ++i)
                    textos << t->tabText(i);
            for (const QString& texto : std::as_const(textos))
                if (const QChar letra = letraDeAtalho(texto); !letra.isNull())
                    uso[letra] << c->objectName() + " \"" + texto + "\"";
        }
        letrasDeAtalho(c, janela, uso);
    }
}

} // namespace

class TestModuleSession : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> db;
    QByteArray conexao;
    TDBHandle handle;

    // Rows the host writes on its own connection before DBSync.
    void escreve(const Linhas& linhas) {
        QSqlQuery q(db->app());
        for (const QVariantList& l : linhas) {
            q.prepare("INSERT INTO morva.morva_session (name, c_value, n_value) VALUES (?, ?, ?)");
            q.addBindValue(l[0]);
            q.addBindValue(l[1]);
            q.addBindValue(l[2]);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
    }
    int linhasDaSessao() {
        QSqlQuery q(db->app());
        q.exec("SELECT count(*) FROM morva.morva_session");
        return q.next() ? q.value(0).toInt() : -1;
    }
    TDatabase* database1() { return DataModule_Library->Database1; }
    int idioma() { return DataModule_Library->siLangDispatcher_Main->ActiveLanguage(); }

private slots:
    void init() {
        if (!TestDatabase::available())
            QSKIP("no test database (run through ./test)");
        db = std::make_unique<TestDatabase>();
        qputenv("MORVA_DB_NAME", db->name().toUtf8());
        conexao = db->connectionName().toUtf8();
        handle = TDBHandle{TDBHandle::Magic, "Default", conexao.constData()};
        Modulo::Carregar();
    }
    void cleanup() {
        if (DataModule_Library)
            Modulo::LibExit();
        RelogioLocal = [] { return QDateTime::currentDateTime(); };
        db.reset();
    }

    void carregaSemBanco() {
        QVERIFY(F_Erro && F_Erro->isHidden());
        QVERIFY(DataModule_Library);
        QVERIFY(!database1()->Connected());
        QCOMPARE(idioma(), 1);
        QVERIFY(!Application()->HasOnException());
        QVERIFY(Application()->MainForm() == nullptr);
    }

    void entrega_data() {
        QTest::addColumn<Linhas>("linhas");
        QTest::addColumn<QStringList>("parametros");
        QTest::addColumn<int>("lingua");
        QTest::addColumn<int>("restam"); // rows left in the session table
        const QVariant nulo = QVariant(QMetaType::fromType<QString>());
        QTest::newRow("sem linhas") << Linhas{} << QStringList{} << 1 << 0;
        QTest::newRow("ordem de n_value")
            << Linhas{{"*BDE*C", "3", 3}, {"*BDE*A", "1", 1}, {"*BDE*B", "2", 2}}
            << QStringList{"A=1", "B=2", "C=3"} << 1 << 0;
        QTest::newRow("duas línguas") << Linhas{{"*BDE*LANGUAGE", "3", 1}, {"*BDE*LANGUAGE", "2", 2}}
                                      << QStringList{"LANGUAGE=3", "LANGUAGE=2"} << 3 << 0;
        QTest::newRow("espanhol") << Linhas{{"*BDE*LANGUAGE", "2", 1}} << QStringList{"LANGUAGE=2"} << 2 << 0;
        QTest::newRow("não é número")
            << Linhas{{"*BDE*LANGUAGE", "x", 1}} << QStringList{"LANGUAGE=x"} << 1 << 0;
        QTest::newRow("vazio") << Linhas{{"*BDE*LANGUAGE", "", 1}} << QStringList{"LANGUAGE="} << 1 << 0;
        QTest::newRow("prefixo repetido")
            << Linhas{{"*BDE*A*BDE*B", "v", 1}} << QStringList{"AB=v"} << 1 << 0;
        QTest::newRow("valor nulo") << Linhas{{"*BDE*USER NAME", nulo, 1}} << QStringList{"USER NAME="} << 1
                                    << 0;
        QTest::newRow("quebra de linha") << Linhas{{"*BDE*X", "a\r\nb", 1}, {"*BDE*LANGUAGE", "3", 2}}
                                         << QStringList{"X=a", "b", "LANGUAGE=3"} << 3 << 0;
        QTest::newRow("prefixo minúsculo")
            << Linhas{{"*bde*LANGUAGE", "3", 1}, {"*BDE*Y", "1", 2}} << QStringList{"Y=1"} << 1 << 1;
    }
    void entrega() {
        QFETCH(Linhas, linhas);
        QFETCH(QStringList, parametros);
        QFETCH(int, lingua);
        QFETCH(int, restam);
        escreve(linhas);
        Modulo::DBSync(0, &handle, 0);
        QCOMPARE(database1()->Params().Lines(), parametros);
        QCOMPARE(idioma(), lingua);
        QCOMPARE(linhasDaSessao(), restam);
        QVERIFY(database1()->Attached());
        QVERIFY(Application()->HasOnException());
    }

    // A second hand-over without fresh rows empties the list and falls back to Portuguese; the
    // attachment works all the same and nothing of the after-connect steps ever runs.
    void segundaEntregaSemLinhas() {
        escreve({{"*BDE*LANGUAGE", "3", 1}, {"*BDE*DEFAULT COMPANY", "7", 2}});
        Modulo::DBSync(0, &handle, 0);
        QCOMPARE(idioma(), 3);
        Modulo::DBSync(0, &handle, 0);
        QVERIFY(database1()->Params().Lines().isEmpty());
        QCOMPARE(idioma(), 1);
        QCOMPARE(EmpresaAtual().toInt(), 0); // the host set none and DEFAULT COMPANY was not applied
        QVERIFY(db->app().isOpen());
    }

    // A refused hand-over leaves none of its rows for the next one to read with its own.
    void handleDeOutraSessaoRecusado() {
        escreve({{"*BDE*LANGUAGE", "3", 1}, {"OUTRA", "x", 2}});
        TDBHandle outra{TDBHandle::Magic, "Outra", conexao.constData()};
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, Modulo::DBSync(0, &outra, 0));
        QVERIFY(db->app().isOpen());
        QCOMPARE(linhasDaSessao(), 1);
        escreve({{"*BDE*LANGUAGE", "2", 1}});
        Modulo::DBSync(0, &handle, 0);
        QCOMPARE(idioma(), 2);
    }

    void erroAntesDoDBSyncVaiParaExibicaoPadrao() {
        ScriptedDialogs caixas;
        TSpeedButton botao;
        botao.OnClick = [](QObject*) { throw EDatabaseError("falhou antes"); };
        botao.Click();
        QCOMPARE(caixas.Texts(), QStringList{"falhou antes"});
    }

    // After DBSync an error of a handler is shown by the error form with the server's translation;
    // a silent abort shows nothing.
    void erroDepoisDoDBSyncVaiParaFormDeErro() {
        Modulo::DBSync(0, &handle, 0);
        ScriptedDialogs caixas;
        TSpeedButton botao;
        int mostrado = 0;
        QString memo;
        botao.OnClick = [](QObject*) { throw EDatabaseError("ERROR:  registro bloqueado"); };
        QTimer::singleShot(0, [&] {
            if (F_Erro->isVisible()) {
                ++mostrado;
                memo = F_Erro->Memo1->toPlainText();
                F_Erro->SpeedButton1->Click();
            }
        });
        botao.Click();
        QCOMPARE(mostrado, 1);
        QVERIFY(memo.contains("bloqueado"));
        QVERIFY(!memo.contains("ERROR:"));
        QCOMPARE(F_Erro->sMensagemTecnica, QString("ERROR:  registro bloqueado"));

        botao.OnClick = [](QObject*) { Abort(); };
        botao.Click();
        QVERIFY(F_Erro->isHidden());
        QCOMPARE(caixas.Count(), 0);
    }

    void libExitSoltaOGancho() {
        Modulo::DBSync(0, &handle, 0);
        Modulo::LibExit();
        QVERIFY(!F_Erro && !DataModule_Library);
        QVERIFY(!Application()->HasOnException());
        ScriptedDialogs caixas;
        TSpeedButton botao;
        botao.OnClick = [](QObject*) { throw Exception("depois do LibExit"); };
        botao.Click();
        QCOMPARE(caixas.Texts(), QStringList{"depois do LibExit"});
    }

    // The global forms are made through the form-creation path (their creation handlers ran), and
    // an export called after LibExit says so instead of using what is gone.
    void globaisCriadasEExportacoesDepoisDoLibExit() {
        for (TForm* global : QList<TForm*>{F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
                                           F_PesquisaGlobal5Report, F_Erro}) {
            QVERIFY(global);
            QVERIFY2(global->CreatedWhole(), global->metaObject()->className());
            QVERIFY(global->isHidden());
        }
        QVERIFY(Application()->MainForm() == nullptr);
        Modulo::LibExit();
        for (const auto& exportada : QList<std::function<void()>>{
                 [this] { Modulo::DBSync(0, &handle, 0); }, [] { Modulo::Ex_F_OrdemTransferencia(0, 1); },
                 [] { Modulo::Ex_F_OrdemTransferencia(0, 0); }}) {
            try {
                exportada();
                QFAIL("an export after LibExit went on");
            } catch (const Exception& e) {
                QVERIFY2(e.Message().contains("LibExit"), qPrintable(e.Message()));
            }
        }
        QVERIFY(!F_OrdemTransferencia);
    }

    // The non-modal list, once closed, goes with its rows instead of waiting hidden for the unload.
    void naoModalFechadaELiberada() {
        Modulo::DBSync(0, &handle, 0);
        ScriptedDialogs caixas;
        Modulo::Ex_F_OrdemTransferencia(0, 0);
        const QPointer<QWidget> form = F_OrdemTransferencia;
        QVERIFY(form && form->isVisible());
        F_OrdemTransferencia->B_Sair->Click();
        QTRY_VERIFY(form.isNull());
        QVERIFY(!F_OrdemTransferencia);
        QCOMPARE(caixas.Count(), 0);
    }

    // Within each window every "&" letter is one key only, in each language.
    void atalhosUnicosPorJanela_data() {
        QTest::addColumn<int>("lingua");
        QTest::newRow("Portuguese") << 1;
        QTest::newRow("Spanish") << 2;
        QTest::newRow("English") << 3;
    }
    void atalhosUnicosPorJanela() {
        QFETCH(int, lingua);
        Modulo::DBSync(0, &handle, 0);
        ScriptedDialogs caixas;
        Application()->CreateForm(F_OrdemTransferencia);
        TF_OrdemTransferencia* lista = F_OrdemTransferencia;
        auto* cancelamento = TForm::Create<TF_OrdemTransferenciaCancelamento>(lista);
        Application()->CreateForm(F_ProcessarContabilizacaoInconsistencia);
        const QList<TForm*> janelas{F_PesquisaGlobal,
                                    F_PesquisaGlobal2,
                                    F_PesquisaGlobal5,
                                    F_PesquisaGlobal5Report,
                                    F_Erro,
                                    lista,
                                    F_OrdemTransferenciaDetalhe,
                                    cancelamento,
                                    F_ProcessarContabilizacaoInconsistencia};
        DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(lingua);
        QCoreApplication::processEvents();
        for (TForm* janela : janelas) {
            QVERIFY(janela);
            QMap<QChar, QStringList> uso;
            letrasDeAtalho(janela, janela, uso);
            for (auto it = uso.cbegin(); it != uso.cend(); ++it)
                QVERIFY2(it.value().size() == 1,
                         qPrintable(janela->objectName() + ": " + it.value().join(", ")));
        }
        QCOMPARE(caixas.Count(), 0);
        F_ProcessarContabilizacaoInconsistencia->Free();
        F_ProcessarContabilizacaoInconsistencia = nullptr;
        lista->Free();
    }

    void relogios_data() {
        QTest::addColumn<qint64>("segundos"); // local minus server
        QTest::addColumn<bool>("divergem");
        QTest::newRow("iguais") << qint64(0) << false;
        QTest::newRow("três horas à frente") << qint64(3 * 3600) << false;
        QTest::newRow("três horas atrás") << qint64(-3 * 3600) << false;
        QTest::newRow("um segundo a mais à frente") << qint64(3 * 3600 + 1) << true;
        QTest::newRow("um segundo a mais atrás") << qint64(-3 * 3600 - 1) << true;
    }
    void relogios() {
        QFETCH(qint64, segundos);
        QFETCH(bool, divergem);
        const QDateTime servidor(QDate(2026, 12, 15), QTime(10, 0), QTimeZone::utc());
        QCOMPARE(Modulo::RelogiosDivergem(servidor, servidor.addSecs(segundos)), divergem);
        // The same instants written in another zone compare the same.
        const QDateTime local = servidor.addSecs(segundos).toTimeZone(QTimeZone("America/Sao_Paulo"));
        QCOMPARE(Modulo::RelogiosDivergem(servidor, local), divergem);
        // The server read while the local clock moved on by a second: only what no moment of
        // that wait explains counts.
        QCOMPARE(Modulo::RelogiosDivergem(servidor, servidor.addSecs(segundos - 1), servidor.addSecs(segundos + 1)),
                 false);
    }

    // The modal check at the edge, on the real server clock: exactly three hours either way opens
    // the list every time, one second more never does, whatever zone the host's session is in.
    void relogioNoLimite_data() {
        QTest::addColumn<QString>("zona");
        QTest::addColumn<qint64>("segundos"); // local minus server
        QTest::addColumn<bool>("divergem");
        for (const char* zona : {"UTC", "America/Sao_Paulo", "Asia/Kathmandu"}) {
            const QString z = QString::fromLatin1(zona);
            QTest::addRow("%s, três horas à frente", zona) << z << qint64(3 * 3600) << false;
            QTest::addRow("%s, três horas atrás", zona) << z << qint64(-3 * 3600) << false;
            QTest::addRow("%s, um segundo a mais à frente", zona) << z << qint64(3 * 3600 + 1) << true;
            QTest::addRow("%s, um segundo a mais atrás", zona) << z << qint64(-3 * 3600 - 1) << true;
        }
    }
    void relogioNoLimite() {
        QFETCH(QString, zona);
        QFETCH(qint64, segundos);
        QFETCH(bool, divergem);
        Modulo::DBSync(0, &handle, 0);
        QSqlQuery host(db->app());
        QVERIFY(host.exec("SET TimeZone = '" + zona + "'"));
        RelogioLocal = [segundos] { return QDateTime::currentDateTime().addSecs(segundos); };
        for (int vez = 0; vez < 3; ++vez) {
            ScriptedDialogs caixas;
            bool abriu = false;
            if (!divergem)
                QTimer::singleShot(0, [&] {
                    abriu = F_OrdemTransferencia && F_OrdemTransferencia->isVisible();
                    if (F_OrdemTransferencia)
                        F_OrdemTransferencia->Close();
                });
            Modulo::Ex_F_OrdemTransferencia(0, 1);
            QCOMPARE(abriu, !divergem);
            QCOMPARE(caixas.Count(), divergem ? 1 : 0);
        }
    }

    // Modal: the clocks are compared first; too far apart, a warning and no window.
    void modalComRelogioDistante() {
        Modulo::DBSync(0, &handle, 0);
        RelogioLocal = [] { return QDateTime::currentDateTime().addSecs(5 * 3600); };
        ScriptedDialogs caixas;
        Modulo::Ex_F_OrdemTransferencia(0, 1);
        QCOMPARE(caixas.Texts(), QStringList{"Data/hora do servidor é muito diferente do computador local."});
        QCOMPARE(caixas.Boxes().first().kind, Dialogs::Kind::Warning);
        QVERIFY(!F_OrdemTransferencia);
    }

    // Without DBSync the module connects by itself and the modal list opens; it is released when
    // the user closes it.
    void modalSemDBSyncAbreERelease() {
        ScriptedDialogs caixas;
        bool visivel = false;
        QPointer<QWidget> form;
        QTimer::singleShot(0, [&] {
            form = F_OrdemTransferencia;
            visivel = F_OrdemTransferencia && F_OrdemTransferencia->isVisible();
            if (F_OrdemTransferencia)
                F_OrdemTransferencia->Close();
        });
        Modulo::Ex_F_OrdemTransferencia(0, 1);
        QVERIFY(visivel);
        QVERIFY(database1()->Connected() && !database1()->Attached());
        QCOMPARE(caixas.Count(), 0);
        QVERIFY(!F_OrdemTransferencia);
        QVERIFY(form.isNull());
    }

    // After the hand-over the list's show costs the session one exchange with the server: its
    // reads leave before the window is made and the show's opens take their answers. The modal
    // list adds the clock check.
    void aberturaNumaTroca_data() {
        QTest::addColumn<int>("modal");
        QTest::addColumn<int>("trocas");
        QTest::newRow("não modal") << 0 << 1;
        QTest::newRow("modal") << 1 << 2;
    }
    void aberturaNumaTroca() {
        QFETCH(int, modal);
        QFETCH(int, trocas);
        Modulo::DBSync(0, &handle, 0);
        const quint64 antes = database1()->Exchanges();
        ScriptedDialogs caixas;
        quint64 aberta = 0;
        bool aberto = false;
        const auto confere = [&] {
            aberta = database1()->Exchanges() - antes;
            aberto = F_OrdemTransferencia && F_OrdemTransferencia->isVisible() &&
                     F_OrdemTransferencia->MainTable->Active() && F_OrdemTransferencia->Q_Empresa->Active();
        };
        if (modal)
            QTimer::singleShot(0, [&] {
                confere();
                if (F_OrdemTransferencia)
                    F_OrdemTransferencia->Close();
            });
        Modulo::Ex_F_OrdemTransferencia(0, static_cast<unsigned char>(modal));
        if (!modal) {
            confere();
            F_OrdemTransferencia->Free();
        }
        QVERIFY(aberto);
        QCOMPARE(aberta, quint64(trocas));
        QCOMPARE(caixas.Count(), 0);
    }

    void naoModalNaoConfereRelogio() {
        Modulo::DBSync(0, &handle, 0);
        RelogioLocal = [] { return QDateTime::currentDateTime().addDays(-2); };
        ScriptedDialogs caixas;
        Modulo::Ex_F_OrdemTransferencia(0, 0);
        QVERIFY(F_OrdemTransferencia && F_OrdemTransferencia->isVisible());
        QCOMPARE(caixas.Count(), 0);
        QCOMPARE(Application()->MainForm(), static_cast<QWidget*>(F_OrdemTransferencia));
        F_OrdemTransferencia->Free();
        QVERIFY(!F_OrdemTransferencia); // the reference names the form only while it exists
    }
};

QTEST_MAIN(TestModuleSession)
#include "test_module_session.moc"
