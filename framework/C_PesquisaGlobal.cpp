/*
 * Runs a lookup over a statement that the caller has already put into Query. Open shows the
 * dialog, and FormShow, fired by that showing, binds the pattern and opens Query; each later
 * search binds it again and reopens. On confirmation Open copies the current row into m_resultados
 * before Query closes, which is what lets GetResults answer afterwards. A title click rewrites the
 * statement text itself, keeping the old lines to go back to.
 */
#include "C_PesquisaGlobal.h"

#include "C_Form5.h"
#include "platform/db/TQuery.h"
#include "platform/lang/TsiLang.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TCursorGuard.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TRadioButton.h"
#include "platform/ui/TSpeedButton.h"

#include <QScopeGuard>

TGlobalForm<TF_PesquisaGlobal> F_PesquisaGlobal;

namespace {

// The trailing SQL comments mark an ordering written by this dialog; DBGrid1TitleClick looks for
// the ascending one to know that the next click must descend.
const QString OrdemAsc = QStringLiteral(" ASC /* ORDER ASC */");
const QString OrdemDesc = QStringLiteral(" DESC /* ORDER DESC */");

} // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* owner, const QString& name)
    : TF_PesquisaGlobalBase(owner, {name, {426, 336}, "ToolBar1", "siLang_F_PesquisaGlobal", "&Pesquisar"}) {
    ToolBar1 = BarraPesquisa;
    siLang_F_PesquisaGlobal = Traducoes;

    Label1 = new TLabel(Panel1, "Label1", "Modo de Pesquisa:");
    Label1->setGeometry(8, 6, 96, 18);
    const auto modo = [this](const QString& name, const QString& caption, const QString& hint, int left) {
        auto* button = new TRadioButton(Panel1, name, caption);
        button->SetHint(hint);
        button->setGeometry(left, 6, 100, 18);
        return button;
    };
    RadioConteudo =
        modo("RadioConteudo", "Conteúdo", "Considera o conteúdo do campo para executar a pesquisa", 106);
    RadioIniciado =
        modo("RadioIniciado", "Iniciado por", "Considera o início do campo para executar a pesquisa", 206);
    RadioFinalizado =
        modo("RadioFinalizado", "Finalizado por", "Considera o final do campo para executar a pesquisa", 306);
    RadioConteudo->SetChecked(true);
    Word_Search->setGeometry(8, 28, 318, 21);
    // Shows only until the first FormShow, which empties the field.
    Word_Search->SetText("%");
    B_Pesquisa = new TSpeedButton(Panel1, "B_Pesquisa");
    B_Pesquisa->SetCaption("&Pesquisar");
    B_Pesquisa->SetGlyph(TGlyph::Find);
    B_Pesquisa->SetBounds(332, 26, 86, 24);
    B_Pesquisa->OnClick = [this](QObject* s) { B_PesquisaClick(s); };
    OrdemTabulacao({RadioConteudo, RadioIniciado, RadioFinalizado, Word_Search, DBGrid1});

    DBGrid1->OnTitleClick = [this](TColumn* c) { DBGrid1TitleClick(c); };

    Pesquisar2 = PopupMenu2->Add("Pesquisar2", "&Localizar", QKeySequence(Qt::Key_Return),
                                 [this](QObject* s) { Pesquisar2Click(s); });
    TPopupMenu::Attach(Panel1, PopupMenu2);

    // Each set holds the Portuguese, Spanish and English text, in that order.
    for (const char* n : {"B_Pesquisa", "Pesquisar1"})
        Traducoes->AddCaption(n, {"&Pesquisar", "&Buscar", "&Search"});
    Traducoes->AddCaption("Pesquisar2", {"&Localizar", "&Localizar", "&Find"});
    Traducoes->AddCaption("Label1", {"Modo de Pesquisa:", "Modo de Búsqueda:", "Search mode:"});
    Traducoes->AddCaption("RadioConteudo", {"Conteúdo", "Contenido", "Contents"});
    Traducoes->AddCaption("RadioIniciado", {"Iniciado por", "Iniciado por", "Starts with"});
    Traducoes->AddCaption("RadioFinalizado", {"Finalizado por", "Finalizado por", "Ends with"});
    Traducoes->AddHint("RadioConteudo", {"Considera o conteúdo do campo para executar a pesquisa",
                                         "Considera el contenido del campo para ejecutar la búsqueda",
                                         "Searches the whole contents of the field"});
    Traducoes->AddHint("RadioIniciado", {"Considera o início do campo para executar a pesquisa",
                                         "Considera el inicio del campo para ejecutar la búsqueda",
                                         "Searches the start of the field"});
    Traducoes->AddHint("RadioFinalizado", {"Considera o final do campo para executar a pesquisa",
                                           "Considera el final del campo para ejecutar la búsqueda",
                                           "Searches the end of the field"});
    SegueIdioma();

    OnShow = [this](QObject* s) { FormShow(s); };
}

// Set ResultField, WordSearch and the statement of Query first. Clearing m_resultados at the start
// means that a cancelled lookup leaves no values of an earlier one behind.
QVariant TF_PesquisaGlobal::Open() {
    SegueIdioma();
    m_resultados.clear();
    // Closes Query on every way out, exceptions included. The returned value is worked out before
    // the guard runs, so the row is still there to read.
    const auto fecha = qScopeGuard([this] { Query->Close(); });
    // Confirming an empty list gives null, the same as cancelling.
    if (ShowModal() != mrOk || !Query->Active() || Query->IsEmpty())
        return {};
    for (const TField* f : Query->Fields())
        m_resultados << f->Value();
    return ValorResultado(Query, ResultField);
}

// Index counts from 1 while the list counts from 0, so index 1 reads element 0. After a cancelled
// Open the size handed to the check is 0.
QVariant TF_PesquisaGlobal::GetResults(int index) const {
    ConfirmaPosicao(QStringLiteral("Coluna do resultado"), index, int(m_resultados.size()));
    return m_resultados.at(index - 1);
}

// With SILVA in texto the pattern is %SILVA%, SILVA% or %SILVA by mode. The text is put in upper
// case, so the caller's condition has to compare against upper-case values. An empty texto leaves
// only the wildcards.
void TF_PesquisaGlobal::LigaWordSearch() {
    const QString texto = TextoPesquisa(Word_Search->Text()).toUpper();
    QString padrao = texto;
    if (RadioConteudo->Checked())
        padrao = "%" + texto + "%";
    else if (RadioIniciado->Checked())
        padrao = texto + "%";
    else
        padrao = "%" + texto;
    Query->ParamByName("WordSearch").SetAsString(padrao);
}

void TF_PesquisaGlobal::FormShow(QObject*) {
    Pesquisar1->SetEnabled(WordSearch);
    Word_Search->SetText({});
    // Without the search panel the parameter is not touched, so such a statement need not have a
    // WordSearch parameter.
    if (WordSearch) {
        Panel1->setVisible(true);
        Word_Search->setFocus(Qt::OtherFocusReason);
        LigaWordSearch();
    } else {
        Panel1->setVisible(false);
        DBGrid1->setFocus(Qt::OtherFocusReason);
    }
    // Closed first so that the statement runs again with the pattern just bound.
    Query->Close();
    Query->Open();
}

void TF_PesquisaGlobal::B_PesquisaClick(QObject*) {
    TCursorGuard hourglass;
    LigaWordSearch();
    Query->Close();
    Query->Open();
}

void TF_PesquisaGlobal::Pesquisar1Click(QObject*) {
    B_Pesquisa->Click();
}

// Enter in the search panel both searches and moves to the rows, whereas the button leaves the
// focus alone.
void TF_PesquisaGlobal::Pesquisar2Click(QObject*) {
    B_PesquisaClick(B_Pesquisa);
    SetActiveControl(DBGrid1);
}

void TF_PesquisaGlobal::DBGrid1TitleClick(TColumn* Column) {
    TCursorGuard hourglass;
    // Parameter values stay with the query while its text changes (matched by name).
    const QStringList anterior = Query->SQL().Lines();
    QString texto = Query->SQL().Text();
    // Takes off the final line break so that it does not end up inside the rebuilt statement.
    if (texto.endsWith(QLatin1String("\r\n")))
        texto.chop(2);
    const QString minusculo = texto.toLower();
    // Both searches run on the lower-case copy, so the caller may write the keywords in any case,
    // and each gives the first occurrence or -1.
    const int where = minusculo.indexOf(QLatin1String("where"));
    const int order = minusculo.indexOf(QLatin1String("order by"));

    // Keeps the text before the condition, or before the ordering when there is no condition, or
    // all of it when there is neither.
    QString novo = texto.left(where >= 0 ? where : order >= 0 ? order : texto.size());
    if (where >= 0) {
        const int fim = order > where ? order : int(texto.size());
        // The 5 skips the word where. From "select A from T where B = 1 order by C" the piece kept
        // is "B = 1", and the old ordering is dropped.
        novo += " where " + texto.mid(where + 5, fim - where - 5).trimmed();
    }
    const QString ordenacao = order >= 0 ? texto.mid(order + 8).trimmed() : QString();
    const QString coluna = ColunaSql(Query, Column->FieldName());
    // Ascending by the column already, by this dialog or by the caller's own ordering: descending now.
    const bool descendo = texto.contains(" order by " + coluna + OrdemAsc) || ordenacao == coluna;
    // Clicking one column repeatedly gives ASC, DESC, ASC: after a DESC the ascending mark is no
    // longer in the text, so the test fails and the order turns back.
    novo += " order by " + coluna + (descendo ? OrdemDesc : OrdemAsc);

    Query->SQL().Assign({novo});
    try {
        Query->Open();
    } catch (const EAbort&) {
        // Has to come before the general handler, so that an abort passes on without the error
        // message.
        throw;
    } catch (const Exception&) {
        Dialogs::Error("Erro no filtro!");
        // The previous statement is reopened before Abort ends the click, so the grid has its rows
        // again.
        Query->SQL().Assign(anterior);
        Query->Open();
        Abort();
    }
}
