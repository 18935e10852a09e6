/*
 * Keeps a table view and a dataset's cursor in step in both directions. Cursor moves arrive from
 * the model and go through FollowCursor; user moves arrive in currentChanged and are sent to the
 * model. The shared m_following flag stops the first path from setting off the second. Columns
 * come either from the form or, while it has set none, from the open dataset's fields, and both
 * kinds reach the model as a list of field names through ApplyColumns.
 */
#include "TDBGrid.h"

#include "TApplication.h"
#include "TDataSetTableModel.h"

#include <QHeaderView>
#include <QScopedValueRollback>

int TColumn::Index() const {
    return m_grid->Columns().indexOf(const_cast<TColumn*>(this));
}

TDBGrid::TDBGrid(QWidget* parent, const QString& name)
    : TControl<QTableView>(parent), m_model(new TDataSetTableModel(this)) {
    setObjectName(name);
    setModel(m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    SetReadOnly(false);
    connect(m_model, &TDataSetTableModel::CurrentRowChanged, this, &TDBGrid::FollowCursor);
    // A model reset clears the view's current cell, so it is placed again from the dataset's row.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { FollowCursor(m_model->CurrentRow()); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        const QList<TColumn*> columns = Columns();
        if (section < 0 || section >= columns.size())
            return;
        if (const auto handler = OnTitleClick)
            Application()->Guard(this, [&] { handler(columns[section]); });
    });
}

// The grid owns both column lists; TColumn pointers handed out by it end with the grid.
TDBGrid::~TDBGrid() {
    qDeleteAll(m_columns);
    qDeleteAll(m_automatic);
}

TDataSource* TDBGrid::DataSource() const {
    return m_model->DataSource();
}

void TDBGrid::SetDataSource(TDataSource* source) {
    // Drops the connection to the previous source, whose opening or closing must no longer rebuild
    // the columns.
    disconnect(m_activeConnection);
    m_model->SetDataSource(source);
    // After the model's own reaction to the opening: the fields are known then.
    if (source)
        m_activeConnection = connect(source, &TDataSource::ActiveChanged, this, &TDBGrid::DefaultColumns);
    DefaultColumns();
}

TColumn* TDBGrid::AddColumn(const QString& fieldName, int width) {
    auto* column = new TColumn(this, fieldName);
    m_columns << column;
    m_widths << width;
    // The first column added by the form replaces the automatic ones. Pointers to those automatic
    // columns are invalid from here on.
    qDeleteAll(m_automatic);
    m_automatic.clear();
    ApplyColumns();
    return column;
}

QList<TColumn*> TDBGrid::Columns() const {
    return m_columns.isEmpty() ? m_automatic : m_columns;
}

int TDBGrid::ColumnCount() const {
    return int(Columns().size());
}

int TDBGrid::ColumnWidth(int index) const {
    if (!isColumnHidden(index))
        return columnWidth(index);
    // Qt reports 0 for a hidden section, so the width falls back to the one given. m_widths runs
    // parallel to m_columns; automatic columns have no entry and use the default size.
    const int given = index < m_columns.size() ? m_widths.value(index) : 0;
    return given > 0 ? given : horizontalHeader()->defaultSectionSize();
}

void TDBGrid::DefaultColumns() {
    if (!m_columns.isEmpty())
        return;
    QStringList names;
    if (TDataSet* ds = m_model->DataSet(); ds && ds->Active())
        for (const TField* f : ds->Fields())
            names << f->FieldName();
    QStringList current;
    for (const TColumn* c : std::as_const(m_automatic))
        current << c->FieldName();
    // When the field names are unchanged, the existing TColumn objects stay, and so do pointers to
    // them and the widths on screen.
    if (names == current)
        return;
    qDeleteAll(m_automatic);
    m_automatic.clear();
    for (const QString& n : std::as_const(names))
        m_automatic << new TColumn(this, n);
    ApplyColumns();
}

void TDBGrid::ApplyColumns() {
    QStringList names;
    for (const TColumn* c : Columns())
        names << c->FieldName();
    // The model gets its fields before the widths are set, since setColumnWidth needs the sections
    // to exist.
    if (m_model->FieldNames() != names)
        m_model->SetFieldNames(names);
    // A width of 0 means none was given and leaves the section as it is.
    for (int i = 0; i < m_widths.size() && i < m_columns.size(); ++i)
        if (m_widths[i] > 0)
            setColumnWidth(i, m_widths[i]);
}

TColumn* TDBGrid::SelectedField() const {
    const QList<TColumn*> columns = Columns();
    return m_selectedIndex >= 0 && m_selectedIndex < columns.size() ? columns[m_selectedIndex] : nullptr;
}

void TDBGrid::SetSelectedIndex(int index) {
    // Clamped to the existing columns: with 5 columns, 9 becomes 4 and -1 becomes 0; with no
    // columns the result is 0.
    m_selectedIndex = qBound(0, index, qMax(0, ColumnCount() - 1));
    const int row = m_model->CurrentRow();
    if (row >= 0)
        setCurrentIndex(m_model->index(row, m_selectedIndex));
}

void TDBGrid::SetReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    // Nothing to edit cell by cell: Tab leaves a read-only grid for the next control.
    setTabKeyNavigation(!readOnly);
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
}

// The dataset's cursor moved: the grid's current cell follows, in the selected column.
void TDBGrid::FollowCursor(int row) {
    if (m_following)
        return;
    // setCurrentIndex calls currentChanged, which would otherwise treat this as a user's move and
    // send it back to the dataset. The rollback also clears the flag if something throws.
    const QScopedValueRollback following(m_following, true);
    // The column is limited for this call only; m_selectedIndex keeps its value, so the selection
    // returns once enough columns exist again.
    if (row >= 0)
        setCurrentIndex(m_model->index(row, qMin(m_selectedIndex, qMax(0, ColumnCount() - 1))));
    else
        selectionModel()->clearCurrentIndex();
}

// The user moved in the grid: the dataset's cursor follows; a refused scroll puts the grid back.
void TDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (!current.isValid() || m_following)
        return;
    // Stored before the row test, so a move sideways within the current record also changes the
    // selected column.
    m_selectedIndex = current.column();
    if (current.row() == m_model->CurrentRow())
        return;
    // On failure the model still has the row the dataset stayed on, and the view returns to it.
    if (!Application()->Contain(this, [&] { m_model->SetCurrentRow(current.row()); }))
        FollowCursor(m_model->CurrentRow());
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    if (const TNotifyEvent handler = OnDblClick)
        Application()->Guard(this, [&] { handler(this); });
}
