/*
 * Ends the modal dialog with mrOk or mrCancel, each time taking the focus off the active editor
 * before the result is set.
 */
#include "C_Filter5.h"

#include "C_Form5.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TToolBar.h"

TFilter5::TFilter5(QWidget* owner, const QString& name) : TForm(owner, name) {
    SetBorderStyle(bsDialog);
    SetClientSize(405, 187);
    // Lets the form see keys before the focused control does, which FormKeyPress needs.
    KeyPreview = true;
    CriaFaixa(this, this);

    SpeedButton2 = CriaBotao(ToolBar1, "SpeedButton2", "&OK", {}, TGlyph::Ok, {76, 25}, false);
    SpeedButton2->OnClick = [this](QObject* s) { SpeedButton2Click(s); };
    SpeedButton1 = CriaBotao(ToolBar1, "SpeedButton1", "&Cancela", {}, TGlyph::Cancel, {76, 25}, false);
    SpeedButton1->OnClick = [this](QObject* s) { SpeedButton1Click(s); };

    OnKeyPress = [this](QObject* s, char16_t& key) { FormKeyPress(s, key); };
}

void TFilter5::SpeedButton2Click(QObject*) {
    SetActiveControl(nullptr);
    SetModalResult(mrOk);
}

// Cancelling also makes the editor finish, so an error in its exit checks stops this path too.
void TFilter5::SpeedButton1Click(QObject*) {
    SetActiveControl(nullptr);
    SetModalResult(mrCancel);
}

void TFilter5::FormKeyPress(QObject*, char16_t& Key) {
    TrataEnter(this, Key, {.SemFocoNada = true});
}
