// The instance folder: databases, their users and their catalogue files.
//
// Layout: <home>/<DATABASE>/catalog.sqlite holds the catalogue (attached as
// schema SYSIBM: SYSDUMMY1, SYSVERSIONS, SYSSCHEMATA, TABLES, COLUMNS,
// INDEXES, INDEXCOLUSE, the identity columns and the users with salted
// password hashes); <home>/<DATABASE>/schema_<NAME>.sqlite holds the tables
// of one schema.
#pragma once

#include <sqlite3.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace db2standin {

// An error as the API reports it: SQLSTATE, native error code and message.
class DbError : public std::exception {
 public:
  DbError(std::string state, int native, std::string message)
      : state_(std::move(state)), native_(native), message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& state() const { return state_; }
  int native() const { return native_; }
  const std::string& message() const { return message_; }

 private:
  std::string state_;
  int native_;
  std::string message_;
};

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
  void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

constexpr long long kDefaultVersionNumber = 11050800;  // DB2 11.5.8

// $DB2_STANDIN_HOME, else the folder "instance" beside the folder holding
// this library or program (lib/../instance, bin/../instance).
std::filesystem::path instanceHome();

// Upper-case database name; throws the "could not be found" error when the
// name cannot be a database name.
std::string databaseName(std::string_view name);
std::filesystem::path databaseDir(const std::filesystem::path& home, const std::string& db);
std::filesystem::path catalogFile(const std::filesystem::path& home, const std::string& db);
std::filesystem::path schemaFile(const std::filesystem::path& home, const std::string& db, const std::string& schema);
bool databaseExists(const std::filesystem::path& home, const std::string& db);
bool isSystemSchema(const std::string& schema);

DbError unknownDatabase(const std::string& name);
DbError securityFailure();

void createDatabase(const std::filesystem::path& home, std::string_view name);
void dropDatabase(const std::filesystem::path& home, std::string_view name);
void addUser(const std::filesystem::path& home, std::string_view db, std::string_view user, std::string_view password);
void setVersion(const std::filesystem::path& home, std::string_view db, long long versionNumber);
// The system database directory's extra entries: "CATALOG DATABASE database
// AS alias" and "UNCATALOG DATABASE alias". A database is catalogued under
// its own name when it is created.
void catalogDatabase(const std::filesystem::path& home, std::string_view db, std::string_view alias);
void uncatalogDatabase(const std::filesystem::path& home, std::string_view alias);
// The database an alias names: the database of that name, or the one it was
// catalogued for.
std::string databaseOfAlias(const std::filesystem::path& home, std::string_view alias);
// Throws securityFailure() when the user is unknown or the password wrong.
void checkPassword(sqlite3* catalog, const std::string& schemaAlias, std::string_view user, std::string_view password);

// Helpers over raw SQLite.
void exec(sqlite3* db, const std::string& sql);
StmtPtr prepareRaw(sqlite3* db, std::string_view sql);
DbError sqliteError(sqlite3* db, int rc, bool preparing);

}  // namespace db2standin
