/*
 * Runs a modal picker over a caller's SELECT, letting the user narrow the rows by a word search
 * before confirming one. The statement becomes a derived table followed by two marker lines, and
 * each search replaces what stands between the markers and opens the query again. Open builds and
 * runs that statement, checks the caller's positions against the real columns, presets the panel,
 * shows the dialog and reads the answer while the query is still open. The SQL text held by Query
 * is the state that carries from one search to the next. A search that leaves a single row
 * confirms it by itself.
 */
#include "C_PesquisaGlobal5.h"

#include "C_Form5.h"
#include "data/U_RotinasServidor.h"
#include "platform/db/TQuery.h"
#include "platform/db/TStrings.h"
#include "platform/lang/TsiLang.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TCursorGuard.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TRadioButton.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TToolBar.h"
#include "platform/ui/TToolSeparator.h"

#include <QScopeGuard>

TGlobalForm<TF_PesquisaGlobal5> F_PesquisaGlobal5;

const QStringList TF_PesquisaGlobal5::OperadoresPesquisa = {"Iniciado", "Finalizado", "Contendo", "=", "<",
                                                            "<=",       ">",          ">=",       "<>"};
const QString TF_PesquisaGlobal5::ParametroPesquisa = QStringLiteral("VALOR_PESQUISA");

namespace {

// Searches from the end because the caller's own lines come first and might contain the marker's
// text; the markers added by the wrapper are nearer the end. Answers -1 when no line has it.
int ultimaLinhaCom(const QStringList& lines, const QString& marca) {
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines[i].contains(marca))
            return i;
    return -1;
}

// expressao in the case of the search: both sides of a comparison go through the same function.
QString ComCaixa(const QString& expressao, TCaixaPesquisa Caixa) {
    switch (Caixa) {
    case cpMaiusculas:
        return "Upper(" + expressao + ")";
    case cpMinusculas:
        return "Lower(" + expressao + ")";
    case cpIdentico:
        break;
    }
    return expressao;
}

} // namespace

QStringList LinhasDoComando(const QString& SQL) {
    TStrings linhas;
    linhas.SetText(SQL);
    return linhas.Lines();
}

// The caller's lines stay separate and the closing parenthesis gets a line of its own, so a "--"
// comment on the caller's last line can't swallow it. With a one-line statement the result is five
// lines, the criteria marker at index 3 and the ordering marker at index 4.
void MontaSqlPesquisa(TQuery* query, const QString& SQL, const QString& OrderField) {
    // Every engine takes a name after a derived table, and some require one.
    QStringList lines = QStringList{"SELECT * FROM ("} + LinhasDoComando(SQL) +
                        QStringList{") PESQUISA", MarcaWhere, MarcaOrderBy};
    // The ordering goes below its marker, out of the range that PesquisaPalavra erases, so it
    // survives later searches.
    if (!OrderField.trimmed().isEmpty())
        lines << "ORDER BY " + ColunaSql(query, OrderField.trimmed());
    query->Close();
    query->SQL().Assign(lines);
}

void PesquisaPalavra(TQuery* query, const QString& Campo, TCaixaPesquisa Caixa, const QString& Operador,
                     const QString& Texto) {
    TCursorGuard hourglass;
    // The column is looked up among the query's fields, so an empty or unknown name raises before
    // the statement is touched.
    const TField* field = Campo.isEmpty() ? nullptr : query->FindField(Campo);
    if (!field)
        throw Exception(QStringLiteral("Coluna de pesquisa inexistente: %1").arg(Campo));

    // Built before the lines are edited: an unknown operator raises here and leaves the statement
    // as it was.
    const TPredicado predicado = TF_PesquisaGlobal5::Predicado(Operador, Texto, Caixa);
    // The case functions and the patterns work on texts; a column of another type is compared as
    // its text, as the host's engine does by itself.
    QString expressao = ColunaSql(query, Campo);
    // A numeric column with "=" and cpIdentico is compared in its own type. The same column with
    // "Contendo" and cpMaiusculas becomes Upper(CAST(column AS VARCHAR(4000))), the cast inside
    // the case function.
    if (!IsTextType(field->DataType()) &&
        (Caixa != cpIdentico || predicado.Texto.startsWith(QLatin1String("LIKE"))))
        expressao = "CAST(" + expressao + " AS VARCHAR(4000))";
    expressao = ComCaixa(expressao, Caixa);

    QStringList lines = query->SQL().Lines();
    const int where = ultimaLinhaCom(lines, MarcaWhere);
    if (where < 0)
        throw Exception(QStringLiteral("A consulta não tem a marca %1").arg(MarcaWhere));
    const int order = ultimaLinhaCom(lines, MarcaOrderBy);
    lines.erase(lines.begin() + where, lines.begin() + (order > where ? order : lines.size()));
    lines.insert(where, MarcaWhere);
    lines.insert(where + 1, "WHERE " + expressao + " " + predicado.Texto);
    query->SQL().Assign(lines);
    // Bound only after the new lines are assigned, because before the first search the statement
    // doesn't contain this parameter.
    query->ParamByName(TF_PesquisaGlobal5::ParametroPesquisa).SetAsString(predicado.Valor);
    query->Open();
}

// "Contendo" with a\b gives the text LIKE :VALOR_PESQUISA ESCAPE E'\\' and the value %a\\b%.
// "Iniciado" adds only the last percent sign and "Finalizado" only the first. The other operators
// bind the text without doubling backslashes, since no pattern is involved.
TPredicado TF_PesquisaGlobal5::Predicado(const QString& operador, const QString& valor,
                                         TCaixaPesquisa Caixa) {
    const QString v = TextoPesquisa(valor);
    // The patterns name their escape character, so that a backslash typed is a plain character;
    // E'\\' is one backslash whether the session reads backslashes in literals or not. '%' and '_'
    // keep their meaning.
    QString padrao = v;
    padrao.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    // The engine puts the text in the column's case by the same rules as the column.
    const QString parametro = ComCaixa(":" + ParametroPesquisa, Caixa) + " ";
    const QString like = "LIKE " + parametro + "ESCAPE E'\\\\' ";
    if (operador == QLatin1String("Contendo"))
        return {like, "%" + padrao + "%"};
    if (operador == QLatin1String("Iniciado"))
        return {like, padrao + "%"};
    if (operador == QLatin1String("Finalizado"))
        return {like, "%" + padrao};
    // The operator is written into the statement itself, so anything outside the list is refused.
    // Past this point only the six comparison signs remain.
    if (!OperadoresPesquisa.contains(operador))
        throw Exception(QStringLiteral("Operador de pesquisa desconhecido: %1").arg(operador));
    return {operador + " " + parametro, v};
}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* owner, const QString& name)
    : TF_PesquisaGlobalBase(owner, {name, {540, 438}, "ToolBar2", "siLang_F_PesquisaGlobal5", "&Localizar"}) {
    // This and the next assignment give second names to objects the base class already holds;
    // nothing new is created.
    ToolBar2 = BarraPesquisa;
    siLang_F_PesquisaGlobal5 = Traducoes;
    const QSize size(65, 26);
    ToolButton2 = CriaSeparador(ToolBar2, "ToolButton2", 8, true);
    Panel2 = new TPanel(ToolBar2, "Panel2");
    Panel2->SetColor(clWhite);
    Panel2->setFixedWidth(1);
    ToolBar2->Add(Panel2);
    B_Localiza = CriaBotao(ToolBar2, "B_Localiza", "&Localizar", "Localiza um registro", TGlyph::Find, size);
    // Disabled until Word_SearchChange sees text in the search box.
    B_Localiza->SetEnabled(false);
    B_Tabela = CriaBotao(ToolBar2, "B_Tabela", "&Tabela", {}, TGlyph::None, size, false);
    B_Tabela->SetVisible(false);
    B_Localiza->OnClick = [this](QObject* s) { B_LocalizaClick(s); };

    Word_Search->setGeometry(280, 5, 252, 21);
    CriaListasPesquisa(Panel1, 170, OperadoresPesquisa, ComboBox1, ComboBox2);
    CriaRadiosCaixa(Panel1, {8, 31}, RadioMaiuscula, RadioMinuscula, RadioIdentico);
    OrdemTabulacao(
        {Word_Search, ComboBox1, ComboBox2, RadioMaiuscula, RadioMinuscula, RadioIdentico, DBGrid1});
    Word_Search->OnChange = [this](QObject* s) { Word_SearchChange(s); };
    Word_Search->OnKeyDown = [this](QObject* s, int& key, Qt::KeyboardModifiers shift) {
        Word_SearchKeyDown(s, key, shift);
    };

    // Hooked to the query rather than called from Open, because each search opens the query again
    // and the ROWID column has to be hidden each time.
    Query->AfterOpen = [this](TDataSet* d) { QueryAfterOpen(d); };
    DBGrid1->OnTitleClick = [this](TColumn* c) { DBGrid1TitleClick(c); };

    Localizar1 = PopupMenu2->Add("Localizar1", "Localizar", QKeySequence(Qt::Key_Return),
                                 [this](QObject* s) { Localizar1Click(s); });
    TPopupMenu::Attach(Word_Search, PopupMenu2);

    for (const char* n : {"B_Localiza", "Pesquisar1"})
        Traducoes->AddCaption(n, {"&Localizar", "&Localizar", "&Find"});
    Traducoes->AddCaption("Localizar1", {"Localizar", "Localizar", "Find"});
    Traducoes->AddCaption("B_Tabela", {"&Tabela", "&Tabla", "&Table"});
    Traducoes->AddHint("B_Localiza", {"Localiza um registro", "Localiza un registro", "Finds a record"});
    SegueIdioma();

    OnShow = [this](QObject* s) { FormShow(s); };
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField) {
    SegueIdioma();
    // Closes the query on every way out, exceptions included. The return value is built before the
    // guard runs, so ValorResultado still reads an open query.
    const auto fecha = qScopeGuard([this] { Query->Close(); });
    MontaSqlPesquisa(Query, SQL, OrderField);
    Query->Open();
    // The number of columns is known only once the query is open, so the positions are checked
    // here, still before the dialog shows.
    ConfirmaPosicao(QStringLiteral("Coluna de resultado"), ResultField, Query->FieldCount());

    if (Style == pgWordSearch) {
        ConfirmaPosicao(QStringLiteral("Coluna de pesquisa"), DefaultField, Query->FieldCount());
        ConfirmaPosicao(QStringLiteral("Operador de pesquisa"), DefaultOperator,
                        int(OperadoresPesquisa.size()));
        B_Localiza->SetVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->SetEnabled(true);
        ComboBox1->SetItems(NomesCampos(Query));
        // Selected before ROWID leaves the list, because DefaultField counts that column too. With
        // ROWID, CODIGO, NOME and DefaultField 3, index 2 picks NOME, and it stays selected when
        // item 0 is removed; after the removal, index 2 would no longer exist.
        ComboBox1->SetItemIndex(DefaultField - 1);
        for (int i = ComboBox1->count() - 1; i >= 0; --i) {
            if (ComboBox1->itemText(i).toUpper() == QLatin1String("ROWID")) {
                ComboBox1->removeItem(i);
                break;
            }
        }
        ComboBox2->SetItemIndex(DefaultOperator - 1);
        // Set before ShowModal because FormShow reads it to choose where the focus goes.
        Tag = 1;
    } else {
        B_Localiza->SetVisible(false);
        Panel1->setVisible(false);
        Pesquisar1->SetEnabled(false);
        Tag = 0;
    }

    if (ShowModal() != mrOk)
        return {};
    return ValorResultado(Query, ResultField);
}

// RadioMaiuscula isn't consulted: the choice is worked out from the other two buttons.
TCaixaPesquisa TF_PesquisaGlobal5::Caixa() const {
    return CaixaEscolhida(RadioMinuscula, RadioIdentico);
}

// The instance is reused, so text from an earlier display may still be in the box; selecting it
// lets the user type straight over it.
void TF_PesquisaGlobal5::FormShow(QObject*) {
    if (Tag == 1) {
        Word_Search->setFocus(Qt::OtherFocusReason);
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject*) {
    B_Localiza->SetEnabled(!Word_Search->Text().isEmpty());
}

void TF_PesquisaGlobal5::Word_SearchKeyDown(QObject*, int& Key, Qt::KeyboardModifiers) {
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        B_Localiza->Click();
}

void TF_PesquisaGlobal5::Localizar1Click(QObject*) {
    // Run here rather than through the button, so that a search that stops on several rows also
    // stops the move to the grid.
    B_LocalizaClick(B_Localiza);
    SetActiveControl(DBGrid1);
}

// Several rows: goes to the first and calls Abort, which also ends the calling handler. One row:
// confirms it through B_OK. No rows: the dialog stays open for another search.
void TF_PesquisaGlobal5::B_LocalizaClick(QObject*) {
    PesquisaPalavra(Query, ComboBox1->Text(), Caixa(), ComboBox2->Text(), Word_Search->Text());
    const int rows = Query->RecordCount();
    if (rows > 1) {
        Query->First();
        Abort();
    }
    if (rows == 1)
        B_OK->Click();
}

void TF_PesquisaGlobal5::Pesquisar1Click(QObject*) {
    B_Localiza->Click();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(TColumn* Column) {
    OrdenaPorCampo(Query, Column->FieldName());
}

// Hides the column only in the grid; it stays in the query, where ResultField may point to it. The
// flag is set on every column, not just on ROWID, so a position hidden for an earlier statement
// shows again for the next.
void TF_PesquisaGlobal5::QueryAfterOpen(TDataSet*) {
    const QList<TColumn*> columns = DBGrid1->Columns();
    for (int i = 0; i < columns.size(); ++i)
        DBGrid1->setColumnHidden(i, columns[i]->FieldName().toUpper() == QLatin1String("ROWID"));
}
