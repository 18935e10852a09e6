// One column of a grid view: the field it shows, its caption, width, alignment, sort mark and
// footer summary. Component name and objectName are the column's name.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class TGridView;

enum TGridSortOrder { soNone, soAscending, soDescending };
enum TGridSummaryKind { skNone, skSum, skMin, skMax, skCount, skAverage };

class TGridColumn : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)

public:
    // Columns are made by their view (TGridView::CreateColumn) and belong to it.
    TGridColumn(TGridView* view, const QString& name);

    TGridView* GridView() const { return m_view; }
    int Index() const; // position among the view's columns

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    QString Hint() const { return m_hint; }
    void SetHint(const QString& hint);

    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& fieldName);

    // Width in pixels; with the view's ColumnAutoWidth the columns share the view's width in
    // proportion to these widths.
    int Width() const { return m_width; }
    void SetWidth(int width);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);

    // Horizontal alignment of the caption and of the cells. Cells default to the right for numbers
    // and to the left for the rest.
    Qt::Alignment HeaderAlignment() const { return m_headerAlignment; }
    void SetHeaderAlignment(Qt::Alignment alignment);
    Qt::Alignment Alignment() const { return m_alignment; } // 0: by the field's type
    void SetAlignment(Qt::Alignment alignment);

    TGridSortOrder SortOrder() const { return m_sortOrder; }
    // Sorts the view's loaded rows by this column (clearing the other columns' marks) or, with
    // soNone, gives the rows their dataset order back when no other column is sorted.
    void SetSortOrder(TGridSortOrder order);

    // Footer summary of this column's values, shown in the view's footer through FooterFormat (a
    // float mask such as "###,###,##0.000" or "Total:,0").
    TGridSummaryKind FooterKind() const { return m_footerKind; }
    QString FooterFormat() const { return m_footerFormat; }
    void SetFooter(TGridSummaryKind kind, const QString& format = {});

    // Band of a banded view; -1 for none (the caption then takes the band row too).
    int BandIndex() const { return m_bandIndex; }
    void SetBandIndex(int index);

    // A check box cell: shows checked for `checked`, and a click writes the other value into the
    // field (unless the column or the view is read-only).
    bool IsCheckBox() const { return m_checkBox; }
    void SetCheckBox(const QVariant& checked, const QVariant& unchecked);
    QVariant ValueChecked() const { return m_valueChecked; }
    QVariant ValueUnchecked() const { return m_valueUnchecked; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    bool Focused() const;

private:
    friend class TGridView;
    void changed();

    TGridView* m_view;
    QString m_caption;
    QString m_hint;
    QString m_fieldName;
    int m_width = 64;
    bool m_visible = true;
    Qt::Alignment m_headerAlignment = Qt::AlignLeft;
    Qt::Alignment m_alignment;
    TGridSortOrder m_sortOrder = soNone;
    TGridSummaryKind m_footerKind = skNone;
    QString m_footerFormat;
    int m_bandIndex = -1;
    bool m_checkBox = false;
    QVariant m_valueChecked, m_valueUnchecked;
    bool m_readOnly = false;
};
