#pragma once

#include <string>

namespace tessaport {

// Database kind names of providers and short codes.

// First match on the lower-cased name: "postgres" → "Postgres", "sql server"
// → "MsSql", "mysql" → "Mysql", "sqlite" → "Sqlite", "dbf" → "DBF";
// otherwise the name unchanged ("DB2" stays "DB2").
std::string DBKindOfProvider(const std::string& providerName);
// "MsSql" → "SQL Server", "Mysql" → "MySQL", "Postgres" → "PostgreSQL",
// "Sqlite" → "SQLite"; any other kind unchanged.
std::string ProviderOfDBKind(const std::string& kind);
// "My" → "Mysql", "Ora" → "Oracle", "PG" → "Postgres", "Sql" → "MsSql",
// "Mdb" → "Access"; any other code unchanged.
std::string DBKindOfCode(const std::string& code);

}  // namespace tessaport
