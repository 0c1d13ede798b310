// DB2 aggregate and string-length functions that differ from SQLite's own.
#pragma once

#include <sqlite3.h>

namespace db2standin {

void registerAggregates(sqlite3* db);

}  // namespace db2standin
