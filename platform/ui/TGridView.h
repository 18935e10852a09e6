// A grid table view over a data source: columns by field, captions with sort marks, footer
// summaries, whole-row selection in step with the dataset's cursor, even-row colours from a
// style sheet, a custom-draw hook per cell, and sorting of the loaded rows by a header click.
#pragma once

#include <QHash>
#include <QList>
#include <QTableView>
#include <functional>

#include "platform/ui/TControl.h"
#include "platform/ui/TGridCanvas.h"
#include "platform/ui/TGridColumn.h"
#include "platform/ui/TGridStyleSheet.h"
#include "platform/ui/UiTypes.h"

class TDataSource;
class TDataSetTableModel;
class TGridFooter;
class TGridHeader;

// Keys of the grid's built-in texts in a translation file (see TLocalizer). The built-in texts
// are Portuguese, the module's language.
namespace GridTexts {
inline constexpr const char* NoData = "GridNoDataInfoText";
inline constexpr const char* SortAscending = "GridSortAscending";
inline constexpr const char* SortDescending = "GridSortDescending";
inline constexpr const char* ClearSorting = "GridClearSorting";
inline constexpr const char* SummarySum = "GridSummarySum";
inline constexpr const char* SummaryMin = "GridSummaryMin";
inline constexpr const char* SummaryMax = "GridSummaryMax";
inline constexpr const char* SummaryCount = "GridSummaryCount";
inline constexpr const char* SummaryAverage = "GridSummaryAverage";
inline constexpr const char* SummaryNone = "GridSummaryNone";
} // namespace GridTexts

class TGridView : public TControl<QTableView> {
    Q_OBJECT

public:
    explicit TGridView(QWidget* parent = nullptr, const QString& name = {});
    ~TGridView() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    TDataSetTableModel* DataModel() const { return m_model; }

    // --- columns, in display order
    TGridColumn* CreateColumn(const QString& name = {});
    // Between the two, columns are made and set up without the grid taking each change (each
    // would lay out every column again); EndUpdate takes them all at once.
    void BeginUpdate() { ++m_updating; }
    void EndUpdate();
    const QList<TGridColumn*>& Columns() const { return m_columns; }
    int ColumnCount() const { return int(m_columns.size()); }
    TGridColumn* Column(int index) const { return m_columns.value(index); }
    TGridColumn* ColumnByFieldName(const QString& fieldName) const; // without regard to case
    TGridColumn* FocusedColumn() const; // the first visible column when none has the focus
    void SetFocusedColumn(TGridColumn* column);

    // The focused row (the dataset's current record), -1 when none.
    int FocusedRow() const;
    // Whether a check box column's cell holds its checked value.
    bool CellChecked(int row, const TGridColumn* column) const;

    // --- options
    bool ColumnAutoWidth() const { return m_autoWidth; }
    void SetColumnAutoWidth(bool autoWidth);
    bool ColumnSorting() const { return m_sorting; } // header clicks sort the loaded rows
    void SetColumnSorting(bool sorting) { m_sorting = sorting; }
    bool ShowFooter() const { return m_showFooter; }
    void SetShowFooter(bool show);
    bool ReadOnly() const { return m_readOnly; }
    // A read-only view has nothing to edit cell by cell: Tab leaves it for the next control.
    void SetReadOnly(bool readOnly) {
        m_readOnly = readOnly;
        setTabKeyNavigation(!readOnly);
    }
    int RowHeight() const;

    // --- styles
    const TGridStyleSheet& Styles() const { return m_styles; }
    void SetStyles(const TGridStyleSheet& sheet);

    // --- footer: the column's summary over all rows, and its text in the column's footer format
    QVariant FooterValue(const TGridColumn* column) const;
    QString FooterText(const TGridColumn* column) const;

    // --- events (run inside the application's guard)
    TNotifyEvent OnDblClick;
    std::function<void(TGridView* Sender, TGridColumn* AColumn)> OnColumnHeaderClick;
    TGridCustomDrawCellEvent OnCustomDrawCell;

    // --- bands (none in a plain table view)
    virtual int BandCount() const { return 0; }
    virtual QString BandCaption(int index) const;

    // A cell's rectangle without the grid line on its right and bottom, as a table with its own
    // grid gives it.
    QRect visualRect(const QModelIndex& index) const override;

    // Called by the columns when a setting changed.
    void ColumnChanged(TGridColumn* column);
    // Called by a column asked to sort: marks it (clearing the others) and sorts the rows.
    void SortByColumn(TGridColumn* column, TGridSortOrder order);

protected:
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void paintGridLines(const QRect& dirty);
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class TGridHeader;
    friend class TGridFooter;
    friend class TGridDelegate;

    void headerClicked(int section);
    void showHeaderMenu(int section, const QPoint& globalPos);
    void showFooterMenu(int section, const QPoint& globalPos);
    void dataSetScrolled(int row);
    void layoutColumns();
    void syncFieldNames();
    void footerDirty();
    void drawGuarded(const std::function<void()>& draw);

    TDataSetTableModel* m_model;
    TGridHeader* m_header;
    TGridFooter* m_footer;
    QList<TGridColumn*> m_columns;
    TGridStyleSheet m_styles = TGridStyleSheet::Plain();
    bool m_autoWidth = false;
    bool m_sorting = true;
    bool m_showFooter = false;
    bool m_readOnly = false;
    bool m_syncing = false;
    bool m_layingOut = false;
    int m_updating = 0;
    int m_focusedColumn = -1;
    mutable QHash<const TGridColumn*, QVariant> m_footerValues;
};
