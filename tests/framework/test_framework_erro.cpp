// The error form as the application's exception hook: the server's translation shown with the raw
// message kept and copied, and errors of the online accounting listing and always clearing their
// inconsistencies instead.
#include "FrameworkTest.h"
#include "ScriptedDialogs.h"
#include "framework/U_Erro.h"
#include "framework/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/TGridView.h"
#include "platform/ui/TSpeedButton.h"

#include <QClipboard>
#include <QPlainTextEdit>
#include <memory>

namespace {

QString copied(const QString& shown, const QString& technical) {
    QString s = shown;
    s.replace("\n", "\r\n");
    return "****** Mensagem Exibida ******\r\n" + s + "\r\n\r\n****** Mensagem Técnica ******\r\n" +
           technical + "\r\n";
}

} // namespace

class TestErro : public QObject {
    Q_OBJECT
    std::unique_ptr<Banco> banco;
    std::unique_ptr<ScriptedDialogs> dialogs;

    // Raises message from a guarded handler, as a click would; the error form, when it shows, is
    // closed with Enter in its memo. Answers whether the error form was shown.
    bool raise(const QString& message, const QString& code = {}) {
        Quando close([] { return F_Erro->Modal() && F_Erro->isVisible(); },
                     [] {
                         activate(F_Erro);
                         F_Erro->Memo1->setFocus();
                         press(Qt::Key_Return);
                     });
        Application()->Guard(nullptr, [&] { throw EDatabaseError(message, code); });
        QApplication::processEvents();
        return close.Ran();
    }

    // Adds an inconsistency to the accounting package's list of this session.
    void inconsistencia(int empresa, const QString& especie) {
        banco->exec(
            QString("SELECT pkg_inconsistencia_contabil.adiciona_inconsistencia(%1, DATE '2024-03-05', "
                    "7, '%2', '123', 'Conta contábil não informada')")
                .arg(empresa)
                .arg(especie));
    }
    int rows(const QString& table) const {
        return banco->scalar("SELECT count(*) FROM morva_fis." + table).toInt();
    }

private slots:
    void init() {
        banco = std::make_unique<Banco>();
        dialogs = std::make_unique<ScriptedDialogs>();
        F_Erro = new TF_Erro();
        Application()->SetOnException(F_Erro,
                                      [](QObject* s, const Exception& e) { F_Erro->Translate(s, e); });
    }
    void cleanup() {
        Application()->ClearOnException();
        delete F_Erro;
        F_Erro = nullptr;
        dialogs.reset();
        banco.reset();
    }

    void ordinaryErrorShowsTheTranslation_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("one line") << "ERROR:  O pedido 12 já foi liberado"
                                  << QStringList{"O pedido 12 já foi liberado"};
        QTest::newRow("several lines") << "Primeira linha\r\nSegunda linha\nTerceira"
                                       << QStringList{"Primeira linha", "Segunda linha", "Terceira"};
        QTest::newRow("marker in lower case") << "ctb_online: falha" << QStringList{"ctb_online: falha"};
    }
    void ordinaryErrorShowsTheTranslation() {
        QFETCH(QString, raw);
        QFETCH(QStringList, lines);
        QVERIFY(raise(raw));
        QCOMPARE(F_Erro->Memo1->toPlainText().split('\n'), lines);
        QCOMPARE(F_Erro->Memo1->document()->blockCount(), lines.size());
        QCOMPARE(F_Erro->sMensagemTecnica, raw);

        F_Erro->Copiarinformaestcnicas1Click(nullptr);
        QCOMPARE(QGuiApplication::clipboard()->text(), copied(lines.join('\n'), raw));
        QCOMPARE(dialogs->Count(), 0);
    }

    // The form never shows an empty box: when the database cannot translate, the raw message is
    // shown; a lost connection, said by the error itself or by the failed translation, shows what
    // the user can do.
    void untranslatedErrorsStillSaySomething_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("translatable"); // the translation function is there
        QTest::addColumn<QString>("shown");
        const QString perdida =
            QStringLiteral("A conexão com o banco de dados foi perdida. Feche a janela e entre novamente.");
        QTest::newRow("translation fails") << "valor fora da faixa"
                                           << "" << false << "valor fora da faixa";
        QTest::newRow("session ended by the server") << "terminating connection due to administrator command"
                                                     << "57P01" << true << perdida;
        QTest::newRow("connection failure") << "could not send data to server"
                                            << "08006" << false << perdida;
        QTest::newRow("driver: database not open") << "Driver not loaded: database not open"
                                                   << "" << false << perdida;
    }
    void untranslatedErrorsStillSaySomething() {
        QFETCH(QString, raw);
        QFETCH(QString, code);
        QFETCH(bool, translatable);
        QFETCH(QString, shown);
        if (!translatable)
            banco->db.exec("ALTER FUNCTION pkg_erro.mensagem_erro(text) RENAME TO mensagem_erro_fora");
        QVERIFY(raise(raw, code));
        QCOMPARE(F_Erro->Memo1->toPlainText(), shown);
        QCOMPARE(F_Erro->sMensagemTecnica, raw);
        QCOMPARE(dialogs->Count(), 0);
    }

    void copyBeforeAnyError() {
        F_Erro->Copiarinformaestcnicas1Click(nullptr);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString("****** Mensagem Exibida ******\r\n\r\n\r\n****** Mensagem Técnica ******\r\n\r\n"));
    }

    void secondErrorOverwritesTheFirst() {
        QVERIFY(raise("Primeiro erro\nem duas linhas"));
        QVERIFY(raise("Segundo erro"));
        QCOMPARE(F_Erro->Memo1->toPlainText(), QString("Segundo erro"));
        QCOMPARE(F_Erro->sMensagemTecnica, QString("Segundo erro"));
    }

    void silentAbortNeverReachesTheForm() {
        Quando errorForm([] { return F_Erro->isVisible(); }, [] { F_Erro->SetModalResult(mrOk); });
        QVERIFY(!Application()->Guard(nullptr, [] { Abort(); }));
        QApplication::processEvents();
        QVERIFY(!errorForm.Ran());
        QCOMPARE(F_Erro->sMensagemTecnica, QString());
        QCOMPARE(dialogs->Count(), 0);
    }

    // The accounting's inconsistencies are recorded, listed when there are any, and cleared.
    void accountingErrorListsAndClears_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("two inconsistencies") << 2;
        QTest::newRow("none") << 0;
    }
    void accountingErrorListsAndClears() {
        QFETCH(int, count);
        for (int i = 0; i < count; ++i)
            inconsistencia(1, i ? "NFE" : "CTE");
        int listed = -1;
        QString footer;
        QPointer<TF_ProcessarContabilizacaoInconsistencia> lista;
        const auto listing = [] {
            return F_ProcessarContabilizacaoInconsistencia &&
                   F_ProcessarContabilizacaoInconsistencia->Modal();
        };
        Quando close(listing, [&] {
            lista = F_ProcessarContabilizacaoInconsistencia;
            listed = lista->Q_Inconsistencia->RecordCount();
            footer = lista->cxGrid1DBTableView1->FooterText(lista->cxGrid1DBTableView1CODIGO_EMPRESA);
            lista->B_Sair->Click();
        });
        Quando errorForm([] { return F_Erro->isVisible(); }, [] { F_Erro->SetModalResult(mrOk); });

        Application()->Guard(nullptr,
                             [] { throw EDatabaseError("ORA-20100: CTB_ONLINE: lançamento sem conta"); });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();

        QCOMPARE(listed, count ? count : -1);
        QCOMPARE(close.Ran(), count > 0);
        if (count)
            QCOMPARE(footer, QString("Total:%1").arg(count));
        QVERIFY(!errorForm.Ran());
        QVERIFY(F_ProcessarContabilizacaoInconsistencia == nullptr);
        QTRY_VERIFY(lista.isNull());
        QCOMPARE(rows("inconsistencia_contabilizacao"), 0);
        QCOMPARE(rows("inconsistencia_sessao"), 0);
        QCOMPARE(dialogs->Count(), 0);
    }

    // A failure while the listing is created still releases it and clears the server's list; the
    // failure itself reaches the user once.
    void accountingClearsAlsoWhenTheListingFails() {
        inconsistencia(1, "CTE");
        banco->db.exec("REVOKE SELECT ON morva_fis.inconsistencia_contabilizacao FROM morva_user");
        // Opening the listing fails already while it is created: that error is shown by the error
        // form, and the listing goes no further.
        QVERIFY(raise("CTB_ONLINE"));
        QCOMPARE(F_Erro->Memo1->toPlainText(),
                 QString("Usuário sem permissão de acesso a inconsistencia_contabilizacao."));
        QCOMPARE(dialogs->Count(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(F_ProcessarContabilizacaoInconsistencia == nullptr);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(w));
        QCOMPARE(rows("inconsistencia_contabilizacao"), 0);
        QCOMPARE(rows("inconsistencia_sessao"), 0);
        dialogs->Clear();
    }
};

QTEST_MAIN(TestErro)
#include "test_framework_erro.moc"
