// The root windows of the framework's fifth generation: TF_Global_Form5, a fixed window with the
// white tool bar strip, and TF_Single_Form5, a resizable window with "&Sair", Escape to close and
// Enter moving between fields.
#pragma once

#include "platform/ui/TForm.h"

class TBevel;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TSpeedButton;
class TToolBar;

class TF_Global_Form5 : public TForm {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* owner = nullptr,
                             const QString& name = QStringLiteral("F_Global_Form5"));

    TPanel* Panel_ToolBar;
    TPanel* Panel_TopToolBar;
    TToolBar* ToolBar1;
    TBevel* Bevel_Panel;
    TPanel* Panel_Separator_1;
};

class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* owner = nullptr,
                             const QString& name = QStringLiteral("F_Single_Form5"));

    TSpeedButton* B_Sair;
    TPopupMenu* PopupMenu3;
    TMenuItem* Sair1;

    // Descendants that handle these events themselves call the inherited step first.
    virtual void FormCreate(QObject* Sender);
    virtual void FormShow(QObject* Sender);
    virtual void FormDestroy(QObject* Sender);
    virtual void FormKeyPress(QObject* Sender, char16_t& Key);
    virtual void B_SairClick(QObject* Sender);
    virtual void Sair1Click(QObject* Sender);
};
