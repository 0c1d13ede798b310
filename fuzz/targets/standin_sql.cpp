// The DB2 stand-in's SQL text handling: tokenizing, statement splitting and
// the rewriting of DB2 statements into SQLite's, for any text.
#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "sqltext.hpp"

namespace tessaport::fuzz {

int FuzzStandinSql(const uint8_t* data, size_t size) {
    PrepareEnvironment();
    const std::string_view sql = AsText(data, size);
    db2standin::render(db2standin::tokenize(sql));
    const std::vector<std::string> statements = db2standin::splitStatements(sql);
    const db2standin::Rewritten whole = db2standin::rewriteDb2(sql, "FUZZ", "SAMPLE");
    FuzzCheck(whole.statementCount >= 0, "a negative statement count");
    for (const std::string& statement : statements) db2standin::rewriteDb2(statement, "FUZZ", "SAMPLE");
    return 0;
}

}  // namespace tessaport::fuzz
