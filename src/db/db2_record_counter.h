#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tessaport {

class TDBConnection;

// Asks DB2 for its version and counts the rows of a query; version-6
// servers cannot count on open, so readers count with Count instead.
class TDB2RecordCounter {
public:
    void SetConnection(TDBConnection* connection) { connection_ = connection; }
    // Empty when the probe fails.
    std::string GetVersion();
    bool IsVersion6();
    // 0 when the count fails.
    int64_t Count(const std::string& sql) { return TryCount(sql).value_or(0); }
    // nullopt when the count fails.
    std::optional<int64_t> TryCount(const std::string& sql);

private:
    TDBConnection* connection_ = nullptr;
    std::string version_;
};

}  // namespace tessaport
