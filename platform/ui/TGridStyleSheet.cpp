/*
 * Builds the two ready-made style sheets. One overload of style() carries colours alone and leaves
 * HasFont false, so that painting falls back to another font; the other adds a family and a point
 * size. Each factory fills a local sheet and returns it by value, so a caller can alter its copy
 * without touching other views.
 */
#include "TGridStyleSheet.h"

namespace {

TGridStyle style(QColor color, QColor text) {
    return {color, text, {}, false};
}

TGridStyle style(QColor color, QColor text, const QString& family, int points) {
    QFont font(family);
    font.setPointSize(points);
    return {color, text, font, true};
}

const QColor black(0, 0, 0);
const QColor white(255, 255, 255);
const QColor buttonFace(212, 208, 200);
const QColor highlight(10, 36, 106);

} // namespace

TGridStyleSheet TGridStyleSheet::Plain() {
    TGridStyleSheet s;
    // No style in this sheet has a font, so all text follows the view's own font.
    s.Content = s.ContentEven = s.ContentOdd = style(white, black);
    s.Header = s.BandHeader = s.Footer = s.Indicator = s.Group = style(buttonFace, black);
    s.GroupByBox = style(QColor(128, 128, 128), buttonFace);
    s.Selection = s.Inactive = style(highlight, white);
    s.Preview = style(white, QColor(0, 0, 255));
    return s;
}

TGridStyleSheet TGridStyleSheet::WindowsStandard() {
    TGridStyleSheet s;
    s.Caption = "Windows Standard";
    s.Content = style(white, black, "Verdana", 8);
    s.ContentEven = style(QColor(241, 240, 237), black, "Verdana", 8);
    s.ContentOdd = style(white, black, "Verdana", 8);
    s.Header = style(QColor(222, 222, 188), black);
    s.BandHeader = style(buttonFace, black, "Tahoma", 10);
    s.Footer = s.Indicator = style(buttonFace, black);
    s.Group = style(QColor(128, 128, 128), buttonFace);
    s.GroupByBox = style(QColor(58, 110, 165), white);
    s.Selection = s.Inactive = style(highlight, white);
    s.Preview = style(white, highlight);
    return s;
}
