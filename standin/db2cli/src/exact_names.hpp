// Delimited identifiers name objects exactly, as on DB2; SQLite would match
// them in any letter case.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace db2standin {

// While alive, records the catalogued names (schemas, tables, columns) that
// the statements SQLite prepares on the connection refer to.
class ReferencedNames {
 public:
  explicit ReferencedNames(sqlite3* db);
  ~ReferencedNames();
  ReferencedNames(const ReferencedNames&) = delete;
  ReferencedNames& operator=(const ReferencedNames&) = delete;

  // Throws DbError (SQL0204N or SQL0206N, naming the identifier as given) when
  // a delimited identifier of the DB2 text matches a referenced name only in
  // another letter case.
  void requireExactCase(std::string_view db2sql) const;

 private:
  static int record(void* self, int action, const char* a, const char* b, const char* database, const char*);

  sqlite3* db_;
  std::vector<std::string> objects_;  // schemas and tables
  std::vector<std::string> columns_;
};

}  // namespace db2standin
