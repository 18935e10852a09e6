// The report-parameter lookup on a real table: what Open answers in single and multiple selection,
// the active-flag filter with inactive rows in red, select all, clear all and invert, a single row
// found accepted at once, and the parameters back at their defaults after every Open.
#include "FrameworkTest.h"
#include "framework/C_PesquisaGlobal5Report.h"
#include "ScriptedDialogs.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TGridCanvas.h"
#include "platform/ui/TGridView.h"
#include "platform/ui/TSpeedButton.h"

#include <QPainter>
#include <memory>

namespace {

// Compares against a freshly built TParametrosPesquisa, so a changed default for Sql, the fields,
// the operator or Style is followed without editing the test. The active-field name and the two
// flags are instead held to empty and false. A parameter added to the struct must be added here
// too, or its reset goes unchecked.
bool Padrao(const TParametrosPesquisa& p) {
    const TParametrosPesquisa d;
    return p.Sql == d.Sql && p.ResultField == d.ResultField && p.DefaultField == d.DefaultField &&
           p.DefaultOperator == d.DefaultOperator && p.nomeCampoAtivo.isEmpty() && p.Style == d.Style &&
           !p.utilizaMultiplasSelecao && !p.EscondeCheckAtivoInativo;
}

// Lists CODIGO in the query's current order, so it shows which rows the active filter lets
// through.
QList<int> Codigos(TQuery* q) {
    QList<int> c;
    const int atual = q->RecNo();
    for (q->First(); !q->Eof(); q->Next())
        c << q->FieldByName("CODIGO")->AsInteger();
    // The walk ends past the last row, so the position is put back; callers check RecNo or accept
    // the current row afterwards.
    q->SetRecNo(atual);
    return c;
}

} // namespace

// Each test fills parametrosPesquisa, runs Open through abre with steps that act on the form, and
// checks the answer once Open has returned. The parameters must be filled before every Open,
// because Open puts them back at their defaults.
class TestPesquisaReport : public QObject {
    Q_OBJECT
    std::unique_ptr<Banco> banco;
    std::unique_ptr<ScriptedDialogs> dialogs;
    TF_PesquisaGlobal5Report* f = nullptr;

    // Open with the steps run inside the dialog.
    std::optional<QStringList> abre(QList<std::function<void()>> passos) {
        // Must be set up before Open, which does not return until the dialog is closed, and must
        // stay in scope for the whole call. A list of steps therefore has to end with one that
        // accepts or cancels.
        WhileModal run(f, std::move(passos));
        return f->Open();
    }

private slots:
    // Qt Test runs this before every test function and every data row, so each starts with its own
    // table, dialogs and form.
    void init() {
        banco = std::make_unique<Banco>();
        banco->db.exec("CREATE TABLE public.fw_param (codigo integer, nome varchar(40), ativo integer)");
        banco->db.exec("GRANT ALL ON public.fw_param TO PUBLIC");
        // CODIGO equals the record number when the rows are ordered by codigo: SetRecNo(2) lands
        // on Beta. Rows 3 and 5 are the inactive ones.
        banco->db.exec("INSERT INTO public.fw_param VALUES (1, 'Alfa', 1), (2, 'Beta', 1), (3, 'Gama', 0), "
                       "(4, 'Delta', 1), (5, 'Epsilon', 0)");
        dialogs = std::make_unique<ScriptedDialogs>();
        f = new TF_PesquisaGlobal5Report();
        // An empty search text makes Open list the whole table; a test that wants fewer rows sets
        // its own text afterwards.
        f->Word_Search->SetText({});
    }
    void cleanup() {
        delete f;
        // A message left in the list fails the test, so a test that expects one must compare it
        // and then call Clear.
        QCOMPARE(dialogs->Texts(), QStringList());
        dialogs.reset();
        banco.reset();
    }

    void singleSelectionAnswersEveryColumn() {
        f->parametrosPesquisa.Sql = "SELECT codigo, nome FROM public.fw_param ORDER BY codigo";
        const auto r = abre({[&] {
            QCOMPARE(Codigos(f->Query), (QList<int>{1, 2, 3, 4, 5}));
            QCOMPARE(f->Query->RecNo(), 1);
            QVERIFY(!f->pnlAtivo->isVisible());
            QVERIFY(!f->pnlMultiplasSelecao->isVisible());
            QCOMPARE(f->ComboBox1->currentText(), QString("NOME"));
            QCOMPARE(f->ComboBox2->currentText(), QString("Contendo"));
            // Moves off the first row, so the answer proves that the current row is taken: row 2
            // gives "2" and "Beta", both as text.
            f->Query->SetRecNo(2);
            f->B_OK->Click();
        }});
        QVERIFY(r.has_value());
        QCOMPARE(*r, (QStringList{"2", "Beta"}));
        QVERIFY(Padrao(f->parametrosPesquisa));
    }

    // One row found by the search is accepted at once; with multiple selection it answers every
    // column of that row, SEL first.
    void oneRowFoundIsAcceptedAtOnce() {
        f->parametrosPesquisa.Sql = "SELECT 0 AS sel, codigo, nome FROM public.fw_param";
        f->parametrosPesquisa.utilizaMultiplasSelecao = true;
        // Lower case on purpose: "gam" still finds "Gama", and no other name contains it.
        f->Word_Search->SetText("gam");
        // No steps are needed, since the dialog is never left waiting for input.
        const auto r = abre({});
        QVERIFY(r.has_value());
        // SEL is still 0 in the answer: the row is accepted without being marked.
        QCOMPARE(*r, (QStringList{"0", "3", "Gama"}));
        QVERIFY(Padrao(f->parametrosPesquisa));
    }

    void multipleSelectionAnswersTheMarkedRows_data() {
        QTest::addColumn<int>("resultField");
        QTest::addColumn<QStringList>("answer");
        // ResultField counts from 0 with SEL at 0, so 1 is CODIGO and 2 is NOME.
        QTest::newRow("first column after SEL") << 1 << QStringList{"2", "4"};
        QTest::newRow("second column") << 2 << QStringList{"Beta", "Delta"};
    }
    void multipleSelectionAnswersTheMarkedRows() {
        QFETCH(int, resultField);
        QFETCH(QStringList, answer);
        f->parametrosPesquisa.Sql = "SELECT 0 AS sel, codigo, nome FROM public.fw_param ORDER BY codigo";
        f->parametrosPesquisa.utilizaMultiplasSelecao = true;
        f->parametrosPesquisa.ResultField = resultField;
        const auto r = abre({[&] {
            QVERIFY(f->pnlMultiplasSelecao->isVisible());
            QVERIFY(f->grdColunSelecionado->Visible());
            QVERIFY(!f->ComboBox1->Items().contains("SEL"));
            // Row 4 is marked before row 2, yet the answer expected is 2 then 4: it follows the
            // order of the query, not the order of marking.
            f->Query->SetRecNo(4);
            f->Query->Edit();
            f->Query->FieldByName("SEL")->SetAsInteger(1);
            f->Query->Post();
            f->Query->SetRecNo(2);
            f->cxGrid1DBTableView1DblClick(f->cxGrid1DBTableView1); // marks row 2 and accepts
        }});
        QVERIFY(r.has_value());
        QCOMPARE(*r, answer);
    }

    // Select all, clear all and invert walk every row and leave the current one where it was.
    void marking() {
        f->parametrosPesquisa.Sql = "SELECT 0 AS sel, codigo, nome FROM public.fw_param ORDER BY codigo";
        f->parametrosPesquisa.utilizaMultiplasSelecao = true;
        f->parametrosPesquisa.ResultField = 1;
        QList<QStringList> seen;
        const auto marcados = [&] {
            QStringList m;
            const int atual = f->Query->RecNo();
            for (f->Query->First(); !f->Query->Eof(); f->Query->Next())
                if (f->Query->FieldByName("SEL")->AsInteger() == 1)
                    m << f->Query->FieldByName("CODIGO")->AsString();
            // Restores the row, because the steps that follow check that RecNo is still 3.
            f->Query->SetRecNo(atual);
            return m;
        };
        const auto r = abre({[&] {
            // With 2 and 5 marked, the first invert must give 1, 3 and 4.
            for (int rec : {2, 5}) {
                f->Query->SetRecNo(rec);
                f->Query->Edit();
                f->Query->FieldByName("SEL")->SetAsInteger(1);
                f->Query->Post();
            }
            // A middle row, so that a walk that stopped at either end would show up in the RecNo
            // checks.
            f->Query->SetRecNo(3);
            f->b_InverterSelecao->Click();
            QCOMPARE(f->Query->RecNo(), 3);
            seen << marcados();
            f->b_SelecionarTodos->Click();
            QCOMPARE(f->Query->RecNo(), 3);
            seen << marcados();
            f->b_DesmarcarTodos->Click();
            QCOMPARE(f->Query->RecNo(), 3);
            seen << marcados();
            // Inverting after clear all marks all five rows, which is what Open then answers.
            f->b_InverterSelecao->Click();
            f->B_OK->Click();
        }});
        QCOMPARE(seen.value(0), (QStringList{"1", "3", "4"}));
        QCOMPARE(seen.value(1), (QStringList{"1", "2", "3", "4", "5"}));
        QCOMPARE(seen.value(2), QStringList{});
        QCOMPARE(*r, (QStringList{"1", "2", "3", "4", "5"}));
    }

    // The ATIVO column brings the flag filter: only "Ativos" at start, both, only "Inativos", none.
    void activeFlagFilter() {
        f->parametrosPesquisa.Sql = "SELECT codigo, nome, ativo FROM public.fw_param ORDER BY codigo";
        QList<QList<int>> listed;
        QColor inativo, ativo, selecionado;
        const auto r = abre({[&] {
            QVERIFY(f->pnlAtivo->isVisible());
            QVERIFY(f->chkAtivos->Checked());
            QVERIFY(!f->chkInativos->Checked());
            QVERIFY(!f->ComboBox1->Items().contains("ATIVO"));
            QCOMPARE(f->grdAtivo->FieldName(), QString("ATIVO"));
            listed << Codigos(f->Query);
            // Ticking the second box widens the list from 1, 2, 4 to all five rows.
            f->chkInativos->click();
            listed << Codigos(f->Query);
            // Rows drawn: an inactive one in red, an active one in black, a selected one in white.
            QImage image(10, 10, QImage::Format_RGB32);
            QPainter painter(&image);
            // Calls the draw handler directly on a canvas that starts with a black font and a
            // white brush, so any other colour was set by the handler. For a selected row it
            // returns the brush, otherwise the font.
            const auto cor = [&](int row, bool selected) {
                TGridCanvas canvas(&painter, Qt::black, Qt::white, QFont());
                TGridCellViewInfo info;
                info.GridView = f->cxGrid1DBTableView1;
                info.Item = f->ColunasDados[1];
                info.RecordIndex = row;
                info.Selected = selected;
                bool done = false;
                f->cxGrid1DBTableView1CustomDrawCell(f->cxGrid1DBTableView1, canvas, info, done);
                return selected ? canvas.BrushColor : canvas.FontColor;
            };
            // RecordIndex counts from 0, so 2 is Gama, inactive, and 0 is Alfa, active. This holds
            // only while both boxes are ticked; with "Ativos" alone, index 2 would be Delta.
            inativo = cor(2, false);
            ativo = cor(0, false);
            selecionado = cor(2, true);
            f->chkAtivos->click();
            listed << Codigos(f->Query);
            // Unticking the last box brings the message and leaves the list as it was, at 3 and 5.
            f->chkInativos->click();
            QCOMPARE(dialogs->Texts(), QStringList{"Informe uma das situações, \"Ativo\" ou \"Inativo\" !"});
            // The message was expected, so it is removed before cleanup checks that none remain.
            dialogs->Clear();
            listed << Codigos(f->Query);
            f->B_Cancela->Click();
        }});
        QVERIFY(!r.has_value());
        QCOMPARE(listed.value(0), (QList<int>{1, 2, 4}));
        QCOMPARE(listed.value(1), (QList<int>{1, 2, 3, 4, 5}));
        QCOMPARE(listed.value(2), (QList<int>{3, 5}));
        QCOMPARE(listed.value(3), (QList<int>{3, 5}));
        QCOMPARE(inativo, QColor(Qt::red));
        QCOMPARE(ativo, QColor(Qt::black));
        QCOMPARE(selecionado, QColor(10, 36, 106));
        QVERIFY(Padrao(f->parametrosPesquisa));
    }

    // The table has no column "nada", so the query fails inside Open. The parameters must be reset
    // on this path too, and the form must not stay visible.
    void parametersResetAfterAnError() {
        f->parametrosPesquisa.Sql = "SELECT nada FROM public.fw_param";
        f->parametrosPesquisa.utilizaMultiplasSelecao = true;
        // Open is called directly, as the error comes before there is a dialog to run steps in.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, f->Open());
        QVERIFY(Padrao(f->parametrosPesquisa));
        QVERIFY(!f->isVisible());
    }
};

// Supplies main with the application object the widgets need. The moc file is included below it
// because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestPesquisaReport)
#include "test_framework_pesquisareport.moc"
