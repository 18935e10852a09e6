// Language switching of open forms: captions, hints, named strings and Qt's standard buttons.
#include <QAction>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/lang/TsiLang.h"
#include "platform/lang/TsiLangDispatcher.h"

namespace {

// A small form as the framework builds them: tool buttons, a menu item, a label, a group box and
// a translation component holding their texts.
struct Form : QWidget {
    // All children have the form as parent and are deleted with it. Novo1 belongs to the menu, one
    // level deeper, so its caption also covers objects that are not direct children.
    QToolButton* B_Novo = new QToolButton(this);
    QToolButton* B_Grava = new QToolButton(this);
    QLabel* lblEmpresa = new QLabel(this);
    QGroupBox* grpNota = new QGroupBox(this);
    QMenu* PopupMenu1 = new QMenu(this);
    QAction* Novo1 = PopupMenu1->addAction("&Novo");
    TsiLang* siLang;

    // The texts are tied to objects by name, so the names are set first. The entry under the
    // form's own name is its window title. Each list holds Portuguese, Spanish and English in that
    // order.
    Form(TsiLangDispatcher* dispatcher, const QString& name) {
        setObjectName(name);
        B_Novo->setObjectName("B_Novo");
        B_Grava->setObjectName("B_Grava");
        lblEmpresa->setObjectName("lblEmpresa");
        grpNota->setObjectName("grpNota");
        PopupMenu1->setObjectName("PopupMenu1");
        Novo1->setObjectName("Novo1");
        siLang = new TsiLang(this, dispatcher);
        siLang->setObjectName("siLang_" + name);
        siLang->AddCaption(name, {"Detalhe", "Detalle", "Detail"});
        siLang->AddCaption("B_Novo", {"&Novo", "&Nuevo", "&New"});
        siLang->AddCaption("Novo1", {"&Novo", "&Nuevo", "&New"});
        siLang->AddHint("B_Novo", {"Cria um novo registro", "Crea un nuevo registro", "New record"});
        // The empty cells stand for missing translations, which are expected to show the
        // Portuguese text.
        siLang->AddCaption("B_Grava", {"&Grava", "", ""});
        siLang->AddCaption("lblEmpresa", {"Empresa", "Empresa", "Company"});
        siLang->AddCaption("grpNota", {"Nota", "Factura", "Invoice"});
        siLang->AddString("IDS_0",
                          {"Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?"});
        siLang->AddString("IDS_1", {"Dados alterados. Deseja gravar o registro?", "", "Do you save record?"});
    }
};

} // namespace

// Each test has its own dispatcher, declared ahead of the forms and components that use it so that
// it outlives them.
class TestTranslation : public QObject {
    Q_OBJECT

private slots:
    void openFormsFollowTheLanguage_data();
    void openFormsFollowTheLanguage();
    void numbersOutsideTheLanguagesShowPortuguese_data();
    void numbersOutsideTheLanguagesShowPortuguese();
    void nestedFormKeepsItsOwnTexts();
    void componentsCreatedLaterTakeTheLanguageOnApply();
    void qtStandardButtonsFollow_data();
    void qtStandardButtonsFollow();
};

// The rows are numbered as the dispatcher counts, from 1. Captions come in the order of the
// comment beside their column, which must match the list the test collects from the form.
void TestTranslation::openFormsFollowTheLanguage_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("captions"); // window, B_Novo, Novo1, B_Grava, lblEmpresa, grpNota
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("ids0");
    QTest::addColumn<QString>("ids1");
    QTest::newRow("Portuguese") << 1 << QStringList{"Detalhe", "&Novo", "&Novo", "&Grava", "Empresa", "Nota"}
                                << "Cria um novo registro"
                                << "Deseja excluir registro?"
                                << "Dados alterados. Deseja gravar o registro?";
    QTest::newRow("Spanish, empty cells in Portuguese")
        << 2 << QStringList{"Detalle", "&Nuevo", "&Nuevo", "&Grava", "Empresa", "Factura"}
        << "Crea un nuevo registro"
        << "Desea borrar el registro?"
        << "Dados alterados. Deseja gravar o registro?";
    QTest::newRow("English") << 3 << QStringList{"Detail", "&New", "&New", "&Grava", "Company", "Invoice"}
                             << "New record"
                             << "Do you delete record?"
                             << "Do you save record?";
}

// Two forms share one dispatcher, so a single call has to reach both of them.
void TestTranslation::openFormsFollowTheLanguage() {
    QFETCH(int, language);
    QFETCH(QStringList, captions);
    QFETCH(QString, hint);
    QFETCH(QString, ids0);
    QFETCH(QString, ids1);

    TsiLangDispatcher dispatcher;
    Form first(&dispatcher, "F_Primeiro"), second(&dispatcher, "F_Segundo");
    first.show();
    second.show();
    // Start from another language so that every row really changes something.
    dispatcher.SetActiveLanguage(language == 3 ? 2 : 3);
    dispatcher.SetActiveLanguage(language);

    for (Form* f : {&first, &second}) {
        const QStringList shown{f->windowTitle(),   f->B_Novo->text(),     f->Novo1->text(),
                                f->B_Grava->text(), f->lblEmpresa->text(), f->grpNota->title()};
        QCOMPARE(shown, captions);
        QCOMPARE(f->B_Novo->toolTip(), hint);
        QCOMPARE(f->siLang->GetText("IDS_0"), ids0);
        QCOMPARE(f->siLang->GetText("IDS_1"), ids1);
    }
    // An unknown name gives an empty string, not the name itself.
    QCOMPARE(first.siLang->GetText("IDS_9"), QString());
}

// The numbers just outside 1 to 3, a negative one and the largest int, which would overflow if
// anything were added to it.
void TestTranslation::numbersOutsideTheLanguagesShowPortuguese_data() {
    QTest::addColumn<int>("language");
    QTest::newRow("0") << 0;
    QTest::newRow("4") << 4;
    QTest::newRow("-1") << -1;
    QTest::newRow("max") << std::numeric_limits<int>::max();
}

// Starts from English, so the Portuguese texts at the end must come from the switch to the odd
// number.
void TestTranslation::numbersOutsideTheLanguagesShowPortuguese() {
    QFETCH(int, language);
    TsiLangDispatcher dispatcher;
    Form form(&dispatcher, "F_Form");
    dispatcher.SetActiveLanguage(3);
    dispatcher.SetActiveLanguage(language);
    // The number is kept as it was given, and only the language shown falls back to 1.
    QCOMPARE(dispatcher.ActiveLanguage(), language);
    QCOMPARE(dispatcher.ShownLanguage(), 1);
    QCOMPARE(form.B_Novo->text(), QString("&Novo"));
    QCOMPARE(form.siLang->GetText("IDS_0"), QString("Deseja excluir registro?"));
}

// A detail form owned by a browse form has buttons of the same names; each form's translations
// touch only its own.
void TestTranslation::nestedFormKeepsItsOwnTexts() {
    TsiLangDispatcher dispatcher;
    Form browse(&dispatcher, "F_Browse");
    // Being a child of the browse form, the dialog and its button are also found by a search
    // through all of the browse form's descendants. That is what makes the two B_Novo buttons a
    // real conflict.
    auto* detail = new QWidget(&browse, Qt::Dialog);
    auto* detailNovo = new QToolButton(detail);
    detailNovo->setObjectName("B_Novo");
    auto* detailLang = new TsiLang(detail, &dispatcher);
    detailLang->AddCaption("B_Novo", {"Gravar e inserir", "Grabar e insertar", "Save and insert"});

    dispatcher.SetActiveLanguage(3);
    // Had the browse form's texts reached into the dialog, or the dialog's out of it, one of these
    // two captions would be the other's.
    QCOMPARE(browse.B_Novo->text(), QString("&New"));
    QCOMPARE(detailNovo->text(), QString("Save and insert"));
}

// The button does not exist when its caption is registered, so the text has nothing to go to until
// Apply runs.
void TestTranslation::componentsCreatedLaterTakeTheLanguageOnApply() {
    TsiLangDispatcher dispatcher;
    dispatcher.SetActiveLanguage(2);
    QWidget form;
    TsiLang siLang(&form, &dispatcher);
    siLang.AddCaption("B_Cancelar", {"&Cancelar", "Ca&ncelar", "&Cancel"});
    auto* button = new QPushButton("&Cancelar", &form);
    button->setObjectName("B_Cancelar");
    siLang.Apply();
    QCOMPARE(button->text(), QString("Ca&ncelar"));
    // After that no further Apply is needed: the next language change reaches the button through
    // the dispatcher.
    dispatcher.SetActiveLanguage(3);
    QCOMPARE(button->text(), QString("&Cancel"));
}

// Number 7 has no language of its own and is expected to show the Portuguese texts, as the forms
// do.
void TestTranslation::qtStandardButtonsFollow_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts"); // Yes, No, Cancel
    QTest::newRow("Portuguese") << 1 << QStringList{"&Sim", "&Não", "Cancelar"};
    QTest::newRow("Spanish") << 2 << QStringList{"&Sí", "&No", "Cancelar"};
    QTest::newRow("English") << 3 << QStringList{"&Yes", "&No", "Cancel"};
    QTest::newRow("outside") << 7 << QStringList{"&Sim", "&Não", "Cancelar"};
}

void TestTranslation::qtStandardButtonsFollow() {
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    TsiLangDispatcher dispatcher;
    // No component holds texts for these buttons; they come from Qt's own translations, which the
    // dispatcher has to switch as well.
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    box.show();
    // Starts from a different language, so the box must really be translated again, whichever row
    // is running.
    dispatcher.SetActiveLanguage(language == 2 ? 3 : 2);
    dispatcher.SetActiveLanguage(language);
    QCoreApplication::processEvents(); // the box retranslates on the language-change event
    const QStringList shown{box.button(QDialogButtonBox::Yes)->text(),
                            box.button(QDialogButtonBox::No)->text(),
                            box.button(QDialogButtonBox::Cancel)->text()};
    QCOMPARE(shown, texts);
    // A box created after the switch must have the right text at once, without waiting for an
    // event.
    QDialogButtonBox fresh(QDialogButtonBox::Yes);
    QCOMPARE(fresh.button(QDialogButtonBox::Yes)->text(), texts[0]);
}

QTEST_MAIN(TestTranslation)
#include "test_translation.moc"
