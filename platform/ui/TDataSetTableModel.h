// The table model of the grids over a dataset: one column per field name, display texts in the
// fields' display formats, the grid's current row in step with the dataset's cursor, and the
// grid's own sorting of the loaded rows. Reading a cell never moves the cursor and costs O(1).
#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <vector>

#include "platform/db/TDataSource.h"

class TDataSetTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TDataSetTableModel(QObject* parent = nullptr);

    TDataSource* DataSource() const { return m_source; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;

    // The field shown in each column; an empty name gives an empty column.
    QStringList FieldNames() const { return m_fieldNames; }
    void SetFieldNames(const QStringList& names);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // DisplayRole: the field's display text; EditRole: the value; TextAlignmentRole: numbers to
    // the right. Header captions are the fields' display labels. An error while reading a cell
    // goes to the application's hook after the call and the cell reads empty.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // WriteCell for the grid's editors: a refusal is taken back, goes to the application's hook
    // after the call and answers false.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Writes value into the row's field: the cursor moves to the row, the dataset goes into edit
    // (and posts again when it was browsing). A refusal of the dataset is taken back and goes on;
    // false when the cell shows no field.
    bool WriteCell(const QModelIndex& index, const QVariant& value);

    // The row's value and display text of any field of the dataset, without moving the cursor.
    QVariant Value(int row, const QString& fieldName) const;
    QVariant Value(int row, int column) const;
    QString DisplayText(int row, int column) const;
    TField* FieldOfColumn(int column) const;

    // Rows and the dataset's rows (in cursor order) through the grid's sorting.
    int RecordOfRow(int row) const { return m_order.empty() ? row : m_order[size_t(row)]; }
    int RowOfRecord(int record) const;

    // The dataset's cursor as a row (-1 when closed or empty); moving it scrolls the dataset
    // (its scroll events run; a refusal propagates and the cursor stays).
    int CurrentRow() const;
    void SetCurrentRow(int row);

    // Sorts the loaded rows by a field, stable; nulls first in ascending order. An empty field
    // name or Qt order with no field gives the dataset's order back. Kept across reopening.
    void Sort(const QString& fieldName, Qt::SortOrder order);
    void ClearSort() { Sort({}, Qt::AscendingOrder); }
    QString SortField() const { return m_sortField; }

signals:
    // The dataset's cursor moved (by code or by the grid) to this row; -1 for none.
    void CurrentRowChanged(int row);
    // Values may have changed (rows read, a field written, a post or cancel): summaries are stale.
    void ValuesChanged();

private:
    QVariant cellData(const QModelIndex& index, int role) const;
    void reset();
    void recordChanged();
    void fieldChanged(TField* field);
    void stateChanged();
    void rowAboutToBeInserted(int record);
    void rowInserted(int record);
    void rowAboutToBeRemoved(int record);
    void rowRemoved(int record);
    void bindFields();
    void applySort();

    QPointer<TDataSource> m_source;
    QStringList m_fieldNames;
    std::vector<TField*> m_fields; // per column; nullptr when not in the dataset
    std::vector<int> m_order;      // record of each row while sorted; empty in dataset order
    std::vector<int> m_rowOfRecord;
    QString m_sortField;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_rows = 0;
    int m_lastRow = -1;
    bool m_rowChange = false; // a row insertion or removal announced to the views
};
