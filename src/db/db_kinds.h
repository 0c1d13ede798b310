#pragma once

#include <string>

namespace tessaport {

// "Sqlite" for any name containing "sqlite" in any letter case, otherwise
// the name unchanged; applies to kinds and to provider names alike.
std::string KindCode(const std::string& name);
// "U" + KindCode + role + "." + "T" + KindCode + role, e.g.
// "UDB2DBHelper.TDB2DBHelper".
std::string QualifiedClassName(const std::string& name, const std::string& role);
// The provider name of the database-access layer for a kind.
std::string ProviderName(const std::string& kind);

}  // namespace tessaport
