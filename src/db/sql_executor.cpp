/*
 * Logs the SQL text, then runs it as one script created from the set connection; raises TError
 * when no connection is set.
 */
#include "db/sql_executor.h"

#include "log/log.h"
#include "db/access/db_access.h"
#include "platform/error.h"

namespace tessaport {

bool TUniSqlExecutor::Execute(const std::string& text) {
    TLog::GetGlobalLogger().Debug(text);
    if (connection_ == nullptr) throw TError("No connection to run the SQL on.");
    auto script = connection_->CreateScript();
    script->SetSql(text);
    script->Execute();
    return true;
}

}  // namespace tessaport
