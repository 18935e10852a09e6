// A dataset whose rows are given in memory: the grid's tests need rows, field types, display
// formats and events, not a server.
#pragma once

#include <QList>
#include <QVariantList>

#include "platform/db/TDataSet.h"

class MemoryDataSet : public TDataSet {
public:
    struct Column {
        QString name;
        TFieldType type;
    };

    MemoryDataSet(QList<Column> columns, QList<QVariantList> rows) : m_columns(columns), Rows(rows) {
        CachedUpdates = true; // rows may be edited in memory
    }

    QList<Column> m_columns;
    QList<QVariantList> Rows; // read again at every opening

protected:
    TDatabase* InternalOpen(TResult& result) override {
        for (const Column& c : m_columns)
            result.columns.push_back({c.name, c.type, 0});
        for (const QVariantList& row : Rows)
            for (const QVariant& v : row)
                result.cells.push_back(v);
        return nullptr;
    }
};
