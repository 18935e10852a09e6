/*
 * Presents a dataset's rows to Qt views and translates between grid rows and dataset records.
 * Signals of the data source drive it: broad changes go through reset, which counts the rows,
 * binds the columns' fields and sorts again, while a single row in or out is passed on as an
 * insertion or removal when no sort order is held. m_order and m_rowOfRecord are inverse maps,
 * both empty in dataset order. Edits and row changes from the grid go the other way, through
 * WriteCell and SetCurrentRow, and come back as signals. m_lastRow remembers the row last told as
 * current.
 */
#include "TDataSetTableModel.h"

#include "TApplication.h"
#include "platform/db/Variants.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <numeric>

namespace {

// Grid order of two values: nulls first, numbers and dates by value, texts by the locale.
int compareValues(const QVariant& a, const QVariant& b) {
    const bool an = VarIsNull(a), bn = VarIsNull(b);
    if (an || bn)
        return an && bn ? 0 : an ? -1 : 1;
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return QString::localeAwareCompare(a.toString(), b.toString());
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    // Values with no defined order tie as well, and the stable sort then leaves them in dataset
    // order.
    return 0;
}

// The dataset as the grid may show it: open and told to its controls.
TDataSet* shownDataSet(const TDataSource* source) {
    if (!source || !source->DataSet() || source->State() == dsInactive)
        return nullptr;
    return source->DataSet();
}

} // namespace

TDataSetTableModel::TDataSetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void TDataSetTableModel::SetDataSource(TDataSource* source) {
    // Without this a replaced source that lives on would keep driving the model.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &TDataSource::ActiveChanged, this, &TDataSetTableModel::reset);
        connect(source, &TDataSource::DataSetChanged, this, &TDataSetTableModel::reset);
        connect(source, &TDataSource::RecordChanged, this, &TDataSetTableModel::recordChanged);
        connect(source, &TDataSource::FieldChanged, this, &TDataSetTableModel::fieldChanged);
        connect(source, &TDataSource::StateChanged, this, &TDataSetTableModel::stateChanged);
        connect(source, &TDataSource::RowAboutToBeInserted, this, &TDataSetTableModel::rowAboutToBeInserted);
        connect(source, &TDataSource::RowInserted, this, &TDataSetTableModel::rowInserted);
        connect(source, &TDataSource::RowAboutToBeRemoved, this, &TDataSetTableModel::rowAboutToBeRemoved);
        connect(source, &TDataSource::RowRemoved, this, &TDataSetTableModel::rowRemoved);
        // The QPointer already reads null when destroyed is emitted, so this reset leaves the
        // model without rows.
        connect(source, &QObject::destroyed, this, &TDataSetTableModel::reset);
    }
    reset();
}

TDataSet* TDataSetTableModel::DataSet() const {
    return m_source ? m_source->DataSet() : nullptr;
}

void TDataSetTableModel::SetFieldNames(const QStringList& names) {
    if (names == m_fieldNames)
        return;
    m_fieldNames = names;
    reset();
}

void TDataSetTableModel::bindFields() {
    // One slot per column even when nothing is shown, so a column without a usable field reads as
    // nullptr and its cells come out empty.
    m_fields.assign(size_t(m_fieldNames.size()), nullptr);
    const TDataSet* ds = shownDataSet(m_source);
    if (!ds)
        return;
    for (qsizetype i = 0; i < m_fieldNames.size(); ++i) {
        TField* f = m_fieldNames[i].isEmpty() ? nullptr : ds->FindField(m_fieldNames[i]);
        m_fields[size_t(i)] = f && f->Index() >= 0 ? f : nullptr;
    }
}

void TDataSetTableModel::reset() {
    beginResetModel();
    const TDataSet* ds = shownDataSet(m_source);
    // The count must be set before applySort, which sizes its maps by m_rows, and CurrentRow comes
    // after the sort because it looks the cursor up in those maps.
    m_rows = ds ? ds->RowCount() : 0;
    bindFields();
    applySort();
    endResetModel();
    emit ValuesChanged();
    m_lastRow = CurrentRow();
    emit CurrentRowChanged(m_lastRow);
}

int TDataSetTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int TDataSetTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_fieldNames.size());
}

TField* TDataSetTableModel::FieldOfColumn(int column) const {
    return column >= 0 && size_t(column) < m_fields.size() ? m_fields[size_t(column)] : nullptr;
}

QVariant TDataSetTableModel::Value(int row, int column) const {
    const TField* f = FieldOfColumn(column);
    const TDataSet* ds = shownDataSet(m_source);
    if (!f || !ds || row < 0 || row >= m_rows)
        return {};
    const int record = RecordOfRow(row);
    // The dataset may have changed while its controls were disabled: never read past its rows.
    return record < ds->RowCount() ? ds->ValueAt(record, f->Index()) : QVariant();
}

QVariant TDataSetTableModel::Value(int row, const QString& fieldName) const {
    const TDataSet* ds = shownDataSet(m_source);
    if (!ds || row < 0 || row >= m_rows)
        return {};
    const TField* f = ds->FindField(fieldName);
    const int record = RecordOfRow(row);
    if (!f || f->Index() < 0 || record >= ds->RowCount())
        return {};
    return ds->ValueAt(record, f->Index());
}

QString TDataSetTableModel::DisplayText(int row, int column) const {
    const TField* f = FieldOfColumn(column);
    return f ? f->DisplayTextOf(Value(row, column)) : QString();
}

QVariant TDataSetTableModel::data(const QModelIndex& index, int role) const {
    QVariant result;
    // The views call this while painting, where an exception must not pass through Qt; when
    // cellData throws, result is still the empty variant.
    if (index.isValid())
        Application()->Contain(m_source, [&] { result = cellData(index, role); });
    return result;
}

QVariant TDataSetTableModel::cellData(const QModelIndex& index, int role) const {
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText(index.row(), index.column());
    case Qt::EditRole:
        return Value(index.row(), index.column());
    case Qt::TextAlignmentRole: {
        const TField* f = FieldOfColumn(index.column());
        const bool number = f && IsNumericType(f->DataType());
        // As a plain int, which is how views read it: a flags variant costs a type lookup per cell.
        return int(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
        return {};
    }
}

QVariant TDataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const TField* f = FieldOfColumn(section);
    // A column without a bound field, as while the dataset is closed, is headed by its field name.
    return f ? f->DisplayLabel() : m_fieldNames.value(section);
}

Qt::ItemFlags TDataSetTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    Application()->Contain(m_source, [&] {
        const TField* f = FieldOfColumn(index.column());
        if (f && !f->ReadOnly && f->DataSet()->CanModify())
            flags |= Qt::ItemIsEditable;
    });
    return flags;
}

bool TDataSetTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    bool written = false;
    // written turns true only when WriteCell ran to its end with a field to write, so a refusal
    // and an unbound column both answer false.
    return role == Qt::EditRole &&
           Application()->Contain(m_source, [&] { written = WriteCell(index, value); }) && written;
}

bool TDataSetTableModel::WriteCell(const QModelIndex& index, const QVariant& value) {
    TField* f = FieldOfColumn(index.column());
    TDataSet* ds = shownDataSet(m_source);
    if (!f || !ds || !index.isValid())
        return false;
    // Moving to the row may post or cancel an edit on another record, so the state is read only
    // afterwards. An edit already open on this very row stays open, and the new value waits there
    // for its post.
    SetCurrentRow(index.row());
    const bool browsing = ds->State() == dsBrowse;
    if (browsing)
        ds->Edit();
    try {
        f->SetValue(value);
        if (browsing)
            ds->Post();
    } catch (...) {
        // A change the grid started and the dataset refused is taken back whole.
        if (browsing && ds->State() != dsBrowse)
            ds->Cancel();
        throw;
    }
    return true;
}

int TDataSetTableModel::RowOfRecord(int record) const {
    if (record < 0 || record >= m_rows)
        return -1;
    // The range check above covers both cases, since m_rowOfRecord has m_rows entries whenever
    // m_order is filled.
    return m_order.empty() ? record : m_rowOfRecord[size_t(record)];
}

int TDataSetTableModel::CurrentRow() const {
    const TDataSet* ds = shownDataSet(m_source);
    return ds ? RowOfRecord(ds->CurrentRow()) : -1;
}

void TDataSetTableModel::SetCurrentRow(int row) {
    TDataSet* ds = shownDataSet(m_source);
    // While a row change is being announced, views shift their current index themselves, and that
    // must not move the cursor. A row equal to the current one ends here too, so a view answering
    // CurrentRowChanged does not start another move.
    if (m_rowChange || !ds || row < 0 || row >= m_rows || row == CurrentRow())
        return;
    // The target is kept as a record, not a row: the post or cancel below can sort the grid again
    // and give the rows other numbers.
    int record = RecordOfRow(row);
    if (ds->State() == dsEdit || ds->State() == dsInsert) {
        // Leaving the record posts or cancels it first; a cancelled insert takes its row away and
        // the records after it move up by one.
        const int inserted = ds->State() == dsInsert ? ds->CurrentRow() : -1;
        const int before = ds->RowCount();
        // The view is in the middle of moving its selection: a row that goes now is told by a
        // reset, so that the move lands on the rows as they are afterwards.
        const QScopedValueRollback<bool> whole(m_resetRowChanges, true);
        ds->CheckBrowseMode();
        // A fall in the row count shows that the insert was cancelled; a posted one keeps its row.
        // With 10 rows, an insert at record 2 and target record 5, the cancel leaves 9 rows and
        // the target becomes record 4.
        if (inserted >= 0 && ds->RowCount() < before && record > inserted)
            --record;
    }
    // Posting or cancelling may have left fewer rows than the target needs; the cursor then stays
    // where the dataset put it.
    if (record < ds->RowCount())
        ds->MoveToRow(record);
}

// One row in or out: the views keep their place and selection. While the grid sorts, where a
// row belongs is decided by sorting again, so the whole model is read again instead.
void TDataSetTableModel::rowAboutToBeInserted(int record) {
    // A record equal to m_rows is allowed, as that is a row appended at the end. The result is
    // kept in m_rowChange because rowInserted must either finish what was begun here or reset; a
    // begin without its end would leave the views inconsistent.
    m_rowChange = !m_resetRowChanges && m_order.empty() && record >= 0 && record <= m_rows;
    if (m_rowChange)
        beginInsertRows({}, record, record);
}

void TDataSetTableModel::rowInserted(int record) {
    if (!m_rowChange) {
        reset();
        return;
    }
    // Has to grow before endInsertRows, since views ask for rowCount as soon as that call tells
    // them.
    ++m_rows;
    endInsertRows(); // views move their selection with the rows: no cursor move comes of it
    m_rowChange = false;
    // Keeps following the same record: with row 5 as the last one told, an insertion at 3 makes it
    // 6, and no false move is reported.
    if (m_lastRow >= record)
        ++m_lastRow;
    emit ValuesChanged();
}

void TDataSetTableModel::rowAboutToBeRemoved(int record) {
    // Unlike an insertion, the record must exist already, so m_rows itself is out of range.
    m_rowChange = !m_resetRowChanges && m_order.empty() && record >= 0 && record < m_rows;
    if (m_rowChange)
        beginRemoveRows({}, record, record);
}

void TDataSetTableModel::rowRemoved(int record) {
    if (!m_rowChange) {
        reset();
        return;
    }
    --m_rows;
    endRemoveRows();
    m_rowChange = false;
    // The row shown as current went: the next recordChanged tells the current row anew.
    if (m_lastRow == record)
        m_lastRow = -1;
    else if (m_lastRow > record)
        --m_lastRow;
    emit ValuesChanged();
}

void TDataSetTableModel::recordChanged() {
    // The record left and the one reached repaint (selection, values posted or cancelled).
    const int row = CurrentRow();
    // Either row can be -1, and the old one may lie past the end after rows went, hence the range
    // check. When the cursor did not move, the same row is simply repainted twice.
    for (int r : {m_lastRow, row})
        if (r >= 0 && r < m_rows)
            emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    if (row != m_lastRow) {
        m_lastRow = row;
        emit CurrentRowChanged(row);
    }
}

void TDataSetTableModel::fieldChanged(TField*) {
    // The whole row is repainted whichever field changed. ValuesChanged goes out even without a
    // current row, since summaries depend on more than the cursor.
    const int row = CurrentRow();
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit ValuesChanged();
}

void TDataSetTableModel::stateChanged() {
    // recordChanged repaints the row but leaves summaries alone, so the signal that they are stale
    // has to follow here.
    recordChanged();
    emit ValuesChanged();
}

// The loaded rows stay the same and only their order changes, so neither the count nor the bound
// fields are read again. CurrentRowChanged is emitted even for an unchanged row number, because a
// model reset makes views drop their current index.
void TDataSetTableModel::Sort(const QString& fieldName, Qt::SortOrder order) {
    beginResetModel();
    m_sortField = fieldName;
    m_sortOrder = order;
    applySort();
    endResetModel();
    m_lastRow = CurrentRow();
    emit CurrentRowChanged(m_lastRow);
}

void TDataSetTableModel::applySort() {
    // Cleared before anything can return, so a missing sort field leaves plain dataset order.
    // m_sortField itself is kept, and the sort comes back at the next reset that finds the field.
    m_order.clear();
    m_rowOfRecord.clear();
    const TDataSet* ds = shownDataSet(m_source);
    const TField* f = ds && !m_sortField.isEmpty() ? ds->FindField(m_sortField) : nullptr;
    if (!f || f->Index() < 0)
        return;
    // Each key is read once up front; the comparisons, far more numerous than the rows, then need
    // no calls into the dataset.
    std::vector<QVariant> keys(static_cast<size_t>(m_rows));
    for (int r = 0; r < m_rows; ++r)
        keys[size_t(r)] = ds->ValueAt(r, f->Index());
    m_order.resize(size_t(m_rows));
    std::iota(m_order.begin(), m_order.end(), 0);
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        const int c = compareValues(keys[size_t(a)], keys[size_t(b)]);
        // Descending turns the comparison round instead of reversing the finished list, so equal
        // keys keep dataset order in both directions, while nulls come last.
        return descending ? c > 0 : c < 0;
    });
    m_rowOfRecord.resize(size_t(m_rows));
    // Builds the inverse map: keys 30, 10, 20 ascending give m_order 1, 2, 0 and m_rowOfRecord 2,
    // 0, 1, so record 0 is shown in row 2.
    for (int r = 0; r < m_rows; ++r)
        m_rowOfRecord[size_t(m_order[size_t(r)])] = r;
}
