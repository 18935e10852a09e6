// The database handle a host passes to DBSync: its open Qt SQL connection and the engine
// session that connection belongs to. Host and module share one process and one Qt SQL.
#pragma once

#include <cstdint>

struct TDBHandle {
    static constexpr std::uint32_t Magic = 0x4D4F5256; // marks a live handle
    std::uint32_t magic = Magic;
    const char* sessionName = "Default";  // engine session; the module's databases live in "Default"
    const char* connectionName = nullptr; // QSqlDatabase connection name opened by the host
};
