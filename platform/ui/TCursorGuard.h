// The hourglass while long work runs: the cursor is set on construction and restored when the
// guard goes, on every path out of the scope.
#pragma once

#include <Qt>

class TCursorGuard {
public:
    explicit TCursorGuard(Qt::CursorShape shape = Qt::WaitCursor);
    ~TCursorGuard();
    TCursorGuard(const TCursorGuard&) = delete;
    TCursorGuard& operator=(const TCursorGuard&) = delete;
};
