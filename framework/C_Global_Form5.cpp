/*
 * Builds the two base windows in layers: the first constructor lays the tool bar strip, the second
 * adds the exit button, the Escape menu item and the form events to it. Leaving by button or by
 * Escape ends in B_SairClick, which closes the form.
 */
#include "C_Global_Form5.h"

#include "C_Form5.h"
#include "platform/ui/TBevel.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TToolBar.h"

TF_Global_Form5::TF_Global_Form5(QWidget* owner, const QString& name) : TForm(owner, name) {
    SetCaption("<Inserir um Título>");
    SetBorderStyle(bsSingle);
    SetClientSize(398, 210);
    CriaFaixa(this, this);
    Panel_Separator_1 = new TPanel(ToolBar1, "Panel_Separator_1");
    Panel_Separator_1->SetColor(clWhite);
    Panel_Separator_1->setFixedWidth(1);
    ToolBar1->Add(Panel_Separator_1);
}

TF_Single_Form5::TF_Single_Form5(QWidget* owner, const QString& name) : TF_Global_Form5(owner, name) {
    SetBorderStyle(bsSizeable);
    SetBorderIcons(biSystemMenu | biMinimize);
    KeyPreview = true;

    B_Sair = CriaBotao(ToolBar1, "B_Sair", "&Sair", "Fechar a tela", TGlyph::Exit, {65, 26});
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };

    PopupMenu3 = new TPopupMenu(this, "PopupMenu3");
    Sair1 = PopupMenu3->Add("Sair1", "&Sair", QKeySequence(Qt::Key_Escape),
                            [this](QObject* s) { Sair1Click(s); });
    SetPopupMenu(PopupMenu3);

    // The lambdas call virtual methods once the events fire, after construction, so a descendant's
    // override runs without being wired again.
    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    OnDestroy = [this](QObject* s) { FormDestroy(s); };
    OnKeyPress = [this](QObject* s, char16_t& key) { FormKeyPress(s, key); };
}

void TF_Single_Form5::FormCreate(QObject*) {
    Application()->ProcessMessages();
}

void TF_Single_Form5::FormShow(QObject*) {}

void TF_Single_Form5::FormDestroy(QObject*) {}

void TF_Single_Form5::FormKeyPress(QObject*, char16_t& Key) {
    // SemFocoNada stays false, so Enter with nothing focused still moves the focus on.
    TrataEnter(this, Key, {.Memo = true, .GridView = true});
}

void TF_Single_Form5::B_SairClick(QObject*) {
    Close();
}

// Goes through the button rather than Close, so an override of B_SairClick also governs Escape.
void TF_Single_Form5::Sair1Click(QObject*) {
    B_Sair->Click();
}
