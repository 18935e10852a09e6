/*
 * Builds the window the lookup dialogs share and supplies the helpers their word searches use.
 * Data runs from Query through DataSource1 to DBGrid1, so a dialog that opens Query fills the
 * grid. The menu items and a double click on the grid press B_OK or B_Cancela, whose handlers set
 * the modal result, and ValorResultado then reads the chosen value from the query's current row.
 * The free functions create the search controls, read the case choice, check column positions and
 * tidy the typed text, and they keep no state of their own.
 */
#include "C_PesquisaGlobalBase.h"

#include "C_Form5.h"
#include "data/U_Datamodule_Library.h"
#include "data/U_RotinasServidor.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/lang/TsiLang.h"
#include "platform/ui/TAlignLayout.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TRadioButton.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TToolBar.h"
#include "platform/ui/TToolBarStrip.h"

#include <QHeaderView>

// The constructor leaves the dialog incomplete on purpose: Query has no SQL, Word_Search no
// position and PopupMenu2 no item, and the language dispatcher is not connected. A derived
// constructor supplies these after this one has run.
TF_PesquisaGlobalBase::TF_PesquisaGlobalBase(QWidget* owner, const TDesenhoPesquisa& desenho)
    : TForm(owner, desenho.Nome) {
    SetCaption("Pesquisa ");
    SetClientSize(desenho.Cliente.width(), desenho.Cliente.height());

    const TToolBarStrip strip = BuildToolBarStrip(this);
    Panel_ToolBar = strip.Panel_ToolBar;
    Panel_TopToolBar = strip.Panel_TopToolBar;
    Bevel_Panel = strip.Bevel_Panel;
    BarraPesquisa = strip.ToolBar1;
    // The strip's tool bar takes the name given in desenho, so each dialog family can keep its own
    // component name for the same bar.
    BarraPesquisa->setObjectName(desenho.BarraFerramentas);
    const QSize size(65, 26);
    B_OK = CriaBotao(BarraPesquisa, "B_OK", "&OK", {}, TGlyph::Ok, size, false);
    B_Cancela = CriaBotao(BarraPesquisa, "B_Cancela", "&Cancela", {}, TGlyph::Cancel, size, false);
    // The lambda calls the virtual handler at the click, when the derived object is complete. An
    // override therefore runs although the wiring is done in the base constructor, where a direct
    // virtual call would still reach the base version.
    B_OK->OnClick = [this](QObject* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](QObject* s) { B_CancelaClick(s); };

    Panel1 = new TPanel(this, "Panel1");
    Panel1->setFixedHeight(54);
    SetAlign(Panel1, alTop);
    Word_Search = new TEdit(Panel1, "Word_Search");

    Query = new TQuery(this, "Query");
    Query->SetDatabaseName(Data_Base);
    DataSource1 = new TDataSource(this, "DataSource1");
    DataSource1->SetDataSet(Query);
    DBGrid1 = new TDBGrid(this, "DBGrid1");
    DBGrid1->SetDataSource(DataSource1);
    DBGrid1->SetReadOnly(true);
    DBGrid1->setTabKeyNavigation(true);
    QHeaderView* titles = DBGrid1->horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    QFont bold = titles->font();
    bold.setBold(true);
    titles->setFont(bold);
    SetAlign(DBGrid1, alClient);
    // The lookups name no widths: each column takes the width of its title and values, up to the
    // grid's width, so that no text shows cut beside an empty area.
    connect(DBGrid1->model(), &QAbstractItemModel::modelReset, DBGrid1, [grid = DBGrid1] {
        // The grid fills the window less the indicator and a scroll bar (it may not be laid out yet).
        const int widest = qMax(grid->horizontalHeader()->defaultSectionSize(), grid->window()->width() - 60);
        // Each column is first fitted to its contents and only then capped, because columnWidth
        // must read the fitted width. In a window 500 wide the cap is 440, unless the default
        // section is wider: a column that needs 700 gets 440, and one that needs 120 keeps 120.
        for (int i = 0; i < grid->ColumnCount(); ++i) {
            grid->resizeColumnToContents(i);
            grid->setColumnWidth(i, qMin(grid->columnWidth(i), widest));
        }
    });
    DBGrid1->OnDblClick = [this](QObject* s) { DBGrid1DblClick(s); };

    PopupMenu1 = new TPopupMenu(this, "PopupMenu1");
    // Pesquisar1Click is pure virtual, so F3 runs the search of the concrete dialog.
    Pesquisar1 = PopupMenu1->Add("Pesquisar1", desenho.Pesquisar, QKeySequence(Qt::Key_F3),
                                 [this](QObject* s) { Pesquisar1Click(s); });
    N1 = PopupMenu1->Add("N1", "-");
    OK1 = PopupMenu1->Add("OK1", "OK", QKeySequence(Qt::Key_Return), [this](QObject* s) { OK1Click(s); });
    Cancela1 = PopupMenu1->Add("Cancela1", "Cancela", QKeySequence(Qt::Key_Escape),
                               [this](QObject* s) { Cancela1Click(s); });
    SetPopupMenu(PopupMenu1);
    TPopupMenu::Attach(DBGrid1, PopupMenu1);
    PopupMenu2 = new TPopupMenu(this, "PopupMenu2");

    // The three texts of an entry are Portuguese, Spanish and English, in that order, and the key
    // is the component's name. The radio button entries match the names given in CriaRadiosCaixa,
    // so a rename there must be repeated here.
    Traducoes = new TsiLang(this);
    Traducoes->setObjectName(desenho.Traducoes);
    Traducoes->AddCaption(desenho.Nome, {"Pesquisa ", "Búsqueda ", "Search "});
    Traducoes->AddCaption("B_OK", {"&OK", "&OK", "&OK"});
    Traducoes->AddCaption("B_Cancela", {"&Cancela", "&Cancelar", "&Cancel"});
    Traducoes->AddCaption("RadioMaiuscula", {"&Maiúsculas", "&Mayúsculas", "&Upper case"});
    Traducoes->AddCaption("RadioMinuscula", {"Mi&núsculas", "Mi&núsculas", "&Lower case"});
    Traducoes->AddCaption("RadioIdentico", {"&Idêntico", "&Idéntico", "&Exact"});
    Traducoes->AddCaption("OK1", {"OK", "OK", "OK"});
    Traducoes->AddCaption("Cancela1", {"Cancela", "Cancelar", "Cancel"});
}

// Looks the dispatcher up at the time of the call, so a form built before the data module can be
// connected later. Repeated calls cost little, because the dispatcher is set only when it differs;
// without a data module it becomes null.
void TF_PesquisaGlobalBase::SegueIdioma() {
    TsiLangDispatcher* dispatcher = DataModule_Library ? DataModule_Library->siLangDispatcher_Main : nullptr;
    if (Traducoes->LangDispatcher() != dispatcher)
        Traducoes->SetLangDispatcher(dispatcher);
}

// Links neighbours pairwise: for A, B, C it calls setTabOrder(A, B) and then setTabOrder(B, C).
// The pairs must run from first to last for the chain to hold, and a list of one or none changes
// nothing.
void TF_PesquisaGlobalBase::OrdemTabulacao(const QList<QWidget*>& ordem) {
    for (int i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
}

// The menu item and the double click arrive here through B_OK->Click(), so an override that checks
// something before confirming covers them as well.
void TF_PesquisaGlobalBase::B_OKClick(QObject*) {
    SetModalResult(mrOk);
}

void TF_PesquisaGlobalBase::OK1Click(QObject*) {
    B_OK->Click();
}

void TF_PesquisaGlobalBase::DBGrid1DblClick(QObject*) {
    B_OK->Click();
}

void TF_PesquisaGlobalBase::B_CancelaClick(QObject*) {
    SetModalResult(mrCancel);
}

void TF_PesquisaGlobalBase::Cancela1Click(QObject*) {
    B_Cancela->Click();
}

// Places both lists in one row with 6 pixels between them: with largura 200 the first spans 8 to
// 208 and the second starts at 214. Only the operators are filled in; the caller fills ComboBox1.
void CriaListasPesquisa(QWidget* parent, int largura, const QStringList& operadores, TComboBox*& ComboBox1,
                        TComboBox*& ComboBox2) {
    ComboBox1 = new TComboBox(parent, "ComboBox1");
    ComboBox1->setGeometry(8, 5, largura, 21);
    ComboBox2 = new TComboBox(parent, "ComboBox2");
    ComboBox2->setGeometry(14 + largura, 5, 90, 21);
    ComboBox2->SetItems(operadores);
}

void CriaRadiosCaixa(QWidget* parent, QPoint origin, TRadioButton*& RadioMaiuscula,
                     TRadioButton*& RadioMinuscula, TRadioButton*& RadioIdentico) {
    // Buttons are 110 wide at steps of 116, so from an origin at x = 8 they start at 8, 124 and
    // 240.
    const auto radio = [&](const QString& name, const QString& caption, int step) {
        auto* button = new TRadioButton(parent, name, caption);
        button->setGeometry(origin.x() + step * 116, origin.y(), 110, 18);
        return button;
    };
    RadioMaiuscula = radio("RadioMaiuscula", "&Maiúsculas", 0);
    RadioMinuscula = radio("RadioMinuscula", "Mi&núsculas", 1);
    RadioIdentico = radio("RadioIdentico", "&Idêntico", 2);
    RadioMaiuscula->SetChecked(true);
}

// Capitals are the fallback, so RadioMaiuscula need not be passed, and no button checked also
// gives cpMaiusculas.
TCaixaPesquisa CaixaEscolhida(const TRadioButton* RadioMinuscula, const TRadioButton* RadioIdentico) {
    if (RadioMinuscula->Checked())
        return cpMinusculas;
    if (RadioIdentico->Checked())
        return cpIdentico;
    return cpMaiusculas;
}

// With count 0 every position is refused. Position 5 of 3 columns reads "Coluna de resultado 5
// fora de 1 a 3".
void ConfirmaPosicao(const QString& what, int position, int count) {
    if (position < 1 || position > count)
        throw Exception(QStringLiteral("%1 %2 fora de 1 a %3").arg(what).arg(position).arg(count));
}

QVariant ValorResultado(TQuery* query, int ResultField) {
    // This test comes before the position check, so a wrong ResultField raises its error only once
    // there is a row to read.
    if (!query->Active() || query->IsEmpty())
        return {};
    ConfirmaPosicao(QStringLiteral("Coluna de resultado"), ResultField, query->FieldCount());
    // ResultField counts from 1 and Field from 0, so column 1 is read as Field(0).
    return query->Field(ResultField - 1)->Value();
}

QString TextoPesquisa(const QString& texto) {
    QString limpo = texto.trimmed();
    limpo.remove(QChar(0));
    return limpo;
}

QStringList NomesCampos(TQuery* query) {
    QStringList campos;
    for (const TField* f : query->Fields())
        campos << f->FieldName();
    return campos;
}
