// What a grid view's custom-draw handler receives for one cell: the canvas it may change (font
// colour, brush, font) and the cell's facts (column, row, selection, the row's values by field).
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QVariant>
#include <functional>

class QPainter;
class TGridColumn;
class TGridView;

class TGridCanvas {
public:
    TGridCanvas(QPainter* painter, const QColor& fontColor, const QColor& brushColor, const QFont& font)
        : FontColor(fontColor), BrushColor(brushColor), Font(font), m_painter(painter) {}

    // The grid paints the cell's text in FontColor and Font on BrushColor after the handler,
    // unless the handler says it painted the cell itself.
    QColor FontColor;
    QColor BrushColor;
    QFont Font;

    void FillRect(const QRect& rect) const; // with BrushColor
    QPainter* Painter() const { return m_painter; }

private:
    QPainter* m_painter;
};

struct TGridCellViewInfo {
    TGridView* GridView = nullptr;
    TGridColumn* Item = nullptr; // the cell's column
    int RecordIndex = -1;        // row of the view
    QRect Bounds;
    bool Selected = false;
    bool Focused = false; // the view has the focus
    QString Text;         // the display text the grid will paint

    // The row's value of any field of the dataset (hidden columns and fields without a column
    // included), read without moving the dataset's cursor; null for an unknown field.
    QVariant Value(const QString& fieldName) const;
};

// ADone: set to true when the handler painted the whole cell itself.
using TGridCustomDrawCellEvent = std::function<void(TGridView* Sender, TGridCanvas& ACanvas,
                                                    const TGridCellViewInfo& AViewInfo, bool& ADone)>;
