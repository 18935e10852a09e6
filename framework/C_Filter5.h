// The framework's small modal dialog: the white tool bar strip with "&OK" and "&Cancela", Enter
// moving between fields, no Escape. Its caller shows it modally and reads OK or Cancel.
#pragma once

#include "platform/ui/TForm.h"

class TBevel;
class TPanel;
class TSpeedButton;
class TToolBar;

class TFilter5 : public TForm {
    Q_OBJECT
public:
    explicit TFilter5(QWidget* owner = nullptr, const QString& name = QStringLiteral("Filter5"));

    TPanel* Panel_ToolBar;
    TPanel* Panel_TopToolBar;
    TToolBar* ToolBar1;
    TBevel* Bevel_Panel;
    TSpeedButton* SpeedButton2; // "&OK"
    TSpeedButton* SpeedButton1; // "&Cancela"

    // The editor being left writes its field and runs its exit checks before the dialog ends; an
    // error there keeps the dialog open.
    virtual void SpeedButton2Click(QObject* Sender);
    virtual void SpeedButton1Click(QObject* Sender);
    virtual void FormKeyPress(QObject* Sender, char16_t& Key);
};
