// The white tool bar strip at the top of every framework window: Panel_ToolBar (37 pixels) holding
// a 5-pixel top spacer, the 30-pixel button row ToolBar1 and the bottom line Bevel_Panel.
#pragma once

class QWidget;
class TBevel;
class TPanel;
class TToolBar;

struct TToolBarStrip {
    TPanel* Panel_ToolBar = nullptr;
    TPanel* Panel_TopToolBar = nullptr;
    TToolBar* ToolBar1 = nullptr;
    TBevel* Bevel_Panel = nullptr;
};

// Builds the strip inside parent (the form, or a panel of it) and keeps it on the parent's top.
TToolBarStrip BuildToolBarStrip(QWidget* parent);
