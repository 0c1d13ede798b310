// DB2 scalar functions and special registers registered on each SQLite connection.
#pragma once

#include <sqlite3.h>

namespace db2standin {

// Result subtypes marking the type of a special register's value.
constexpr unsigned kSubtypeDate = 'D';
constexpr unsigned kSubtypeTime = 'T';
constexpr unsigned kSubtypeTimestamp = 'S';

void registerFunctions(sqlite3* db);

}  // namespace db2standin
