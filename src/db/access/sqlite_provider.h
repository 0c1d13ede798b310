#pragma once

#include <memory>
#include <string_view>

#include "db/access/db_access.h"

namespace tessaport {

// A connection of the provider "SQLite" on the linked SQLite engine. The
// database is the file path. Options: "ForceCreateDatabase" creates a
// missing file (otherwise a missing file fails); "UseUnicode" reports text
// columns as wide kinds. The engine here has no cipher: a password (other
// than blanks) is refused with kSqlitePasswordRefused rather than ignored,
// which would open or even create the file unencrypted.
// "BusyTimeout": milliseconds a statement waits for a lock another
// connection holds (5000 when not set).
std::unique_ptr<TDBConnection> CreateSqliteConnection();

// Settings of the engine for the whole process, before its first use: no
// memory statistics, which take a lock on every allocation of every
// connection (the DB2 stand-in's included). Later calls change nothing.
void ConfigureSqliteEngine();

inline constexpr const char* kSqlitePasswordRefused =
    "SQLite passwords are not supported: encrypted SQLite files need a cipher library that this "
    "system does not have. Leave the SQLite password empty to open an unencrypted file.";

// Whether a password asks for encryption (a password of blanks does not).
bool IsSqlitePasswordGiven(std::string_view password);

// The field kind of a declared column type ("VARCHAR(50)", "BIGINT", ...),
// with the length, precision and scale given in parentheses.
struct TSqliteTypeInfo {
    TFieldType kind = TFieldType::ftUnknown;
    int64_t size = 0;
    int precision = 0;
    int scale = 0;
};
TSqliteTypeInfo SqliteDeclaredTypeInfo(std::string_view declaredType, bool useUnicode);

}  // namespace tessaport
