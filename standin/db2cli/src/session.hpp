// A connection to one database of the instance: one SQLite connection with
// every schema file attached under its schema name (the current schema
// first, so unqualified names resolve to it), the catalogue as SYSIBM.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert.hpp"
#include "instance.hpp"
#include "sqltext.hpp"

namespace db2standin {

class Session {
 public:
  static std::unique_ptr<Session> connect(const std::filesystem::path& home, std::string_view database,
                                          std::string_view user, std::string_view password);
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  sqlite3* db() const { return db_.get(); }
  const std::string& database() const { return database_; }
  const std::string& user() const { return user_; }
  const std::string& schema() const { return schema_; }

  struct Prepared {
    StmtPtr stmt;  // null for statements handled here (SET SCHEMA, COMMIT, ...)
    Rewritten info;
  };
  // Rewrites and prepares one DB2 statement. Throws DbError.
  Prepared prepare(std::string_view db2sql);
  // Prepares SQLite text as it is (catalogue functions). Throws DbError.
  StmtPtr prepareNative(std::string_view sql);
  // Runs a prepared statement up to its first row. Returns true when a row is
  // available. DDL also updates the catalogue. Throws DbError.
  bool execute(Prepared& p);
  // Next row: true when one is available. Throws DbError.
  bool step(sqlite3_stmt* st);
  long long changes() const;

  void setAutocommit(bool on);
  bool autocommit() const { return autocommit_; }
  void commit();
  void rollback();

  long long versionNumber();
  std::string dbmsVersion();  // "11.05.0800"
  void refreshCatalogue();

  // Result column description of a prepared or executed statement.
  std::vector<ColumnInfo> describe(sqlite3_stmt* st, bool afterStep) const;

 private:
  void attachAll();
  void attach(const std::string& schema);
  void ensureSchema(const std::string& schema);
  void setSchema(const std::string& schema);
  void beginIfNeeded();
  void runDdl(Prepared& p);

  std::filesystem::path home_;
  std::string database_;
  std::string user_;
  std::string schema_;
  DbPtr db_;
  bool autocommit_ = true;
  std::vector<std::string> attached_;  // user schemas, in attach order
};

}  // namespace db2standin
