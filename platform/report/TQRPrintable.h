// What a report band prints: labels, field values (one line, or a memo that grows with its text),
// system data (date, time, page number), horizontal lines and pictures. Positions and sizes are in
// report units (one screen pixel at 96 per inch) from the band's top left corner.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QString>
#include <memory>

class QPainter;
class QTextLayout;
class QPaintDevice;
class TDataSet;
class TQRBand;

enum TQRAlignment { taLeftJustify, taRightJustify, taCenter };

// What a printable needs to know while a page is drawn.
struct TQRContext {
    QPaintDevice* device = nullptr; // fonts are measured on it
    int pageNumber = 1;
    QDateTime printed; // the moment the report started printing
    double bandWidth = 0;
};

class TQRPrintable : public QObject {
    Q_OBJECT
public:
    // The band owns its printables; name is the component name.
    TQRPrintable(TQRBand* band, const QString& name);

    TQRBand* Band() const;

    double Left = 0;
    double Top = 0;
    double Width = 64;
    double Height = 17;
    TQRAlignment Alignment = taLeftJustify;
    // The text is aligned to the band's edges instead of its own rectangle.
    bool AlignToBand = false;
    // Transparent shows the band's colour; otherwise Color fills the printable's rectangle.
    bool Transparent = true;
    QColor Color = Qt::white;
    QFont Font;
    // A disabled printable is not printed.
    bool Enabled = true;
    int Tag = 0;

    // The text printed, or empty for printables without one.
    virtual QString Text(const TQRContext& context) const;
    // The height this printable needs on the band (grows only for stretching memos).
    virtual double NeededHeight(const TQRContext& context) const;
    // Where the band may be cut at limit (a height on the band, from its top) without cutting a line
    // of this printable's text in two: limit itself, or the top of the line that would cross it.
    virtual double BreakBefore(const TQRContext& context, double limit) const;
    virtual void Print(QPainter& painter, const TQRContext& context, double bandHeight) const;

    // The rectangle the text is laid out in: its own, or the band's width when aligned to it.
    QRectF TextRect(const TQRContext& context, double height) const;
    int TextFlags() const;
    // The text's lines as they print inside width (wrapped as WrapsWords says), the first at the
    // top; a line break of the text starts a new line.
    std::unique_ptr<QTextLayout> LayOut(const QString& text, const TQRContext& context, double width) const;
    // Wrapping at words only (a word longer than the width goes past it), or also inside a word.
    virtual bool BreaksWords() const { return false; }
    // The font resolved for the device: its point size corrected so that, drawn through the
    // report's scale, it has its size on paper.
    static QFont DeviceFont(const QFont& font, const QPaintDevice* device);
};

class TQRLabel : public TQRPrintable {
    Q_OBJECT
public:
    TQRLabel(TQRBand* band, const QString& name, const QString& caption = {});
    QString Caption;
    QString Text(const TQRContext& context) const override;
};

// A field of a dataset as its display text. With Stretch a text that takes more than one line wraps
// inside Width and the printable grows downwards, and its band with it; without it the text is cut
// at Height.
class TQRDBText : public TQRPrintable {
    Q_OBJECT
public:
    TQRDBText(TQRBand* band, const QString& name);
    TDataSet* DataSet = nullptr;
    QString DataField;
    bool Stretch = false;
    QString Text(const TQRContext& context) const override;
    double NeededHeight(const TQRContext& context) const override;
    double BreakBefore(const TQRContext& context, double limit) const override;
    // A growing text breaks a word longer than its width (a document number) to show it whole.
    bool BreaksWords() const override { return Stretch; }
};

enum TQRSysDataType { qrsDate, qrsTime, qrsDateTime, qrsPageNumber };

class TQRSysData : public TQRPrintable {
    Q_OBJECT
public:
    TQRSysData(TQRBand* band, const QString& name, TQRSysDataType data);
    TQRSysDataType Data;
    QString Prefix; // printed before the value
    QString Text(const TQRContext& context) const override;
};

// A horizontal line through the middle of the printable's height; across the whole band when
// FullWidth.
class TQRShape : public TQRPrintable {
    Q_OBJECT
public:
    TQRShape(TQRBand* band, const QString& name);
    bool FullWidth = true;
    double PenWidth = 1;
    void Print(QPainter& painter, const TQRContext& context, double bandHeight) const override;
};

class TQRImage : public TQRPrintable {
    Q_OBJECT
public:
    TQRImage(TQRBand* band, const QString& name);
    QImage Picture;
    bool Stretch = true; // fills the rectangle; otherwise drawn at its own size, clipped
    void Print(QPainter& painter, const TQRContext& context, double bandHeight) const override;
};
