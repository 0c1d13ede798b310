/*
 * Maps database kind names to class-name codes, registry class names and provider names; any name
 * containing "sqlite" becomes "Sqlite".
 */
#include "db/db_kinds.h"

#include "platform/strings.h"

namespace tessaport {

std::string KindCode(const std::string& name) {
    return ContainsText(name, "sqlite") ? "Sqlite" : name;
}

std::string QualifiedClassName(const std::string& name, const std::string& role) {
    const std::string kind = KindCode(name);
    return "U" + kind + role + ".T" + kind + role;
}

std::string ProviderName(const std::string& kind) {
    // Only the SQLite code is respelled; other kinds pass through.
    return kind == "Sqlite" ? "SQLite" : kind;
}

}  // namespace tessaport
