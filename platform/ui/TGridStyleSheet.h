// The colours and fonts of a grid view: content, even and odd rows, headers, bands, footer,
// selection. "Windows Standard" is the sheet the module's lists use.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

struct TGridStyle {
    QColor Color;     // background
    QColor TextColor; // text
    QFont Font;
    bool HasFont = false; // else the view's font
};

class TGridStyleSheet {
public:
    QString Caption;
    TGridStyle Content;
    TGridStyle ContentEven; // rows 0, 2, 4...
    TGridStyle ContentOdd;
    TGridStyle Header;
    TGridStyle BandHeader;
    TGridStyle Footer;
    TGridStyle Indicator;
    TGridStyle Group;
    TGridStyle GroupByBox;
    TGridStyle Selection;
    TGridStyle Inactive; // selection while the view has not the focus
    TGridStyle Preview;

    // What a view shows without a sheet of its own: black on white, button-face headers and
    // footer, classic selection colours.
    static TGridStyleSheet Plain();
    static TGridStyleSheet WindowsStandard();
};
