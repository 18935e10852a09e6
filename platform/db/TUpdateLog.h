// The cached-update log of a dataset: each stored row's change since the rows were read or last
// committed (with the values it had then), the order the rows had then, and the restore of it all.
#pragma once

#include <QVariant>
#include <functional>
#include <unordered_map>
#include <vector>

enum TUpdateKind { ukModify, ukInsert, ukDelete };

class TUpdateLog {
public:
    struct Change {
        int row; // stored row
        TUpdateKind kind;
        bool live;                 // false for a row inserted and deleted again: nothing to write
        std::vector<QVariant> old; // the row as read; empty for an insert
    };

    // A fresh log over rows stored as read, in that order.
    void Reset(int rows);
    // A stored row added at the end for an insert, and taken away again by its cancel.
    void RowAdded() { m_rank.push_back(-1); }
    void LastRowDropped() { m_rank.pop_back(); }
    int StoredRows() const { return int(m_rank.size()); }

    // A posted insert, change or delete of a stored row; oldValues is the row before it. A row
    // changed again keeps its first old values; an inserted row deleted again writes nothing.
    void Record(TUpdateKind kind, int storedRow, const std::vector<QVariant>& oldValues);
    // The change of a stored row, or nullptr when it has none.
    const Change* ChangeOf(int storedRow) const;
    // The live changes in the order they were first made.
    const std::vector<Change>& Changes() const { return m_changes; }
    bool Pending() const { return m_pending > 0; }

    // The changes became the rows as read: rows gives the stored row at each position now.
    void Commit(const std::vector<int>& rows);
    // Every stored row back as it was read: old values written back through write (stored row,
    // its values), and the stored row at each position as read returned; new rows are left out.
    // The log is empty afterwards.
    std::vector<int> Restore(const std::function<void(int, const std::vector<QVariant>&)>& write);

private:
    void Clear();
    std::vector<Change> m_changes;
    std::unordered_map<int, size_t> m_changeOfRow;
    int m_pending = 0;
    std::vector<int> m_rank; // position of each stored row as read or last committed; -1 for new rows
};
