/*
 * Keeps one SQLite connection per client session that stands in for a DB2 database: an in-memory
 * main database with each schema file and the SYSIBM catalogue file attached to it. connect checks
 * the password on a separate catalogue connection, then opens the in-memory connection, registers
 * SQL functions and aggregates and attaches every catalogued schema. prepare rewrites DB2 text
 * into SQLite text and compiles it, attaching schemas on demand. execute handles special
 * statements itself, opens a transaction when autocommit is off, and runs DDL inside a savepoint
 * that also records identity and generated columns and rebuilds the catalogue tables. The
 * attached_ list and schema_ are shared state: refreshCatalogue walks attached_, and setSchema
 * rebuilds both.
 */
#include "session.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "aggregates.hpp"
#include "exact_names.hpp"
#include "functions.hpp"
#include "text.hpp"

namespace db2standin {

namespace {

// Copies the column's text using its byte count rather than stopping at a NUL, so embedded NULs
// survive; a SQL NULL yields an empty string.
std::string col(sqlite3_stmt* st, int i) {
  auto p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st, i))) : std::string();
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so v may be destroyed right after the call, as
// happens with temporaries such as the "Y"/"N" strings bound below.
void bindText(sqlite3_stmt* st, int i, const std::string& v) {
  sqlite3_bind_text(st, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

// System name of an index that DB2 creates for a key: "SQL" and 15 digits.
std::string systemIndexName(const std::string& schema, const std::string& table, int n) {
  // Hashes the text schema.table#n byte by byte, xor then multiply, so the same table and key
  // number always give the same name across catalogue rebuilds; n is 0 for the primary key and 1,
  // 2, ... for unique constraints.
  unsigned long long h = 1469598103934665603ULL;
  for (char c : schema + "." + table + "#" + std::to_string(n)) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ULL;
  }
  char buf[32];
  // The remainder below 10^15 is zero-padded to 15 digits: a remainder of 42 gives
  // SQL000000000000042.
  std::snprintf(buf, sizeof buf, "SQL%015llu", h % 1000000000000000ULL);
  return buf;
}

// Maps SQLite's keyword defaults, as stored in the declared default text, to the spelling with a
// space; every other default text passes through unchanged.
std::string db2Default(const std::string& d) {
  if (d == "CURRENT_TIMESTAMP") return "CURRENT TIMESTAMP";
  if (d == "CURRENT_DATE") return "CURRENT DATE";
  if (d == "CURRENT_TIME") return "CURRENT TIME";
  return d;
}

}  // namespace

// Resolves an alias to its database, fails if the database has no files, verifies the credentials,
// then builds the session; the catalogue connection is closed when its DbPtr leaves scope, before
// the session's own connection opens.
std::unique_ptr<Session> Session::connect(const std::filesystem::path& home, std::string_view database,
                                          std::string_view user, std::string_view password) {
  const std::string db = databaseOfAlias(home, database);
  if (!databaseExists(home, db)) throw unknownDatabase(databaseName(database));
  {
    // The password is checked on a separate connection so that the catalogue
    // is attached after the user's own schema.
    sqlite3* raw = nullptr;
    // Opened read-write without CREATE, so a missing catalogue file fails here instead of being
    // created empty.
    int rc = sqlite3_open_v2(catalogFile(home, db).c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // DbPtr takes ownership before rc is checked, since sqlite3_open_v2 can hand back a handle
    // even on failure and that handle must still be closed.
    DbPtr cat(raw);
    if (rc != SQLITE_OK) throw unknownDatabase(db);
    // Waits up to ten seconds on a lock held by another connection before reporting busy.
    sqlite3_busy_timeout(raw, 10000);
    checkPassword(raw, "main", user, password);
  }
  auto s = std::make_unique<Session>();
  s->home_ = home;
  s->database_ = db;
  // User names are trimmed and upper-cased; the current schema starts out as the user's own name.
  s->user_ = upper(trim(user));
  s->schema_ = s->user_;
  sqlite3* raw = nullptr;
  // Calls are serialised by the API layer, so SQLite needs no mutex of its own.
  int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  s->db_.reset(raw);
  // The handle was already given to db_, so it is closed even when this throws.
  if (rc != SQLITE_OK) throw DbError("HY001", -902, "SQL0902C Memory allocation failure.");
  sqlite3_busy_timeout(raw, 10000);
  // Turns off SQLite's fallback that treats an unknown double-quoted identifier as a string
  // literal, in both DML and DDL, so "X" always names an identifier.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  // Foreign key enforcement is a per-connection setting in SQLite and is off by default.
  exec(raw, "PRAGMA foreign_keys = ON");
  registerFunctions(raw);
  registerAggregates(raw);
  s->attachAll();
  return s;
}

Session::~Session() = default;

// Each schema lives in its own file, attached under its own name so SQL can qualify tables as
// SCHEMA.TABLE; the name is recorded in attached_ only after the ATTACH statement returns.
void Session::attach(const std::string& schema) {
  exec(db_.get(), "ATTACH DATABASE " + quoteLiteral(schemaFile(home_, database_, schema).string()) + " AS " +
                      quoteIdent(schema));
  attached_.push_back(schema);
}

// The current schema is attached first, then the catalogue as SYSIBM. The IF NOT EXISTS steps
// below bring older catalogue files up to date in place and change nothing on current ones.
void Session::attachAll() {
  attached_.clear();
  attach(schema_);
  exec(db_.get(), "ATTACH DATABASE " + quoteLiteral(catalogFile(home_, database_).string()) + " AS SYSIBM");
  // Catalogues made before generated columns were kept.
  exec(db_.get(), "CREATE TABLE IF NOT EXISTS SYSIBM.GENERATEDCOLS (TABSCHEMA VARCHAR(128), TABNAME VARCHAR(128), "
                  "COLNAME VARCHAR(128), KIND CHAR(1), ALWAYS CHAR(1), PRIMARY KEY (TABSCHEMA, TABNAME, COLNAME))");
  // Catalogues made before the index lists were indexed by table: without
  // these, every SQLStatistics call read the indexes of all tables.
  exec(db_.get(), "CREATE INDEX IF NOT EXISTS SYSIBM.INDEXES_BY_TABLE ON INDEXES (TABSCHEMA, TABNAME); "
                  "CREATE INDEX IF NOT EXISTS SYSIBM.INDEXCOLUSE_BY_INDEX ON INDEXCOLUSE (INDSCHEMA, INDNAME)");
  {
    // Records the current schema in SYSSCHEMATA with the user as owner; INSERT OR IGNORE keeps an
    // existing row, so reconnecting leaves it as it was.
    auto ins = prepareRaw(db_.get(),
                          "INSERT OR IGNORE INTO SYSIBM.SYSSCHEMATA VALUES (?1, ?2, 'U', ?2, "
                          "strftime('%Y-%m-%d %H:%M:%f000', 'now'), NULL)");
    bindText(ins.get(), 1, schema_);
    bindText(ins.get(), 2, user_);
    sqlite3_step(ins.get());
  }
  // Names are collected and the statement finalised before attaching, so no read of SYSSCHEMATA is
  // still open while the ATTACH statements run.
  auto st = prepareRaw(db_.get(), "SELECT NAME FROM SYSIBM.SYSSCHEMATA ORDER BY NAME");
  std::vector<std::string> names;
  while (sqlite3_step(st.get()) == SQLITE_ROW) names.push_back(col(st.get(), 0));
  st.reset();
  for (const auto& n : names) {
    // System schemas and the current schema, which is already attached, are skipped.
    if (isSystemSchema(n) || n == schema_) continue;
    try {
      attach(n);
    } catch (const DbError&) {
      // More schemas than SQLite can attach: the rest stay out of reach.
    }
  }
}

// A schema that is already attached or is a system schema needs nothing. Otherwise it is recorded
// in SYSSCHEMATA and attached, and SQLite refuses ATTACH inside a transaction, hence the check for
// an open unit of work.
void Session::ensureSchema(const std::string& schema) {
  for (const auto& a : attached_) {
    if (a == schema) return;
  }
  if (isSystemSchema(schema)) return;
  if (!sqlite3_get_autocommit(db_.get()))
    throw DbError("25000", -30090, "SQL30090N  Schema \"" + schema + "\" must be created outside a unit of work.  SQLSTATE=25000");
  auto ins = prepareRaw(db_.get(),
                        "INSERT OR IGNORE INTO SYSIBM.SYSSCHEMATA VALUES (?1, ?2, 'U', ?2, "
                        "strftime('%Y-%m-%d %H:%M:%f000', 'now'), NULL)");
  bindText(ins.get(), 1, schema);
  bindText(ins.get(), 2, user_);
  // Unlike in attachAll, a failed insert throws here, so the schema is never attached without its
  // catalogue row.
  if (int rc = sqlite3_step(ins.get()); rc != SQLITE_DONE) throw sqliteError(db_.get(), rc, false);
  attach(schema);
}

// An empty name means the user's own schema. Switching detaches every schema and SYSIBM, then
// attachAll attaches the new current schema first; SQLite refuses DETACH inside a transaction,
// hence the check.
void Session::setSchema(const std::string& schema) {
  std::string target = schema.empty() ? user_ : schema;
  if (target == schema_) return;
  if (!sqlite3_get_autocommit(db_.get()))
    throw DbError("25000", -30090, "SQL30090N  The current schema cannot change inside a unit of work.  SQLSTATE=25000");
  std::vector<std::string> all = attached_;
  // SYSIBM is detached too, so that attachAll can attach it again after the new current schema.
  all.push_back("SYSIBM");
  for (const auto& a : all) exec(db_.get(), "DETACH DATABASE " + quoteIdent(a));
  schema_ = target;
  attachAll();
}

// Compiles SQL exactly as given, without the DB2 rewrite, on the session's connection.
StmtPtr Session::prepareNative(std::string_view sql) { return prepareRaw(db_.get(), sql); }

// Rewrites DB2 text into SQLite text for the current schema, rejects empty or multi-statement
// input, and returns special statements uncompiled for execute to handle. Other statements are
// compiled, with one retry when SQLite names an unknown schema that the catalogue knows.
Session::Prepared Session::prepare(std::string_view db2sql) {
  Prepared p;
  p.info = rewriteDb2(db2sql, schema_, database_);
  if (p.info.statementCount == 0)
    throw DbError("42617", -198, "SQL0198N  The statement string of the PREPARE or EXECUTE IMMEDIATE statement is blank "
                                 "or empty.  SQLSTATE=42617");
  if (p.info.statementCount > 1)
    throw DbError("42601", -104, "SQL0104N  An unexpected token \";\" was found: only one statement can be run at a "
                                 "time.  SQLSTATE=42601");
  if (p.info.kind == StmtKind::Special) return p;
  // A statement that creates an object in a schema gets that schema recorded and attached before
  // compiling, since SQLite cannot resolve a database that is not attached.
  if (!p.info.createdSchema.empty()) ensureSchema(p.info.createdSchema);
  // Only statements that read or change rows name catalogued objects in a way
  // SQLite reports; their delimited identifiers must match exactly.
  std::optional<ReferencedNames> referenced;
  // Only queries and DML whose text contains a double quote pay for the exact-case check of
  // delimited identifiers.
  if ((p.info.kind == StmtKind::Query || p.info.kind == StmtKind::Dml) && db2sql.find('"') != std::string_view::npos)
    referenced.emplace(db_.get());
  // The loop runs at most twice: the second pass happens only when the first failed on an unknown
  // schema found in SYSSCHEMATA.
  for (int attempt = 0;; ++attempt) {
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db_.get(), p.info.sql.data(), static_cast<int>(p.info.sql.size()), &st, &tail);
    p.stmt.reset(st);
    // SQLITE_OK with no statement means the text held only whitespace or comments.
    if (rc == SQLITE_OK && st) break;
    if (rc == SQLITE_OK) throw DbError("42617", -198, "SQL0198N  The statement string is empty.  SQLSTATE=42617");
    std::string msg = sqlite3_errmsg(db_.get());
    // A schema created by another connection since this one attached its files.
    if (attempt == 0 && msg.rfind("unknown database ", 0) == 0 && sqlite3_get_autocommit(db_.get())) {
      std::string name = msg.substr(17);
      auto st2 = prepareRaw(db_.get(), "SELECT NAME FROM SYSIBM.SYSSCHEMATA WHERE UPPER(NAME) = UPPER(?1)");
      bindText(st2.get(), 1, name);
      if (sqlite3_step(st2.get()) == SQLITE_ROW) {
        std::string real = col(st2.get(), 0);
        // Finalised before ensureSchema, which runs its own insert and ATTACH.
        st2.reset();
        ensureSchema(real);
        continue;
      }
    }
    throw sqliteError(db_.get(), rc, true);
  }
  if (referenced) {
    referenced->requireExactCase(db2sql);
    referenced.reset();
  }
  return p;
}

// With autocommit off, the first statement after a commit or rollback opens a transaction;
// sqlite3_get_autocommit reports true exactly when none is open.
void Session::beginIfNeeded() {
  if (!autocommit_ && sqlite3_get_autocommit(db_.get())) exec(db_.get(), "BEGIN");
}

// Returns true for a row and false when done. On error the exception is built from the connection
// before the reset, so its message describes the failed step, and the statement is reset so it can
// run again.
bool Session::step(sqlite3_stmt* st) {
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  auto e = sqliteError(db_.get(), rc, false);
  sqlite3_reset(st);
  throw e;
}

// Rows changed by the most recent INSERT, UPDATE or DELETE on this connection, as SQLite counts
// them.
long long Session::changes() const { return sqlite3_changes64(db_.get()); }

// Returns true when the statement produced a row for the caller to fetch. Special statements are
// handled here and never open a transaction; DDL goes through runDdl; anything else takes its
// first step.
bool Session::execute(Prepared& p) {
  switch (p.info.special) {
    case Special::SetSchema: setSchema(p.info.argument); return false;
    case Special::CreateSchema: ensureSchema(p.info.argument); return false;
    case Special::Commit: commit(); return false;
    case Special::Rollback: rollback(); return false;
    case Special::Ignore: return false;
    case Special::None: break;
  }
  beginIfNeeded();
  if (p.info.kind == StmtKind::Ddl) {
    runDdl(p);
    return false;
  }
  return step(p.stmt.get());
}

// Runs the DDL and its follow-up work inside the savepoint DB2DDL, so a failure in any step undoes
// the table, triggers and catalogue rows together. With no transaction open, the savepoint itself
// starts and ends one.
void Session::runDdl(Prepared& p) {
  sqlite3* db = db_.get();
  exec(db, "SAVEPOINT DB2DDL");
  try {
    while (step(p.stmt.get())) {
    }
    // Reset so the same prepared statement can run again.
    sqlite3_reset(p.stmt.get());
    // Each identity column gets an AFTER INSERT trigger that fills a NULL value from the table's
    // current extreme: MAX plus the increment, or MIN plus a negative increment; an empty table
    // gives the start value. With start 1 and increment 1, inserts into an empty table get 1, then
    // 2, then 3.
    for (const auto& id : p.info.identity) {
      const std::string c = quoteIdent(id.column);
      const std::string t = quoteIdent(p.info.createdTable);
      const std::string agg = id.increment < 0 ? "MIN" : "MAX";
      exec(db, "CREATE TRIGGER " + quoteIdent(p.info.createdSchema) + "." +
                   quoteIdent(p.info.createdTable + "$" + id.column + "$IDENTITY") + " AFTER INSERT ON " + t +
                   " FOR EACH ROW WHEN NEW." + c + " IS NULL BEGIN UPDATE " + t + " SET " + c + " = (SELECT COALESCE(" +
                   agg + "(" + c + ") + (" + std::to_string(id.increment) + "), " + std::to_string(id.start) +
                   ") FROM " + t + ") WHERE ROWID = NEW.ROWID; END");
      // Start, increment and the always flag are stored for refreshCatalogue; OR REPLACE
      // overwrites a row left by an earlier table of the same name.
      auto ins = prepareRaw(db, "INSERT OR REPLACE INTO SYSIBM.IDENTITYCOLS VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
      bindText(ins.get(), 1, p.info.createdSchema);
      bindText(ins.get(), 2, p.info.createdTable);
      bindText(ins.get(), 3, id.column);
      sqlite3_bind_int64(ins.get(), 4, id.start);
      sqlite3_bind_int64(ins.get(), 5, id.increment);
      bindText(ins.get(), 6, id.always ? "Y" : "N");
      if (int rc = sqlite3_step(ins.get()); rc != SQLITE_DONE) throw sqliteError(db, rc, false);
    }
    // Every generated column is recorded in GENERATEDCOLS; only kind 'R' also gets a trigger.
    for (const auto& g : p.info.generated) {
      const std::string c = quoteIdent(g.column);
      const std::string t = quoteIdent(p.info.createdTable);
      if (g.kind == 'R') {
        // A row-change timestamp follows every update of the row's other
        // columns that leaves it alone; numbering an identity after an
        // insert is not such an update.
        std::string others;
        // Lists visible columns only (hidden = 0), so columns SQLite computes itself stay out of
        // the trigger's column list.
        auto names = prepareRaw(db, "SELECT name FROM pragma_table_xinfo(?1, ?2) WHERE hidden = 0");
        bindText(names.get(), 1, p.info.createdTable);
        bindText(names.get(), 2, p.info.createdSchema);
        while (sqlite3_step(names.get()) == SQLITE_ROW) {
          const std::string name = col(names.get(), 0);
          bool skip = name == g.column;
          // Identity columns are left out as well, so the identity trigger's UPDATE does not
          // refresh the timestamp.
          for (const auto& id : p.info.identity) skip = skip || name == id.column;
          if (!skip) others += (others.empty() ? "" : ", ") + quoteIdent(name);
        }
        // The trigger fires on an update of any other column that left the timestamp unchanged (IS
        // treats two NULLs as equal) and sets it to now with six fractional digits; a table with
        // no other columns gets no trigger.
        if (!others.empty())
          exec(db, "CREATE TRIGGER " + quoteIdent(p.info.createdSchema) + "." +
                       quoteIdent(p.info.createdTable + "$" + g.column + "$ROWCHANGE") + " AFTER UPDATE OF " + others +
                       " ON " + t + " FOR EACH ROW WHEN NEW." + c + " IS OLD." + c + " BEGIN UPDATE " + t + " SET " +
                       c + " = strftime('%Y-%m-%d %H:%M:%f000', 'now') WHERE ROWID = NEW.ROWID; END");
      }
      auto ins = prepareRaw(db, "INSERT OR REPLACE INTO SYSIBM.GENERATEDCOLS VALUES (?1, ?2, ?3, ?4, ?5)");
      bindText(ins.get(), 1, p.info.createdSchema);
      bindText(ins.get(), 2, p.info.createdTable);
      bindText(ins.get(), 3, g.column);
      bindText(ins.get(), 4, std::string(1, g.kind));
      bindText(ins.get(), 5, g.always ? "Y" : "N");
      if (int rc = sqlite3_step(ins.get()); rc != SQLITE_DONE) throw sqliteError(db, rc, false);
    }
    // The catalogue is rebuilt inside the savepoint, so a failure there also undoes the DDL.
    refreshCatalogue();
    exec(db, "RELEASE DB2DDL");
  } catch (...) {
    sqlite3_reset(p.stmt.get());
    // ROLLBACK TO keeps the savepoint open, so RELEASE is needed to drop it; errors here are
    // ignored so the original exception is the one rethrown.
    sqlite3_exec(db, "ROLLBACK TO DB2DDL; RELEASE DB2DDL", nullptr, nullptr, nullptr);
    throw;
  }
}

// Turning autocommit on commits an open transaction first; turning it off opens nothing until the
// next statement reaches beginIfNeeded.
void Session::setAutocommit(bool on) {
  if (on && !sqlite3_get_autocommit(db_.get())) commit();
  autocommit_ = on;
}

// Commit and rollback do nothing when no transaction is open.
void Session::commit() {
  if (!sqlite3_get_autocommit(db_.get())) {
    int rc = sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw sqliteError(db_.get(), rc, false);
  }
}

void Session::rollback() {
  if (!sqlite3_get_autocommit(db_.get())) {
    int rc = sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw sqliteError(db_.get(), rc, false);
  }
}

// Falls back to kDefaultVersionNumber when the table has no rows; on equal timestamps the row
// inserted last wins.
long long Session::versionNumber() {
  // "SYSIBM.SYSVERSIONS catalog table": a row per version; the newest counts.
  auto st = prepareRaw(db_.get(), "SELECT VERSIONNUMBER FROM SYSIBM.SYSVERSIONS "
                                  "ORDER BY VERSION_TIMESTAMP DESC, ROWID DESC LIMIT 1");
  return sqlite3_step(st.get()) == SQLITE_ROW ? sqlite3_column_int64(st.get(), 0) : kDefaultVersionNumber;
}

std::string Session::dbmsVersion() {
  long long v = versionNumber();
  char buf[32];
  // Splits the number into two-digit major, two-digit minor and four-digit fix fields: 11050000
  // gives 11.05.0000.
  std::snprintf(buf, sizeof buf, "%02lld.%02lld.%04lld", v / 1000000, (v / 10000) % 100, v % 10000);
  return buf;
}

// Rebuilds TABLES, COLUMNS, INDEXES and INDEXCOLUSE from scratch by reading SQLite's schema of
// every attached schema, then drops identity and generated-column rows whose table is gone. Each
// statement is prepared once and rebound for every object.
void Session::refreshCatalogue() {
  sqlite3* db = db_.get();
  exec(db, "DELETE FROM SYSIBM.TABLES; DELETE FROM SYSIBM.COLUMNS; DELETE FROM SYSIBM.INDEXES; "
           "DELETE FROM SYSIBM.INDEXCOLUSE;");
  auto insTable = prepareRaw(db, "INSERT INTO SYSIBM.TABLES VALUES (?1, ?2, ?3, ?4, ?5, NULL)");
  auto insCol = prepareRaw(db,
                           "INSERT INTO SYSIBM.COLUMNS VALUES (?1, ?2, ?3, ?4, 'SYSIBM', ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                           "?12, NULL, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21)");
  auto insIdx = prepareRaw(db, "INSERT INTO SYSIBM.INDEXES VALUES (?1, ?2, ?1, ?3, ?4, ?5, ?6, 'REG')");
  auto insIdxCol = prepareRaw(db, "INSERT INTO SYSIBM.INDEXCOLUSE VALUES (?1, ?2, ?3, ?4, ?5)");
  auto identity = prepareRaw(db, "SELECT COLNAME, ALWAYS FROM SYSIBM.IDENTITYCOLS WHERE TABSCHEMA = ?1 AND TABNAME = ?2");
  auto generated = prepareRaw(db, "SELECT COLNAME, ALWAYS FROM SYSIBM.GENERATEDCOLS WHERE TABSCHEMA = ?1 AND TABNAME = ?2");
  // table_xinfo: generated columns (hidden 2 and 3) are columns of the table too.
  auto columns = prepareRaw(db, "SELECT cid, name, type, \"notnull\", dflt_value, pk FROM pragma_table_xinfo(?1, ?2) "
                                "WHERE hidden IN (0, 2, 3)");
  auto indexList = prepareRaw(db, "SELECT name, \"unique\", origin FROM pragma_index_list(?1, ?2)");
  auto indexInfo = prepareRaw(db, "SELECT name, \"desc\" FROM pragma_index_xinfo(?1, ?2) WHERE key = 1 ORDER BY seqno");
  // Steps a write statement once and readies it for reuse; clearing the bindings makes any
  // parameter left unbound for the next row NULL.
  auto run = [&](sqlite3_stmt* st) {
    if (int rc = sqlite3_step(st); rc != SQLITE_DONE && rc != SQLITE_ROW) throw sqliteError(db, rc, false);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  };
  for (const auto& schema : attached_) {
    // Tables and views only, excluding SQLite's internal sqlite_ objects; the ! escape makes the
    // underscore literal rather than a wildcard.
    auto objects = prepareRaw(db, "SELECT type, name FROM " + quoteIdent(schema) +
                                      ".sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite!_%' "
                                      "ESCAPE '!' ORDER BY name");
    std::vector<std::pair<std::string, std::string>> objs;
    while (sqlite3_step(objects.get()) == SQLITE_ROW) objs.emplace_back(col(objects.get(), 0), col(objects.get(), 1));
    for (const auto& [type, name] : objs) {
      // Identity and generated-column flags for this table, keyed by column name, where 'Y' means
      // always.
      std::map<std::string, std::string> ident;
      bindText(identity.get(), 1, schema);
      bindText(identity.get(), 2, name);
      while (sqlite3_step(identity.get()) == SQLITE_ROW) ident[col(identity.get(), 0)] = col(identity.get(), 1);
      sqlite3_reset(identity.get());
      std::map<std::string, std::string> other;
      bindText(generated.get(), 1, schema);
      bindText(generated.get(), 2, name);
      while (sqlite3_step(generated.get()) == SQLITE_ROW) other[col(generated.get(), 0)] = col(generated.get(), 1);
      sqlite3_reset(generated.get());
      bindText(columns.get(), 1, name);
      bindText(columns.get(), 2, schema);
      int count = 0;
      std::vector<std::pair<int, std::string>> pk;
      while (sqlite3_step(columns.get()) == SQLITE_ROW) {
        sqlite3_stmt* c = columns.get();
        int cid = sqlite3_column_int(c, 0);
        std::string cname = col(c, 1);
        TypeInfo t = typeFromDeclared(col(c, 2));
        int pkSeq = sqlite3_column_int(c, 5);
        auto id = ident.find(cname);
        // Primary-key and identity columns are reported as not nullable even without a NOT NULL
        // clause.
        bool notNull = sqlite3_column_int(c, 3) != 0 || pkSeq > 0 || id != ident.end();
        if (pkSeq > 0) pk.emplace_back(pkSeq, cname);
        sqlite3_stmt* s = insCol.get();
        bindText(s, 1, schema);
        bindText(s, 2, name);
        bindText(s, 3, cname);
        sqlite3_bind_int(s, 4, cid);
        bindText(s, 5, t.catalogName);
        sqlite3_bind_int64(s, 6, t.db2Length);
        sqlite3_bind_int(s, 7, t.decimalDigits);
        // A missing default stays NULL because the bindings were cleared after the previous row.
        if (sqlite3_column_type(c, 4) != SQLITE_NULL) bindText(s, 8, db2Default(col(c, 4)));
        bindText(s, 9, notNull ? "N" : "Y");
        if (pkSeq > 0) sqlite3_bind_int(s, 10, pkSeq);
        // "SYSCAT.COLUMNS catalog view": IDENTITY is 'Y' for the identity
        // column alone; GENERATED is 'A' (always), 'D' (by default) or blank
        // for every kind of generated column.
        auto gen = other.find(cname);
        // An identity entry takes precedence over a generated-column entry for the same name; a
        // column with neither gets a single blank.
        std::string kind = " ";
        if (id != ident.end()) kind = id->second == "Y" ? "A" : "D";
        else if (gen != other.end()) kind = gen->second == "Y" ? "A" : "D";
        bindText(s, 11, id != ident.end() ? "Y" : "N");
        bindText(s, 12, kind);
        sqlite3_bind_int(s, 13, t.sqlType);
        bindText(s, 14, t.name);
        sqlite3_bind_int64(s, 15, t.columnSize);
        sqlite3_bind_int64(s, 16, t.octetLength);
        // Scale is set only for integer, decimal and timestamp types and a radix of 10 only for
        // numeric types; other columns keep NULL there.
        if (t.family == Family::Integer || t.family == Family::Decimal || t.family == Family::Timestamp) sqlite3_bind_int(s, 17, t.decimalDigits);
        if (t.family == Family::Integer || t.family == Family::Decimal || t.family == Family::DecFloat ||
            t.family == Family::Float)
          sqlite3_bind_int(s, 18, 10);
        sqlite3_bind_int(s, 19, verboseType(t.sqlType));
        if (datetimeSub(t.sqlType)) sqlite3_bind_int(s, 20, datetimeSub(t.sqlType));
        // Octet length is repeated in the last parameter for character and binary types only.
        if (t.family == Family::Char || t.family == Family::WideChar || t.family == Family::Binary) sqlite3_bind_int64(s, 21, t.octetLength);
        run(s);
        ++count;
      }
      sqlite3_reset(columns.get());
      bindText(insTable.get(), 1, schema);
      bindText(insTable.get(), 2, name);
      bindText(insTable.get(), 3, user_);
      bindText(insTable.get(), 4, type == "view" ? "V" : "T");
      sqlite3_bind_int(insTable.get(), 5, count);
      run(insTable.get());
      // Views have no indexes.
      if (type != "table") continue;
      // Indexes: the primary key (an INTEGER key has no separate index in SQLite), unique constraints and created ones.
      bindText(indexList.get(), 1, name);
      bindText(indexList.get(), 2, schema);
      struct Idx { std::string name, rule; std::vector<std::pair<std::string, bool>> cols; };
      std::vector<Idx> idxs;
      // havePk tells whether SQLite listed a primary-key index; unnamed numbers unique constraints
      // so each gets its own system name.
      bool havePk = false;
      int unnamed = 0;
      // rawNames holds SQLite's own index names, parallel to idxs, because reading index columns
      // needs those names while the catalogue shows system names.
      std::vector<std::string> rawNames;
      while (sqlite3_step(indexList.get()) == SQLITE_ROW) {
        std::string origin = col(indexList.get(), 2);
        Idx x;
        rawNames.push_back(col(indexList.get(), 0));
        if (origin == "pk") {
          x.name = systemIndexName(schema, name, 0);
          x.rule = "P";
          havePk = true;
        } else if (origin == "u") {
          x.name = systemIndexName(schema, name, ++unnamed);
          x.rule = "U";
        } else {
          x.name = rawNames.back();
          // Created indexes keep their own name; their rule is U when unique, D otherwise.
          x.rule = sqlite3_column_int(indexList.get(), 1) ? "U" : "D";
        }
        idxs.push_back(std::move(x));
      }
      sqlite3_reset(indexList.get());
      for (std::size_t k = 0; k < idxs.size(); ++k) {
        bindText(indexInfo.get(), 1, rawNames[k]);
        bindText(indexInfo.get(), 2, schema);
        while (sqlite3_step(indexInfo.get()) == SQLITE_ROW)
          idxs[k].cols.emplace_back(col(indexInfo.get(), 0), sqlite3_column_int(indexInfo.get(), 1) != 0);
        sqlite3_reset(indexInfo.get());
      }
      // When SQLite lists no primary-key index but columns carry key positions, a P entry is built
      // from them in key order and placed first.
      if (!havePk && !pk.empty()) {
        std::sort(pk.begin(), pk.end());
        Idx x{systemIndexName(schema, name, 0), "P", {}};
        for (auto& [seq, c] : pk) x.cols.emplace_back(c, false);
        idxs.insert(idxs.begin(), std::move(x));
      }
      for (const auto& x : idxs) {
        std::string colnames;
        // Catalogue form of the column list: each name prefixed with + for ascending or - for
        // descending, so A ascending then B descending gives +A-B.
        for (const auto& [c, desc] : x.cols) colnames += (desc ? "-" : "+") + c;
        bindText(insIdx.get(), 1, schema);
        bindText(insIdx.get(), 2, x.name);
        bindText(insIdx.get(), 3, name);
        bindText(insIdx.get(), 4, x.rule);
        bindText(insIdx.get(), 5, colnames);
        sqlite3_bind_int(insIdx.get(), 6, static_cast<int>(x.cols.size()));
        run(insIdx.get());
        int seq = 0;
        for (const auto& [c, desc] : x.cols) {
          bindText(insIdxCol.get(), 1, schema);
          bindText(insIdxCol.get(), 2, x.name);
          bindText(insIdxCol.get(), 3, c);
          sqlite3_bind_int(insIdxCol.get(), 4, ++seq);
          bindText(insIdxCol.get(), 5, desc ? "D" : "A");
          run(insIdxCol.get());
        }
      }
    }
  }
  // Drops rows for tables that no longer exist, so a later table of the same name does not inherit
  // them.
  exec(db, "DELETE FROM SYSIBM.IDENTITYCOLS WHERE NOT EXISTS (SELECT 1 FROM SYSIBM.TABLES t WHERE "
           "t.TABSCHEMA = IDENTITYCOLS.TABSCHEMA AND t.TABNAME = IDENTITYCOLS.TABNAME)");
  exec(db, "DELETE FROM SYSIBM.GENERATEDCOLS WHERE NOT EXISTS (SELECT 1 FROM SYSIBM.TABLES t WHERE "
           "t.TABSCHEMA = GENERATEDCOLS.TABSCHEMA AND t.TABNAME = GENERATEDCOLS.TABNAME)");
}

// Describes each result column: expression columns are renamed to their 1-based position,
// nullability comes from table metadata when the column maps to a table column, and the type comes
// from the declared type, else from the current row's value when afterStep is true, else from the
// written name.
std::vector<ColumnInfo> Session::describe(sqlite3_stmt* st, bool afterStep) const {
  std::vector<ColumnInfo> out;
  int n = sqlite3_column_count(st);
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    ColumnInfo c;
    const char* name = sqlite3_column_name(st, i);
    c.name = name ? name : "";
    const std::string written = upper(c.name);
    const char* decl = sqlite3_column_decltype(st, i);
    const char* table = sqlite3_column_table_name(st, i);
    const char* dbname = sqlite3_column_database_name(st, i);
    const char* origin = sqlite3_column_origin_name(st, i);
    if (!origin) {
      // DB2 names a result column that is an expression by its position.
      bool expr = c.name.empty() || std::isdigit(static_cast<unsigned char>(c.name[0])) ||
                  c.name.find_first_of("()'\" +-*/|,.") != std::string::npos ||
                  (c.name.rfind("column", 0) == 0 && c.name.size() > 6 &&
                   c.name.find_first_not_of("0123456789", 6) == std::string::npos);
      if (expr) c.name = std::to_string(i + 1);
    }
    if (table) c.table = table;
    if (dbname) c.schema = dbname;
    c.nullable = SQL_NULLABLE;
    // Without a source table column the result stays nullable.
    if (table && dbname && origin) {
      int notNull = 0, primary = 0, autoinc = 0;
      if (sqlite3_table_column_metadata(db_.get(), dbname, table, origin, nullptr, nullptr, &notNull, &primary, &autoinc) ==
          SQLITE_OK && notNull)
        c.nullable = SQL_NO_NULLS;
    }
    if (decl && *decl) {
      c.type = typeFromDeclared(decl);
    } else if (afterStep) {
      sqlite3_value* v = sqlite3_column_value(st, i);
      unsigned sub = sqlite3_value_subtype(v);
      switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER: {
          auto x = sqlite3_column_int64(st, i);
          // Values that fit in 32 bits give INTEGER, others BIGINT; this reads the current row, so
          // a different row can give a different type.
          c.type = (x >= -2147483648LL && x <= 2147483647LL) ? integerType() : bigintType();
          break;
        }
        case SQLITE_FLOAT: c.type = doubleType(); break;
        case SQLITE_BLOB: c.type = blobType(); break;
        case SQLITE_TEXT:
          if (sub == kSubtypeDate) c.type = dateType();
          else if (sub == kSubtypeTime) c.type = timeType();
          else if (sub == kSubtypeTimestamp) c.type = timestampType();
          else c.type = varcharType(std::max<int64_t>(254, sqlite3_column_bytes(st, i)));
          break;
        default: c.type = varcharType(254); break;
      }
    } else {
      // Before any step, only columns written as COUNT( or DB2_COUNT_OF( are typed as integers;
      // every other column without a declared type becomes VARCHAR(254).
      const bool count = written.rfind("COUNT(", 0) == 0 || written.rfind("DB2_COUNT_OF(", 0) == 0;
      c.type = count ? integerType() : varcharType(254);
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace db2standin
