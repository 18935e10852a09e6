// The framework's texts follow the data module's language dispatcher at once in open forms:
// captions, the IDS_ strings the forms show, the Portuguese text where a translation is empty, and
// Qt's standard buttons; the '&' letters of every framework window are its own in each language.
#include "FrameworkTest.h"
#include "Screenshot.h"
#include "ScriptedDialogs.h"
#include "framework/C_DetailGrid5.h"
#include "framework/C_EntryGrid5.h"
#include "framework/C_FiltroGlobal2.h"
#include "framework/C_Global_Form5.h"
#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5Report.h"
#include "framework/U_Erro.h"
#include "framework/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/lang/TsiLang.h"
#include "platform/lang/TsiLangDispatcher.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TRadioButton.h"
#include "platform/ui/TSpeedButton.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <memory>

namespace {

// A listing that prints nothing: it only records the title it is given. The form gets it from the
// CriaListagem factory as a unique_ptr and so owns it, which is why the title goes into a static
// member that the test can read without holding the object.
class Listagem : public TListagemGrade {
public:
    // Keeps its value from one data row to the next; the three expected titles differ, so a title
    // left over from the row before fails the comparison.
    static inline QString titulo;
    void CriaRelatorio(QWidget*) override {}
    void SetTitulo(const QString& Titulo) override { titulo = Titulo; }
    void Preview() override {}
};

// Every window of the framework, made without a database (none of them opens a statement here).
const QStringList Janelas = {"TF_Single_Form5",
                             "TF_EntryGrid5",
                             "TF_DetailGrid5",
                             "TF_PesquisaGlobal",
                             "TF_PesquisaGlobal2",
                             "TF_PesquisaGlobal5",
                             "TF_PesquisaGlobal5Report",
                             "TF_FiltroGlobal2",
                             "TF_Erro",
                             "TF_ProcessarContabilizacaoInconsistencia"};

// The caller owns the window returned. The last class has no test of its own: a name not matched
// above gives that window, so a name added to Janelas needs a branch here as well.
TForm* criaJanela(const QString& classe) {
    if (classe == "TF_Single_Form5")
        return new TF_Single_Form5();
    if (classe == "TF_EntryGrid5")
        return new TF_EntryGrid5();
    if (classe == "TF_DetailGrid5")
        return new TF_DetailGrid5();
    if (classe == "TF_PesquisaGlobal")
        return new TF_PesquisaGlobal();
    if (classe == "TF_PesquisaGlobal2")
        return new TF_PesquisaGlobal2();
    if (classe == "TF_PesquisaGlobal5")
        return new TF_PesquisaGlobal5();
    if (classe == "TF_PesquisaGlobal5Report")
        return new TF_PesquisaGlobal5Report();
    if (classe == "TF_FiltroGlobal2")
        return new TF_FiltroGlobal2();
    if (classe == "TF_Erro")
        return new TF_Erro();
    return new TF_ProcessarContabilizacaoInconsistencia();
}

// The letter after the '&' of a caption, in capitals; none without one.
QChar letra(const QString& caption) {
    // For "E&xit" the '&' is at 1 and the result is 'X'. For a caption that ends in '&' there is
    // no character after it, the size test fails and the null QChar comes back, as it does when
    // indexOf gives -1.
    const int amp = int(caption.indexOf('&'));
    return amp >= 0 && amp + 1 < caption.size() ? caption[amp + 1].toUpper() : QChar();
}

} // namespace

// Two tests driven by data rows. Each makes its own ModuloSemBanco before it touches
// DataModule_Library, and the forms are gone before that module leaves scope.
class TestIdiomas : public QObject {
    Q_OBJECT

private slots:
    // The captions are compared by position, so the order of each list must match the order in
    // which the test reads the controls. The test also uses entries 0 and 4 for the menu items
    // Novo1 and Grava1.
    void textsFollowTheLanguage_data() {
        QTest::addColumn<int>("language");
        // list: B_Novo, B_Localiza, Sair1; detail: B_Novo, B_Grava, Adiciona1, Modifica1
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("title");    // the listing's title of the list "Itens"
        QTest::addColumn<QString>("question"); // the delete question
        QTest::addColumn<QString>("closing");  // the question on closing with changes
        QTest::addColumn<QString>("yes");      // Qt's standard Yes button
        // "&Grava" and "&Modifica" are the same in all three rows: in Spanish and English they are
        // the Portuguese text standing in for an empty translation.
        QTest::newRow("Portuguese") << 1 << QStringList{"&Novo",  "&Localiza", "&Sair",    "&Novo",
                                                        "&Grava", "&Adiciona", "&Modifica"}
                                    << "Listagem Itens"
                                    << "Deseja excluir registro?"
                                    << "Dados alterados. Deseja gravar o registro?"
                                    << "&Sim";
        QTest::newRow("Spanish") << 2 << QStringList{"&Nuevo", "En&contra", "&Salir",   "&Nuevo",
                                                     "&Grava", "&Añade",    "&Modifica"}
                                 << "Listado Itens"
                                 << "Desea borrar el registro?"
                                 << "Desea gravar el registro?"
                                 << "&Sí";
        QTest::newRow("English") << 3 << QStringList{"&New",   "F&ind", "E&xit",    "&New",
                                                     "&Grava", "&Adds", "&Modifica"}
                                 << "Report Itens"
                                 << "Do you delete record?"
                                 << "Do you save record?"
                                 << "&Yes";
    }
    // Both forms are created and shown before the language changes, so the captions must change on
    // living windows and not just when a form is built.
    void textsFollowTheLanguage() {
        QFETCH(int, language);
        QFETCH(QStringList, captions);
        QFETCH(QString, title);
        QFETCH(QString, question);
        QFETCH(QString, closing);
        QFETCH(QString, yes);
        ModuloSemBanco modulo;
        ScriptedDialogs dialogs;
        // The factory is static, shared by every TF_EntryGrid5, and is put back to null at the end
        // of the test.
        TF_EntryGrid5::CriaListagem = [] { return std::make_unique<Listagem>(); };
        auto* lista = TForm::Create<TF_EntryGrid5>();
        // The handler is taken off before the window shows, so that showing it runs no start-up
        // work of the form; the test has no database.
        lista->OnShow = nullptr;
        lista->SetCaption("Itens");
        // The bare grid has no data source. That is enough here, because Listagem ignores the
        // widget passed to CriaRelatorio.
        lista->Grid = new TDBGrid(lista, "Grade");
        auto* detalhe = TForm::Create<TF_DetailGrid5>();
        QVERIFY(showActive(lista));
        detalhe->Show();

        // Another language is chosen first, 2 for Portuguese and 1 for the other two, so that the
        // next call is a real change even when the wanted language was already active.
        DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(language == 1 ? 2 : 1);
        DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(language);
        // Lets events posted by the change of language run before the captions are read.
        QCoreApplication::processEvents();

        const QStringList shown{lista->B_Novo->Caption(),     lista->B_Localiza->Caption(),
                                lista->Sair1->Caption(),      detalhe->B_Novo->Caption(),
                                detalhe->B_Grava->Caption(),  detalhe->Adiciona1->Caption(),
                                detalhe->Modifica1->Caption()};
        QCOMPARE(shown, captions);
        // The menu items are separate controls with the same texts as the buttons, so they are
        // checked against the same entries.
        QCOMPARE(lista->Novo1->Caption(), captions[0]);
        QCOMPARE(detalhe->Grava1->Caption(), captions[4]);
        // The closing question is read from the form's own string table under its key; the form is
        // not closed with changes here.
        QCOMPARE(detalhe->siLang_F_DetailGrid5->GetText("IDS_1"), closing);

        // The click passes through the form's print code, which asks the factory for a listing and
        // gives it the title: the word for the language, a blank and the form's caption "Itens".
        clickWhereSeen(lista->B_Print);
        QCOMPARE(Listagem::titulo, title);
        // The answer is given before the call, because the question is asked inside ExcluiRegistro
        // and is over when it returns. Comparing the whole list of texts also shows that just one
        // question was asked.
        dialogs.Answer(mrNo);
        detalhe->ExcluiRegistro(nullptr, true, 0);
        QCOMPARE(dialogs.Texts(), QStringList{question});
        // The box is made after the change of language, so its button takes its text from the
        // translation now in force.
        QDialogButtonBox box(QDialogButtonBox::Yes);
        QCOMPARE(box.button(QDialogButtonBox::Yes)->text(), yes);

        detalhe->Free();
        lista->Free();
        TF_EntryGrid5::CriaListagem = nullptr;
    }

    // Every window of the framework in every language, with every button it can show shown and
    // enabled: each '&' letter belongs to one control, Alt with the letter reaches that control,
    // and the entries of each pop-up menu have letters of their own.
    void acceleratorsOfEveryWindow_data() {
        // Three languages by ten windows make 30 rows, with names such as "language 3,
        // TF_EntryGrid5".
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("janela");
        for (int language : {1, 2, 3})
            for (const QString& janela : Janelas)
                QTest::addRow("language %d, %s", language, qPrintable(janela)) << language << janela;
    }
    void acceleratorsOfEveryWindow() {
        QFETCH(int, language);
        QFETCH(QString, janela);
        ModuloSemBanco modulo;
        // Here the language is set before the window exists, so the window is built in it; the
        // other test covers the change on open forms.
        DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(language);
        // Declared after the module, so the window is destroyed before it, also when a check fails
        // and the test returns early.
        const std::unique_ptr<TForm> form(criaJanela(janela));
        form->OnShow = nullptr;
        QVERIFY(showActive(form.get()));
        // What the controls do is tested elsewhere; here only which control a letter reaches.
        for (auto* b : form->findChildren<TSpeedButton*>())
            b->OnClick = nullptr;
        for (auto* b : form->findChildren<TCheckBox*>())
            b->OnClick = nullptr;
        for (auto* b : form->findChildren<TRadioButton*>())
            b->OnClick = nullptr;
        // One map for buttons and label buddies together: a label and a button of one window may
        // not share a letter.
        QMap<QChar, QWidget*> letters;
        // Returns false once it has reported a clash. The bool is needed because qFail records the
        // failure but does not leave the test function, so the callers have to return themselves.
        // A caption without a letter claims nothing and counts as a success.
        const auto reclama = [&](QWidget* control, const QString& caption) {
            const QChar l = letra(caption);
            if (l.isNull())
                return true;
            if (letters.contains(l)) {
                QTest::qFail(qPrintable(QString("%1 and %2 claim %3")
                                            .arg(letters.value(l)->objectName(), control->objectName(), l)),
                             __FILE__, __LINE__);
                return false;
            }
            letters.insert(l, control);
            return true;
        };
        for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
            // Buttons without a letter are passed over before anything is forced visible, so they
            // stay as the form left them.
            if (letra(b->text()).isNull())
                continue;
            // A button inside a hidden panel stays invisible however it is set itself, and Qt does
            // not deliver a shortcut to an invisible widget. So the button and each parent below
            // the form are shown.
            for (QWidget* w = b; w && w != form.get(); w = w->parentWidget())
                w->setVisible(true);
            // A disabled button does not react to its shortcut either.
            b->setEnabled(true);
            if (!reclama(b, b->text()))
                return;
        }
        if (language == 3 && janela == "TF_EntryGrid5")
            SaveScreenshot(form.get(), "lista_ingles_com_filtro");
        // The letter of a label takes the user to its buddy, so the buddy is the control that
        // claims it. Labels without a buddy lead nowhere and are left out.
        for (QLabel* l : form->findChildren<QLabel*>())
            if (l->buddy() && !reclama(l->buddy(), l->text()))
                return;
        for (TPopupMenu* menu : form->findChildren<TPopupMenu*>()) {
            // The set is new for each menu: entries of different menus, or an entry and a button,
            // may use the same letter.
            QSet<QChar> entradas;
            for (TMenuItem* m : menu->Items()) {
                const QChar l = letra(m->Caption());
                // Entries without a letter all give the null QChar, which also goes into the set;
                // the isNull test keeps a second one from counting as a repeat.
                QVERIFY2(l.isNull() || !entradas.contains(l),
                         qPrintable(menu->objectName() + ": " + m->Caption()));
                entradas.insert(l);
            }
        }
        for (auto it = letters.cbegin(); it != letters.cend(); ++it) {
            // Buddies that are not buttons have no clicked signal to watch; for them only the
            // claim on the letter is checked.
            auto* button = qobject_cast<QAbstractButton*>(it.value());
            if (!button)
                continue;
            // The key code comes straight from the letter: Qt's codes for A to Z equal the
            // capitals' character codes, 'N' being 78 in both. This relies on letra giving
            // capitals.
            QSignalSpy clicked(button, &QAbstractButton::clicked);
            QTest::keyClick(form.get(), Qt::Key(it.key().unicode()), Qt::AltModifier);
            // Waits up to two seconds for the click and wants exactly one.
            QTRY_VERIFY2_WITH_TIMEOUT(clicked.count() == 1, qPrintable(button->objectName()), 2000);
        }
    }
};

QTEST_MAIN(TestIdiomas)
#include "test_framework_idiomas.moc"
