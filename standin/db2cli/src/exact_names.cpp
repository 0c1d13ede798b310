#include "exact_names.hpp"

#include <algorithm>

#include "instance.hpp"
#include "sqltext.hpp"

namespace db2standin {

namespace {

bool sameIgnoringCase(const std::string& a, const std::string& b) { return sqlite3_stricmp(a.c_str(), b.c_str()) == 0; }

// Of the names, whether one is the identifier exactly (false) or only in
// another letter case (true).
bool onlyInAnotherCase(const std::vector<std::string>& names, const std::string& id) {
  bool caseless = false;
  for (const auto& n : names) {
    if (n == id) return false;
    caseless = caseless || sameIgnoringCase(n, id);
  }
  return caseless;
}

void add(std::vector<std::string>& names, const char* name) {
  if (name && std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
}

}  // namespace

ReferencedNames::ReferencedNames(sqlite3* db) : db_(db) { sqlite3_set_authorizer(db_, &ReferencedNames::record, this); }

ReferencedNames::~ReferencedNames() { sqlite3_set_authorizer(db_, nullptr, nullptr); }

int ReferencedNames::record(void* self, int action, const char* a, const char* b, const char* database, const char*) {
  auto& names = *static_cast<ReferencedNames*>(self);
  switch (action) {
    case SQLITE_READ:
    case SQLITE_UPDATE:
      add(names.columns_, b);
      [[fallthrough]];
    case SQLITE_INSERT:
    case SQLITE_DELETE:
      add(names.objects_, a);
      add(names.objects_, database);
      break;
    default:
      break;
  }
  return SQLITE_OK;
}

// "Identifiers" (Db2 SQL reference): an ordinary identifier is folded to upper
// case, a delimited one is not, so "orders" and ORDERS are different names.
// A delimited identifier right after AS defines a name (an alias) rather than
// referring to a catalogued one; it and later uses of it are left alone.
void ReferencedNames::requireExactCase(std::string_view db2sql) const {
  const auto tokens = tokenize(db2sql);
  const auto definesAlias = [&](std::size_t i) {
    return i > 0 && tokens[i - 1].kind == TokKind::Word && sameIgnoringCase(tokens[i - 1].text, "AS");
  };
  std::vector<std::string> aliases;
  for (std::size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].kind == TokKind::Quoted && definesAlias(i)) aliases.push_back(identValue(tokens[i]));
  for (const auto& token : tokens) {
    if (token.kind != TokKind::Quoted) continue;
    const std::string id = identValue(token);
    if (std::find(aliases.begin(), aliases.end(), id) != aliases.end()) continue;
    if (onlyInAnotherCase(objects_, id))
      throw DbError("42S02", -204, "SQL0204N  \"" + id + "\" is an undefined name.  SQLSTATE=42704");
    if (onlyInAnotherCase(columns_, id))
      throw DbError("42S22", -206,
                    "SQL0206N  \"" + id + "\" is not valid in the context where it is used.  SQLSTATE=42703");
  }
}

}  // namespace db2standin
