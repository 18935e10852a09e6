/*
 * Runs a lookup over a statement passed as an argument, with the search column, operator and
 * letter case chosen on screen. Open builds and opens Query before the dialog shows, because the
 * position checks and the column list need the result's fields. Searches then go through
 * B_PesquisaClick to PesquisaPalavra, and a title click goes to OrdenaPorCampo. On confirmation
 * the value is read from the row before Query closes.
 */
#include "C_PesquisaGlobal2.h"

#include "C_Form5.h"
#include "platform/db/TQuery.h"
#include "platform/lang/TsiLang.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TRadioButton.h"
#include "platform/ui/TSpeedButton.h"

#include <QScopeGuard>

TGlobalForm<TF_PesquisaGlobal2> F_PesquisaGlobal2;

// The order is part of the interface: callers choose DefaultOperator by position from 1, so 4
// means "=". Moving an entry changes what existing calls select.
const QStringList TF_PesquisaGlobal2::OperadoresPesquisa2 = {"Contendo", "Iniciado", "Finalizado", "=", "<",
                                                             "<=",       ">",        ">=",         "<>"};

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* owner, const QString& name)
    : TF_PesquisaGlobalBase(owner, {name, {705, 440}, "ToolBar1", "siLang_F_PesquisaGlobal2", "&Pesquisar"}) {
    ToolBar1 = BarraPesquisa;
    siLang_F_PesquisaGlobal2 = Traducoes;

    CriaListasPesquisa(Panel1, 200, OperadoresPesquisa2, ComboBox1, ComboBox2);
    Word_Search->setGeometry(310, 5, 300, 21);
    Word_Search->OnKeyDown = [this](QObject* s, int& key, Qt::KeyboardModifiers shift) {
        Word_SearchKeyDown(s, key, shift);
    };
    B_Pesquisa = new TSpeedButton(Panel1, "B_Pesquisa");
    B_Pesquisa->SetCaption("&Pesquisar");
    B_Pesquisa->SetGlyph(TGlyph::Find);
    B_Pesquisa->SetBounds(616, 3, 80, 24);
    B_Pesquisa->OnClick = [this](QObject* s) { B_PesquisaClick(s); };
    CriaRadiosCaixa(Panel1, {8, 31}, RadioMaiuscula, RadioMinuscula, RadioIdentico);
    OrdemTabulacao(
        {ComboBox1, ComboBox2, Word_Search, RadioMaiuscula, RadioMinuscula, RadioIdentico, DBGrid1});

    DBGrid1->OnTitleClick = [this](TColumn* c) { DBGrid1TitleClick(c); };
    DBGrid1->OnKeyDown = [this](QObject* s, int& key, Qt::KeyboardModifiers shift) {
        DBGrid1KeyDown(s, key, shift);
    };

    Localizar1 = PopupMenu2->Add("Localizar1", "&Localizar", QKeySequence(Qt::Key_Return),
                                 [this](QObject* s) { Localizar1Click(s); });
    TPopupMenu::Attach(Panel1, PopupMenu2);

    for (const char* n : {"B_Pesquisa", "Pesquisar1"})
        Traducoes->AddCaption(n, {"&Pesquisar", "&Buscar", "&Search"});
    Traducoes->AddCaption("Localizar1", {"&Localizar", "&Localizar", "&Find"});
    SegueIdioma();

    OnShow = [this](QObject* s) { FormShow(s); };
}

// ResultField, DefaultField and DefaultOperator count from 1. The last two are checked and used
// only with pgWordSearch. Anything but a confirmation returns null.
QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style) {
    SegueIdioma();
    // Set up before the statement is built, so Query is closed even when opening or a position
    // check throws.
    const auto fecha = qScopeGuard([this] { Query->Close(); });
    MontaSqlPesquisa(Query, SQL);
    Query->Open();
    ConfirmaPosicao(QStringLiteral("Coluna de resultado"), ResultField, Query->FieldCount());

    if (Style == pgWordSearch) {
        ConfirmaPosicao(QStringLiteral("Coluna de pesquisa"), DefaultField, Query->FieldCount());
        ConfirmaPosicao(QStringLiteral("Operador de pesquisa"), DefaultOperator,
                        int(OperadoresPesquisa2.size()));
        Panel1->setVisible(true);
        Pesquisar1->SetEnabled(true);
        ComboBox1->SetItems(NomesCampos(Query));
        // The combo boxes count from 0, so DefaultField 2 selects item 1. The items must be filled
        // in first, or there would be nothing to select.
        ComboBox1->SetItemIndex(DefaultField - 1);
        ComboBox2->SetItemIndex(DefaultOperator - 1);
        Tag = 1;
    } else {
        Panel1->setVisible(false);
        Pesquisar1->SetEnabled(false);
        Tag = 0;
    }

    if (ShowModal() != mrOk)
        return {};
    return ValorResultado(Query, ResultField);
}

void TF_PesquisaGlobal2::FormShow(QObject*) {
    // Visibility is asked relative to the dialog, so the answer does not depend on the dialog
    // being on screen yet. A field inside a hidden panel counts as not visible, and the grid gets
    // the focus.
    if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled())
        Word_Search->setFocus(Qt::OtherFocusReason);
    else
        DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject*) {
    // The column and the operator travel as the texts shown in the combo boxes, not as positions.
    PesquisaPalavra(Query, ComboBox1->Text(), CaixaEscolhida(RadioMinuscula, RadioIdentico),
                    ComboBox2->Text(), Word_Search->Text());
}

void TF_PesquisaGlobal2::Pesquisar1Click(QObject*) {
    B_Pesquisa->Click();
}

void TF_PesquisaGlobal2::Localizar1Click(QObject*) {
    B_PesquisaClick(B_Pesquisa);
    SetActiveControl(DBGrid1);
}

// Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so both are tested.
void TF_PesquisaGlobal2::Word_SearchKeyDown(QObject*, int& Key, Qt::KeyboardModifiers) {
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        B_Pesquisa->Click();
}

// Enter on a row confirms it through the OK button, just as a click would.
void TF_PesquisaGlobal2::DBGrid1KeyDown(QObject*, int& Key, Qt::KeyboardModifiers) {
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        B_OK->Click();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(TColumn* Column) {
    // No direction is passed, so clicking the same column again asks for the same order instead of
    // turning it over.
    OrdenaPorCampo(Query, Column->FieldName());
}
