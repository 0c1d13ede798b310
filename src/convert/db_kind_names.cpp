/*
 * Maps between provider names, database kind names and short kind codes. Provider names are
 * matched by substring without regard to letter case. Kinds and codes are matched exactly. Unknown
 * input passes through unchanged.
 */
#include "convert/db_kind_names.h"

#include <string_view>
#include <utility>

#include "platform/strings.h"

namespace tessaport {

std::string DBKindOfProvider(const std::string& providerName) {
    // Array order settles overlaps, because the loop returns on the first substring the
    // lower-cased name contains.
    static constexpr std::pair<std::string_view, std::string_view> kKinds[] = {
        {"postgres", "Postgres"}, {"sql server", "MsSql"}, {"mysql", "Mysql"}, {"sqlite", "Sqlite"}, {"dbf", "DBF"}};
    const std::string lower = LowerCase(providerName);
    for (const auto& [part, kind] : kKinds) {
        if (lower.find(part) != std::string::npos) return std::string(kind);
    }
    return providerName;
}

std::string ProviderOfDBKind(const std::string& kind) {
    // Exact, case-sensitive comparisons: "mssql" comes back as "mssql".
    if (kind == "MsSql") return "SQL Server";
    if (kind == "Mysql") return "MySQL";
    if (kind == "Postgres") return "PostgreSQL";
    if (kind == "Sqlite") return "SQLite";
    return kind;
}

std::string DBKindOfCode(const std::string& code) {
    if (code == "My") return "Mysql";
    if (code == "Ora") return "Oracle";
    if (code == "PG") return "Postgres";
    if (code == "Sql") return "MsSql";
    if (code == "Mdb") return "Access";
    return code;
}

}  // namespace tessaport
