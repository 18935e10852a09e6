// The table model over a dataset: display texts in the fields' formats, cells read without
// moving the cursor, grid selection and dataset cursor in step (also sorted and while inserting),
// rows following the dataset, check box cells writing their field.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "MemoryDataSet.h"
#include "ScriptedDialogs.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/TDataSetTableModel.h"
#include "platform/ui/TGridView.h"

namespace {

// Five orders; row 2 has nulls.
struct Orders {
    MemoryDataSet ds{{{"ID", ftInteger},
                      {"SITUACAO", ftString},
                      {"PESO", ftFloat},
                      {"DATA", ftDate},
                      {"VALOR", ftFloat},
                      {"SEL", ftString}},
                     {{1, "P", 1234.5, QDate(2024, 3, 5), 10.0, "0"},
                      {2, "C", 0.125, QDate(2024, 1, 31), QVariant(), "1"},
                      {3, "L", QVariant(), QVariant(), 2500.75, "0"},
                      {4, "P", 1000000.0, QDate(2023, 12, 25), 0.5, "0"},
                      {5, "E", 7.0, QDate(2024, 2, 29), 3.0, "0"}}};
    TDataSource source;
    int scrolls = 0;

    Orders() {
        source.SetDataSet(&ds);
        ds.AfterScroll = [this](TDataSet*) { ++scrolls; };
        ds.Open();
        ds.FieldByName("PESO")->DisplayFormat = "###,###,##0.000";
        ds.FieldByName("VALOR")->DisplayFormat = "###,###,##0.00";
    }
};

// A shown view with a column per field; Qt's model tester checks every signal of its model.
struct View {
    TGridView view;
    std::unique_ptr<QAbstractItemModelTester> tester;
    explicit View(Orders& o) {
        for (const char* f : {"ID", "SITUACAO", "PESO", "DATA", "VALOR", "SEL"}) {
            TGridColumn* c = view.CreateColumn(QString("col") + f);
            c->SetFieldName(f);
            c->SetCaption(f);
        }
        view.SetDataSource(&o.source);
        tester = std::make_unique<QAbstractItemModelTester>(
            view.DataModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        view.resize(600, 300);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qFatal("view not exposed");
    }
    QPoint cell(int row, int column) const {
        return view.visualRect(view.DataModel()->index(row, column)).center();
    }
    void click(int row, int column = 0) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell(row, column));
    }
    int selectedRow() const {
        const QModelIndexList rows = view.selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    }
};

} // namespace

class TestModel : public QObject {
    Q_OBJECT

private slots:
    void displayTextsFollowTheFieldFormats_data();
    void displayTextsFollowTheFieldFormats();
    void readingCellsLeavesTheCursor();
    void cursorAndSelectionStayInStep();
    void sortedRowsMapToTheirRecords();
    void refusedScrollPutsTheSelectionBack();
    void rowsFollowTheDataSet();
    void singleRowsAreToldWithoutAReset();
    void clickWhileInsertingReachesTheClickedRecord();
    void checkBoxCellWritesItsField();
};

void TestModel::displayTextsFollowTheFieldFormats_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::newRow("weight mask") << "PESO" << 0 << "1.234,500";
    QTest::newRow("weight below one") << "PESO" << 1 << "0,125";
    QTest::newRow("weight null") << "PESO" << 2 << "";
    QTest::newRow("weight million") << "PESO" << 3 << "1.000.000,000";
    QTest::newRow("money mask") << "VALOR" << 2 << "2.500,75";
    QTest::newRow("money half") << "VALOR" << 3 << "0,50";
    QTest::newRow("date") << "DATA" << 4 << "29/02/2024";
    QTest::newRow("integer") << "ID" << 3 << "4";
    QTest::newRow("text") << "SITUACAO" << 1 << "C";
}

void TestModel::displayTextsFollowTheFieldFormats() {
    QFETCH(QString, field);
    QFETCH(int, row);
    QFETCH(QString, text);
    Orders o;
    TDataSetTableModel model;
    model.SetFieldNames({"ID", field});
    model.SetDataSource(&o.source);
    QCOMPARE(model.data(model.index(row, 1)).toString(), text);
    // The same text the field shows when its row is the current one.
    o.ds.MoveToRow(row);
    QCOMPARE(o.ds.FieldByName(field)->DisplayText(), text);
}

void TestModel::readingCellsLeavesTheCursor() {
    Orders o;
    o.ds.MoveToRow(3);
    const int scrolls = o.scrolls;
    TDataSetTableModel model;
    model.SetFieldNames({"ID", "PESO", "DATA"});
    model.SetDataSource(&o.source);
    QStringList ids;
    for (int r = 0; r < model.rowCount(); ++r) {
        ids << model.data(model.index(r, 0)).toString();
        model.data(model.index(r, 1));
        QVERIFY(model.Value(r, "SITUACAO").isValid()); // a field with no column
    }
    QCOMPARE(ids, QStringList({"1", "2", "3", "4", "5"}));
    QCOMPARE(o.ds.CurrentRow(), 3);
    QCOMPARE(o.scrolls, scrolls);
    QCOMPARE(model.Value(0, "NO_SUCH_FIELD"), QVariant());
}

void TestModel::cursorAndSelectionStayInStep() {
    Orders o;
    View v(o);
    QCOMPARE(v.selectedRow(), 0);

    o.ds.MoveToRow(3); // code moves the cursor: the grid follows
    QCOMPARE(v.selectedRow(), 3);
    QCOMPARE(v.view.currentIndex().row(), 3);

    const int scrolls = o.scrolls;
    v.click(1, 2); // the user moves the selection: the cursor follows, with its scroll events
    QCOMPARE(o.ds.CurrentRow(), 1);
    QCOMPARE(o.scrolls, scrolls + 1);
    QCOMPARE(v.selectedRow(), 1);
    QCOMPARE(v.view.FocusedColumn()->FieldName(), QString("PESO"));

    QTest::keyClick(v.view.viewport(), Qt::Key_Down);
    QCOMPARE(o.ds.CurrentRow(), 2);
    o.ds.Last();
    QCOMPARE(v.selectedRow(), 4);
    QCOMPARE(v.view.FocusedColumn()->FieldName(), QString("PESO")); // the column stays
}

void TestModel::sortedRowsMapToTheirRecords() {
    Orders o;
    View v(o);
    o.ds.MoveToRow(1);
    v.view.ColumnByFieldName("PESO")->SetSortOrder(soDescending);
    TDataSetTableModel* m = v.view.DataModel();
    QStringList ids;
    for (int r = 0; r < m->rowCount(); ++r)
        ids << m->data(m->index(r, 0)).toString();
    QCOMPARE(ids, QStringList({"4", "1", "5", "2", "3"})); // the null weight last
    // The current record keeps the selection at its new place.
    QCOMPARE(o.ds.CurrentRow(), 1);
    QCOMPARE(v.selectedRow(), 3);

    v.click(0);
    QCOMPARE(o.ds.FieldByName("ID")->AsInteger(), 4);
    o.ds.MoveToRow(4); // ID 5
    QCOMPARE(v.selectedRow(), 2);

    v.view.ColumnByFieldName("PESO")->SetSortOrder(soNone);
    QCOMPARE(m->data(m->index(0, 0)).toString(), QString("1"));
    QCOMPARE(v.selectedRow(), 4);

    // The sort stays across reopening, on the rows read again.
    v.view.ColumnByFieldName("ID")->SetSortOrder(soDescending);
    o.ds.Close();
    o.ds.Open();
    QCOMPARE(m->data(m->index(0, 0)).toString(), QString("5"));
    QCOMPARE(v.view.ColumnByFieldName("ID")->SortOrder(), soDescending);
}

void TestModel::refusedScrollPutsTheSelectionBack() {
    Orders o;
    View v(o);
    bool refuse = true;
    o.ds.BeforeScroll = [&](TDataSet*) {
        if (refuse)
            Abort();
    };
    v.click(2);
    QTRY_COMPARE(v.selectedRow(), 0);
    QCOMPARE(o.ds.CurrentRow(), 0);
    refuse = false;
    v.click(2);
    QCOMPARE(o.ds.CurrentRow(), 2);
    QCOMPARE(v.selectedRow(), 2);
}

void TestModel::rowsFollowTheDataSet() {
    Orders o;
    View v(o);
    TDataSetTableModel* m = v.view.DataModel();
    o.ds.MoveToRow(2);
    o.ds.Insert();
    QCOMPARE(m->rowCount(), 6);
    QCOMPARE(v.selectedRow(), 2);
    QCOMPARE(m->data(m->index(2, 0)).toString(), QString());
    o.ds.FieldByName("ID")->SetAsInteger(9);
    o.ds.FieldByName("PESO")->SetAsFloat(2.5);
    QCOMPARE(m->data(m->index(2, 2)).toString(), QString("2,500")); // the record being edited
    o.ds.Post();
    QCOMPARE(m->data(m->index(2, 0)).toString(), QString("9"));
    o.ds.Delete();
    QCOMPARE(m->rowCount(), 5);
    QCOMPARE(m->data(m->index(2, 0)).toString(), QString("3"));
    QCOMPARE(v.selectedRow(), 2);

    o.ds.Close();
    QCOMPARE(m->rowCount(), 0);
    QCOMPARE(v.selectedRow(), -1);
    o.ds.Rows.removeLast();
    o.ds.Open();
    QCOMPARE(m->rowCount(), 4);
    QCOMPARE(v.selectedRow(), 0);
}

// An insert, its cancel, a post and a delete reach the views as the one row they touch: the views
// keep their place; only reading the rows again resets them.
void TestModel::singleRowsAreToldWithoutAReset() {
    Orders o;
    View v(o);
    TDataSetTableModel* m = v.view.DataModel();
    QSignalSpy resets(m, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(m, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
    o.ds.MoveToRow(3);
    o.ds.Insert();
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 3);
    QCOMPARE(m->rowCount(), 6);
    o.ds.Cancel();
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.first().at(1).toInt(), 3);
    QCOMPARE(m->data(m->index(3, 0)).toString(), QString("4"));
    o.ds.Append();
    o.ds.FieldByName("ID")->SetAsInteger(6);
    changed.clear();
    o.ds.Post();
    QVERIFY(!changed.isEmpty());
    QCOMPARE(changed.last().at(0).value<QModelIndex>().row(), 5);
    QCOMPARE(m->data(m->index(5, 0)).toString(), QString("6"));
    o.ds.MoveToRow(1);
    o.ds.Delete();
    QCOMPARE(removed.size(), 2);
    QCOMPARE(removed.last().at(1).toInt(), 1);
    QCOMPARE(m->data(m->index(1, 0)).toString(), QString("3"));
    QCOMPARE(v.selectedRow(), 1);
    QCOMPARE(resets.size(), 0);
    // Restoring every cached row is a change of the whole: one reset.
    o.ds.CancelUpdates();
    QCOMPARE(resets.size(), 1);
    QCOMPARE(m->rowCount(), 5);
}

// Leaving an untouched new record cancels it; the rows after it move up, and the click still
// reaches the record the user clicked.
void TestModel::clickWhileInsertingReachesTheClickedRecord() {
    Orders o;
    View v(o);
    o.ds.MoveToRow(1);
    o.ds.Insert();
    QCOMPARE(v.view.DataModel()->data(v.view.DataModel()->index(4, 0)).toString(), QString("4"));
    v.click(4);
    QTRY_COMPARE(v.selectedRow(), 3);
    QCOMPARE(o.ds.State(), dsBrowse);
    QCOMPARE(o.ds.RecordCount(), 5);
    QCOMPARE(o.ds.FieldByName("ID")->AsInteger(), 4);
}

void TestModel::checkBoxCellWritesItsField() {
    Orders o;
    View v(o);
    TGridColumn* sel = v.view.ColumnByFieldName("SEL");
    sel->SetCheckBox("1", "0");
    v.click(2, sel->Index());
    QCOMPARE(o.ds.CurrentRow(), 2);
    QCOMPARE(o.ds.State(), dsBrowse);
    QCOMPARE(o.ds.FieldByName("SEL")->AsString(), QString("1"));
    QVERIFY(o.ds.UpdatesPending());
    QVERIFY(v.view.CellChecked(2, sel));
    v.click(1, sel->Index());
    QCOMPARE(o.ds.FieldByName("SEL")->AsString(), QString("0"));

    // A refused post takes the change back and reaches the error display.
    ScriptedDialogs dialogs;
    o.ds.BeforePost = [](TDataSet*) { throw Exception("recusado"); };
    v.click(3, sel->Index());
    QCOMPARE(o.ds.State(), dsBrowse);
    QCOMPARE(o.ds.FieldByName("SEL")->AsString(), QString("0"));
    QCOMPARE(dialogs.Texts(), QStringList({"recusado"}));

    sel->SetReadOnly(true);
    v.click(4, sel->Index());
    QCOMPARE(o.ds.FieldByName("SEL")->AsString(), QString("0"));
}

QTEST_MAIN(TestModel)
#include "test_model.moc"
