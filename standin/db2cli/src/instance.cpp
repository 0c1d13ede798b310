/*
 * Keeps the instance folder on disk: it finds the home folder, checks database and alias names,
 * and maps them to catalogue and per-schema SQLite file paths. It creates and drops databases,
 * stores users with salted PBKDF2-HMAC-SHA256 hashes, and turns SQLite failures into DbError
 * values carrying DB2 SQLSTATEs, codes and message texts. createDatabase writes the catalogue
 * tables and seed rows in one transaction. addUser and setVersion reopen that file through
 * openCatalog, which refuses a database whose catalogue file is absent. checkPassword instead
 * reads an already attached catalogue through a schema alias its caller gives. Extra aliases are
 * small files under home/aliases, each holding a database name, which databaseOfAlias reads back.
 */
#include "instance.hpp"

#include <fstream>

#include <dlfcn.h>
#include <nettle/pbkdf2.h>

#include <cctype>
#include <cstdlib>
#include <random>
#include <set>

#include "text.hpp"

namespace db2standin {

namespace fs = std::filesystem;

namespace {

// Iteration count written with each new user. checkPassword reads the count stored in the user's
// row, so a change here affects only users added afterwards.
constexpr unsigned kIterations = 10000;

// Lower-case hex, two characters per byte, high nibble first: the byte 0xA5 becomes "a5" and n
// bytes become 2n characters.
std::string hex(const unsigned char* p, std::size_t n) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string r;
  for (std::size_t i = 0; i < n; ++i) {
    r.push_back(digits[p[i] >> 4]);
    r.push_back(digits[p[i] & 15]);
  }
  return r;
}

// PBKDF2 with HMAC-SHA256 from nettle, giving 32 bytes returned as 64 hex characters. The salt's
// text bytes (its hex form, not the decoded bytes) are the PBKDF2 salt, so addUser and
// checkPassword must pass the same stored text.
std::string hashPassword(std::string_view password, const std::string& salt, unsigned iterations) {
  unsigned char out[32];
  pbkdf2_hmac_sha256(password.size(), reinterpret_cast<const uint8_t*>(password.data()), iterations, salt.size(),
                     reinterpret_cast<const uint8_t*>(salt.data()), sizeof out, out);
  return hex(out, sizeof out);
}

// 16 bytes from std::random_device, hex-encoded to 32 characters; this text is both stored in
// AUTHUSERS.SALT and fed to hashPassword.
std::string newSalt() {
  std::random_device rd;
  unsigned char b[16];
  for (auto& x : b) x = static_cast<unsigned char>(rd());
  return hex(b, sizeof b);
}

// Catalogue schema run by createDatabase inside its transaction. SYSDUMMY1 gets its single 'Y' row
// here, AUTHUSERS holds each user's salt, hash and iteration count, and the closing views show
// TABLES, COLUMNS, INDEXES and SYSSCHEMATA under other column names (TABNAME as NAME, TABSCHEMA as
// CREATOR and so on).
const char* const kCatalogDdl = R"SQL(
CREATE TABLE SYSDUMMY1 (IBMREQD CHAR(1));
INSERT INTO SYSDUMMY1 VALUES ('Y');
CREATE TABLE SYSVERSIONS (VERSIONNUMBER INTEGER, VERSION_TIMESTAMP TIMESTAMP, AUTHID VARCHAR(128),
  VERSIONBUILDLEVEL VARCHAR(255));
CREATE TABLE SYSSCHEMATA (NAME VARCHAR(128) PRIMARY KEY, OWNER VARCHAR(128), OWNERTYPE CHAR(1), DEFINER VARCHAR(128),
  CREATE_TIME TIMESTAMP, REMARKS VARCHAR(254));
CREATE TABLE TABLES (TABSCHEMA VARCHAR(128), TABNAME VARCHAR(128), OWNER VARCHAR(128), TYPE CHAR(1),
  COLCOUNT SMALLINT, REMARKS VARCHAR(254), PRIMARY KEY (TABSCHEMA, TABNAME));
CREATE TABLE COLUMNS (TABSCHEMA VARCHAR(128), TABNAME VARCHAR(128), COLNAME VARCHAR(128), COLNO SMALLINT,
  TYPESCHEMA VARCHAR(128), TYPENAME VARCHAR(128), LENGTH INTEGER, SCALE SMALLINT, "DEFAULT" VARCHAR(254),
  NULLS CHAR(1), KEYSEQ SMALLINT, IDENTITY CHAR(1), GENERATED CHAR(1), REMARKS VARCHAR(254),
  ODBC_TYPE SMALLINT, ODBC_TYPENAME VARCHAR(128), ODBC_SIZE INTEGER, ODBC_BUFLEN INTEGER, ODBC_DIGITS SMALLINT,
  ODBC_RADIX SMALLINT, ODBC_VERBOSE SMALLINT, ODBC_SUB SMALLINT, ODBC_OCTETS INTEGER,
  PRIMARY KEY (TABSCHEMA, TABNAME, COLNAME));
CREATE TABLE INDEXES (INDSCHEMA VARCHAR(128), INDNAME VARCHAR(128), TABSCHEMA VARCHAR(128), TABNAME VARCHAR(128),
  UNIQUERULE CHAR(1), COLNAMES VARCHAR(640), COLCOUNT SMALLINT, INDEXTYPE VARCHAR(4));
CREATE TABLE INDEXCOLUSE (INDSCHEMA VARCHAR(128), INDNAME VARCHAR(128), COLNAME VARCHAR(128), COLSEQ SMALLINT,
  COLORDER CHAR(1));
CREATE INDEX INDEXES_BY_TABLE ON INDEXES (TABSCHEMA, TABNAME);
CREATE INDEX INDEXCOLUSE_BY_INDEX ON INDEXCOLUSE (INDSCHEMA, INDNAME);
CREATE TABLE IDENTITYCOLS (TABSCHEMA VARCHAR(128), TABNAME VARCHAR(128), COLNAME VARCHAR(128), START BIGINT,
  INCREMENT BIGINT, ALWAYS CHAR(1), PRIMARY KEY (TABSCHEMA, TABNAME, COLNAME));
CREATE TABLE GENERATEDCOLS (TABSCHEMA VARCHAR(128), TABNAME VARCHAR(128), COLNAME VARCHAR(128), KIND CHAR(1),
  ALWAYS CHAR(1), PRIMARY KEY (TABSCHEMA, TABNAME, COLNAME));
CREATE TABLE AUTHUSERS (USERNAME VARCHAR(128) PRIMARY KEY, SALT VARCHAR(64), HASH VARCHAR(128), ITERATIONS INTEGER);
CREATE VIEW SCHEMATA AS SELECT NAME AS SCHEMANAME, OWNER, OWNERTYPE, DEFINER, CREATE_TIME, REMARKS FROM SYSSCHEMATA;
CREATE VIEW SYSTABLES AS SELECT TABNAME AS NAME, TABSCHEMA AS CREATOR, TYPE, COLCOUNT, REMARKS FROM TABLES;
CREATE VIEW SYSCOLUMNS AS SELECT COLNAME AS NAME, TABNAME AS TBNAME, TABSCHEMA AS TBCREATOR, COLNO,
  TYPENAME AS COLTYPE, LENGTH, SCALE, NULLS, "DEFAULT", KEYSEQ FROM COLUMNS;
CREATE VIEW SYSINDEXES AS SELECT INDNAME AS NAME, INDSCHEMA AS CREATOR, TABNAME AS TBNAME, TABSCHEMA AS TBCREATOR,
  UNIQUERULE, COLCOUNT, COLNAMES FROM INDEXES;
)SQL";

// Schema names seeded into SYSSCHEMATA at creation and matched by isSystemSchema. Being a
// std::set, iteration yields them in sorted order.
const std::set<std::string>& systemSchemas() {
  static const std::set<std::string> s = {"SYSIBM", "SYSCAT", "SYSFUN", "SYSPROC", "SYSSTAT", "SYSTOOLS", "NULLID", "SYSIBMADM"};
  return s;
}

// Opens an existing catalogue read-write without SQLITE_OPEN_CREATE, so a file that vanished after
// the check gives an error rather than an empty database. DbPtr takes the handle before rc is
// tested because SQLite can return a handle even when opening fails, and that handle still has to
// be closed.
DbPtr openCatalog(const fs::path& home, const std::string& db) {
  if (!databaseExists(home, db)) throw unknownDatabase(db);
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(catalogFile(home, db).c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  DbPtr p(raw);
  if (rc != SQLITE_OK) throw DbError("HY000", -902, "SQL0902C A system error occurred: " + std::string(sqlite3_errstr(rc)));
  // Waits up to 10 seconds on a locked file before SQLite reports SQLITE_BUSY.
  sqlite3_busy_timeout(raw, 10000);
  return p;
}

}  // namespace

fs::path instanceHome() {
  // A set, non-empty DB2_STANDIN_HOME wins outright; an empty value counts as unset.
  if (const char* env = std::getenv("DB2_STANDIN_HOME"); env && *env) return fs::path(env);
  Dl_info info{};
  // dladdr on this function finds the file of the library or program that contains it; two levels
  // up plus "instance" gives the home, e.g. /opt/x/lib/libdb2.so resolves to /opt/x/instance. If
  // dladdr or path resolution fails, the working directory is used.
  if (dladdr(reinterpret_cast<void*>(&instanceHome), &info) && info.dli_fname) {
    std::error_code ec;
    fs::path self = fs::weakly_canonical(fs::path(info.dli_fname), ec);
    if (!ec && self.has_parent_path()) return self.parent_path().parent_path() / "instance";
  }
  return fs::current_path() / "instance";
}

std::string databaseName(std::string_view name) {
  // Trims, upper-cases, then accepts 1 to 64 characters of letters, digits, _, @, # and $: "
  // sample " yields "SAMPLE", while "my-db" throws unknownDatabase("MY-DB").
  std::string up = upper(trim(name));
  bool ok = !up.empty() && up.size() <= 64;
  for (char c : up) ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '#' || c == '$');
  if (!ok) throw unknownDatabase(up);
  return up;
}

fs::path databaseDir(const fs::path& home, const std::string& db) { return home / db; }
fs::path catalogFile(const fs::path& home, const std::string& db) { return home / db / "catalog.sqlite"; }

// Makes a file name from a schema name: letters, digits and underscore stay, and every other byte
// becomes % plus two upper-case hex digits, so "A.B" maps to schema_A%2EB.sqlite. Distinct names
// give distinct files, and no slash can reach the path.
fs::path schemaFile(const fs::path& home, const std::string& db, const std::string& schema) {
  std::string name = "schema_";
  static constexpr char digits[] = "0123456789ABCDEF";
  for (unsigned char c : schema) {
    if (std::isalnum(c) || c == '_') {
      name.push_back(static_cast<char>(c));
    } else {
      name.push_back('%');
      name.push_back(digits[c >> 4]);
      name.push_back(digits[c & 15]);
    }
  }
  return home / db / (name + ".sqlite");
}

// A database exists exactly when its catalogue file does. The error_code overload keeps a
// filesystem error from throwing; such an error reads as absent.
bool databaseExists(const fs::path& home, const std::string& db) {
  std::error_code ec;
  return fs::exists(catalogFile(home, db), ec);
}

// Upper-cases first, so "sysibm" matches SYSIBM.
bool isSystemSchema(const std::string& schema) { return systemSchemas().count(upper(schema)) > 0; }

DbError unknownDatabase(const std::string& name) {
  return DbError("08001", -1013,
                 "SQL1013N The database alias name or database name \"" + name + "\" could not be found.  SQLSTATE=42705");
}

DbError securityFailure() {
  return DbError("08001", -30082,
                 "SQL30082N Security processing failed with reason \"24\" (\"USERNAME AND/OR PASSWORD INVALID\").  "
                 "SQLSTATE=08001");
}

// Runs every statement in sql. On failure it prefers SQLite's own message and falls back to the
// generic text for rc, freeing err before throwing.
void exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    throw DbError("HY000", -901, "SQL0901N The SQL statement failed: " + msg + "  SQLSTATE=58004");
  }
}

StmtPtr prepareRaw(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* st = nullptr;
  // Only the first statement is compiled, since the tail pointer is null. Failures go to
  // sqliteError with preparing set, so any unclassified error reads as a syntax error. Text
  // holding no statement yields a null StmtPtr with SQLITE_OK.
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &st, nullptr);
  if (rc != SQLITE_OK) throw sqliteError(db, rc, true);
  return StmtPtr(st);
}

DbError sqliteError(sqlite3* db, int rc, bool preparing) {
  std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  int ext = db ? sqlite3_extended_errcode(db) : rc;
  // Text after prefix, or empty when msg does not start with it; an empty remainder also makes the
  // check below fall through.
  auto after = [&](std::string_view prefix) -> std::string {
    return msg.compare(0, prefix.size(), prefix) == 0 ? msg.substr(prefix.size()) : std::string();
  };
  // A message that already carries SQL0438N is passed on whole, with the SQLSTATE read from the
  // text after "SQLSTATE=": "... SQLSTATE=75000" gives state 75000, and no marker gives HY000.
  if (msg.rfind("SQL0438N", 0) == 0) {
    const auto state = msg.rfind("SQLSTATE=");
    return DbError(state == std::string::npos ? "HY000" : msg.substr(state + 9), -438, msg);
  }
  if (auto t = after("no such table: "); !t.empty())
    return DbError("42S02", -204, "SQL0204N  \"" + t + "\" is an undefined name.  SQLSTATE=42704");
  if (auto t = after("no such view: "); !t.empty())
    return DbError("42S02", -204, "SQL0204N  \"" + t + "\" is an undefined name.  SQLSTATE=42704");
  if (auto t = after("no such index: "); !t.empty())
    return DbError("42S12", -204, "SQL0204N  \"" + t + "\" is an undefined name.  SQLSTATE=42704");
  if (auto t = after("unknown database "); !t.empty())
    return DbError("42S02", -204, "SQL0204N  \"" + t + "\" is an undefined name.  SQLSTATE=42704");
  if (auto t = after("no such column: "); !t.empty())
    return DbError("42S22", -206, "SQL0206N  \"" + t + "\" is not valid in the context where it is used.  SQLSTATE=42703");
  if (msg.find("already exists") != std::string::npos)
    return DbError("42S01", -601, "SQL0601N  The name of the object to be created is identical to an existing name: " + msg +
                                      "  SQLSTATE=42710");
  // The low byte of rc is the primary result code; the constraint kind comes from the connection's
  // extended code, i.e. its most recent error. Name-based checks above run first, so "already
  // exists" wins over a constraint code.
  if ((rc & 0xFF) == SQLITE_CONSTRAINT) {
    if (ext == SQLITE_CONSTRAINT_NOTNULL)
      return DbError("23502", -407, "SQL0407N  Assignment of a NULL value to a NOT NULL column is not allowed: " + msg +
                                        "  SQLSTATE=23502");
    if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY)
      return DbError("23505", -803, "SQL0803N  One or more values in the INSERT or UPDATE statement are not valid because "
                                    "they would produce duplicate rows: " + msg + "  SQLSTATE=23505");
    if (ext == SQLITE_CONSTRAINT_FOREIGNKEY)
      return DbError("23503", -530, "SQL0530N  The value of a foreign key is not equal to any value of the parent key: " +
                                        msg + "  SQLSTATE=23503");
    return DbError("23513", -545, "SQL0545N  The requested operation is not allowed because a row does not satisfy the "
                                  "check constraint: " + msg + "  SQLSTATE=23513");
  }
  // Lock contention maps to SQL0911N, the deadlock-or-timeout rollback message.
  if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED)
    return DbError("40001", -911, "SQL0911N  The current transaction has been rolled back because of a deadlock or "
                                  "timeout: " + msg + "  SQLSTATE=40001");
  if ((rc & 0xFF) == SQLITE_INTERRUPT) return DbError("HY008", -952, "SQL0952N  Processing was cancelled.  SQLSTATE=57014");
  // Every prepare failure and a plain SQLITE_ERROR at run time become SQL0104N syntax errors;
  // anything left is SQL0901N.
  if (preparing || (rc & 0xFF) == SQLITE_ERROR)
    return DbError("42601", -104, "SQL0104N  " + msg + "  SQLSTATE=42601");
  return DbError("HY000", -901, "SQL0901N  The SQL statement failed: " + msg + "  SQLSTATE=58004");
}

void createDatabase(const fs::path& home, std::string_view name) {
  std::string db = databaseName(name);
  // The name is validated and normalised before the existence test, so "sample" and "SAMPLE" name
  // the same folder.
  if (databaseExists(home, db))
    throw DbError("42710", -1005, "SQL1005N The database alias \"" + db + "\" already exists.");
  fs::create_directories(databaseDir(home, db));
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(catalogFile(home, db).c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  DbPtr p(raw);
  if (rc != SQLITE_OK) throw DbError("HY000", -902, "SQL0902C Cannot create the database: " + std::string(sqlite3_errstr(rc)));
  // The tables, the version row and the system schema rows are committed together; a throw before
  // COMMIT closes the handle with the transaction open, and SQLite discards that work.
  exec(raw, "BEGIN");
  exec(raw, kCatalogDdl);
  exec(raw, "INSERT INTO SYSVERSIONS VALUES (" + std::to_string(kDefaultVersionNumber) +
                ", strftime('%Y-%m-%d %H:%M:%f000', 'now'), 'DB2INST1', 'db2standin')");
  // One row per system schema, owned by SYSIBM with owner type 'S'; the name goes in through
  // quoteLiteral.
  for (const auto& s : systemSchemas())
    exec(raw, "INSERT INTO SYSSCHEMATA VALUES (" + quoteLiteral(s) + ", 'SYSIBM', 'S', 'SYSIBM', "
              "strftime('%Y-%m-%d %H:%M:%f000', 'now'), NULL)");
  exec(raw, "COMMIT");
}

void dropDatabase(const fs::path& home, std::string_view name) {
  std::string db = databaseName(name);
  if (!databaseExists(home, db)) throw unknownDatabase(db);
  // Deletes the whole database folder: the catalogue and every schema file.
  fs::remove_all(databaseDir(home, db));
}

void addUser(const fs::path& home, std::string_view dbName, std::string_view user, std::string_view password) {
  std::string db = databaseName(dbName);
  auto cat = openCatalog(home, db);
  // The user name is trimmed and upper-cased, so "alice " and "ALICE" are one user. INSERT OR
  // REPLACE with a fresh salt means adding an existing user again replaces its password.
  std::string u = upper(trim(user));
  if (u.empty()) throw DbError("28000", -30082, "SQL30082N The user name is empty.");
  std::string salt = newSalt();
  auto st = prepareRaw(cat.get(), "INSERT OR REPLACE INTO AUTHUSERS VALUES (?1, ?2, ?3, ?4)");
  std::string h = hashPassword(password, salt, kIterations);
  sqlite3_bind_text(st.get(), 1, u.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st.get(), 2, salt.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st.get(), 3, h.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(st.get(), 4, static_cast<int>(kIterations));
  if (int rc = sqlite3_step(st.get()); rc != SQLITE_DONE) throw sqliteError(cat.get(), rc, false);
}

namespace {

// One file per extra alias, holding the database's name.
fs::path aliasFile(const fs::path& home, const std::string& alias) { return home / "aliases" / alias; }

}  // namespace

// "CATALOG DATABASE command": the alias must not name a database or another
// alias already (SQL1005N); the database must exist.
void catalogDatabase(const fs::path& home, std::string_view dbName, std::string_view aliasName) {
  // Both names go through databaseName, so an alias follows the same character and length rules as
  // a database name.
  const std::string db = databaseName(dbName);
  const std::string alias = databaseName(aliasName);
  if (!databaseExists(home, db)) throw unknownDatabase(db);
  std::error_code ec;
  // The alias may match neither a real database folder nor an existing alias file.
  if (databaseExists(home, alias) || fs::exists(aliasFile(home, alias), ec))
    throw DbError("42710", -1005, "SQL1005N The database alias \"" + alias + "\" already exists.");
  fs::create_directories(aliasFile(home, alias).parent_path());
  // The file holds only the database name with no newline; databaseOfAlias reads its first line.
  std::ofstream(aliasFile(home, alias)) << db;
}

void uncatalogDatabase(const fs::path& home, std::string_view aliasName) {
  const std::string alias = databaseName(aliasName);
  std::error_code ec;
  // Only alias files can be removed; a database's own name has no such file, so uncataloguing it
  // reports unknownDatabase.
  if (!fs::remove(aliasFile(home, alias), ec)) throw unknownDatabase(alias);
}

std::string databaseOfAlias(const fs::path& home, std::string_view aliasName) {
  const std::string alias = databaseName(aliasName);
  std::ifstream file(aliasFile(home, alias));
  std::string db;
  // A missing, unreadable or empty alias file makes the alias stand for itself: "SAMPLE" with no
  // file gives "SAMPLE". Whether that database exists is not checked here.
  if (file && std::getline(file, db) && !db.empty()) return db;
  return alias;
}

void setVersion(const fs::path& home, std::string_view dbName, long long versionNumber) {
  // The name is normalised, and openCatalog throws unknownDatabase when the catalogue file is
  // absent.
  auto cat = openCatalog(home, databaseName(dbName));
  // An upgrade (or a move to another level) adds a row; the older rows stay,
  // as they do in SYSIBM.SYSVERSIONS.
  exec(cat.get(), "INSERT INTO SYSVERSIONS VALUES (" + std::to_string(versionNumber) +
                      ", strftime('%Y-%m-%d %H:%M:%f000', 'now'), 'DB2INST1', 'db2standin')");
}

void checkPassword(sqlite3* db, const std::string& alias, std::string_view user, std::string_view password) {
  // Reads the users of the catalogue attached under alias. The name is normalised the same way as
  // in addUser.
  auto st = prepareRaw(db, "SELECT SALT, HASH, ITERATIONS FROM " + quoteIdent(alias) + ".AUTHUSERS WHERE USERNAME = ?1");
  std::string u = upper(trim(user));
  sqlite3_bind_text(st.get(), 1, u.c_str(), -1, SQLITE_TRANSIENT);
  // Unknown user and wrong password give the same securityFailure, so the error does not tell
  // which one failed.
  if (sqlite3_step(st.get()) != SQLITE_ROW) throw securityFailure();
  std::string salt = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
  std::string hash = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1));
  auto iterations = static_cast<unsigned>(sqlite3_column_int(st.get(), 2));
  // Hashes with the salt and iteration count stored in the row, so users added under an older
  // kIterations still match.
  if (hashPassword(password, salt, iterations) != hash) throw securityFailure();
}

}  // namespace db2standin
