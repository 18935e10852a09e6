/*
 * Creates the strip's panel first, because the spacer, the button row and the bottom line are
 * built inside it, each with a fixed height and an edge to keep.
 */
#include "TToolBarStrip.h"

#include "TAlignLayout.h"
#include "TBevel.h"
#include "TToolBar.h"
#include "UiTypes.h"

// The struct is returned by value and holds plain pointers, so dropping it destroys no widget.
TToolBarStrip BuildToolBarStrip(QWidget* parent) {
    TToolBarStrip s;
    s.Panel_ToolBar = new TPanel(parent, QStringLiteral("Panel_ToolBar"));
    s.Panel_ToolBar->SetColor(clWhite);
    s.Panel_ToolBar->setFixedHeight(37);
    SetAlign(s.Panel_ToolBar, alTop);

    s.Panel_TopToolBar = new TPanel(s.Panel_ToolBar, QStringLiteral("Panel_TopToolBar"));
    s.Panel_TopToolBar->SetColor(clWhite);
    s.Panel_TopToolBar->setFixedHeight(5);
    SetAlign(s.Panel_TopToolBar, alTop);

    s.ToolBar1 = new TToolBar(s.Panel_ToolBar, QStringLiteral("ToolBar1"));
    s.ToolBar1->setFixedHeight(30);
    SetAlign(s.ToolBar1, alTop);

    s.Bevel_Panel = new TBevel(s.Panel_ToolBar, QStringLiteral("Bevel_Panel"));
    s.Bevel_Panel->setFixedHeight(3);
    SetAlign(s.Bevel_Panel, alBottom);
    return s;
}
