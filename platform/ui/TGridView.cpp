/*
 * Shows a dataset's rows in a Qt table through a list of columns, whose positions serve as model
 * columns, header sections and footer cells alike. Column edits arrive in ColumnChanged and lead
 * to a new field list or just a layout. Dataset moves arrive in dataSetScrolled and user moves in
 * currentChanged; m_syncing keeps one from answering the other. In the same way m_layingOut marks
 * section sizes set by the view itself, and m_updating holds the field list and layout back until
 * the last EndUpdate. Footer values stay cached until footerDirty drops them.
 */
#include "TGridView.h"

#include "TApplication.h"
#include "TDataSetTableModel.h"
#include "TGrid.h"
#include "TGridDelegate.h"
#include "TGridFooter.h"
#include "TGridHeader.h"

#include "platform/db/Formats.h"
#include "platform/db/Variants.h"
#include "platform/lang/TLocalizer.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <cmath>
#include <limits>
#include <vector>

TGridView::TGridView(QWidget* parent, const QString& name) : TControl<QTableView>(parent) {
    setObjectName(name);
    m_model = new TDataSetTableModel(this);
    m_header = new TGridHeader(this);
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(new TGridDelegate(this));
    m_footer = new TGridFooter(this);
    m_footer->hide();

    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Rows never size to their contents: a million rows reset and paint as fast as ten.
    verticalHeader()->hide();
    // The lines between cells are filled by the view's own paint (see paintGridLines).
    setShowGrid(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(RowHeight());

    connect(m_model, &TDataSetTableModel::CurrentRowChanged, this, &TGridView::dataSetScrolled);
    connect(m_model, &TDataSetTableModel::ValuesChanged, this, &TGridView::footerDirty);
    // Connected after setModel, because slots run in the order of connection: Qt's own reset has
    // then rebuilt the header's sections, and layoutColumns does nothing while their count differs
    // from the columns'.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TGridView::layoutColumns);
    connect(m_header, &QHeaderView::sectionClicked, this, &TGridView::headerClicked);
    // Only a resize from outside layoutColumns becomes the column's width. With auto width the
    // sizes are shares of the viewport, and storing them would change the proportions for the next
    // layout.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (!m_layingOut && !m_autoWidth && section < m_columns.size())
            m_columns[section]->m_width = size;
        m_footer->update();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));

    if (auto* grid = qobject_cast<TGrid*>(parent))
        grid->SetActiveView(this);
}

TGridView::~TGridView() = default;

TDataSource* TGridView::DataSource() const {
    return m_model->DataSource();
}

void TGridView::SetDataSource(TDataSource* source) {
    m_model->SetDataSource(source);
}

TGridColumn* TGridView::CreateColumn(const QString& name) {
    auto* column = new TGridColumn(this, name);
    m_columns.append(column);
    // The column has no field yet, but its empty entry goes to the model at once, so that fields
    // and columns stay equal in number. During a held update this waits for EndUpdate.
    syncFieldNames();
    return column;
}

TGridColumn* TGridView::ColumnByFieldName(const QString& fieldName) const {
    // The first match wins when several columns show the same field, and an empty name finds the
    // first column without a field.
    for (TGridColumn* c : m_columns)
        if (c->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

TGridColumn* TGridView::FocusedColumn() const {
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.column() < m_columns.size() && !isColumnHidden(current.column()))
        return m_columns[current.column()];
    // Without a usable current cell the first visible column stands in; the result is null only
    // when no column is visible.
    for (TGridColumn* c : m_columns)
        if (c->Visible())
            return c;
    return nullptr;
}

void TGridView::SetFocusedColumn(TGridColumn* column) {
    if (!column || column->GridView() != this)
        return;
    const int row = m_model->CurrentRow();
    // Remembered even when there is no current row, so that dataSetScrolled can use the column
    // once the dataset has one.
    m_focusedColumn = column->Index();
    if (row >= 0) {
        const QScopedValueRollback syncing(m_syncing, true);
        // NoUpdate moves the current cell along the row and leaves the row's selection as it is.
        selectionModel()->setCurrentIndex(m_model->index(row, column->Index()),
                                          QItemSelectionModel::NoUpdate);
    }
}

int TGridView::FocusedRow() const {
    return m_model->CurrentRow();
}

bool TGridView::CellChecked(int row, const TGridColumn* column) const {
    // Compared as text, so a field value and ValueChecked may differ in type as long as VarToStr
    // gives the same string for both.
    return VarToStr(m_model->Value(row, column->Index())) == VarToStr(column->ValueChecked());
}

void TGridView::SetColumnAutoWidth(bool autoWidth) {
    m_autoWidth = autoWidth;
    // With auto width the columns are fitted to the viewport, so there is nothing to scroll to.
    setHorizontalScrollBarPolicy(autoWidth ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    layoutColumns();
}

void TGridView::SetShowFooter(bool show) {
    m_showFooter = show;
    m_footer->setVisible(show);
    // The footer's room is a margin of the viewport, which updateGeometries sets or takes away.
    updateGeometries();
}

int TGridView::RowHeight() const {
    const TGridStyle& content = m_styles.Content;
    // Taken from the content style for every row, so a larger font in the even or odd style gets
    // no more room. The last of the 5 extra pixels is the grid line's.
    return QFontMetrics(content.HasFont ? content.Font : font()).height() + 5;
}

void TGridView::SetStyles(const TGridStyleSheet& sheet) {
    m_styles = sheet;
    // The row height depends on the sheet's font, so it is renewed before the geometries are
    // worked out from it.
    verticalHeader()->setDefaultSectionSize(RowHeight());
    m_header->updateGeometry();
    updateGeometries();
    viewport()->update();
    m_header->viewport()->update();
    m_footer->update();
}

QString TGridView::BandCaption(int) const {
    return {};
}

void TGridView::EndUpdate() {
    // Held updates nest, and only the outermost end sends the fields. A call without a matching
    // start leaves the count at 0.
    if (m_updating > 0 && --m_updating == 0)
        syncFieldNames();
}

void TGridView::syncFieldNames() {
    if (m_updating > 0)
        return;
    QStringList names;
    for (const TGridColumn* c : m_columns)
        names << c->FieldName();
    m_model->SetFieldNames(names);
    // Not left to a model reset alone: during a held update widths or visibility may have changed
    // while the field names stayed the same.
    layoutColumns();
}

void TGridView::ColumnChanged(TGridColumn* column) {
    // Only a changed field needs a new field list; a caption or width needs no more than a layout.
    // A column the model has not heard of yet, as during a held update, reads as an empty name
    // here.
    if (m_model->FieldNames().value(column->Index()) != column->FieldName())
        syncFieldNames();
    else
        layoutColumns();
    m_header->viewport()->update();
    viewport()->update();
    footerDirty();
}

// Section widths from the columns: as set, or sharing the viewport's width in proportion.
void TGridView::layoutColumns() {
    // The header's sections lag behind the columns until the model has its new fields; the layout
    // then runs again on the model's reset.
    if (m_updating > 0 || m_layingOut || m_header->count() != m_columns.size())
        return;
    // The resizes below emit sectionResized, whose slot would otherwise take them for new column
    // widths.
    const QScopedValueRollback layingOut(m_layingOut, true);
    int total = 0;
    for (const TGridColumn* c : m_columns) {
        m_header->setSectionHidden(c->Index(), !c->Visible());
        if (c->Visible())
            total += c->Width();
    }
    const int available = viewport()->width();
    int used = 0, remaining = total;
    for (const TGridColumn* c : m_columns) {
        if (!c->Visible())
            continue;
        int size = c->Width();
        if (m_autoWidth && total > 0) {
            // The last visible column, where remaining reaches 0, takes what is left, so rounding
            // leaves no gap. Widths 100, 50 and 50 in a viewport of 301 give 151, 75 and 301 - 226
            // = 75.
            remaining -= c->Width();
            size =
                remaining == 0 ? available - used : int(std::lround(double(c->Width()) * available / total));
            used += size;
        }
        // In a very narrow viewport a share can round to 0, and the rest for the last column can
        // even be negative.
        m_header->resizeSection(c->Index(), qMax(size, 1));
    }
    m_footer->update();
}

void TGridView::updateGeometries() {
    QTableView::updateGeometries();
    const int footerHeight = m_showFooter ? m_footer->RowHeight() : 0;
    // The base class has just set the margins for the headers, so only the bottom one is replaced.
    // It is set only when it differs, because a new margin resizes the viewport, which can lead
    // back here.
    const QMargins margins = viewportMargins();
    if (margins.bottom() != footerHeight)
        setViewportMargins(margins.left(), margins.top(), margins.right(), footerHeight);
    if (m_showFooter) {
        const QRect vg = viewport()->geometry();
        // The footer fills the strip freed by the margin. bottom() is the viewport's last pixel
        // row, hence the 1: a viewport at 20 with a height of 200 ends at 219, and the footer
        // starts at 220.
        m_footer->setGeometry(vg.left(), vg.bottom() + 1, vg.width(), footerHeight);
    }
}

void TGridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // Fixed widths do not depend on the viewport, so only shared ones are worked out again.
    if (m_autoWidth)
        layoutColumns();
}

void TGridView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (m_model->rowCount() > 0) {
        // Drawn after the cells, on the pixels they leave free.
        paintGridLines(event->rect());
        return;
    }
    QPainter p(viewport());
    p.setPen(m_styles.Content.TextColor.isValid() ? m_styles.Content.TextColor
                                                  : palette().color(QPalette::Text));
    p.drawText(viewport()->rect().adjusted(4, 6, -4, 0), Qt::AlignHCenter | Qt::AlignTop,
               TLocalizer::Text(GridTexts::NoData, "<Sem dados para exibir>"));
}

// The lines of a table's grid, where the table would stroke them (the last pixel of each row and
// column, as far as the rows and columns reach), in its style's colour, filled as rectangles: the
// table's own strokes cost its paint a per-pixel pass. The cells leave those pixels to the lines
// (TGridDelegate::paint).
void TGridView::paintGridLines(const QRect& dirty) {
    const QHeaderView* rows = verticalHeader();
    const QHeaderView* columns = horizontalHeader();
    QRect area = dirty;
    // Length less offset is where the last column ends in the viewport: columns of 300 pixels in
    // all, scrolled by 40, end at pixel 259. No line is drawn in the empty space beyond.
    area.setRight(qMin(area.right(), columns->length() - columns->offset() - 1));
    area.setBottom(qMin(area.bottom(), rows->length() - rows->offset() - 1));
    if (area.isEmpty())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor color =
        QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    QPainter p(viewport());
    // The viewport position of the last pixel of each section of h shown between from and to.
    const auto ends = [](const QHeaderView* h, int from, int to) {
        std::vector<int> at;
        const int first = h->visualIndexAt(from), last = h->visualIndexAt(to);
        // visualIndexAt gives -1 where no section lies, so the loop then falls back to the first
        // or last section.
        for (int v = first < 0 ? 0 : first; v <= (last < 0 ? h->count() - 1 : last); ++v) {
            const int section = h->logicalIndex(v);
            if (!h->isSectionHidden(section))
                at.push_back(h->sectionViewportPosition(section) + h->sectionSize(section) - 1);
        }
        return at;
    };
    // The last row may end below the area; the paint event's clipping drops that line.
    for (const int y : ends(rows, area.top(), area.bottom()))
        p.fillRect(QRect(area.left(), y, area.width(), 1), color);
    for (const int x : ends(columns, area.left(), area.right()))
        p.fillRect(QRect(x, area.top(), 1, area.height()), color);
}

QRect TGridView::visualRect(const QModelIndex& index) const {
    const QRect r = QTableView::visualRect(index);
    // With the table's own grid off, the base class counts the line pixels as part of the cell.
    // They are taken off here, as the delegate does for its painting.
    return r.isValid() ? r.adjusted(0, 0, -1, -1) : r;
}

void TGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Kept for moves made by the dataset too, so that dataSetScrolled stays in the same column
    // from row to row.
    if (current.isValid())
        m_focusedColumn = current.column();
    // Nothing to pass on when the dataset caused the change or when only the column changed.
    if (m_syncing || !current.isValid() || current.row() == m_model->CurrentRow())
        return;
    {
        // The model reports its move through CurrentRowChanged, which would set the selection
        // again in the middle of this change.
        const QScopedValueRollback syncing(m_syncing, true);
        Application()->Contain(this, [&] { m_model->SetCurrentRow(current.row()); });
    }
    if (currentIndex().row() != m_model->CurrentRow()) {
        // The dataset refused to move, or leaving its record changed its rows: the selection goes
        // to the dataset's record once this change is over.
        QMetaObject::invokeMethod(
            this, [this] { dataSetScrolled(m_model->CurrentRow()); }, Qt::QueuedConnection);
    }
}

void TGridView::dataSetScrolled(int row) {
    if (m_syncing)
        return;
    const QScopedValueRollback syncing(m_syncing, true);
    if (row < 0) {
        // No current record: neither a selection nor a current cell remains, but m_focusedColumn
        // keeps its value for the next one.
        selectionModel()->clear();
    } else {
        int column = m_focusedColumn;
        // The remembered column may have been hidden since, or there may be none yet.
        if (column < 0 || column >= m_columns.size() || isColumnHidden(column)) {
            const TGridColumn* first = FocusedColumn();
            column = first ? first->Index() : 0;
        }
        const QModelIndex index = m_model->index(row, column);
        // The whole row is selected while the current cell is in the chosen column. The
        // currentChanged this causes stops at m_syncing.
        selectionModel()->setCurrentIndex(index,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
}

void TGridView::focusInEvent(QFocusEvent* event) {
    TControl<QTableView>::focusInEvent(event);
    viewport()->update(); // selection colours: focused or inactive
}

void TGridView::focusOutEvent(QFocusEvent* event) {
    TControl<QTableView>::focusOutEvent(event);
    viewport()->update();
}

void TGridView::mousePressEvent(QMouseEvent* event) {
    QTableView::mousePressEvent(event);
    // Looked up after the base class has handled the press, since that can move the dataset and
    // change its rows, which would make an earlier index stale.
    const QModelIndex index = indexAt(event->position().toPoint());
    TGridColumn* column = index.isValid() ? Column(index.column()) : nullptr;
    if (event->button() != Qt::LeftButton || !column || !column->IsCheckBox() || column->ReadOnly() ||
        m_readOnly)
        return;
    // Any value other than the checked one counts as unchecked, so a click on an empty field
    // writes ValueChecked.
    const QVariant next =
        CellChecked(index.row(), column) ? column->ValueUnchecked() : column->ValueChecked();
    Application()->Guard(this, [&] { m_model->WriteCell(index, next); });
}

void TGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    if (OnDblClick)
        Application()->Guard(this, [&] { OnDblClick(this); });
}

void TGridView::headerClicked(int section) {
    TGridColumn* column = Column(section);
    if (!column)
        return;
    // The handler sees the sort marks as they were before this click.
    if (OnColumnHeaderClick && !Application()->Guard(this, [&] { OnColumnHeaderClick(this, column); }))
        return;
    // The first click sorts ascending and later ones alternate; only the menu removes the sort.
    // The mark is read after the handler has run, so a handler that sorts changes what this click
    // does.
    if (m_sorting && !column->FieldName().isEmpty())
        SortByColumn(column, column->SortOrder() == soAscending ? soDescending : soAscending);
}

void TGridView::SortByColumn(TGridColumn* column, TGridSortOrder order) {
    // The marks are written directly, because SetSortOrder calls this method. One column at most
    // stays marked, and soNone clears the whole sort, whichever column it is asked for.
    for (TGridColumn* c : m_columns)
        c->m_sortOrder = soNone;
    column->m_sortOrder = order;
    if (order == soNone)
        m_model->ClearSort();
    else
        m_model->Sort(column->FieldName(), order == soAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    m_header->viewport()->update();
}

void TGridView::showHeaderMenu(int section, const QPoint& globalPos) {
    TGridColumn* column = Column(section);
    // The menu appears only where a header click could sort as well.
    if (!column || !m_sorting || column->FieldName().isEmpty())
        return;
    QMenu menu(this);
    QAction* up =
        menu.addAction(TLocalizer::Text(GridTexts::SortAscending, "Classificar em ordem crescente"));
    QAction* down =
        menu.addAction(TLocalizer::Text(GridTexts::SortDescending, "Classificar em ordem decrescente"));
    QAction* none = menu.addAction(TLocalizer::Text(GridTexts::ClearSorting, "Remover classificação"));
    up->setCheckable(true);
    up->setChecked(column->SortOrder() == soAscending);
    down->setCheckable(true);
    down->setChecked(column->SortOrder() == soDescending);
    none->setEnabled(column->SortOrder() != soNone);
    QAction* chosen = menu.exec(globalPos);
    // A dismissed menu gives null and changes nothing; an action that is neither up nor down is
    // the one that removes the sort.
    if (chosen)
        SortByColumn(column, chosen == up ? soAscending : chosen == down ? soDescending : soNone);
}

void TGridView::showFooterMenu(int section, const QPoint& globalPos) {
    TGridColumn* column = Column(section);
    if (!column || column->FieldName().isEmpty())
        return;
    struct Choice {
        TGridSummaryKind kind;
        const char* key;
        const char* builtIn;
    };
    const Choice choices[] = {
        {skSum, GridTexts::SummarySum, "Soma"},          {skMin, GridTexts::SummaryMin, "Mínimo"},
        {skMax, GridTexts::SummaryMax, "Máximo"},        {skCount, GridTexts::SummaryCount, "Contagem"},
        {skAverage, GridTexts::SummaryAverage, "Média"}, {skNone, GridTexts::SummaryNone, "Nenhum"}};
    QMenu menu(this);
    for (const Choice& c : choices) {
        QAction* a = menu.addAction(TLocalizer::Text(c.key, c.builtIn));
        a->setCheckable(true);
        a->setChecked(column->FooterKind() == c.kind);
        // The kind travels with the action, so the choices can be reordered freely.
        a->setData(int(c.kind));
    }
    // The present format is passed along because SetFooter's default would empty it. SetFooter
    // ends in footerDirty, which drops the value of the former kind.
    if (QAction* chosen = menu.exec(globalPos))
        column->SetFooter(TGridSummaryKind(chosen->data().toInt()), column->FooterFormat());
}

void TGridView::footerDirty() {
    // Values are cached by column alone, without the kind, so a change of kind or of data has to
    // pass through here.
    m_footerValues.clear();
    m_footer->update();
}

QVariant TGridView::FooterValue(const TGridColumn* column) const {
    if (!column || column->FooterKind() == skNone)
        return {};
    // The footer repaints at each scroll or resize, and the cache saves it a pass over all the
    // rows. Empty results are cached too.
    const auto cached = m_footerValues.constFind(column);
    if (cached != m_footerValues.constEnd())
        return *cached;
    const int rows = m_model->rowCount();
    int count = 0;
    // Starting from the opposite extremes, the first value replaces both min and max.
    double sum = 0, min = std::numeric_limits<double>::max(), max = std::numeric_limits<double>::lowest();
    for (int row = 0; row < rows; ++row) {
        const QVariant v = m_model->Value(row, column->Index());
        // Nulls take no part: 10, null and 20 give a count of 2, a sum of 30 and an average of 15.
        if (VarIsNull(v))
            continue;
        ++count;
        // Counting stops before the conversion to a number, so it also works on text fields.
        if (column->FooterKind() == skCount)
            continue;
        const double d = VarToFloat(v);
        sum += d;
        min = qMin(min, d);
        max = qMax(max, d);
    }
    QVariant value;
    switch (column->FooterKind()) {
    case skCount:
        value = count;
        break;
    case skSum:
        // Without any value the sum is null rather than 0, as are the minimum, maximum and
        // average; a count still gives 0.
        value = count ? QVariant(sum) : QVariant();
        break;
    case skMin:
        value = count ? QVariant(min) : QVariant();
        break;
    case skMax:
        value = count ? QVariant(max) : QVariant();
        break;
    case skAverage:
        value = count ? QVariant(sum / count) : QVariant();
        break;
    case skNone:
        break;
    }
    m_footerValues.insert(column, value);
    return value;
}

QString TGridView::FooterText(const TGridColumn* column) const {
    const QVariant value = FooterValue(column);
    if (VarIsNull(value))
        return {};
    if (column->FooterFormat().isEmpty())
        return FloatToStr(value.toDouble());
    return FormatFloat(column->FooterFormat(), value.toDouble());
}

void TGridView::drawGuarded(const std::function<void()>& draw) {
    // An error while painting is reported once the paint is over: a message box opened inside a
    // paint event would paint again, and fail again, under itself.
    Application()->Contain(this, draw);
}
