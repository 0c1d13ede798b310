/*
 * Builds the work a TStatementRunner runs for an SQL window. On the worker thread it opens a
 * statement and runs the text either as one query or as a script. It leaves the statement, count,
 * error and stop state in the shared result, which the window reads after Finished. A failed
 * script statement and each new affected-row total are posted to the window's thread as they
 * happen, through the reports. Every exception is caught and kept as text in result->error, so
 * nothing is thrown out of the work.
 */
#include "workspace/sql/sql_run_work.h"

#include <QObject>

#include <string_view>

#include "db/access/db_access.h"
#include "platform/strings.h"
#include "workspace/sql/sql_result_model.h"

namespace tessaport {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// A count that the database cannot compute leaves the result without one.
bool IsCountFailure(const std::string& message) {
    const std::string trimmed = Trim(message);
    return StartsWith(trimmed, "23") || StartsWith(trimmed, "Cannot access field 'count(*)' as type Integer");
}

}  // namespace

TStatementRunner::TWork SqlRunWork(QObject& window, TDBConnection& connection, std::string text, bool query,
                                   bool counting, std::shared_ptr<TSqlRunResult> result, TSqlRunReports reports) {
    // Text, flags, result and reports are copied into the work. The window and the connection are
    // held by reference, so both must outlive the run.
    return [&window, &connection, text = std::move(text), query, counting, result = std::move(result),
            reports = std::move(reports)](const std::atomic<bool>& stop) {
        try {
            result->statement = connection.CreateStatement();
            TDBStatement& statement = *result->statement;
            // Rows are read in blocks of the model's fetch size rather than all at once, so the
            // model reads more only as the grid scrolls.
            statement.SetOption("FetchAll", "False");
            statement.SetFetchRows(TSqlResultModel::kFetchBlock);
            statement.SetQueryRecCount(counting);
            if (query) {
                statement.SetSql(text);
                statement.Execute();
            } else {
                TDBScript script(connection);
                script.SetSql(text);
                script.SetDataSet(&statement);
                // Once stop is set, a failed statement ends the script. Otherwise the failure is
                // posted to the window and the script goes on.
                script.SetErrorHandler([&window, &reports, &stop](const std::string& failed, const std::string& message) {
                    if (stop) return TScriptErrorAction::Fail;
                    QMetaObject::invokeMethod(
                        &window, [report = reports.failed, failed, message] { report(failed, message); },
                        Qt::QueuedConnection);
                    return TScriptErrorAction::Continue;
                });
                int64_t total = 0;
                // Only statements without an open result that affected rows are counted. The
                // running total is posted, so statements affecting 3 and then 5 rows report 3,
                // then 8.
                script.SetStatementDone([&window, &reports, &total](const std::string&, TDBStatement& done) {
                    if (done.Active() || done.RowsAffected() <= 0) return;
                    total += done.RowsAffected();
                    QMetaObject::invokeMethod(
                        &window, [report = reports.affected, total] { report(total); }, Qt::QueuedConnection);
                });
                script.Execute();
            }
            // A script's last statement may leave a result as well.
            if (counting && statement.Active()) {
                try {
                    result->recordCount = statement.RecordCount();
                } catch (const std::exception& e) {
                    // A count the database cannot compute turns counting off and leaves the result
                    // without one. A stopped run, or any other failure, goes on to the outer
                    // catch.
                    if (stop || !IsCountFailure(e.what())) throw;
                    result->counting = false;
                }
            }
        } catch (const std::exception& e) {
            result->error = e.what();
        }
        // Set whatever the outcome, so the window knows whether stop was asked for, even when the
        // run also failed.
        result->stopped = stop;
    };
}

}  // namespace tessaport
