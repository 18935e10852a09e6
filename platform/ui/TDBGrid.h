// The plain data grid: one row per record of a data source's dataset, one column per field, the
// current row in step with the dataset's cursor, a selected column, a read-only switch, and
// handlers for a title click and a double click.
#pragma once

#include "TControl.h"

#include <QTableView>

class TDataSetTableModel;
class TDataSource;
class TDBGrid;

// One column of a TDBGrid.
class TColumn {
public:
    TColumn(TDBGrid* grid, const QString& fieldName) : m_grid(grid), m_fieldName(fieldName) {}
    TDBGrid* Grid() const { return m_grid; }
    const QString& FieldName() const { return m_fieldName; }
    int Index() const;

private:
    TDBGrid* m_grid;
    QString m_fieldName;
};

class TDBGrid : public TControl<QTableView> {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr, const QString& name = {});
    ~TDBGrid() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    TDataSetTableModel* Model() const { return m_model; }

    // Columns by field name; without any the grid shows every field of the dataset.
    TColumn* AddColumn(const QString& fieldName, int width = 0);
    QList<TColumn*> Columns() const;
    int ColumnCount() const;
    // The column's width on screen; a hidden column answers the width it was given (or the default).
    int ColumnWidth(int index) const;

    // The selected column (also while the grid has no rows).
    int SelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int index);
    TColumn* SelectedField() const;

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);

    std::function<void(TColumn* Column)> OnTitleClick;
    TNotifyEvent OnDblClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void FollowCursor(int row);
    void DefaultColumns();
    void ApplyColumns();

    TDataSetTableModel* m_model;
    QList<TColumn*> m_columns;   // the columns set by the form
    QList<TColumn*> m_automatic; // the dataset's fields while the form set none
    QList<int> m_widths;
    QMetaObject::Connection m_activeConnection;
    int m_selectedIndex = 0;
    bool m_readOnly = false;
    bool m_following = false;
};
