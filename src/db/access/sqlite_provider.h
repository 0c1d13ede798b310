#pragma once

#include <memory>
#include <string_view>

#include "db/access/db_access.h"

namespace tessaport {

// A connection of the provider "SQLite" on the linked SQLite engine. The
// database is the file path. Options: "ForceCreateDatabase" creates a
// missing file (otherwise a missing file fails); "UseUnicode" reports text
// columns as wide kinds; "EncryptionKey"/"EncryptionAlgorithm" are accepted,
// but with no encryption library a key or password is not applied: an
// unencrypted file opens and an encrypted one fails with the engine's message.
// "BusyTimeout": milliseconds a statement waits for a lock another
// connection holds (5000 when not set).
std::unique_ptr<TDBConnection> CreateSqliteConnection();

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
