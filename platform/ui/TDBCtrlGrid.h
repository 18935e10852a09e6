// A control grid: a list of records shown as rows of equal panels. The current record's panel holds
// the live data-aware controls (made as children of Panel()); the other rows show their records'
// values where those controls stand. A click on a row moves the dataset's cursor to it.
#pragma once

#include <QPointer>
#include <QWidget>

class QScrollBar;
class TDataSource;

class TDBCtrlGrid : public QWidget {
    Q_OBJECT
public:
    explicit TDBCtrlGrid(QWidget* parent = nullptr, const QString& name = {});

    TDataSource* DataSource() const { return m_source; }
    void SetDataSource(TDataSource* source);
    // Rows shown at once and the height of each.
    int RowCount() const { return m_rowCount; }
    int PanelHeight() const { return m_panelHeight; }
    void SetRows(int rowCount, int panelHeight);

    // The panel of the current record: the live controls are its children.
    QWidget* Panel() const { return m_panel; }
    // The dataset row shown in the first panel.
    int TopRow() const { return m_top; }
    // The text shown for a dataset row in the place of one live control.
    QString CellText(int row, QWidget* control) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Relayout();

    QPointer<TDataSource> m_source;
    QWidget* m_panel;
    QScrollBar* m_scroll;
    int m_rowCount = 8;
    int m_panelHeight = 29;
    int m_top = 0;
};
