/*
 * Tracks what happened to each stored row so that the changes can be written later or undone. Rows
 * are known by their storage index; m_rank holds the order they were read in, and m_changeOfRow
 * leads from a row to its entry in m_changes. After Reset, Record folds later edits of a row into
 * its entry, until Commit makes the current order the new base or Restore returns to the old one.
 */
#include "TUpdateLog.h"

#include <QList>
#include <algorithm>

// m_rank is left alone: Commit relies on its size, and after Restore it still describes the base
// order.
void TUpdateLog::Clear() {
    m_changes.clear();
    m_changeOfRow.clear();
    m_pending = 0;
}

void TUpdateLog::Reset(int rows) {
    Clear();
    m_rank.resize(size_t(rows));
    for (int i = 0; i < rows; ++i)
        m_rank[size_t(i)] = i;
}

void TUpdateLog::Record(TUpdateKind kind, int storedRow, const std::vector<QVariant>& oldValues) {
    const auto it = m_changeOfRow.find(storedRow);
    if (it == m_changeOfRow.end()) {
        m_changes.push_back({storedRow, kind, true, kind == ukInsert ? std::vector<QVariant>() : oldValues});
        m_changeOfRow.emplace(storedRow, m_changes.size() - 1);
        ++m_pending;
        return;
    }
    Change& change = m_changes[it->second];
    if (kind != ukDelete)
        return; // a row inserted or changed before stays so, with the values first read
    if (change.kind == ukInsert) {
        // The entry stays in the list, marked as not live, because removing it would shift the
        // indexes held in m_changeOfRow.
        change.live = false;
        m_changeOfRow.erase(it);
        --m_pending;
    } else {
        // A changed row that is then deleted keeps its first old values and its place among the
        // changes.
        change.kind = ukDelete;
    }
}

const TUpdateLog::Change* TUpdateLog::ChangeOf(int storedRow) const {
    const auto it = m_changeOfRow.find(storedRow);
    return it == m_changeOfRow.end() ? nullptr : &m_changes[it->second];
}

void TUpdateLog::Commit(const std::vector<int>& rows) {
    Clear();
    // Stored rows missing from the new order, such as deleted ones, keep -1, so a later Restore
    // leaves them out.
    std::fill(m_rank.begin(), m_rank.end(), -1);
    for (int pos = 0; pos < int(rows.size()); ++pos)
        m_rank[size_t(rows[size_t(pos)])] = pos;
}

std::vector<int> TUpdateLog::Restore(const std::function<void(int, const std::vector<QVariant>&)>& write) {
    for (auto change = m_changes.rbegin(); change != m_changes.rend(); ++change)
        if (change->live && change->kind != ukInsert)
            write(change->row, change->old);
    // Every row as read or last committed has its rank; new rows have none and go away.
    std::vector<int> restored(
        size_t(std::count_if(m_rank.begin(), m_rank.end(), [](int r) { return r >= 0; })));
    // Ranks run from 0 without gaps, so each is a slot in restored: ranks 1, 0, -1 for stored rows
    // 0, 1, 2 give the order 1, 0.
    for (int stored = 0; stored < int(m_rank.size()); ++stored)
        if (m_rank[size_t(stored)] >= 0)
            restored[size_t(m_rank[size_t(stored)])] = stored;
    Clear();
    return restored;
}
