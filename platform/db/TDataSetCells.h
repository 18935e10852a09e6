// The stored rows of a dataset, kept column by column in the smallest exact form: numbers and
// dates as 8-byte values, texts as UTF-8 in one block per column, each with a null mark. A column
// whose values are not all of one such type keeps them as variants. Every value reads back as the
// variant it was stored as (type, null or not).
#pragma once

#include <QList>
#include <QMetaType>
#include <QVariant>
#include <string>
#include <vector>

class TDataSetCells {
public:
    // Takes the cells of a result (columns values a row, row after row), emptying cells.
    void Assign(QList<QVariant>& cells, size_t columns);
    void Clear();
    int Rows() const { return m_rows; }

    QVariant Get(int row, int column) const;
    void Set(int row, int column, const QVariant& value);
    std::vector<QVariant> Row(int row) const;
    void SetRow(int row, const std::vector<QVariant>& values);
    // A row at the end (one value a column), and the last row taken away again.
    void AppendRow(const std::vector<QVariant>& values);
    void DropLastRow();

private:
    struct Column {
        enum Kind { Variants, Int, LongLong, Double, Date, Text };
        Kind kind = Variants;
        QMetaType type;               // the type of every value of a typed column
        std::vector<bool> null;       // typed columns
        std::vector<qint64> numbers;  // typed columns: the value, or a text's place (offset << 32 | length)
        std::string text;             // texts' UTF-8, one after the other
        std::vector<QVariant> values; // the variants' column

        bool Fits(const QVariant& value) const;
        QVariant Get(size_t row) const;
        // Stores value at row (row == the column's size appends); a value that does not fit turns
        // the column into variants first.
        void Put(size_t row, const QVariant& value);
        void ToVariants();
    };
    static Column::Kind KindOf(const QMetaType& type);

    std::vector<Column> m_columns;
    int m_rows = 0;
};
