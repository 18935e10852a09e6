// What the fifth-generation forms share: the buttons of their white tool bar strip, the Enter key
// moving on to the next field (each form family names the controls that keep Enter), the user's
// rights as the server holds them, and the reordering of a grid's query by one column.
#pragma once

#include "platform/ui/Glyphs.h"
#include "platform/ui/TToolBarStrip.h"

#include <QSize>
#include <QString>

class QWidget;
class TColumn;
class TForm;
class TQuery;
class TSpeedButton;
class TToolBar;
class TToolSeparator;

// Builds the white tool bar strip inside parent and keeps its parts in form's members of the same
// names (Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel).
template <class F> void CriaFaixa(F* form, QWidget* parent) {
    const TToolBarStrip strip = BuildToolBarStrip(parent);
    form->Panel_ToolBar = strip.Panel_ToolBar;
    form->Panel_TopToolBar = strip.Panel_TopToolBar;
    form->ToolBar1 = strip.ToolBar1;
    form->Bevel_Panel = strip.Bevel_Panel;
}

// A flat speed button with its bold navy caption and glyph above it, put at the end of bar.
TSpeedButton* CriaBotao(TToolBar* bar, const QString& name, const QString& caption, const QString& hint,
                        TGlyph glyph, QSize size, bool showHint = true);
// A gap at the end of bar: blank, or an etched line when divider.
TToolSeparator* CriaSeparador(TToolBar* bar, const QString& name, int width, bool divider);

// Which focused controls keep the Enter key for themselves. A data grid always keeps it, after its
// selected column moved one to the right (back to the first from the last).
struct TRegrasEnter {
    bool Memo = false;     // a memo: Enter breaks the line
    bool GridView = false; // a grid view: its own Enter handling
    // With no focused control Enter does nothing (the dialogs' way); elsewhere it focuses the first.
    bool SemFocoNada = false;
};

// The Enter handling of a form's key preview (Key 13 only; other keys pass unchanged): the key is
// swallowed and the focus moves to the next control in tab order, unless the focused control keeps
// Enter under rules.
void TrataEnter(TForm* form, char16_t& Key, const TRegrasEnter& rules);

// The logged-in user's restrictions, each true when the server answers exactly 1.
struct TDireitos {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};
TDireitos LeDireitos();
// The statement of LeDireitos into query, and the flags of query once it is open: for reading
// the rights together with other statements.
void PreparaDireitos(TQuery& query);
TDireitos DireitosDe(TQuery& query);

// Statement lines holding these open the criteria section and the ordering section that the
// filter, the lookups and the title click rewrite.
inline const QString MarcaWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString MarcaOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// A result column of query's statement as a statement names it: the name the engine knows it by,
// between double quotes (an inner double quote doubled), so no column name can change a statement.
QString ColunaSql(TQuery* query, const QString& field);

// Rewrites the ordering section of query's statement so that it orders by field (direction empty,
// "ASC" or "DESC"), adding the criteria marker when the statement has none, and opens it again. The
// hourglass shows meanwhile.
void OrdenaPorCampo(TQuery* query, const QString& field, const QString& direction = {});
// The title click of a data grid: the query behind the grid ordered by the column's field.
void OrdenaPorColuna(TColumn* column);
