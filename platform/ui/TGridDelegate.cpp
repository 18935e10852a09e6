#include "TGridDelegate.h"

#include "TDataSetTableModel.h"
#include "TGridView.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <optional>

TGridDelegate::TGridDelegate(TGridView* view) : QStyledItemDelegate(view), m_view(view) {}

QSize TGridDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const TGridColumn* column = m_view->Column(index.column());
    return {column ? column->Width() : 64, m_view->RowHeight()};
}

namespace {

// The font as cells draw it: a script that needs no shaping (the Latin of the data) is drawn
// glyph by glyph, without the shaper's pass per cell; to the eye the text is the same. Cells
// paint on the interface's thread only, so the last font asked for is kept here.
const QFont& withoutShaping(const QFont& font) {
    static QFont asked, drawn;
    if (!(asked == font) || drawn.styleStrategy() != (font.styleStrategy() | QFont::PreferNoShaping)) {
        asked = font;
        drawn = font;
        drawn.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    }
    return drawn;
}

// Whether the font draws c as the glyph of its own code: the printable characters of the Latin
// alphabets, without the soft hyphen (which a layout hides) and the controls.
bool plainLatin(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0x17F && u != 0xAD);
}

// A cell text on a widget drawn from the font's glyphs placed one after the other, as a layout
// without shaping places them, skipping its passes over the text (script items, line breaking).
// Only for plain fonts, plain Latin texts the font has every glyph of, and fonts whose layout
// places the glyphs so (checked once per font); the caller lays out any other text. Cells paint on
// the interface's thread only, so the last font is kept here.
class TPlainGlyphs {
public:
    // False when the caller must lay the text out.
    bool Set(const QPainter* painter, const QFont& font, const QString& text) {
        if (painter->device()->devType() != QInternal::Widget || text.back().isSpace() ||
            !std::all_of(text.begin(), text.end(), plainLatin) || !fontFits(font))
            return false;
        m_glyphs = m_raw.glyphIndexesForString(text);
        if (m_glyphs.contains(0u))
            return false;
        m_positions.resize(m_glyphs.size());
        m_width = place(m_glyphs, m_positions.data()) + overhang(text.back());
        m_run.setRawFont(m_raw);
        m_run.setGlyphIndexes(m_glyphs);
        m_run.setPositions(m_positions);
        return true;
    }
    // As a layout measures the line: its glyphs' advances and what the last one reaches past its own.
    qreal Width() const { return m_width; }
    qreal Ascent() const { return m_raw.ascent(); }
    qreal Height() const { return m_raw.ascent() + m_raw.descent(); }
    void Draw(QPainter* painter, const QPointF& baseline) const { painter->drawGlyphRun(baseline, m_run); }

private:
    // Places glyphs from 0 (positions may be null) and returns the sum of their advances.
    qreal place(const QList<quint32>& glyphs, QPointF* positions) const {
        qreal x = 0;
        qsizetype i = 0;
        for (const QPointF& advance : m_raw.advancesForGlyphIndexes(glyphs, QRawFont::SeparateAdvances)) {
            if (positions)
                positions[i++] = QPointF(x, 0);
            x += advance.x();
        }
        return x;
    }

    static qreal naturalWidth(const QString& text, const QFont& font) {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        return line.isValid() ? line.naturalTextWidth() : -1;
    }

    // What a layout adds to a line that ends in c, beyond the advances: the glyph's ink past its
    // advance. Asked of the layout once per character and font.
    qreal overhang(QChar c) {
        const auto known = m_overhangs.constFind(c.unicode());
        if (known != m_overhangs.constEnd())
            return *known;
        const qreal extra =
            naturalWidth(QString(c), *m_font) - place(m_raw.glyphIndexesForString(QString(c)), nullptr);
        m_overhangs.insert(c.unicode(), extra);
        return extra;
    }

    bool fontFits(const QFont& font) {
        if (m_font && *m_font == font)
            return m_fits;
        m_font = font;
        m_overhangs.clear();
        m_raw = QRawFont::fromFont(font, QFontDatabase::Latin);
        m_fits = m_raw.isValid() && !font.underline() && !font.strikeOut() && !font.overline() &&
                 font.letterSpacing() == 0 && font.wordSpacing() == 0 &&
                 font.capitalization() == QFont::MixedCase;
        if (m_fits) {
            // Pairs that a kerning font moves together: the glyphs must go where a layout puts them.
            static const QString sample = QStringLiteral("AVATAR Tá LT Wo ÇÃO ffi 0,5 f");
            const QList<quint32> glyphs = m_raw.glyphIndexesForString(sample);
            m_fits = !glyphs.contains(0u) && qAbs(place(glyphs, nullptr) + overhang(sample.back()) -
                                                  naturalWidth(sample, font)) < 0.01;
        }
        return m_fits;
    }

    std::optional<QFont> m_font;
    QRawFont m_raw;
    bool m_fits = false;
    QHash<char16_t, qreal> m_overhangs;
    QList<quint32> m_glyphs;
    QList<QPointF> m_positions;
    QGlyphRun m_run;
    qreal m_width = 0;
};

// x of a line of width in rect, as align places it.
qreal alignedLeft(const QRect& rect, Qt::Alignment align, qreal width) {
    if (align & Qt::AlignRight)
        return rect.left() + rect.width() - width;
    if (align & Qt::AlignHCenter)
        return rect.left() + (rect.width() - width) / 2;
    return rect.left();
}

// The text on one line in rect, elided on the right when it does not fit. A plain text that fits
// (most cells) is drawn from its glyphs; any other is laid out once, and drawn from that layout
// when it fits, without a second pass.
void drawCellText(QPainter* painter, const QRect& rect, Qt::Alignment align, const QString& text,
                  const QFont& font) {
    if (text.isEmpty() || rect.width() <= 0)
        return;
    static TPlainGlyphs glyphs;
    if (glyphs.Set(painter, withoutShaping(font), text) && glyphs.Width() <= rect.width() &&
        glyphs.Height() <= rect.height()) {
        const qreal top = rect.top() + (rect.height() - glyphs.Height()) / 2;
        glyphs.Draw(painter, QPointF(alignedLeft(rect, align, glyphs.Width()), top + glyphs.Ascent()));
        return;
    }
    QTextLayout layout(text, withoutShaping(font), painter->device());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return;
    const qreal width = line.naturalTextWidth();
    if (width > rect.width()) {
        const QString elided =
            QFontMetrics(layout.font(), painter->device()).elidedText(text, Qt::ElideRight, rect.width());
        painter->setFont(layout.font());
        painter->drawText(rect, align | Qt::AlignVCenter | Qt::TextSingleLine, elided);
        return;
    }
    const qreal x = alignedLeft(rect, align, width);
    const qreal y = rect.top() + (rect.height() - line.height()) / 2;
    // Clipped as drawText clips, when the line is taller than the row.
    const bool taller = line.height() > rect.height();
    if (taller) {
        painter->save();
        painter->setClipRect(rect, Qt::IntersectClip);
    }
    layout.draw(painter, QPointF(x, y));
    if (taller)
        painter->restore();
}

} // namespace

void TGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    // The cell's last pixel column and row belong to the view's grid lines.
    QStyleOptionViewItem cell = option;
    cell.rect.adjust(0, 0, -1, -1);
    m_view->drawGuarded([&] { paintCell(painter, cell, index); });
}

void TGridDelegate::paintCell(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    TGridColumn* column = m_view->Column(index.column());
    const TDataSetTableModel* model = m_view->DataModel();
    const TGridStyleSheet& styles = m_view->Styles();
    const int row = index.row();
    const bool selected = option.state & QStyle::State_Selected;
    const bool focused = m_view->hasFocus();

    TGridStyle rowStyle = row % 2 == 0 ? styles.ContentEven : styles.ContentOdd;
    if (!rowStyle.Color.isValid())
        rowStyle = styles.Content;
    const TGridStyle& colours = selected ? (focused ? styles.Selection : styles.Inactive) : rowStyle;
    const QFont font = rowStyle.HasFont         ? rowStyle.Font
                       : styles.Content.HasFont ? styles.Content.Font
                                                : m_view->font();

    TGridCanvas canvas(painter, colours.TextColor, colours.Color, font);
    TGridCellViewInfo info;
    info.GridView = m_view;
    info.Item = column;
    info.RecordIndex = row;
    info.Bounds = option.rect;
    info.Selected = selected;
    info.Focused = focused;
    info.Text = model->DisplayText(row, index.column());

    painter->save();
    bool done = false;
    if (m_view->OnCustomDrawCell)
        m_view->drawGuarded([&] { m_view->OnCustomDrawCell(m_view, canvas, info, done); });
    painter->restore();
    if (done)
        return;

    painter->save();
    painter->fillRect(option.rect, canvas.BrushColor);
    if (column && column->IsCheckBox()) {
        QStyleOptionButton box;
        const int size = 13;
        box.rect =
            QRect(option.rect.center().x() - size / 2, option.rect.center().y() - size / 2, size, size);
        box.state = QStyle::State_Enabled;
        box.state |= m_view->CellChecked(row, column) ? QStyle::State_On : QStyle::State_Off;
        const QWidget* widget = m_view;
        QStyle* style = widget->style() ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
    } else {
        Qt::Alignment align = column ? column->Alignment() : Qt::Alignment();
        if (!align)
            align =
                Qt::Alignment(model->data(index, Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
        painter->setFont(canvas.Font);
        painter->setPen(canvas.FontColor);
        drawCellText(painter, option.rect.adjusted(3, 0, -3, 0), align, info.Text, canvas.Font);
    }
    painter->restore();
}
