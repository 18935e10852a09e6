/*
 * Holds the forms' common pieces as free functions that keep no state between calls: tool bar
 * parts, the Enter key, the rights statement and the reordering of a query. Rights are read in two
 * halves, PreparaDireitos writing the statement and DireitosDe reading the opened row, and
 * LeDireitos joins them for a single read. A title click goes through OrdenaPorColuna to
 * OrdenaPorCampo, which finds the ordering section by its marker line.
 */
#include "C_Form5.h"

#include "data/U_Funcoes.h"
#include "data/U_RotinasServidor.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TSqlDialect.h"
#include "platform/ui/TCursorGuard.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TGridView.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TToolBar.h"
#include "platform/ui/TToolSeparator.h"

#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>

namespace {

// The widget itself or the nearest parent of type T, within form.
template <class T> T* inside(QWidget* focused, const TForm* form) {
    // The walk stops before the form, so the form itself is never the match, and a null start
    // gives null at once.
    for (QWidget* w = focused; w && w != form; w = w->parentWidget())
        if (auto* found = qobject_cast<T*>(w))
            return found;
    return nullptr;
}

bool isMemo(QWidget* focused, const TForm* form) {
    return inside<QPlainTextEdit>(focused, form) || inside<QTextEdit>(focused, form);
}

} // namespace

// The name the engine knows a result column by, quoted by the connection's dialect, so no column
// name can change a statement.
QString ColunaSql(TQuery* query, const QString& field) {
    TDatabase& database = query->ResolveDatabase();
    return database.Dialect().QuotedColumnName(*database.Connection().driver(), field);
}

TSpeedButton* CriaBotao(TToolBar* bar, const QString& name, const QString& caption, const QString& hint,
                        TGlyph glyph, QSize size, bool showHint) {
    auto* button = new TSpeedButton(bar, name);
    button->SetCaption(caption);
    button->SetHint(hint);
    button->SetShowHint(showHint);
    button->SetGlyph(glyph);
    button->setFixedSize(size);
    bar->Add(button);
    return button;
}

TToolSeparator* CriaSeparador(TToolBar* bar, const QString& name, int width, bool divider) {
    auto* separator = new TToolSeparator(bar, name, width, divider);
    bar->Add(separator);
    return separator;
}

void TrataEnter(TForm* form, char16_t& Key, const TRegrasEnter& rules) {
    if (Key != 13)
        return;
    QWidget* focused = form->focusWidget();
    // Focus on the form itself counts as no focused control, so SemFocoNada decides that case too.
    if (focused == form)
        focused = nullptr;
    if (!focused && rules.SemFocoNada)
        return;
    // Tested before the memo and grid view rules, so an editor inside a data grid counts as the
    // grid. Key stays 13 here. With 4 columns the index goes from 2 to 3, then back to 0, because
    // 3 + 1 is not below 4.
    if (TDBGrid* grid = inside<TDBGrid>(focused, form)) {
        const int columns = grid->ColumnCount();
        if (columns > 0)
            grid->SetSelectedIndex(grid->SelectedIndex() + 1 < columns ? grid->SelectedIndex() + 1 : 0);
        return;
    }
    if (rules.Memo && isMemo(focused, form))
        return;
    if (rules.GridView && inside<TGridView>(focused, form))
        return;
    // The step never fails: the exit handler of the control left runs inside the guard.
    Key = 0;
    form->SelectNext();
}

void PreparaDireitos(TQuery& query) {
    const TSqlDialect& dialect = Dialeto();
    const auto flag = [&](const QString& routine, const QString& name) {
        // A null answer becomes 0, which DireitosDe reads as no restriction.
        return "COALESCE(" + dialect.RoutineExpression(routine) + ",0) " + name;
    };
    query.SetDatabaseName(Data_Base);
    query.SQL().Assign({"SELECT " + flag(Rotina::GetNoInsert, "NO_INSERT") + ", " +
                        flag(Rotina::GetNoUpdate, "NO_UPDATE") + ", " +
                        flag(Rotina::GetNoDelete, "NO_DELETE") + dialect.OneRowFrom()});
}

TDireitos DireitosDe(TQuery& query) {
    TDireitos rights;
    // Needs query already open. The comparison is exact: 1 restricts, 0 or 2 does not.
    rights.NO_Insert = query.FieldByName("NO_INSERT")->AsFloat() == 1;
    rights.NO_Update = query.FieldByName("NO_UPDATE")->AsFloat() == 1;
    rights.NO_Delete = query.FieldByName("NO_DELETE")->AsFloat() == 1;
    return rights;
}

TDireitos LeDireitos() {
    TQuery q;
    PreparaDireitos(q);
    q.Open();
    return DireitosDe(q);
}

void OrdenaPorCampo(TQuery* query, const QString& field, const QString& direction) {
    TCursorGuard hourglass;
    QStringList lines = query->SQL().Lines();
    const bool hasWhere = std::any_of(lines.cbegin(), lines.cend(),
                                      [](const QString& line) { return line.contains(MarcaWhere); });
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        if (lines[i].contains(MarcaOrderBy)) {
            lines.erase(lines.begin() + i, lines.end());
            break;
        }
    }
    // Added after the cut and before the new ordering marker, which keeps the criteria section
    // ahead of the ordering.
    if (!hasWhere)
        lines << MarcaWhere;
    TDatabase& database = query->ResolveDatabase();
    lines << MarcaOrderBy
          << database.Dialect().OrderByClause(*database.Connection().driver(), field,
                                              TSqlDialect::OrderDirectionOf(direction));
    query->SQL().Assign(lines);
    query->Open();
}

void OrdenaPorColuna(TColumn* column) {
    TDataSource* source = column->Grid()->DataSource();
    auto* query = source ? qobject_cast<TQuery*>(source->DataSet()) : nullptr;
    // Covers a grid with no data source, a source with no data set, and a data set that is not a
    // TQuery.
    if (!query)
        throw Exception("A grade não está ligada a uma consulta");
    OrdenaPorCampo(query, column->FieldName());
}
