/*
 * Shows a dataset's records as a window of equal slots, with one panel of live controls laid over
 * the current record and painted text standing in for the others. Record, state and size changes
 * and the scroll bar lead to Relayout, which settles the top row, the bar's range and the panel's
 * place. paintEvent then draws the remaining slots from that same top row. A click moves the
 * dataset's cursor and nothing else; the grid relies on the source's signals to follow it.
 */
#include "TDBCtrlGrid.h"

#include "StraightLine.h"
#include "TApplication.h"
#include "TFieldDataLink.h"

#include "platform/db/TDataSource.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

TDBCtrlGrid::TDBCtrlGrid(QWidget* parent, const QString& name)
    : QWidget(parent), m_panel(new QWidget(this)), m_scroll(new QScrollBar(Qt::Vertical, this)) {
    setObjectName(name);
    m_panel->setObjectName(name + "Panel");
    m_panel->setAutoFillBackground(true);
    QPalette current = m_panel->palette();
    current.setColor(QPalette::Window, QColor(0xE8, 0xEE, 0xF8));
    m_panel->setPalette(current);
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int value) {
        m_top = value;
        Relayout();
    });
    setMinimumHeight(m_rowCount * m_panelHeight);
}

void TDBCtrlGrid::SetDataSource(TDataSource* source) {
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (!source)
        return;
    for (auto signal : {&TDataSource::RecordChanged, &TDataSource::DataSetChanged})
        connect(source, signal, this, &TDBCtrlGrid::Relayout);
    connect(source, &TDataSource::ActiveChanged, this, &TDBCtrlGrid::Relayout);
    connect(source, &TDataSource::StateChanged, this, &TDBCtrlGrid::Relayout);
    // A changed value moves no row, so a repaint is enough here.
    connect(source, &TDataSource::FieldChanged, this, [this] { update(); });
    Relayout();
}

void TDBCtrlGrid::SetRows(int rowCount, int panelHeight) {
    m_rowCount = rowCount;
    m_panelHeight = panelHeight;
    setMinimumHeight(m_rowCount * m_panelHeight);
    Relayout();
}

QString TDBCtrlGrid::CellText(int row, QWidget* control) const {
    const auto* aware = dynamic_cast<const TDataAware*>(control);
    TDataSet* data = m_source ? m_source->DataSet() : nullptr;
    // The text is empty for a control that is not data-aware, for a closed dataset and for a row
    // outside it.
    if (!aware || !data || !data->Active() || row < 0 || row >= data->RowCount())
        return {};
    const TField* field = data->FindField(aware->DataField());
    return field ? data->ValueAt(row, field->Index()).toString() : QString();
}

void TDBCtrlGrid::Relayout() {
    TDataSet* data = m_source ? m_source->DataSet() : nullptr;
    const int rows = data && data->Active() ? data->RowCount() : 0;
    const int current = data && data->Active() ? data->CurrentRow() : -1;
    // The highest top row that still fills the window: 20 rows with 8 shown give 12, and 5 rows
    // give 0.
    const int last = qMax(0, rows - m_rowCount);
    if (current >= 0 && current < m_top)
        m_top = current;
    // Moves the window just far enough to hold the current row. With 8 rows shown, top 0 and
    // current row 10, the top becomes 10 - 8 + 1 = 3, so the current row takes the last slot, 7.
    if (current >= m_top + m_rowCount)
        m_top = current - m_rowCount + 1;
    m_top = qBound(0, m_top, last);
    {
        // Without the blocker, setting the range or value would emit valueChanged and enter
        // Relayout again halfway through.
        const QSignalBlocker quiet(m_scroll);
        m_scroll->setRange(0, last);
        m_scroll->setPageStep(m_rowCount);
        m_scroll->setValue(m_top);
    }
    const int scrollWidth = m_scroll->sizeHint().width();
    m_scroll->setGeometry(width() - scrollWidth, 0, scrollWidth, height());
    m_panel->setVisible(current >= 0);
    if (current >= 0)
        m_panel->setGeometry(0, (current - m_top) * m_panelHeight, width() - scrollWidth, m_panelHeight);
    update();
}

void TDBCtrlGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    TDataSet* data = m_source ? m_source->DataSet() : nullptr;
    const int rows = data && data->Active() ? data->RowCount() : 0;
    const int current = data && data->Active() ? data->CurrentRow() : -1;
    // Direct children only: the inner widgets of a compound control must not be painted as cells
    // of their own.
    const QList<QWidget*> controls = m_panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    const QColor divider = palette().color(QPalette::Mid);
    for (int slot = 0; slot < m_rowCount; ++slot) {
        const int row = m_top + slot;
        const int y = slot * m_panelHeight;
        DrawStraightLine(painter, {0, y + m_panelHeight - 1}, {width(), y + m_panelHeight - 1}, divider);
        // Slots past the last record get just their divider, and the current record's slot is
        // covered by the live panel.
        if (row >= rows || row == current)
            continue;
        for (QWidget* control : controls) {
            // A control's geometry is relative to the panel, so adding the slot's y puts the text
            // where the control would stand in that row; 3 pixels are trimmed on the left and
            // right.
            const QRect place = control->geometry().translated(0, y).adjusted(3, 0, -3, 0);
            painter.save();
            painter.setFont(control->font());
            painter.setPen(control->palette().color(QPalette::WindowText));
            painter.drawText(place, Qt::AlignVCenter | Qt::AlignLeft, CellText(row, control));
            painter.restore();
        }
    }
}

void TDBCtrlGrid::mousePressEvent(QMouseEvent* event) {
    TDataSet* data = m_source ? m_source->DataSet() : nullptr;
    if (!data || !data->Active())
        return;
    // With panels 29 high, a click at y 100 falls in slot 3; with top row 3 that is dataset row 6.
    const int row = m_top + int(event->position().y()) / m_panelHeight;
    if (row < data->RowCount() && row != data->CurrentRow())
        Application()->Guard(this, [&] { data->MoveToRow(row); });
}

void TDBCtrlGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relayout();
}
