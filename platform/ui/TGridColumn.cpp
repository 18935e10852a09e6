/*
 * Keeps one column's settings and tells the owning view when they change. Most setters store their
 * value and call changed(), which lets the view renew its field list or layout and repaint.
 * Sorting runs the other way: SetSortOrder stores nothing, and the view sets the mark here after
 * clearing the other columns' marks.
 */
#include "TGridColumn.h"

#include "TGridView.h"

TGridColumn::TGridColumn(TGridView* view, const QString& name) : QObject(view), m_view(view) {
    setObjectName(name);
}

int TGridColumn::Index() const {
    return int(m_view->Columns().indexOf(const_cast<TGridColumn*>(this)));
}

void TGridColumn::changed() {
    m_view->ColumnChanged(this);
}

void TGridColumn::SetCaption(const QString& caption) {
    m_caption = caption;
    changed();
}

void TGridColumn::SetHint(const QString& hint) {
    m_hint = hint;
}

void TGridColumn::SetFieldName(const QString& fieldName) {
    m_fieldName = fieldName;
    changed();
}

void TGridColumn::SetWidth(int width) {
    // Never below 1, so a visible column still counts when the view divides its width.
    m_width = qMax(1, width);
    changed();
}

void TGridColumn::SetVisible(bool visible) {
    m_visible = visible;
    changed();
}

void TGridColumn::SetHeaderAlignment(Qt::Alignment alignment) {
    // Vertical bits are dropped, as painting adds its own vertical centring.
    m_headerAlignment = alignment & Qt::AlignHorizontal_Mask;
    changed();
}

void TGridColumn::SetAlignment(Qt::Alignment alignment) {
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    changed();
}

void TGridColumn::SetSortOrder(TGridSortOrder order) {
    m_view->SortByColumn(this, order);
}

void TGridColumn::SetFooter(TGridSummaryKind kind, const QString& format) {
    m_footerKind = kind;
    m_footerFormat = format;
    changed();
}

void TGridColumn::SetBandIndex(int index) {
    m_bandIndex = index;
    changed();
}

void TGridColumn::SetCheckBox(const QVariant& checked, const QVariant& unchecked) {
    m_checkBox = true;
    m_valueChecked = checked;
    m_valueUnchecked = unchecked;
    changed();
}

bool TGridColumn::Focused() const {
    return m_view->FocusedColumn() == this;
}
