#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "workspace/sql/statement_runner.h"

class QObject;

namespace tessaport {

class TDBConnection;
class TDBStatement;

// What a run on the worker thread hands back to the window.
struct TSqlRunResult {
    std::unique_ptr<TDBStatement> statement;
    int64_t recordCount = -1;
    bool counting = false;
    std::string error;
    bool stopped = false;
};

// What the window hears while a script runs; both are called on the
// window's thread.
struct TSqlRunReports {
    // A statement of the script failed; the script goes on.
    std::function<void(const std::string& failed, const std::string& message)> failed;
    // The rows the script's statements have affected so far.
    std::function<void(int64_t total)> affected;
};

// The worker's part of a run in an SQL window: the query (with its count
// when counting), or the script statement by statement, on the connection
// the runner holds for it; result receives what the window shows.
TStatementRunner::TWork SqlRunWork(QObject& window, TDBConnection& connection, std::string text, bool query,
                                   bool counting, std::shared_ptr<TSqlRunResult> result, TSqlRunReports reports);

}  // namespace tessaport
