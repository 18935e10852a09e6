// The global lookup dialogs on a real table: the statement a lookup runs, its styles, how it ends,
// the word search in every case mode and operator, sorting, hidden ROWID columns, failures, search
// texts that never change a statement, the older generations' own ways, the global instances from
// load to LibExit.
#include "FrameworkTest.h"
#include "Screenshot.h"
#include "ScriptedDialogs.h"
#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "module/U_Transferencia.h"
#include "platform/db/TDBHandle.h"
#include "platform/db/TParams.h"
#include "platform/lang/TsiLangDispatcher.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TRadioButton.h"
#include "platform/ui/TSpeedButton.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

namespace {

// The product look-up as the item form writes it: aliases in double quotes, its own ordering.
const QString Produtos = "SELECT descricao AS \"Descrição\", codigo AS \"Código\"\r\n"
                         "FROM public.pq_produto\n"
                         "ORDER BY codigo";
// ROWID comes first and is cast to text, so a result taken from it is a string such as "3".
// DESCRICAO and CODIGO are columns 2 and 3, and their unquoted names reach the client in small
// letters.
const QString ProdutosComRowid =
    "SELECT CAST(id AS varchar(10)) AS rowid, descricao, codigo FROM public.pq_produto ORDER BY id";

// The product table: codes ascend with the rows; one description is null.
void criaProdutos(const TestDatabase& db) {
    // The json column is there for firstGenerationFailedSort: PostgreSQL has no ordering for json,
    // so an ORDER BY on it fails.
    db.exec("CREATE TABLE public.pq_produto (id integer PRIMARY KEY, descricao varchar(60), "
            "codigo integer NOT NULL, extra json)");
    db.exec("GRANT ALL ON public.pq_produto TO PUBLIC");
    // Several rows carry a character that matters to SQL or LIKE: a quote in 405, a percent sign
    // in 506, an underscore in 809 and one backslash in 910. The null description of 607 matches
    // no pattern, so searches by description miss it even when the text is empty.
    db.exec("INSERT INTO public.pq_produto (id, descricao, codigo) VALUES "
            "(1, 'Caneta azul', 101), (2, 'Caneta vermelha', 102), (3, 'Borracha', 203), "
            "(4, 'Apontador', 304), (5, 'Copo d''água', 405), (6, 'Caderno 50% off', 506), "
            "(7, NULL, 607), (8, 'Ação social', 708), (9, 'Régua_30', 809), (10, 'Pasta C:\\dados', 910)");
}

// The product codes (the statements' last column) of every row, in the query's order.
QList<int> codigos(TQuery* query) {
    // The code has to be the last column of the statement. A closed query gives an empty list, the
    // same as a search without rows, so tests of failures also look at Active() or at the errors
    // kept.
    QList<int> found;
    if (!query->Active())
        return found;
    for (int row = 0; row < query->RowCount(); ++row)
        found << query->ValueAt(row, query->FieldCount() - 1).toInt();
    return found;
}

// The marker lines of the statement begin with a comment sign, so counting "WHERE " finds the
// conditions added and not the marker that announces them. The match minds the case.
int linhasCom(TQuery* query, const QString& start) {
    int n = 0;
    for (const QString& line : query->SQL().Lines())
        n += line.startsWith(start);
    return n;
}

// The rectangle is in viewport coordinates, so mouse events made from it go to grid->viewport()
// and not to the grid.
QRect celula(TDBGrid* grid, int row, int column) {
    return grid->visualRect(grid->model()->index(row, column));
}

// A click on the title of a grid's column, as the user makes it.
void clicaTitulo(TDBGrid* grid, int column) {
    // The click lands five pixels inside the column, because a press right on the boundary between
    // two titles can start a resize. A hidden column takes no width, so the positions of the
    // columns after it still fit.
    QHeaderView* titles = grid->horizontalHeader();
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(column) + 5, titles->height() / 2));
}

// A fresh database with the product table, the dialog and the scripted message boxes; errors that
// reach the application's hook are kept.
struct Cenario {
    // Members are destroyed in reverse order, so the database outlives the message boxes. The
    // dialog is a plain pointer that the destructor frees while both still exist.
    Banco banco;
    ScriptedDialogs dialogs;
    QStringList erros;
    TF_PesquisaGlobal5* f;

    Cenario() {
        criaProdutos(banco.db);
        f = TForm::Create<TF_PesquisaGlobal5>();
        // The hook writes into this object, which is why copying is ruled out and why the
        // destructor takes the hook away before it frees the dialog. Tests compare erros with an
        // empty list to show that nothing failed unnoticed.
        Application()->SetOnException(f, [this](QObject*, const Exception& e) { erros << e.Message(); });
    }
    ~Cenario() {
        Application()->ClearOnException();
        f->Free();
    }
    Cenario(const Cenario&) = delete;
    Cenario& operator=(const Cenario&) = delete;

    // Opens the product look-up (result "Código", search "Descrição" containing) and runs steps
    // inside its display, the window active in the first; a step that does not run fails the test.
    QVariant abre(QList<std::function<void()>> steps, pgStyle style = pgWordSearch,
                  const QString& sql = Produtos, int resultField = 2, int defaultField = 1,
                  int defaultOperator = 3, const QString& order = {}) {
        // The activation counts as a step of its own, so a caller that passes one step expects two
        // to run. The count is taken before the list is moved into WhileModal, as nothing can be
        // relied on in it afterwards.
        steps.prepend([this] { activate(f); });
        const int count = int(steps.size());
        WhileModal modal(f, std::move(steps));
        const QVariant result = f->Open(sql, resultField, defaultField, defaultOperator, style, order);
        // Fewer steps than expected means that the dialog ended early, for example because a
        // search found a single row. Without this check the assertions in the steps left over
        // would be skipped in silence.
        if (modal.Ran() != count)
            failUnrun(QStringLiteral("only %1 of %2 steps ran").arg(modal.Ran()).arg(count));
        return result;
    }
    // The module's session reads backslashes in texts as escapes from now on, as some hosts keep it.
    void barrasComoEscape() { banco.exec("SET standard_conforming_strings = off"); }
    // A case mode that is neither capitals nor small letters picks the exact choice. coluna counts
    // the entries of the search list from 0, not the statement's columns: with ProdutosComRowid, 0
    // is DESCRICAO. operador has to be spelled as in the list, since findText answers -1 for an
    // unknown text.
    void escolhe(TCaixaPesquisa caixa, const QString& operador, int coluna = 0) {
        (caixa == cpMaiusculas   ? f->RadioMaiuscula
         : caixa == cpMinusculas ? f->RadioMinuscula
                                 : f->RadioIdentico)
            ->SetChecked(true);
        f->ComboBox2->SetItemIndex(f->ComboBox2->findText(operador));
        f->ComboBox1->SetItemIndex(coluna);
    }
    // A search as the button runs it; answers the codes found.
    QList<int> procura(const QString& texto) {
        // The codes are read straight after the click, while the query is still open. When one row
        // is found the dialog is already ending by then, but Open closes the query after the
        // running step has returned.
        f->Word_Search->SetText(texto);
        f->B_Localiza->Click();
        return codigos(f->Query);
    }
};

} // namespace

class TestPesquisa : public QObject {
    Q_OBJECT

private slots:
    void openBuildsTheStatement_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("ordering"); // the line after the ordering marker, if any
        QTest::addColumn<int>("first");        // code of the first row shown
        QTest::newRow("the caller's order") << Produtos << ""
                                            << "" << 101;
        // The name is given with blanks around it and must arrive trimmed and in double quotes.
        // Apontador (304) comes before Ação social (708) because "p" has a lower character code
        // than "ç"; a collation by language rules would turn the two round.
        QTest::newRow("ordered by an alias") << Produtos << "  Descrição "
                                             << "ORDER BY \"Descrição\"" << 304;
        // PostgreSQL stores the unquoted alias in small letters, so a quoted "DESCRICAO" would
        // name no column. The dialog has to find the column without minding the case and quote the
        // name the result really has.
        QTest::newRow("ordered by a plain column")
            << "SELECT descricao, codigo AS \"Código\" FROM public.pq_produto"
            << "DESCRICAO"
            << "ORDER BY \"descricao\"" << 304;
        // The last line ends in a comment. The closing bracket of the wrapper has to stand on a
        // line of its own, or the comment would swallow it. The rows start at 304 because the
        // condition asks for codes above 300.
        QTest::newRow("comment lines keep their meaning")
            << "SELECT descricao AS \"Descrição\", codigo AS \"Código\"\n-- os produtos da papelaria\n"
               "FROM public.pq_produto\nWHERE codigo > 300 -- sem as canetas\r\nORDER BY codigo -- pelo "
               "código"
            << ""
            << "" << 304;
    }
    void openBuildsTheStatement() {
        QFETCH(QString, sql);
        QFETCH(QString, order);
        QFETCH(QString, ordering);
        QFETCH(int, first);
        Cenario c;
        QStringList lines;
        int shown = 0;
        c.abre({[&] {
                   lines = c.f->Query->SQL().Lines();
                   // value(0) answers 0 for an empty list, so a statement without rows shows up as
                   // a failed comparison and not as a crash.
                   shown = codigos(c.f->Query).value(0);
                   c.f->B_Cancela->Click();
               }},
               pgWordSearch, sql, 2, 1, 3, order);
        // The pattern tries CR LF before LF, so no carriage return stays at the end of a line.
        // Produtos has three lines and gives seven with the wrapper and the two markers, or eight
        // with an ordering.
        QStringList expected = QStringList{"SELECT * FROM ("} +
                               QString(sql).split(QRegularExpression("\r\n|\n")) +
                               QStringList{") PESQUISA", "/* Clausula WHERE */", "/* Clausula ORDER BY */"};
        if (!ordering.isEmpty())
            expected << ordering;
        QCOMPARE(lines, expected);
        QCOMPARE(shown, first);
        QVERIFY(!c.f->Query->Active());
    }

    // A text of several lines in the caller's statement keeps its line break (as the statement's
    // lines are joined: CR LF), and a comment at the end of its last line ends there.
    void callersLiteralKeepsItsLines() {
        Cenario c;
        const QString sql = "SELECT 'primeira\nsegunda' AS \"Texto\", codigo AS \"Código\"\n"
                            "FROM public.pq_produto WHERE codigo = 101 -- uma linha só";
        // In this style the grid has the focus, so Enter takes the one row there is. Had the
        // comment at the end run on into the wrapper, the statement would have failed and Open
        // would have thrown.
        const QVariant result = c.abre({[&] { press(Qt::Key_Return); }}, pgSingle, sql, 1);
        QCOMPARE(result, QVariant("primeira\r\nsegunda"));
        QCOMPARE(c.erros, QStringList());
    }

    // Each column shows its title and its values whole: the product list names no widths.
    void columnsShowTheirTextsWhole() {
        Cenario c;
        // The long description goes in before Open runs the statement, so the widths have to
        // follow the rows found and cannot pass by suiting the short names of the fixed table.
        c.banco.db.exec("INSERT INTO public.pq_produto (id, descricao, codigo) VALUES "
                        "(12, 'Caso de teste com uma descrição bem longa', 1212)");
        QStringList cortados;
        c.abre({[&] {
            TDBGrid* grade = c.f->DBGrid1;
            const QFontMetrics fm = grade->fontMetrics();
            for (int row = 0; row < grade->model()->rowCount(); ++row)
                for (int column = 0; column < 2; ++column) {
                    const QString text = grade->model()->index(row, column).data().toString();
                    // Texts that do not fit are collected with the width they have and the width
                    // they need, so one run names them all. The assertion waits until the dialog
                    // has closed.
                    if (grade->columnWidth(column) < fm.horizontalAdvance(text))
                        cortados << QString("%1 (%2 < %3)")
                                        .arg(text)
                                        .arg(grade->columnWidth(column))
                                        .arg(fm.horizontalAdvance(text));
                }
            SaveScreenshot(c.f, "pesquisa_produtos");
            press(Qt::Key_Escape);
        }});
        QVERIFY2(cortados.isEmpty(), qPrintable(cortados.join(", ")));
    }

    // A faulty call leaves Open with the error before the dialog shows.
    void faultyCalls_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("resultField");
        QTest::addColumn<int>("defaultOperator");
        // Each row spoils one argument: a column the table does not have, result column 3 of a
        // statement with two, and operator 10 of a list that holds nine. Fields and operators are
        // counted from 1.
        QTest::newRow("statement") << "SELECT nome FROM public.pq_produto" << 1 << 3;
        QTest::newRow("result column") << Produtos << 3 << 3;
        QTest::newRow("operator") << Produtos << 2 << 10;
    }
    void faultyCalls() {
        QFETCH(QString, sql);
        QFETCH(int, resultField);
        QFETCH(int, defaultOperator);
        Cenario c;
        // Open is called without any steps. It has to throw before it goes modal, because nothing
        // here would close the dialog.
        QVERIFY_THROWS_EXCEPTION(Exception, c.f->Open(sql, resultField, 1, defaultOperator, pgWordSearch));
        QVERIFY(!c.f->isVisible());
        // Where the statement itself is good, the error may come after the query has been opened,
        // so it has to be closed again on the way out.
        QVERIFY(!c.f->Query->Active());
    }

    void styles_data() {
        QTest::addColumn<int>("style");
        QTest::newRow("word search") << int(pgWordSearch);
        QTest::newRow("single") << int(pgSingle);
    }
    void styles() {
        QFETCH(int, style);
        const bool words = style == pgWordSearch;
        Cenario c;
        // The text is set before Open, so the step can tell that word search keeps it and selects
        // it whole, ready to be typed over.
        c.f->Word_Search->SetText("caneta");
        c.abre({[&] {
                   QCOMPARE(c.f->Tag, int(words));
                   QCOMPARE(c.f->Panel1->isVisible(), words);
                   QCOMPARE(c.f->B_Localiza->isVisible(), words);
                   QCOMPARE(c.f->Pesquisar1->isEnabled(), words);
                   QCOMPARE(QApplication::focusWidget(), words ? static_cast<QWidget*>(c.f->Word_Search)
                                                               : static_cast<QWidget*>(c.f->DBGrid1));
                   if (words) {
                       QCOMPARE(c.f->Word_Search->selectedText(), QString("caneta"));
                       QCOMPARE(c.f->ComboBox1->Items(), (QStringList{"Descrição", "Código"}));
                       // Field 2 and operator 4 are passed to Open, which shows that both are
                       // counted from 1: the second column is "Código" and the fourth operator
                       // "=".
                       QCOMPARE(c.f->ComboBox1->Text(), QString("Código"));
                       QCOMPARE(c.f->ComboBox2->Text(), QString("="));
                   }
                   // F3 searches only with the panel shown ("=" on the code: no row has it).
                   c.f->Word_Search->SetText("caneta");
                   // In the single style the key must leave the statement alone, so no condition
                   // appears and the ten rows stay. With words the search finds nothing, which
                   // keeps the dialog open, and Escape is still needed to end it.
                   press(Qt::Key_F3);
                   QCOMPARE(linhasCom(c.f->Query, "WHERE "), int(words));
                   QCOMPARE(c.f->Query->RecordCount(), words ? 0 : 10);
                   QCOMPARE(c.erros, QStringList());
                   press(Qt::Key_Escape);
               }},
               pgStyle(style), Produtos, 2, 2, 4);
        QVERIFY(!c.f->isVisible());
    }

    void endings_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QVariant>("result");
        // Row 1 of the grid is made current before the dialog ends, so accepting gives 102. The
        // double click goes to row 3 and has to return that row's 304 instead. An ending that
        // gives up answers an invalid QVariant.
        QTest::newRow("OK button") << "ok" << QVariant(102);
        QTest::newRow("Enter in the grid") << "enter grid" << QVariant(102);
        QTest::newRow("Enter on a case choice") << "enter radio" << QVariant(102);
        QTest::newRow("double click") << "double click" << QVariant(304);
        QTest::newRow("Cancela button") << "cancela" << QVariant();
        QTest::newRow("Escape") << "escape" << QVariant();
        QTest::newRow("window closed") << "close" << QVariant();
    }
    void endings() {
        QFETCH(QString, how);
        QFETCH(QVariant, result);
        Cenario c;
        const QVariant got = c.abre({[&] {
            // The row is chosen through the grid, and the query has to follow. Grid rows count
            // from 0 and RecNo from 1, so row 1 is record 2.
            c.f->DBGrid1->setCurrentIndex(c.f->DBGrid1->model()->index(1, 0));
            QCOMPARE(c.f->Query->RecNo(), 2);
            if (how == "ok") {
                QTest::mouseClick(c.f->B_OK, Qt::LeftButton);
            } else if (how == "enter grid") {
                c.f->DBGrid1->setFocus();
                press(Qt::Key_Return);
            } else if (how == "enter radio") {
                c.f->RadioIdentico->setFocus();
                // Key_Enter is the key of the number pad, while the grid case uses Key_Return, so
                // the two cases together cover both keys.
                press(Qt::Key_Enter);
            } else if (how == "double click") {
                const QPoint at = celula(c.f->DBGrid1, 3, 0).center();
                // A real double click begins with a plain click that moves the current row. It is
                // sent first, so the row under the mouse is current when the double click arrives.
                QTest::mouseClick(c.f->DBGrid1->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(c.f->DBGrid1->viewport(), Qt::LeftButton, {}, at);
            } else if (how == "cancela") {
                QTest::mouseClick(c.f->B_Cancela, Qt::LeftButton);
            } else if (how == "escape") {
                press(Qt::Key_Escape);
            } else {
                c.f->close();
            }
        }});
        QCOMPARE(got, result);
        QVERIFY(!c.f->isVisible());
        QVERIFY(!c.f->Query->Active());
    }

    // Every search twice: on a session that reads texts as the standard says, and on one that
    // reads backslashes in texts as escapes (a text holding a backslash itself only on the first:
    // its value reaches the server through the driver's binding).
    void searches_data() {
        QTest::addColumn<int>("caixa");
        QTest::addColumn<QString>("operador");
        QTest::addColumn<int>("coluna"); // 0 "Descrição", 1 "Código"
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QList<int>>("found");
        QTest::addColumn<bool>("escapes");
        using L = QList<int>;
        // A search without a backslash is added under two names, such as "a single quote" and "a
        // single quote, backslashes as escapes". The codes found are the same in both, listed in
        // the order of the statement, by code.
        const auto row = [](const char* name, int caixa, const QString& operador, int coluna,
                            const QString& texto, const L& found) {
            QTest::newRow(name) << caixa << operador << coluna << texto << found << false;
            if (!texto.contains('\\'))
                QTest::addRow("%s, backslashes as escapes", name)
                    << caixa << operador << coluna << texto << found << true;
        };
        row("capitals, containing", cpMaiusculas, "Contendo", 0, "caneta", L{101, 102});
        row("capitals, accented", cpMaiusculas, "Contendo", 0, "ação", L{708});
        row("small letters, starting", cpMinusculas, "Iniciado", 0, "CAN", L{101, 102});
        row("small letters, accented", cpMinusculas, "Contendo", 0, "AÇÃO", L{708});
        row("exact, ending", cpIdentico, "Finalizado", 0, "azul", L{101});
        row("exact minds the case", cpIdentico, "Contendo", 0, "caneta", L{});
        row("exact, equal", cpIdentico, "=", 0, "Borracha", L{203});
        row("number, less", cpIdentico, "<", 1, "203", L{101, 102});
        row("number, at most", cpIdentico, "<=", 1, "203", L{101, 102, 203});
        // The exact choice compares the number itself, so 1111 is greater than 700. Compared as
        // text it would be smaller, since "1" sorts before "7".
        row("number, greater", cpIdentico, ">", 1, "700", L{708, 809, 910, 1111});
        row("number, at least", cpIdentico, ">=", 1, "708", L{708, 809, 910, 1111});
        row("number, different", cpIdentico, "<>", 1, "101",
            L{102, 203, 304, 405, 506, 607, 708, 809, 910, 1111});
        // Capitals and small letters turn the code into text, so "Iniciado" with 10 becomes the
        // pattern 10% and finds 101 and 102, which a comparison of numbers could not do.
        row("number as text, starting", cpMaiusculas, "Iniciado", 1, "10", L{101, 102});
        row("number as text, equal", cpMinusculas, "=", 1, "304", L{304});
        // A percent sign or underscore typed by the user keeps its meaning in LIKE. The pattern
        // here is %Caneta%azul%, and in the next row the underscore of r_gua stands for the "é" of
        // Régua.
        row("percent is a pattern", cpIdentico, "Contendo", 0, "Caneta%azul", L{101});
        row("underscore is a pattern", cpMaiusculas, "Iniciado", 0, "r_gua", L{809});
        row("a single quote", cpMaiusculas, "Contendo", 0, "d'á", L{405});
        row("a backslash is a character", cpIdentico, "Finalizado", 0, "C:\\dados", L{910});
        // Left single, the backslash would escape the percent sign added behind it, and the
        // pattern would ask for a literal "%" at the end. Doubled, it reads %C:\\% and finds the
        // one row that holds C:\.
        row("a trailing backslash", cpIdentico, "Contendo", 0, "C:\\", L{910});
        row("blanks around dropped", cpMaiusculas, "Iniciado", 0, "  borr  ", L{203});
        row("sharp s in capitals", cpMaiusculas, "Contendo", 0, "ß", L{1111});
        row("sharp s in small letters", cpMinusculas, "Contendo", 0, "ß", L{1111});
        row("sharp s as typed", cpIdentico, "Contendo", 0, "ß", L{1111});
        row("sharp s word in capitals", cpMaiusculas, "Iniciado", 0, "weiß", L{1111});
        // This row needs the same conversion on both sides: the stored Weißwurst and the typed
        // WEIßWURST both become weißwurst on the server.
        row("sharp s, equal in small letters", cpMinusculas, "=", 0, "WEIßWURST", L{1111});
    }
    // One row found closes the dialog with it; several keep it open on the first.
    void searches() {
        QFETCH(int, caixa);
        QFETCH(QString, operador);
        QFETCH(int, coluna);
        QFETCH(QString, texto);
        QFETCH(QList<int>, found);
        QFETCH(bool, escapes);
        Cenario c;
        // The engine keeps "ß" in capitals, where the client's rules would make it "SS".
        c.banco.db.exec(
            "INSERT INTO public.pq_produto (id, descricao, codigo) VALUES (11, 'Weißwurst', 1111)");
        // The setting is changed after the rows were inserted and before Open, so it affects how
        // the search is read and not what the table holds.
        if (escapes)
            c.barrasComoEscape();
        QList<int> shown;
        int recNo = 0;
        const QVariant result = c.abre({[&] {
            c.escolhe(TCaixaPesquisa(caixa), operador, coluna);
            shown = c.procura(texto);
            recNo = c.f->Query->RecNo();
            // With exactly one row the dialog has already accepted it, and a click on B_Cancela
            // would put a cancelled result in its place. With none or several it is still open and
            // has to be ended here.
            if (found.size() != 1)
                c.f->B_Cancela->Click();
        }});
        QCOMPARE(c.erros, QStringList());
        QCOMPARE(shown, found);
        // Searches with no row or with several are cancelled by the step, so Open answers an
        // invalid QVariant for them although rows were shown.
        QCOMPARE(result, found.size() == 1 ? QVariant(found[0]) : QVariant());
        if (found.size() > 1)
            QCOMPARE(recNo, 1);
    }

    void predicado_data() {
        QTest::addColumn<QString>("operador");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("bound");
        // The four backslashes in C++ are two in the SQL text, and an E'' literal reads two as
        // one. That holds whether or not the session treats backslashes in plain texts as escapes,
        // so the escape character is the same on both kinds of session.
        const QString like = "LIKE :VALOR_PESQUISA ESCAPE E'\\\\' ";
        QTest::newRow("Contendo") << "Contendo"
                                  << " d'água " << like << "%d'água%";
        // The percent sign typed stays and the one for "starts with" is added behind it, so 50%
        // becomes 50%%, which matches the same texts as 50%.
        QTest::newRow("Iniciado") << "Iniciado"
                                  << "50%" << like << "50%%";
        QTest::newRow("Finalizado") << "Finalizado"
                                    << "_x\\" << like << "%_x\\\\";
        // PostgreSQL texts cannot hold a NUL character, so it has to be gone before the value is
        // bound. The letters on both sides of it move together.
        QTest::newRow("NUL dropped") << "Contendo" << QString("a") + QChar(0) + "b" << like << "%ab%";
        // A comparison takes the value as typed, without percent signs or doubling. The quotes do
        // no harm because the text is bound and never becomes part of the statement.
        QTest::newRow("=") << "="
                           << "a' OR '1'='1"
                           << "= :VALOR_PESQUISA "
                           << "a' OR '1'='1";
        QTest::newRow("<") << "<"
                           << "5"
                           << "< :VALOR_PESQUISA "
                           << "5";
        QTest::newRow("<=") << "<="
                            << "5"
                            << "<= :VALOR_PESQUISA "
                            << "5";
        QTest::newRow(">") << ">"
                           << "5"
                           << "> :VALOR_PESQUISA "
                           << "5";
        QTest::newRow(">=") << ">="
                            << "\t5 "
                            << ">= :VALOR_PESQUISA "
                            << "5";
        // An empty value changes nothing in the comparison text, so the statement has its one
        // parameter even with an empty search box.
        QTest::newRow("<>") << "<>"
                            << ""
                            << "<> :VALOR_PESQUISA "
                            << "";
    }
    void predicado() {
        QFETCH(QString, operador);
        QFETCH(QString, valor);
        QFETCH(QString, texto);
        QFETCH(QString, bound);
        // Predicado is static and works on its arguments alone, so neither a dialog nor a database
        // is needed. Without a third argument the comparison has no Upper or Lower around the
        // parameter.
        const TPredicado p = TF_PesquisaGlobal5::Predicado(operador, valor);
        QCOMPARE(p.Texto, texto);
        QCOMPARE(p.Valor, bound);
    }
    // The case of a search is the engine's on both sides: the text is bound as typed.
    void predicadoLeavesTheCaseToTheEngine() {
        // Converted by the client, "weiß" would become "WEISS" and miss the stored word. The
        // conversion therefore stands around the parameter, and the value keeps its letters.
        const TPredicado maiusculas = TF_PesquisaGlobal5::Predicado("Contendo", "weiß", cpMaiusculas);
        QCOMPARE(maiusculas.Texto, QString("LIKE Upper(:VALOR_PESQUISA) ESCAPE E'\\\\' "));
        QCOMPARE(maiusculas.Valor, QString("%weiß%"));
        const TPredicado minusculas = TF_PesquisaGlobal5::Predicado("=", "ÁB", cpMinusculas);
        QCOMPARE(minusculas.Texto, QString("= Lower(:VALOR_PESQUISA) "));
        QCOMPARE(minusculas.Valor, QString("ÁB"));
    }
    void predicadoRefusesOtherOperators_data() {
        QTest::addColumn<QString>("operador");
        // The operator becomes part of the statement's text and cannot be bound like the value. A
        // name is accepted only when it is spelled exactly as in the list, so even "contendo" is
        // refused.
        QTest::newRow("lower case") << "contendo";
        QTest::newRow("empty") << "";
        QTest::newRow("SQL") << "= 1 OR 1 =";
    }
    void predicadoRefusesOtherOperators() {
        QFETCH(QString, operador);
        QVERIFY_THROWS_EXCEPTION(Exception, TF_PesquisaGlobal5::Predicado(operador, "x"));
    }

    // Enter in the search box: several rows keep the focus there on the first row; none moves it
    // to the empty grid; F3 then searches again and one row ends the dialog.
    void enterInTheSearchBox() {
        Cenario c;
        const QVariant result = c.abre({[&] {
                                            QTest::keyClicks(c.f->Word_Search, "caneta");
                                            QVERIFY(c.f->B_Localiza->isEnabled());
                                            press(Qt::Key_Return);
                                            QCOMPARE(codigos(c.f->Query), (QList<int>{101, 102}));
                                            QCOMPARE(c.f->Query->RecNo(), 1);
                                            QCOMPARE(QApplication::focusWidget(), c.f->Word_Search);
                                            // mrNone means that the dialog is not ending. Two rows
                                            // were found, so the user still has to choose one.
                                            QCOMPARE(c.f->ModalResult(), mrNone);

                                            // The selection makes the typing replace "caneta";
                                            // otherwise the search would be for both words run
                                            // together.
                                            c.f->Word_Search->selectAll();
                                            QTest::keyClicks(c.f->Word_Search, "lapis");
                                            press(Qt::Key_Return);
                                            QCOMPARE(c.f->Query->RecordCount(), 0);
                                            QCOMPARE(QApplication::focusWidget(), c.f->DBGrid1);
                                            QCOMPARE(c.f->ModalResult(), mrNone);
                                        },
                                        [&] {
                                            // This is a step of its own, run with the focus on the
                                            // empty grid. F3 therefore has to work away from the
                                            // search box, and the single row found, Borracha,
                                            // gives 203.
                                            c.f->Word_Search->SetText("borr");
                                            press(Qt::Key_F3);
                                        }});
        QCOMPARE(result, QVariant(203));
        QCOMPARE(c.erros, QStringList());
    }

    // Letters with accents that a remote display sends as text without a key code reach the
    // search box, which has a key handler of its own.
    void lettersWithoutKeyCodeReachTheSearchBox() {
        Cenario c;
        QString texto;
        c.abre({[&] {
            c.f->Word_Search->setFocus();
            for (const QString& letra : {QStringLiteral("ç"), QStringLiteral("ã"), QStringLiteral("é")}) {
                // The key code is 0 and the letter travels in the event's text alone. A handler
                // that judges by the key code must let such an event through. Inside this loop the
                // name press is the event and not the helper function.
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, letra);
                QApplication::sendEvent(c.f->Word_Search, &press);
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, letra);
                QApplication::sendEvent(c.f->Word_Search, &release);
            }
            texto = c.f->Word_Search->text();
            // Nothing was searched, so the dialog is ended directly through its modal result.
            c.f->SetModalResult(mrCancel);
        }});
        QCOMPARE(texto, QString("çãé"));
    }

    void emptySearchBox_data() {
        QTest::addColumn<QString>("operador");
        QTest::addColumn<int>("rows");
        // The pattern for an empty text is %%, which matches any description but not a null one:
        // nine of the ten rows.
        QTest::newRow("Contendo: every row with a description") << "Contendo" << 9;
        QTest::newRow("=: an empty text is null") << "=" << 0;
    }
    void emptySearchBox() {
        QFETCH(QString, operador);
        QFETCH(int, rows);
        Cenario c;
        // A count of -1 tells a step that stopped early from a search that found no rows.
        int found = -1;
        c.abre({[&] {
            c.escolhe(cpMaiusculas, operador);
            c.f->Word_Search->clear();
            // The button is disabled while the box is empty, so the search is started with F3,
            // which still runs it.
            QVERIFY(!c.f->B_Localiza->isEnabled());
            press(Qt::Key_F3);
            found = c.f->Query->RecordCount();
            c.f->B_Cancela->Click();
        }});
        QCOMPARE(found, rows);
        QCOMPARE(c.erros, QStringList());
    }

    // A second search replaces the first; a sort keeps the search; a search keeps the sort.
    void searchAndSort() {
        Cenario c;
        c.abre({[&] {
            QCOMPARE(c.procura("caneta"), (QList<int>{101, 102}));
            // The new search looks through the whole table and not through the two rows found
            // before. "o" occurs in six descriptions and in neither Caneta.
            QCOMPARE(c.procura("o"), (QList<int>{203, 304, 405, 506, 708, 910}));
            QCOMPARE(linhasCom(c.f->Query, "WHERE "), 1);
            clicaTitulo(c.f->DBGrid1, 0);
            // The rows of the last search come in the order of their descriptions by character
            // code: Apontador, Ação, Borracha, Caderno, Copo, Pasta.
            QCOMPARE(codigos(c.f->Query), (QList<int>{304, 708, 203, 506, 405, 910}));
            // Nine rows contain an "a", the null description being the exception. Régua comes last
            // because its "R" follows the "P" of Pasta.
            QCOMPARE(c.procura("a"), (QList<int>{304, 708, 203, 506, 101, 102, 405, 910, 809}));
            QCOMPARE(c.f->Query->SQL().Lines().last(), QString("ORDER BY \"Descrição\""));
            QCOMPARE(linhasCom(c.f->Query, "WHERE "), 1);
            c.f->B_Cancela->Click();
        }});
        QCOMPARE(c.erros, QStringList());
    }

    // A ROWID column identifies rows without showing: hidden in the grid (also after a sort), left
    // out of the search list, counted by ResultField and DefaultField.
    void rowidColumn() {
        Cenario c;
        // Result field 1 is the hidden ROWID and default field 3 is CODIGO, so both numbers count
        // the hidden column. The search list leaves it out and holds two names.
        const QVariant result =
            c.abre({[&] {
                       QCOMPARE(c.f->ComboBox1->Items(), (QStringList{"DESCRICAO", "CODIGO"}));
                       QCOMPARE(c.f->ComboBox1->Text(), QString("CODIGO"));
                       QVERIFY(c.f->DBGrid1->isColumnHidden(0));
                       QVERIFY(!c.f->DBGrid1->isColumnHidden(1));
                       // Grid columns count the hidden one as well, so index 2 is CODIGO. The sort
                       // opens the query anew, and the column has to be hidden again after that.
                       clicaTitulo(c.f->DBGrid1, 2);
                       QCOMPARE(c.f->Query->SQL().Lines().last(), QString("ORDER BY \"codigo\""));
                       QVERIFY(c.f->DBGrid1->isColumnHidden(0));
                       // Entry 0 of the search list is DESCRICAO, although it is the statement's
                       // second column. One row starts with "borr", so the search ends the dialog
                       // with that row's ROWID.
                       c.escolhe(cpMaiusculas, "Iniciado", 0);
                       c.procura("borr");
                   }},
                   pgWordSearch, ProdutosComRowid, 1, 3, 3);
        QCOMPARE(result, QVariant("3"));
    }

    // A search whose statement fails shows the error, gives the normal cursor back and leaves the
    // dialog open; the next search rebuilds the condition.
    void failedSearch() {
        Cenario c;
        QList<int> during; // the cursor as each search's statement runs
        // The hook runs just before the query opens, when the hourglass should already show. It
        // notes -1 if no override cursor is set.
        c.f->Query->BeforeOpen = [&](TDataSet*) {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            during << (cursor ? int(cursor->shape()) : -1);
        };
        bool hourglassBack = false;
        const QVariant result = c.abre({[&] {
            // Open has already run the statement once by now, and the hook noted that too.
            // Clearing the list leaves the entry of the failing search.
            during.clear();
            // The exact choice compares the number column with the text "abc", which the server
            // rejects. In capitals or small letters the code would be compared as text, and there
            // would be no error.
            c.escolhe(cpIdentico, "=", 1);
            c.procura("abc");
            QCOMPARE(during, QList<int>{Qt::WaitCursor});
            // Override cursors are stacked in Qt, so a null pointer shows that the one set for the
            // search was taken off again although the statement failed.
            hourglassBack = QGuiApplication::overrideCursor() == nullptr;
            QCOMPARE(c.erros.size(), 1);
            QVERIFY(!c.f->Query->Active());
            QCOMPARE(c.f->ModalResult(), mrNone);
            // The column and the operator stay as they were. 101 is a number and finds one row, so
            // the dialog ends with it. Had the failed condition been kept, there would be two
            // WHERE lines at the end.
            c.procura("101");
        }});
        QVERIFY(hourglassBack);
        QCOMPARE(result, QVariant(101));
        QCOMPARE(linhasCom(c.f->Query, "WHERE "), 1);
    }

    // No search text changes the statement: whatever is typed, the server parses one statement
    // with one condition and one parameter, and the comparison text never holds the text.
    void searchTextsNeverChangeTheStatement() {
        Cenario c;
        // The pieces are what could end a literal, open a comment, start a second statement or
        // look like a parameter, along with plain letters, letters outside ASCII, a NUL and a text
        // of 300 characters.
        const QStringList pieces{"'",
                                 "''",
                                 "\\",
                                 "%",
                                 "_",
                                 "$$",
                                 "$x$",
                                 "--",
                                 "/*",
                                 "*/",
                                 ";",
                                 ":",
                                 "::",
                                 "?",
                                 "$1",
                                 "\"",
                                 "E'",
                                 " ",
                                 "\t",
                                 "\n",
                                 "ç",
                                 "日本",
                                 "Ω",
                                 "a",
                                 "OR 1=1",
                                 "DROP TABLE public.pq_produto",
                                 "\\'",
                                 QString(QChar(0)),
                                 QString(300, 'x')};
        // The seed is fixed, so a run builds the same 3000 texts as the last one and a failure can
        // be repeated. The upper bound is left out by bounded(), so a text has one to seven
        // pieces.
        QRandomGenerator gerador(20261215);
        QStringList textos;
        for (int i = 0; i < 3000; ++i) {
            QString texto;
            const int parts = int(gerador.bounded(1, 8));
            for (int p = 0; p < parts; ++p)
                texto += pieces[int(gerador.bounded(int(pieces.size())))];
            textos << texto;
        }
        // These are the comparison texts that exist, taken with a harmless value. Any text typed
        // later has to give one of them, which shows that the value has no influence on the
        // statement.
        const QSet<QString> comparacoes = [] {
            QSet<QString> set;
            for (const QString& op : TF_PesquisaGlobal5::OperadoresPesquisa)
                set << TF_PesquisaGlobal5::Predicado(op, "x").Texto;
            return set;
        }();
        // Nine operators make seven texts, because "Contendo", "Iniciado" and "Finalizado" differ
        // in the bound value alone.
        QCOMPARE(comparacoes.size(), 7); // the three LIKE forms share one text

        QSqlDatabase admin = c.banco.db.admin();
        int checked = 0;
        c.abre({[&] {
            for (int i = 0; i < textos.size(); ++i) {
                const QString& texto = textos[i];
                const QString operador = TF_PesquisaGlobal5::OperadoresPesquisa[i % 9];
                const TPredicado p = TF_PesquisaGlobal5::Predicado(operador, texto);
                QVERIFY(comparacoes.contains(p.Texto));
                // The text travels whole in the bound value (a pattern's backslashes doubled).
                QString inteiro = TextoPesquisa(texto);
                // In a pattern the backslashes are doubled, so the text is changed the same way
                // before it is looked for. Percent signs added around it do not matter to
                // contains().
                if (p.Texto.startsWith("LIKE"))
                    inteiro.replace("\\", "\\\\");
                QVERIFY(p.Valor.contains(inteiro));

                c.escolhe(TCaixaPesquisa(i % 3), operador, 0);
                // Some of these searches find a single row and set the modal result. The loop goes
                // on regardless, because the dialog cannot leave its modal loop before this step
                // returns.
                c.procura(texto);
                const QStringList lines = c.f->Query->SQL().Lines();
                // Five lines are added to the caller's own: the opening line, the closing bracket,
                // the two markers and the condition.
                QCOMPARE(lines.size(), 5 + LinhasDoComando(Produtos).size());
                QCOMPARE(linhasCom(c.f->Query, "WHERE "), 1);
                const QString condicao = lines[lines.indexOf("/* Clausula WHERE */") + 1];
                // A text of one or two characters, such as ":" or a backslash, can occur in the
                // condition by chance, since it has a parameter name and an ESCAPE part. Longer
                // texts must not be found in it.
                QVERIFY(!condicao.contains(texto) || texto.trimmed().size() < 3);
                // The parser turns the named parameter into a question mark. Produtos has none of
                // its own, so a second one could only have come from the text typed.
                QString sql = ParseSqlParams(c.f->Query->SQL().Text()).sql;
                QCOMPARE(sql.count('?'), 1);
                // PREPARE knows numbered parameters and no question marks. The statement is parsed
                // on the administrator's connection and never executed there.
                sql.replace('?', "$1");
                QSqlQuery q(admin);
                QVERIFY2(q.exec("PREPARE pesquisa AS " + sql), qPrintable(q.lastError().text()));
                // The server's own count of parameters is asked for, on the same connection,
                // because prepared statements are visible just in the session that made them.
                QVERIFY(q.exec("SELECT cardinality(parameter_types) FROM pg_prepared_statements "
                               "WHERE name = 'pesquisa'"));
                QVERIFY(q.next());
                QCOMPARE(q.value(0).toInt(), 1);
                // The name has to be free again, or the PREPARE of the next text would fail.
                QVERIFY(q.exec("DEALLOCATE pesquisa"));
                ++checked;
            }
            // If one of the searches found a single row, the dialog is already ending and needs no
            // click.
            if (c.f->ModalResult() == mrNone)
                c.f->B_Cancela->Click();
        }});
        // A failed check inside the step returns from the step alone, so this count shows whether
        // the loop got through the texts.
        QCOMPARE(checked, int(textos.size()));
        c.erros.removeDuplicates();
        QCOMPARE(c.erros, QStringList());
        // One of the pieces is a DROP TABLE. The ten rows being there shows that it was never run.
        QCOMPARE(c.banco.scalar("SELECT count(*) FROM public.pq_produto").toInt(), 10);
    }

    // Generation 2: the operators in its own order, no ROWID left out, a single row found keeps
    // the dialog open; Enter in the search panel searches and moves to the grid, Enter there
    // confirms.
    void secondGeneration() {
        Cenario c;
        auto* f2 = TForm::Create<TF_PesquisaGlobal2>();
        // The guard is declared after the scenario, so this dialog is freed before the database
        // goes, even when a check fails and leaves the test early.
        const auto libera = qScopeGuard([f2] { f2->Free(); });
        QCOMPARE(f2->ComboBox2->Items(), TF_PesquisaGlobal2::OperadoresPesquisa2);
        WhileModal modal(f2,
                         {[&] {
                              activate(f2);
                              QCOMPARE(QApplication::focusWidget(), f2->Word_Search);
                              // Default field 2 is DESCRICAO here because ROWID is in the list as
                              // well. Default operator 2 is "Iniciado", which is its place in this
                              // generation's own order.
                              QCOMPARE(f2->ComboBox1->Items(), (QStringList{"ROWID", "DESCRICAO", "CODIGO"}));
                              QCOMPARE(f2->ComboBox1->Text(), QString("DESCRICAO"));
                              QCOMPARE(f2->ComboBox2->Text(), QString("Iniciado"));
                              QVERIFY(!f2->DBGrid1->isColumnHidden(0));
                              QTest::keyClicks(f2->Word_Search, "CAN");
                              press(Qt::Key_Return);
                              QCOMPARE(codigos(f2->Query), (QList<int>{101, 102}));
                              QCOMPARE(QApplication::focusWidget(), f2->DBGrid1);
                              f2->ComboBox2->SetItemIndex(0);
                              f2->Word_Search->SetText("borr");
                              press(Qt::Key_F3);
                              // The newer dialog would end here with the row found. This one
                              // waits, and the next step confirms the row with Enter in the grid.
                              QCOMPARE(codigos(f2->Query), (QList<int>{203}));
                              QCOMPARE(f2->ModalResult(), mrNone);
                          },
                          [&] {
                              f2->DBGrid1->setFocus();
                              press(Qt::Key_Return);
                          }});
        QCOMPARE(f2->Open(ProdutosComRowid, 1, 2, 2, pgWordSearch), QVariant("3"));
        QCOMPARE(modal.Ran(), 2);
        QCOMPARE(c.erros, QStringList());

        // The same dialog is opened again in the other style: the panel has to go and the tag back
        // to 0, although the call before had left them set for words.
        WhileModal single(f2, {[&] {
                              QVERIFY(!f2->Panel1->isVisible());
                              QCOMPARE(f2->Tag, 0);
                              press(Qt::Key_Escape);
                          }});
        QCOMPARE(f2->Open(ProdutosComRowid, 1, 2, 2, pgSingle), QVariant());
        QCOMPARE(single.Ran(), 1);
    }

    // Generation 1: the caller's statement with its WordSearch parameter, bound as a pattern by
    // mode; every column of the row confirmed readable until the next Open; the title click turns
    // the ordering over and keeps the search.
    void firstGeneration() {
        Cenario c;
        auto* f1 = TForm::Create<TF_PesquisaGlobal>();
        const auto libera = qScopeGuard([f1] { f1->Free(); });
        // Before the first Open the box holds a percent sign, which is a pattern that matches any
        // text. Opening with WordSearch set empties it.
        QCOMPARE(f1->Word_Search->Text(), QString("%"));
        // This generation takes the statement from the query itself and its settings from fields,
        // so these are filled in before Open, which is called without arguments.
        f1->Query->SQL().Add("SELECT descricao, codigo FROM public.pq_produto");
        f1->Query->SQL().Add("WHERE upper(descricao) LIKE :WordSearch ORDER BY id");
        f1->ResultField = 2;
        f1->WordSearch = true;
        QList<int> start, starting, ending, ascending, descending;
        WhileModal modal(
            f1, {[&] {
                activate(f1);
                QCOMPARE(f1->Word_Search->Text(), QString());
                QCOMPARE(QApplication::focusWidget(), f1->Word_Search);
                // With an empty box the parameter still gets a pattern, so the rows show at once.
                // Code 607 is missing because its null description matches no pattern.
                start = codigos(f1->Query);
                f1->RadioIniciado->SetChecked(true);
                // The text is trimmed and put in capitals before it is bound: the statement
                // compares upper(descricao), so " cane " has to arrive as CANE%.
                QTest::keyClicks(f1->Word_Search, " cane ");
                press(Qt::Key_Return);
                QCOMPARE(QApplication::focusWidget(), f1->DBGrid1);
                starting = codigos(f1->Query);
                f1->RadioFinalizado->SetChecked(true);
                f1->Word_Search->SetText("ção social");
                press(Qt::Key_F3);
                ending = codigos(f1->Query);
                f1->RadioConteudo->SetChecked(true);
                f1->Word_Search->SetText("a");
                f1->B_Pesquisa->Click();
                clicaTitulo(f1->DBGrid1, 1);
                ascending = codigos(f1->Query);
                // The caller's ORDER BY id is gone and the title's ordering stands in its place.
                // The comment behind it records the direction, and the next click turns it to
                // DESC.
                QVERIFY(f1->Query->SQL().Text().endsWith(" order by \"codigo\" ASC /* ORDER ASC */\r\n"));
                clicaTitulo(f1->DBGrid1, 1);
                descending = codigos(f1->Query);
                // Sorting joins the statement into a single line. The caller's WHERE is found in
                // small letters afterwards, while the parameter keeps its spelling, so it can
                // still be bound.
                QCOMPARE(f1->Query->SQL().Count(), 1);
                QVERIFY(f1->Query->SQL().Text().endsWith(" order by \"codigo\" DESC /* ORDER DESC */\r\n"));
                QVERIFY(
                    f1->Query->SQL().Text().contains(" where upper(descricao) LIKE :WordSearch order by "));
                // After the descending sort the first row is Pasta C:\dados with 910, which Open
                // returns through result field 2.
                f1->DBGrid1->setCurrentIndex(f1->DBGrid1->model()->index(0, 0));
                press(Qt::Key_Return);
            }});
        QCOMPARE(f1->Open(), QVariant(910));
        QCOMPARE(modal.Ran(), 1);
        QCOMPARE(start, (QList<int>{101, 102, 203, 304, 405, 506, 708, 809, 910}));
        QCOMPARE(starting, (QList<int>{101, 102}));
        QCOMPARE(ending, (QList<int>{708}));
        QCOMPARE(ascending, (QList<int>{101, 102, 203, 304, 405, 506, 708, 809, 910}));
        QCOMPARE(descending, (QList<int>{910, 809, 708, 506, 405, 304, 203, 102, 101}));
        // Columns are counted from 1, and the row stays readable after the dialog has closed. The
        // statement has two columns, so 3 is refused.
        QCOMPARE(f1->GetResults(1), QVariant("Pasta C:\\dados"));
        QCOMPARE(f1->GetResults(2), QVariant(910));
        QVERIFY_THROWS_EXCEPTION(Exception, f1->GetResults(3));

        f1->WordSearch = false;
        // Assign replaces the single line that the sort left behind. Without the parameter the
        // null description shows too, which makes ten rows.
        f1->Query->SQL().Assign({"SELECT descricao, codigo FROM public.pq_produto ORDER BY id"});
        WhileModal single(f1, {[&] {
                              QVERIFY(!f1->Panel1->isVisible());
                              QVERIFY(!f1->Pesquisar1->isEnabled());
                              QCOMPARE(f1->Query->RecordCount(), 10);
                              press(Qt::Key_Escape);
                          }});
        QCOMPARE(f1->Open(), QVariant());
        // The call before was cancelled, so the values of the first lookup must no longer be there
        // to be read by mistake.
        QVERIFY_THROWS_EXCEPTION(Exception, f1->GetResults(1));
        QCOMPARE(c.erros, QStringList());
    }

    // A title click on the column the caller's own statement orders by turns the order over.
    void firstGenerationTurnsTheCallersOrder() {
        Cenario c;
        auto* f1 = TForm::Create<TF_PesquisaGlobal>();
        const auto libera = qScopeGuard([f1] { f1->Free(); });
        // The caller already sorts by "codigo" upwards, so the first click has to give DESC. In
        // firstGeneration the statement sorts by id, and there the first click gives ASC.
        f1->Query->SQL().Assign({"SELECT descricao, codigo FROM public.pq_produto", "ORDER BY \"codigo\""});
        QList<int> before, after;
        WhileModal modal(f1, {[&] {
                             activate(f1);
                             before = codigos(f1->Query);
                             clicaTitulo(f1->DBGrid1, 1);
                             after = codigos(f1->Query);
                             press(Qt::Key_Escape);
                         }});
        f1->Open();
        QCOMPARE(before, (QList<int>{101, 102, 203, 304, 405, 506, 607, 708, 809, 910}));
        QCOMPARE(after, (QList<int>{910, 809, 708, 607, 506, 405, 304, 203, 102, 101}));
        QCOMPARE(c.erros, QStringList());
    }

    // A title click whose statement fails: "Erro no filtro!", the previous statement again.
    void firstGenerationFailedSort() {
        Cenario c;
        auto* f1 = TForm::Create<TF_PesquisaGlobal>();
        const auto libera = qScopeGuard([f1] { f1->Free(); });
        // The second column is json, which PostgreSQL cannot sort, so a click on its title makes
        // the statement fail.
        const QStringList sql{"SELECT descricao, extra FROM public.pq_produto", "ORDER BY id"};
        f1->Query->SQL().Assign(sql);
        QStringList after;
        int rows = 0;
        WhileModal modal(f1, {[&] {
                             activate(f1);
                             clicaTitulo(f1->DBGrid1, 1);
                             after = f1->Query->SQL().Lines();
                             rows = f1->Query->RecordCount();
                             press(Qt::Key_Escape);
                         }});
        f1->Open();
        // The error is handled by the dialog, which shows a message box. It does not reach the
        // application's hook, so the list of errors stays empty.
        QCOMPARE(c.dialogs.Texts(), QStringList{"Erro no filtro!"});
        QCOMPARE(c.dialogs.Boxes().at(0).kind, Dialogs::Kind::Error);
        // The statement returns with its two lines as the caller wrote them, not joined into one,
        // and the query is open again with its rows.
        QCOMPARE(after, sql);
        QCOMPARE(rows, 10);
        QCOMPARE(c.erros, QStringList());
    }

    // The three global instances live from load to LibExit, keep the search text, the case choice
    // and the lists' choices between calls, and go with LibExit.
    void globalInstances() {
        TestDatabase db;
        criaProdutos(db);
        // The handle stores a pointer into this array, so the array has to live as long as the
        // handle is in use.
        QByteArray connection = db.connectionName().toUtf8();
        TDBHandle handle{TDBHandle::Magic, "Default", connection.constData()};
        ScriptedDialogs dialogs;
        Modulo::Carregar();
        // A QPointer turns null when its object is deleted. That lets the end of the test tell
        // destroyed dialogs from global pointers that were merely cleared.
        QPointer<TF_PesquisaGlobal> f1(F_PesquisaGlobal);
        QPointer<TF_PesquisaGlobal2> f2(F_PesquisaGlobal2);
        QPointer<TF_PesquisaGlobal5> f5(F_PesquisaGlobal5);
        QVERIFY(f1 && f2 && f5);
        QVERIFY(!f5->isVisible());
        // The module is loaded before it is given a connection, so the dialogs have to be created
        // without a database.
        DataModule_Library->Database1->AttachHandle(&handle);

        WhileModal first(f5, {[&] {
                             activate(f5);
                             f5->RadioMinuscula->SetChecked(true);
                             QTest::keyClicks(f5->Word_Search, "cane");
                             press(Qt::Key_Return);
                             QCOMPARE(f5->Query->RecordCount(), 2);
                             // Both lists are moved after the search and no new search is run, so
                             // the second call can show that the choices themselves were kept.
                             f5->ComboBox1->SetItemIndex(1);
                             f5->ComboBox2->SetItemIndex(4);
                             press(Qt::Key_Escape);
                         }});
        QCOMPARE(F_PesquisaGlobal5->Open(Produtos, 2, 1, 3, pgWordSearch), QVariant());
        WhileModal second(f5, {[&] {
                              activate(f5);
                              QCOMPARE(f5->Word_Search->Text(), QString("cane"));
                              QVERIFY(f5->RadioMinuscula->Checked());
                              // Open is given field 1 and operator 3 again, but in the single
                              // style it leaves the lists alone, so the entries 1 and 4 chosen
                              // before are still there.
                              QCOMPARE(f5->ComboBox1->ItemIndex(), 1);
                              QCOMPARE(f5->ComboBox2->ItemIndex(), 4);
                              // The text is kept and the search is not: the ten rows are shown
                              // again. Row 2 is Borracha, so Enter returns 203.
                              QCOMPARE(f5->Query->RecordCount(), 10);
                              f5->DBGrid1->setCurrentIndex(f5->DBGrid1->model()->index(2, 0));
                              press(Qt::Key_Return);
                          }});
        QCOMPARE(F_PesquisaGlobal5->Open(Produtos, 2, 1, 3, pgSingle), QVariant(203));
        // Each of the two calls has one step. If a dialog had ended before its step ran, the
        // checks inside would have been skipped.
        QCOMPARE(first.Ran() + second.Ran(), 2);
        QCOMPARE(dialogs.Texts(), QStringList());

        Modulo::LibExit();
        QVERIFY(!F_PesquisaGlobal && !F_PesquisaGlobal2 && !F_PesquisaGlobal5);
        QVERIFY(!f1 && !f2 && !f5);
    }
};

QTEST_MAIN(TestPesquisa)
#include "test_framework_pesquisa.moc"
