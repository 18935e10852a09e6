/*
 * Fills with the canvas's current brush and reads row values through the view's model.
 */
#include "TGridCanvas.h"

#include "TDataSetTableModel.h"
#include "TGridView.h"

#include <QPainter>

void TGridCanvas::FillRect(const QRect& rect) const {
    m_painter->fillRect(rect, BrushColor);
}

QVariant TGridCellViewInfo::Value(const QString& fieldName) const {
    // Without a view the answer is an invalid QVariant.
    return GridView ? GridView->DataModel()->Value(RecordIndex, fieldName) : QVariant();
}
