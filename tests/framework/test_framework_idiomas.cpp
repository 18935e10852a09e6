// The framework's texts follow the data module's language dispatcher at once in open forms:
// captions, the IDS_ strings the forms show, the Portuguese text where a translation is empty, and
// Qt's standard buttons.
#include "FrameworkTest.h"
#include "ScriptedDialogs.h"
#include "framework/C_DetailGrid5.h"
#include "framework/C_EntryGrid5.h"
#include "platform/lang/TsiLang.h"
#include "platform/lang/TsiLangDispatcher.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TSpeedButton.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <memory>

namespace {

class Listagem : public TListagemGrade {
public:
    static inline QString titulo;
    void CriaRelatorio(QWidget*) override {}
    void SetTitulo(const QString& Titulo) override { titulo = Titulo; }
    void Preview() override {}
};

} // namespace

class TestIdiomas : public QObject {
    Q_OBJECT

private slots:
    void textsFollowTheLanguage_data() {
        QTest::addColumn<int>("language");
        // list: B_Novo, B_Localiza, Sair1; detail: B_Novo, B_Grava, Adiciona1, Modifica1
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("title");    // the listing's title of the list "Itens"
        QTest::addColumn<QString>("question"); // the delete question
        QTest::addColumn<QString>("closing");  // the question on closing with changes
        QTest::addColumn<QString>("yes");      // Qt's standard Yes button
        QTest::newRow("Portuguese") << 1 << QStringList{"&Novo",  "&Localiza", "&Sair",    "&Novo",
                                                        "&Grava", "&Adiciona", "&Modifica"}
                                    << "Listagem Itens"
                                    << "Deseja excluir registro?"
                                    << "Dados alterados. Deseja gravar o registro?"
                                    << "&Sim";
        QTest::newRow("Spanish") << 2 << QStringList{"&Nuevo", "En&contra", "&Salir",   "&Nuevo",
                                                     "&Grava", "&Añade",    "&Modifica"}
                                 << "ListadoItens"
                                 << "Desea borrar el registro?"
                                 << "Desea gravar el registro?"
                                 << "&Sí";
        QTest::newRow("English") << 3 << QStringList{"&New",   "&Find", "E&xit",    "&New",
                                                     "&Grava", "&Adds", "&Modifica"}
                                 << "ReportItens"
                                 << "Do you delete record?"
                                 << "Do you save record?"
                                 << "&Yes";
    }
    void textsFollowTheLanguage() {
        QFETCH(int, language);
        QFETCH(QStringList, captions);
        QFETCH(QString, title);
        QFETCH(QString, question);
        QFETCH(QString, closing);
        QFETCH(QString, yes);
        ModuloSemBanco modulo;
        ScriptedDialogs dialogs;
        TF_EntryGrid5::CriaListagem = [] { return std::make_unique<Listagem>(); };
        auto* lista = TForm::Create<TF_EntryGrid5>();
        lista->OnShow = nullptr;
        lista->SetCaption("Itens");
        lista->Grid = new TDBGrid(lista, "Grade");
        auto* detalhe = TForm::Create<TF_DetailGrid5>();
        QVERIFY(showActive(lista));
        detalhe->Show();

        DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(language == 1 ? 2 : 1);
        DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(language);
        QCoreApplication::processEvents();

        const QStringList shown{lista->B_Novo->Caption(),     lista->B_Localiza->Caption(),
                                lista->Sair1->Caption(),      detalhe->B_Novo->Caption(),
                                detalhe->B_Grava->Caption(),  detalhe->Adiciona1->Caption(),
                                detalhe->Modifica1->Caption()};
        QCOMPARE(shown, captions);
        QCOMPARE(lista->Novo1->Caption(), captions[0]);
        QCOMPARE(detalhe->Grava1->Caption(), captions[4]);
        QCOMPARE(detalhe->siLang_F_DetailGrid5->GetText("IDS_1"), closing);

        lista->B_Print->Click();
        QCOMPARE(Listagem::titulo, title);
        dialogs.Answer(mrNo);
        detalhe->ExcluiRegistro(nullptr, true, 0);
        QCOMPARE(dialogs.Texts(), QStringList{question});
        QDialogButtonBox box(QDialogButtonBox::Yes);
        QCOMPARE(box.button(QDialogButtonBox::Yes)->text(), yes);

        detalhe->Free();
        lista->Free();
        TF_EntryGrid5::CriaListagem = nullptr;
    }
};

QTEST_MAIN(TestIdiomas)
#include "test_framework_idiomas.moc"
