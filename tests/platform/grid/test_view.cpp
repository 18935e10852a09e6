// The grid view's look and events: footer summaries in display masks, the custom-draw hook's
// colours on screen, style sheet colours, header clicks with sorting, bands, column widths.
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>

#include "MemoryDataSet.h"
#include "Screenshot.h"
#include "platform/db/TDataSource.h"
#include "platform/lang/TLocalizer.h"
#include "platform/lang/TsiLang.h"
#include "platform/lang/TsiLangDispatcher.h"
#include "platform/ui/TDataSetTableModel.h"
#include "platform/ui/TGrid.h"
#include "platform/ui/TGridBandedView.h"
#include "platform/ui/TGridFooter.h"

namespace {

// Five rows of test data behind a data source, opened before any view is attached. A test declares
// its Items ahead of its Form, so the widgets are destroyed first and never outlive the data they
// show.
struct Items {
    // Expected sums, sort orders and colours in the tests are worked out from these rows, so a
    // changed value changes them too. Row 1 has no VALOR_TOTAL and row 2 no QUANTIDADE, which
    // brings nulls into the sums and the sorting.
    MemoryDataSet ds{
        {{"ID", ftInteger}, {"SITUACAO", ftString}, {"QUANTIDADE", ftFloat}, {"VALOR_TOTAL", ftFloat}},
        {{1, "P", 1234.5, 10.0},
         {2, "C", 0.125, QVariant()},
         {3, "L", QVariant(), 2500.75},
         {4, "P", 1000000.0, 0.5},
         {5, "E", 7.0, 3.0}}};
    // Declared after the data set it points to, so it is destroyed before it.
    TDataSource source;
    Items() {
        source.SetDataSet(&ds);
        ds.Open();
        ds.FieldByName("QUANTIDADE")->DisplayFormat = "###,###,##0.000";
    }
};

// A form with a grid and its view, as the module's lists build them.
struct Form {
    // Must stay the first member: the grid's initializer takes its address. The grid is its child
    // and is deleted along with it.
    QWidget form;
    TGrid* grid = new TGrid(&form, "cxGridPrincipal");
    TGridView* view;

    // Builds the four columns on the given view, or on a plain TGridView when none is given. A
    // view passed in was made without a grid, since the grid exists only in here, and is attached
    // through SetActiveView. The columns get the indexes 0 to 3 in the order of the table, and
    // several tests use those numbers directly.
    explicit Form(Items& items, TGridView* v = nullptr) {
        view = v ? v : new TGridView(grid, "cxGridPrincipalDBTableView");
        if (v)
            grid->SetActiveView(v);
        const struct {
            const char* field;
            const char* caption;
            int width;
        } columns[] = {{"ID", "OT", 60},
                       {"SITUACAO", "Situação", 80},
                       {"QUANTIDADE", "Quantidade", 120},
                       {"VALOR_TOTAL", "Total", 100}};
        for (const auto& c : columns) {
            TGridColumn* column = view->CreateColumn(QString("col") + c.field);
            column->SetFieldName(c.field);
            column->SetCaption(c.caption);
            column->SetWidth(c.width);
            column->SetHeaderAlignment(Qt::AlignHCenter);
        }
        view->SetDataSource(&items.source);
        // No layout is involved, so the grid and the form are sized separately, and a test that
        // resizes one has to resize the other.
        grid->resize(500, 260);
        form.resize(500, 260);
        form.show();
        // QVERIFY would only return from the constructor and let the test go on with a window that
        // is not there, so a failure here aborts the run.
        if (!QTest::qWaitForWindowExposed(&form))
            qFatal("form not exposed");
    }
    // Renders the whole view, header and footer included, into an image whose origin is the view's
    // top left corner, not the viewport's. Positions inside the viewport must be mapped before
    // they are looked up, and one widget unit is taken to be one image pixel.
    QImage picture() const { return view->grab().toImage(); }
    // A point of the cell's background, off its text, in the view's coordinates.
    QPoint cellBackground(int row, int column) const {
        // visualRect answers in viewport coordinates, hence the mapping to the view. Three pixels
        // in from the top right corner keeps the point off the cell's edges and above its text.
        const QRect r = view->visualRect(view->DataModel()->index(row, column));
        return view->viewport()->mapTo(view, r.topRight() + QPoint(-3, 3));
    }
    QColor pixel(const QPoint& p) const { return picture().pixelColor(p); }
    // Clicks the middle of a section, away from the borders where a press would start a column
    // resize, and close to the header's lower edge. The position follows sideways scrolling,
    // because sectionViewportPosition already takes the offset into account.
    void clickHeader(int section) {
        QHeaderView* h = view->horizontalHeader();
        QTest::mouseClick(
            h->viewport(), Qt::LeftButton, {},
            QPoint(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() - 4));
    }
};

// Stops at the first pixel that passes the test. QRect's bottom and right are the last pixels
// inside it, so the loops include them; an empty rectangle gives false. The rectangle must lie
// inside the image and be in the image's coordinates. Negating the call with an inverted test
// proves that a whole area has one colour.
bool containsColour(const QImage& image, const QRect& rect, const std::function<bool(QColor)>& test) {
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (test(image.pixelColor(x, y)))
                return true;
    return false;
}

// Serves twice: as the brush the custom-draw handler sets for a selected row, and as the selection
// colour expected from the Windows Standard style sheet.
const QColor highlight(10, 36, 106);

} // namespace

// Qt Test runs each private slot as a test of its own. Every one builds its own data set and
// widgets, so the tests share no state and can run singly or in another order.
class TestView : public QObject {
    Q_OBJECT

private slots:
    void footerSumsInDisplayMasks();
    void customDrawSetsFontAndBrush();
    void styleSheetColours();
    void headerClickRunsTheHandlerThenSorts();
    void bandsSpanTheirColumns();
    void autoWidthSharesTheViewWidth();
    void rowsKeepAFixedHeight();
    void cellTextsOnTheScreenAsLaidOut();
    void gridLinesCloseEachCell();
    void captionsFollowTheLanguage();
    void emptyGridTextComesFromTheLocalizer();
};

// Follows the footer through an edit, a post, a delete and an emptied data set. The expected texts
// use a dot for thousands and a comma for decimals, although the masks are written the other way
// round.
void TestView::footerSumsInDisplayMasks() {
    Items items;
    Form f(items);
    f.view->SetShowFooter(true);
    TGridColumn* id = f.view->ColumnByFieldName("ID");
    TGridColumn* quantity = f.view->ColumnByFieldName("QUANTIDADE");
    TGridColumn* total = f.view->ColumnByFieldName("VALOR_TOTAL");
    // The mask carries literal text in front of its number format: a count of 5 comes out as
    // "Total:5".
    id->SetFooter(skCount, "Total:,0");
    quantity->SetFooter(skSum, "###,###,##0.000");
    total->SetFooter(skSum, "###,###,##0.00");
    QCOMPARE(f.view->FooterText(id), QString("Total:5"));
    // 1234.5 + 0.125 + 1000000 + 7 = 1001241.625; the null in row 2 adds nothing.
    QCOMPARE(f.view->FooterText(quantity), QString("1.001.241,625"));
    QCOMPARE(f.view->FooterText(total), QString("2.514,25"));

    // The footer sits right under the rows, inside the view.
    const auto* footer = f.view->findChild<TGridFooter*>();
    // The null check comes first, so a view without a footer fails here instead of crashing on the
    // next line.
    QVERIFY(footer && footer->isVisible());
    // QRect's bottom is the last pixel row inside the viewport, so one more is the first row below
    // it.
    QCOMPARE(footer->geometry().top(), f.view->viewport()->geometry().bottom() + 1);
    QCOMPARE(footer->width(), f.view->viewport()->width());

    // Row 1 is the one whose VALOR_TOTAL is null. Setting it to 100 raises the sum from 2514.25 to
    // 2614.25, and the footer is read before Post, so an edit still in progress must already
    // count.
    items.ds.MoveToRow(1);
    items.ds.Edit();
    items.ds.FieldByName("VALOR_TOTAL")->SetAsFloat(100);
    QCOMPARE(f.view->FooterText(total), QString("2.614,25"));
    items.ds.Post();
    // Deletes the row just posted, whose quantity is 0.125: five rows become four and 1001241.625
    // becomes 1001241.5, shown with the three decimals of the mask.
    items.ds.Delete();
    QCOMPARE(f.view->FooterText(id), QString("Total:4"));
    QCOMPARE(f.view->FooterText(quantity), QString("1.001.241,500"));

    // The rows are emptied directly, behind the data set's back, so it is closed and opened again
    // to take up the change.
    items.ds.Rows.clear();
    items.ds.Close();
    items.ds.Open();
    QCOMPARE(f.view->FooterText(id), QString("Total:0"));
    // With no rows a count still shows its zero, while a sum is expected to be blank rather than
    // "0,000".
    QCOMPARE(f.view->FooterText(quantity), QString());
}

// The list's row painting: the handler reads a row's value by field name, chooses the font colour
// and the brush, and the grid paints the cell and its text in them.
void TestView::customDrawSetsFontAndBrush() {
    Items items;
    Form f(items);
    QStringList seen;
    // Runs once for each painted cell. Whatever the handler leaves in the canvas colours is what
    // the grid uses for the text afterwards; the last argument, untouched here, tells the grid
    // that the cell is finished.
    f.view->OnCustomDrawCell = [&](TGridView*, TGridCanvas& canvas, const TGridCellViewInfo& info, bool&) {
        // Recording at the ID column alone gives one entry per row instead of one per cell.
        if (info.Item->FieldName() == "ID")
            seen << info.Value("SITUACAO").toString();
        if (info.Value("SITUACAO").toString() == "C") {
            canvas.FontColor = QColor(255, 0, 0);
            canvas.BrushColor = QColor(255, 255, 0);
        }
        // Comes after the status check so that selection wins when a row is both "C" and selected.
        if (info.Selected) {
            canvas.FontColor = QColor(255, 255, 255);
            canvas.BrushColor = highlight;
        }
        // Fills with the brush colour chosen above, so it has to follow both checks.
        canvas.FillRect(info.Bounds);
    };
    items.ds.MoveToRow(4);
    const QImage picture = f.picture();
    // Only the first five entries are compared, because any further paint pass appends the rows
    // again.
    QCOMPARE(seen.mid(0, 5), QStringList({"P", "C", "L", "P", "E"}));

    QCOMPARE(picture.pixelColor(f.cellBackground(1, 1)), QColor(255, 255, 0));
    QCOMPARE(picture.pixelColor(f.cellBackground(4, 1)), highlight);
    const QRect cancelled = f.view->visualRect(f.view->DataModel()->index(1, 1));
    const QRect cancelledInView(f.view->viewport()->mapTo(f.view, cancelled.topLeft()), cancelled.size());
    // Text edges are smoothed, so the test accepts a range around red instead of the exact colour.
    // The yellow background cannot match, its green being 255.
    QVERIFY(containsColour(picture, cancelledInView,
                           [](QColor c) { return c.red() > 200 && c.green() < 90 && c.blue() < 90; }));
    const QRect selected = f.view->visualRect(f.view->DataModel()->index(4, 1));
    const QRect selectedInView(f.view->viewport()->mapTo(f.view, selected.topLeft()), selected.size());
    // White text has high red and blue; the highlight behind it has 10 and 106, so only text
    // pixels can match.
    QVERIFY(
        containsColour(picture, selectedInView, [](QColor c) { return c.red() > 200 && c.blue() > 200; }));
    SaveScreenshot(&f.form, "grid_custom_draw");

    // ADone: the handler painted the cell itself and the grid adds nothing.
    f.view->OnCustomDrawCell = [](TGridView*, TGridCanvas& canvas, const TGridCellViewInfo& info,
                                  bool& done) {
        // Paints past the canvas colours, straight through the painter, and then sets the flag.
        // Any text or selection the grid still drew would leave a pixel that is not this green.
        canvas.Painter()->fillRect(info.Bounds, QColor(0, 128, 0));
        done = true;
    };
    const QImage own = f.picture();
    // The image is of the same size and layout as before, so the rectangle computed for the
    // selected cell still fits.
    QVERIFY(!containsColour(own, selectedInView, [](QColor c) { return c != QColor(0, 128, 0); }));
}

// Reads one pixel from each styled area: even and odd rows, selected row, header and footer. Row
// numbers count from 0, so the first row is an even one.
void TestView::styleSheetColours() {
    Items items;
    Form f(items);
    f.view->SetStyles(TGridStyleSheet::WindowsStandard());
    QCOMPARE(f.view->Styles().Caption, QString("Windows Standard"));
    f.view->SetShowFooter(true);
    f.view->ColumnByFieldName("QUANTIDADE")->SetFooter(skSum, "###,###,##0.000");
    // Row 3 would be white as an odd row, so finding the highlight there shows that selection
    // takes precedence over the alternating colours.
    items.ds.MoveToRow(3);
    f.view->setFocus();
    const QImage picture = f.picture();
    QCOMPARE(picture.pixelColor(f.cellBackground(0, 0)), QColor(241, 240, 237)); // even
    QCOMPARE(picture.pixelColor(f.cellBackground(1, 0)), QColor(255, 255, 255)); // odd
    QCOMPARE(picture.pixelColor(f.cellBackground(2, 0)), QColor(241, 240, 237));
    QCOMPARE(picture.pixelColor(f.cellBackground(3, 0)), highlight); // selected
    QCOMPARE(picture.pixelColor(QPoint(f.view->width() / 2, f.view->horizontalHeader()->height() / 2 + 1)),
             QColor(222, 222, 188));
    // Three pixels below the viewport's last row is inside the footer, which starts directly under
    // it.
    const int footerY = f.view->viewport()->geometry().bottom() + 3;
    QCOMPARE(picture.pixelColor(QPoint(f.view->viewport()->geometry().right() - 2, footerY)),
             QColor(212, 208, 200));
    // Returns the path of the saved picture. It is loaded back to prove that a readable image of
    // the form's full size was written.
    const QString shot = SaveScreenshot(&f.form, "grid_windows_standard");
    QVERIFY(!shot.isEmpty());
    QVERIFY(QImage(shot).size() == f.form.size());
}

// Clicks one column twice and another once, then repeats a click with the grid's sorting off. The
// handler notes what it finds at the time it is called, which is how the test can tell that it
// runs before the sort.
void TestView::headerClickRunsTheHandlerThenSorts() {
    Items items;
    Form f(items);
    struct Click {
        QString field;
        TGridSortOrder markBefore;
        QString focused;
    };
    QList<Click> clicks;
    f.view->OnColumnHeaderClick = [&](TGridView* view, TGridColumn* column) {
        clicks.append({column->FieldName(), column->SortOrder(), view->FocusedColumn()->FieldName()});
    };
    items.ds.MoveToRow(0); // ID 1
    const int quantity = f.view->ColumnByFieldName("QUANTIDADE")->Index();
    TDataSetTableModel* m = f.view->DataModel();
    // Reads the ID column through the model, so the list is in the order shown, and reads it
    // afresh at each call.
    auto ids = [&] {
        QStringList list;
        for (int r = 0; r < m->rowCount(); ++r)
            list << m->data(m->index(r, 0)).toString();
        return list;
    };

    f.clickHeader(quantity);
    QCOMPARE(clicks.size(), 1);
    // The mark is still soNone inside the handler, yet soAscending once the click is over. The
    // focused column is still ID too, so the handler sees the state from before the click.
    QCOMPARE(clicks[0].markBefore, soNone);
    QCOMPARE(clicks[0].focused, QString("ID"));
    QCOMPARE(f.view->Column(quantity)->SortOrder(), soAscending);
    // By quantity: null (3), 0.125 (2), 7 (5), 1234.5 (1), 1000000 (4). A null sorts below every
    // number.
    QCOMPARE(ids(), QStringList({"3", "2", "5", "1", "4"}));
    // The selection follows the record, not the row number: ID 1 moved from row 0 to row 3.
    // Without any selection value(0) yields an invalid index with row -1, so the comparison fails
    // instead of crashing.
    QCOMPARE(f.view->selectionModel()->selectedRows().value(0).row(), 3); // ID 1 stays current
    QCOMPARE(items.ds.FieldByName("ID")->AsInteger(), 1);

    f.clickHeader(quantity);
    QCOMPARE(clicks[1].markBefore, soAscending);
    QCOMPARE(f.view->Column(quantity)->SortOrder(), soDescending);
    // The exact reverse of the ascending order, with the null now at the end.
    QCOMPARE(ids(), QStringList({"4", "1", "5", "2", "3"}));

    f.clickHeader(0); // another column: it alone is sorted
    QCOMPARE(f.view->Column(quantity)->SortOrder(), soNone);
    QCOMPARE(f.view->Column(0)->SortOrder(), soAscending);

    // Without the grid's own sorting the handler alone runs (a list that reorders its statement).
    f.view->SetColumnSorting(false);
    // Clears the sort left by the click on ID, so that the mark and the row order checked below
    // can only come from the next click.
    f.view->Column(0)->SetSortOrder(soNone);
    f.clickHeader(quantity);
    // Two clicks on the quantity, one on ID and this one: the handler is still called with sorting
    // switched off.
    QCOMPARE(clicks.size(), 4);
    QCOMPARE(f.view->Column(quantity)->SortOrder(), soNone);
    QCOMPARE(ids(), QStringList({"1", "2", "3", "4", "5"}));
}

void TestView::bandsSpanTheirColumns() {
    Items items;
    // Created without a parent, because the grid it belongs to is made inside Form, which then
    // attaches it.
    auto* banded = new TGridBandedView(nullptr, "cxGridProdutoDBBandedTableView");
    Form f(items, banded);
    banded->SetStyles(TGridStyleSheet::WindowsStandard());
    // The first band created gets index 0, the number the two columns below refer to.
    TGridBand* shipped = banded->CreateBand("bandExpedido");
    shipped->SetCaption("Expedido");
    banded->ColumnByFieldName("QUANTIDADE")->SetBandIndex(0);
    banded->ColumnByFieldName("VALOR_TOTAL")->SetBandIndex(0);
    banded->ColumnByFieldName("SITUACAO")->SetVisible(false);

    auto* header = static_cast<QHeaderView*>(banded->horizontalHeader());
    // The header grows to two text rows only after the layout has been redone, so the test waits
    // for it. The picture and captionY below depend on the final height.
    QTRY_VERIFY(header->height() >= 2 * QFontMetrics(banded->font()).height());
    const QImage picture = f.picture();
    const int bandY = 3;
    const int captionY = header->height() - 4;
    // Samples four pixels right of a section's left border, clear of the centred caption. Section
    // positions are relative to the header, so its own position is added to reach the view's
    // coordinates.
    auto at = [&](const QString& field, int y) {
        const int s = banded->ColumnByFieldName(field)->Index();
        return picture.pixelColor(QPoint(header->sectionViewportPosition(s) + 4, y) + header->pos());
    };
    // Band row over the banded columns, the caption of a column without band over both rows.
    QCOMPARE(at("QUANTIDADE", bandY), QColor(212, 208, 200));
    QCOMPARE(at("VALOR_TOTAL", bandY), QColor(212, 208, 200));
    QCOMPARE(at("QUANTIDADE", captionY), QColor(222, 222, 188));
    QCOMPARE(at("ID", bandY), QColor(222, 222, 188));
    // The band's caption is drawn once, centred across its two columns: text pixels cross the
    // border between them.
    const int q = banded->ColumnByFieldName("QUANTIDADE")->Index();
    // The band is 120 + 100 = 220 wide, so its middle is at 110 and the border between the columns
    // at 120. A caption centred on the band crosses that border; one centred in a single column
    // would sit around 60 or 170 and miss it.
    const int border = header->pos().x() + header->sectionViewportPosition(q) + header->sectionSize(q);
    const QRect acrossBorder(border - 6, header->pos().y() + 2, 12, QFontMetrics(banded->font()).height());
    // Both header colours are light, the band's having a lightness of 206, so a value under 80 can
    // only be text.
    QVERIFY(containsColour(picture, acrossBorder, [](QColor c) { return c.lightness() < 80; }));
    SaveScreenshot(&f.form, "grid_bands");
}

void TestView::autoWidthSharesTheViewWidth() {
    Items items;
    Form f(items);
    f.view->ColumnByFieldName("SITUACAO")->SetVisible(false);
    f.view->SetColumnAutoWidth(true);
    QHeaderView* h = f.view->horizontalHeader();
    // Adds up the visible sections only; a hidden column takes no part in filling the view.
    auto total = [&] {
        int sum = 0;
        for (int s = 0; s < h->count(); ++s)
            sum += h->isSectionHidden(s) ? 0 : h->sectionSize(s);
        return sum;
    };
    QCOMPARE(total(), f.view->viewport()->width());
    // 60 : 120 : 100 between ID, QUANTIDADE and VALOR_TOTAL.
    QVERIFY(qAbs(h->sectionSize(2) - 2 * h->sectionSize(0)) <= 2);
    // The grid does not follow the form by itself, so both are resized; the columns may adapt a
    // moment later, hence the retried comparison.
    f.form.resize(700, 260);
    f.grid->resize(700, 260);
    QTRY_COMPARE(total(), f.view->viewport()->width());
    // The widths survive the dataset's reopening.
    items.ds.Close();
    items.ds.Open();
    QCOMPARE(total(), f.view->viewport()->width());
    // Reopening must not bring the hidden SITUACAO back either.
    QVERIFY(h->isSectionHidden(1));
}

void TestView::rowsKeepAFixedHeight() {
    Items items;
    Form f(items);
    QHeaderView* rows = f.view->verticalHeader();
    QCOMPARE(rows->sectionResizeMode(0), QHeaderView::Fixed);
    for (int r = 0; r < rows->count(); ++r)
        QCOMPARE(rows->sectionSize(r), f.view->RowHeight());
    // A caption of two lines asks for a taller header. After the reopening, which loads the rows
    // again, the row height must still be the view's own.
    f.view->ColumnByFieldName("QUANTIDADE")->SetCaption(QString("Uma legenda\nem duas linhas"));
    items.ds.Close();
    items.ds.Open();
    QCOMPARE(rows->sectionSize(0), f.view->RowHeight());
}

// Cells draw a plain Latin text from the font's glyphs and lay out any other; a text with a soft
// hyphen inside (which a layout hides) is laid out, so each plain text must paint the pixels of its
// twin with the hyphen: left, right and centred, with accents and kerning pairs.
void TestView::cellTextsOnTheScreenAsLaidOut() {
    const QStringList texts = {"Pendente", "Liberado Expedição", "AVATAR Wave LT", "ÇÃO 1.234,50",
                               "Tá (0,5)"};
    MemoryDataSet ds({{"E", ftString}, {"D", ftString}, {"C", ftString}}, {});
    // Row 4k holds a text and row 4k + 2 its twin: both even, so alike in colours.
    for (const QString& t : texts) {
        // For "Pendente" the twin is "P", a soft hyphen, then "endente": the same letters to the
        // eye, but a different string.
        const QString twin = t.left(1) + QChar(0x00AD) + t.mid(1);
        // Each text takes four rows, and the blank ones between keep neighbours apart. Five texts
        // make twenty rows, all of which must fit into the window, since only what is on the
        // screen can be compared.
        ds.Rows << QVariantList{t, t, t} << QVariantList{"", "", ""} << QVariantList{twin, twin, twin}
                << QVariantList{"", "", ""};
    }
    TDataSource source;
    source.SetDataSet(&ds);
    ds.Open();
    QWidget form;
    TGrid* grid = new TGrid(&form, "cxGridPrincipal");
    TGridView* view = new TGridView(grid, "cxGridPrincipalDBTableView");
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    for (int i = 0; i < 3; ++i) {
        TGridColumn* column = view->CreateColumn(QString("col%1").arg(i));
        column->SetFieldName(ds.Fields()[i]->FieldName());
        column->SetWidth(160);
        column->SetAlignment(alignments[i]);
    }
    view->SetDataSource(&source);
    grid->resize(520, 480);
    form.resize(520, 480);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ds.MoveToRow(1); // the current row is a blank one, away from the texts
    // repaint draws at once, unlike update, so the screen is current when it is captured.
    view->viewport()->repaint();
    // Takes the pixels from the screen, not from a grab of the widget, so the comparison covers
    // what the window really shows.
    const QImage screen = form.screen()->grabWindow(form.winId()).toImage();
    // The capture is of the whole form, so cells are mapped to the form here and not to the view.
    const auto cell = [&](int row, int column) {
        const QRect r = view->visualRect(view->DataModel()->index(row, column));
        return screen.copy(QRect(view->viewport()->mapTo(&form, r.topLeft()), r.size()));
    };
    for (int k = 0; k < texts.size(); ++k)
        for (int column = 0; column < 3; ++column) {
            const QImage plain = cell(4 * k, column), twin = cell(4 * k + 2, column);
            QVERIFY2(plain == twin, qPrintable(QString("%1 in column %2").arg(texts[k]).arg(column)));
            // Two blank cells would be equal as well. Smoothed text leaves several shades between
            // ink and background, so more than three colours prove that something was drawn.
            QSet<QRgb> colours;
            for (int y = 0; y < plain.height(); ++y)
                for (int x = 0; x < plain.width(); ++x)
                    colours.insert(plain.pixel(x, y));
            QVERIFY2(colours.size() > 3, qPrintable(texts[k] + " not drawn"));
        }
}

// The lines between cells: the last pixel column and row of each cell, in the style's grid colour,
// as far as the rows and columns reach, also scrolled sideways; the cells keep their own pixels.
void TestView::gridLinesCloseEachCell() {
    Items items;
    Form f(items);
    // The style may derive the line colour from the widget's palette and state, which initFrom
    // copies into the option.
    QStyleOptionViewItem option;
    option.initFrom(f.view);
    const QColor grid =
        QColor::fromRgba(QRgb(f.view->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, f.view)));
    // 60 + 80 + 400 + 100 = 640 in a view at most 500 wide, so there is something to scroll.
    f.view->ColumnByFieldName("QUANTIDADE")->SetWidth(400); // wider than the view: it scrolls
    for (const int scrolled : {0, 1}) {
        f.view->horizontalScrollBar()->setValue(scrolled);
        // Makes sure that the second round really is scrolled; otherwise it would merely repeat
        // the first.
        QCOMPARE(f.view->horizontalHeader()->offset() > 0, scrolled > 0);
        const QImage picture = f.picture();
        const QPoint origin = f.view->viewport()->mapTo(f.view, QPoint(0, 0));
        for (int row = 0; row < items.ds.RowCount(); ++row)
            for (int column = 0; column < 4; ++column) {
                const QRect cell = f.view->visualRect(f.view->DataModel()->index(row, column));
                // Leaves out cells whose right-hand line falls beyond the viewport, and cells
                // scrolled off to the left.
                if (cell.right() + 1 >= f.view->viewport()->width() || cell.right() < 0)
                    continue;
                const QString where =
                    QString("row %1 column %2 scrolled %3").arg(row).arg(column).arg(scrolled);
                // visualRect leaves the line out, so the line is one pixel past the cell's right
                // edge, and likewise below its bottom. The last pixel inside the cell must still
                // have the cell's own colour.
                QVERIFY2(picture.pixelColor(origin + QPoint(cell.right() + 1, cell.center().y())) == grid,
                         qPrintable(where));
                QVERIFY2(picture.pixelColor(origin + QPoint(cell.center().x(), cell.bottom() + 1)) == grid,
                         qPrintable(where));
                QVERIFY2(picture.pixelColor(origin + QPoint(cell.right(), cell.top() + 2)) != grid,
                         qPrintable(where));
            }
        // Under the last row the view is empty.
        const QRect last = f.view->visualRect(f.view->DataModel()->index(items.ds.RowCount() - 1, 0));
        // The closing line is one pixel under the last row; six pixels lie well beyond it, where
        // neither row nor column lines may continue.
        const int below = last.bottom() + 6;
        for (int x = 0; x < f.view->viewport()->width(); ++x)
            QVERIFY(picture.pixelColor(origin + QPoint(x, below)) != grid);
    }
}

void TestView::captionsFollowTheLanguage() {
    Items items;
    Form f(items);
    TsiLangDispatcher dispatcher;
    // Declared after the form and the dispatcher it is tied to, so it is destroyed before both.
    TsiLang siLang(&f.form, &dispatcher);
    siLang.AddCaption("colQUANTIDADE", {"Quantidade", "Cantidad", "Quantity"});
    // Languages count from 1, so 3 picks the third text. The caption is found by the column's
    // name, which Form builds as "col" plus the field name.
    dispatcher.SetActiveLanguage(3);
    QCOMPARE(f.view->ColumnByFieldName("QUANTIDADE")->Caption(), QString("Quantity"));
}

void TestView::emptyGridTextComesFromTheLocalizer() {
    Items items;
    items.ds.Rows.clear();
    items.ds.Close();
    items.ds.Open();
    Form f(items);
    // The strip is compared as pixels, before and after translation, so the test does not depend
    // on the wording of the built-in text.
    const QRect top(f.view->viewport()->geometry().topLeft(), QSize(f.view->viewport()->width(), 30));
    const QImage builtIn = f.picture().copy(top);
    QVERIFY(!builtIn.isNull());

    QTemporaryDir dir;
    QFile file(dir.filePath("traducao.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The first section is left empty and the second holds the text, so a change in the picture
    // can only come from the second.
    file.write("[English]\n[Português]\nGridNoDataInfoText=<Nenhum registro para exibir nesta lista>\n");
    file.close();
    TLocalizer localizer;
    QVERIFY(localizer.LoadFromFile(file.fileName()));
    // Sections count from 0 here, unlike the dispatcher's languages: 1 is the second section.
    localizer.SetLanguageIndex(1);
    localizer.SetActive(true);
    const QImage translated = f.picture().copy(top);
    QVERIFY(translated != builtIn);

    // A list with rows shows no such text.
    items.ds.Rows.append({1, "P", 1.0, 1.0});
    items.ds.Close();
    items.ds.Open();
    const QImage withRows = f.picture();
    // Switching the translation off would alter the picture if a text were still drawn, so equal
    // pictures mean there is none.
    localizer.SetActive(false);
    QCOMPARE(f.picture(), withRows);
}

// Supplies main with the application object that widgets need. The include after it brings in the
// generated code for Q_OBJECT, needed here because the class is defined in a source file.
QTEST_MAIN(TestView)
#include "test_view.moc"
