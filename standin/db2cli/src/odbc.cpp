// The DB2 CLI / ODBC 3.x C API of the stand-in library. Only the functions
// declared in unixODBC's headers and defined here are exported.
//
// Handles are objects owned by a registry (environments), their environment
// (connections) or their connection (statements); every call looks its handle
// up in the set of live handles, so freed or foreign handles give
// SQL_INVALID_HANDLE.

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>

#pragma GCC visibility push(default)
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#pragma GCC visibility pop

#include "codepage.hpp"
#include "convert.hpp"
#include "instance.hpp"
#include "session.hpp"
#include "text.hpp"

namespace db2standin {
namespace {

// One diagnostic record. row and column are set only by fetch for per-row conversion problems;
// otherwise they keep the ODBC "no number" values.
struct DiagRec {
  std::string state;
  SQLINTEGER native = 0;
  std::string message;
  SQLLEN row = SQL_NO_ROW_NUMBER;
  SQLINTEGER column = SQL_NO_COLUMN_NUMBER;
};

// Handle kind, kept both on the object and in the registry's live map, so a lookup can check a
// handle's type without dereferencing a pointer that may already be freed.
enum class HKind { Env, Dbc, Stmt };

// Common part of every handle. diags is cleared at the start of each call made through call(), and
// lastReturn answers SQL_DIAG_RETURNCODE. The application holds HandleBase pointers, which is why
// find can static_cast back to the derived type.
struct HandleBase {
  explicit HandleBase(HKind k) : kind(k) {}
  HKind kind;
  std::vector<DiagRec> diags;
  SQLRETURN lastReturn = SQL_SUCCESS;
};

struct Dbc;
struct Stmt;

// Owns its connections; freeHandle refuses to free it while any remain. odbcVersion is only stored
// and reported back.
struct Env : HandleBase {
  Env() : HandleBase(HKind::Env) {}
  SQLINTEGER odbcVersion = SQL_OV_ODBC3;
  std::vector<std::unique_ptr<Dbc>> dbcs;
};

// session is null while disconnected. autocommit is remembered across connects and applied to each
// new session. codePage is copied into each statement's scratch when the statement is allocated.
struct Dbc : HandleBase {
  explicit Dbc(Env* e) : HandleBase(HKind::Dbc), env(e) {}
  Env* env;
  std::unique_ptr<Session> session;
  std::vector<std::unique_ptr<Stmt>> stmts;
  bool autocommit = true;
  int codePage = kUtf8CodePage;  // the application code page, fixed when the connection is made
  // Values are echoed back by SQLGetConnectAttr.
  std::map<SQLINTEGER, SQLULEN> attrs;  // accepted attributes without effect here
};

// One SQLBindCol binding. target and ind may each be null; a slot with both null is unbound, and
// fetch skips it.
struct BoundCol {
  SQLSMALLINT ctype = SQL_C_CHAR;
  SQLPOINTER target = nullptr;
  SQLLEN bufLen = 0;
  SQLLEN* ind = nullptr;
  // Fixed-size C types use their own size here, character and binary types use bufLen, so in a
  // column-wise array row r lies at target + r * elemSize.
  std::size_t elemSize = 0;  // column-wise binding: distance between rows
};

// A statement's cursor state. prepare sets prepared and cols; execute sets executed and, for
// queries, cursorOpen and rowPending; fetch consumes rows and sets atEnd; closeCursor clears the
// cursor flags while keeping the prepared statement and bindings.
struct Stmt : HandleBase {
  explicit Stmt(Dbc* d) : HandleBase(HKind::Stmt), dbc(d) {}
  Dbc* dbc;
  Session::Prepared prep;
  bool prepared = false;
  bool executed = false;
  bool cursorOpen = false;
  // execute already steps once to learn whether a row exists, so the first fetch has to use that
  // row rather than step again and skip it.
  bool rowPending = false;  // first row stepped by execute, not yet fetched
  bool atEnd = false;
  // True once a fetch has delivered at least one row; getData needs it.
  bool onRow = false;
  std::vector<ColumnInfo> cols;
  std::vector<BoundCol> bound;  // index = column number
  std::vector<ParamBinding> params;  // index = parameter number
  SQLULEN rowArraySize = 1;
  SQLULEN fetchedRowset = 1;  // the rowset size of the last fetch
  std::optional<DbError> pendingError;  // a row that failed after others of its block
  SQLULEN* rowsFetched = nullptr;
  SQLUSMALLINT* rowStatus = nullptr;
  SQLULEN bindType = SQL_BIND_BY_COLUMN;
  SQLLEN* bindOffset = nullptr;
  // maxRows of 0 means no limit; returned counts rows delivered since the last execute and is
  // compared against it.
  SQLULEN maxRows = 0;
  SQLULEN returned = 0;
  // -1 until a DML execute sets the number of changed rows.
  SQLLEN rowCount = -1;
  // The column SQLGetData last read and its progress, so repeated calls on one column continue
  // where the previous call stopped; reading another column starts that column afresh.
  int gdCol = 0;
  PieceState gdPiece;
  // Per-statement conversion buffers, carrying the application code page.
  Scratch scratch;
  std::map<SQLINTEGER, SQLULEN> attrs;
};

// live maps every handle pointer to its kind and is the only thing consulted to validate a handle;
// ownership lives in envs and in each Env's and Dbc's vectors. A handle leaves live before its
// owner destroys it.
class Registry {
 public:
  std::recursive_mutex mutex;
  std::unordered_map<const void*, HKind> live;
  std::vector<std::unique_ptr<Env>> envs;

  // Null when the pointer is not live or has another kind, so a statement handle passed as a
  // connection gives SQL_INVALID_HANDLE.
  template <class T>
  T* find(SQLHANDLE h, HKind k) {
    auto it = live.find(h);
    if (it == live.end() || it->second != k) return nullptr;
    return static_cast<T*>(static_cast<HandleBase*>(h));
  }
  // Kind-blind lookup, used where the caller checks the kind itself or only needs to know the
  // handle is live.
  HandleBase* any(SQLHANDLE h) {
    auto it = live.find(h);
    return it == live.end() ? nullptr : static_cast<HandleBase*>(h);
  }
};

// SQLCancel comes from another thread while a statement runs under the
// registry's lock, so it must not take that lock: statement handles map to
// their connection's database here, behind a lock of their own.
struct CancelTable {
  // Guards only dbs, never the registry, so SQLCancel can take it while another thread's call
  // holds the registry lock.
  std::mutex mutex;
  // Statement handle to the sqlite3 connection of its Dbc; one connection may appear under several
  // statements.
  std::unordered_map<const void*, sqlite3*> dbs;
};

// Function-local static: built on first use, with C++ thread-safe initialisation.
CancelTable& cancelTable() {
  static CancelTable t;
  return t;
}

// A non-null db registers or replaces the entry; a null db removes it. Allocation registers, and
// freeStmt and disconnect remove.
void cancellable(const void* stmt, sqlite3* db) {
  auto& t = cancelTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (db)
    t.dbs[stmt] = db;
  else
    t.dbs.erase(stmt);
}

// Single process-wide registry, built on first use.
Registry& registry() {
  static Registry r;
  return r;
}

// Fallback text when a diagnostic is posted without a message; a state missing from the table gets
// the general-error text.
const char* defaultMessage(const std::string& state) {
  static const std::map<std::string, const char*> m = {
      {"01004", "CLI0002W  Data truncated."},
      {"01S02", "CLI0005W  Option value changed."},
      {"01S00", "CLI0001W  Invalid connection string attribute."},
      {"01S07", "CLI0004W  Fractional truncation."},
      {"07002", "CLI0100E  Wrong number of parameters."},
      {"07006", "CLI0102E  Invalid conversion."},
      {"07009", "CLI0165E  Invalid column or parameter number."},
      {"08002", "CLI0103E  Connection is in use."},
      {"08003", "CLI0106E  Connection is closed."},
      {"22002", "CLI0110E  Indicator variable required but not supplied."},
      {"22003", "CLI0111E  Numeric value out of range."},
      {"22007", "CLI0113E  Invalid datetime format."},
      {"22018", "CLI0114E  Invalid character value for cast."},
      {"24000", "CLI0115E  Invalid cursor state."},
      {"25000", "CLI0116E  Invalid transaction state."},
      {"HY000", "CLI0150E  General error."},
      {"HY001", "CLI0120E  Memory allocation failure."},
      {"HY003", "CLI0122E  Program type out of range."},
      {"HY004", "CLI0123E  SQL data type out of range."},
      {"HY009", "CLI0124E  Invalid argument value."},
      {"HY010", "CLI0125E  Function sequence error."},
      {"HY012", "CLI0126E  Operation invalid at this time."},
      {"HY024", "CLI0191E  Invalid attribute value."},
      {"HY090", "CLI0129E  Invalid string or buffer length."},
      {"HY092", "CLI0133E  Option type out of range."},
      {"HY096", "CLI0136E  Information type out of range."},
      {"HY105", "CLI0135E  Invalid parameter type."},
      {"HY106", "CLI0134E  Fetch type out of range."},
      {"HY109", "CLI0150E  Invalid cursor position."},
      {"HYC00", "CLI0150E  Driver not capable."},
  };
  auto it = m.find(state);
  return it == m.end() ? "CLI0150E  General error." : it->second;
}

void post(HandleBase& h, const std::string& state, std::string message = {}, SQLINTEGER native = -99999) {
  // Default message is the table text plus the state: post(h, "01004") stores "CLI0002W  Data
  // truncated. SQLSTATE=01004" with native code -99999.
  if (message.empty()) message = std::string(defaultMessage(state)) + " SQLSTATE=" + state;
  h.diags.push_back(DiagRec{state, native, std::move(message)});
}

// Posts a diagnostic and returns SQL_ERROR, so a check can fail in one line.
SQLRETURN fail(HandleBase& h, const std::string& state, std::string message = {}) {
  post(h, state, std::move(message));
  return SQL_ERROR;
}

// Runs an API call on a live handle: diagnostics cleared, exceptions turned into diagnostics.
template <class T, class F>
SQLRETURN call(SQLHANDLE h, HKind k, F&& f) {
  auto& r = registry();
  // The lock is held for the whole API call, so calls on any handle run one at a time; the mutex
  // is recursive, so the holding thread may lock it again.
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  T* obj = r.find<T>(h, k);
  // A freed, foreign or wrong-kind handle is rejected before anything is touched; no diagnostic
  // can be posted, since there is no object.
  if (!obj) return SQL_INVALID_HANDLE;
  // Cleared first, so after the call the handle holds only this call's records.
  obj->diags.clear();
  SQLRETURN rc;
  try {
    rc = f(*obj);
  } catch (const DbError& e) {
    obj->diags.push_back(DiagRec{e.state(), e.native(), e.message()});
    rc = SQL_ERROR;
  } catch (const std::bad_alloc&) {
    rc = fail(*obj, "HY001");
  } catch (const std::exception& e) {
    rc = fail(*obj, "HY000", std::string("CLI0150E  ") + e.what() + " SQLSTATE=HY000");
  } catch (...) {
    rc = fail(*obj, "HY000");
  }
  // Recorded for SQL_DIAG_RETURNCODE.
  obj->lastReturn = rc;
  return rc;
}

// Input text: SQL_NTS or a length; nullopt for a null pointer.
std::optional<std::string> inText(const SQLCHAR* p, SQLINTEGER len) {
  // A null pointer becomes nullopt, letting callers tell "not given" from empty text. SQL_NTS
  // reads up to the NUL; another negative length throws HY090, which call turns into a diagnostic;
  // 0 gives an empty string.
  if (!p) return std::nullopt;
  auto c = reinterpret_cast<const char*>(p);
  if (len == SQL_NTS) return std::string(c);
  if (len < 0) throw DbError("HY090", -99999, std::string(defaultMessage("HY090")) + " SQLSTATE=HY090");
  return std::string(c, static_cast<std::size_t>(len));
}

// Copies text to an output buffer with truncation; len receives the full length.
template <class L>
SQLRETURN outText(HandleBase& h, std::string_view s, SQLPOINTER buf, SQLLEN bufLen, L* len) {
  // The full length goes to len before any check, even when the text is cut, so the caller can
  // size a buffer for a second try.
  if (len) *len = static_cast<L>(s.size());
  if (bufLen < 0) return fail(h, "HY090");
  // A null buffer only reports the length, with SQL_SUCCESS; a non-null buffer of length 0
  // receives nothing and warns 01004 if there was text.
  if (!buf || bufLen == 0) {
    if (!s.empty() && buf) {
      post(h, "01004");
      return SQL_SUCCESS_WITH_INFO;
    }
    return SQL_SUCCESS;
  }
  // bufLen counts the NUL: "hello" into bufLen 4 copies "hel", sets len to 5 and warns 01004.
  auto n = std::min<std::size_t>(s.size(), static_cast<std::size_t>(bufLen - 1));
  std::memcpy(buf, s.data(), n);
  static_cast<char*>(buf)[n] = 0;
  if (n < s.size()) {
    post(h, "01004");
    return SQL_SUCCESS_WITH_INFO;
  }
  return SQL_SUCCESS;
}

// ---------------------------------------------------------------- handles

SQLRETURN allocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* out) {
  // An environment needs no parent. A new handle joins live only after its owner holds it, and a
  // statement needs a connected parent; otherwise *out is set to a null handle and 08003 is posted
  // on the connection.
  auto& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  if (type == SQL_HANDLE_ENV) {
    if (!out) return SQL_ERROR;
    auto env = std::make_unique<Env>();
    HandleBase* h = env.get();
    r.envs.push_back(std::move(env));
    r.live[h] = HKind::Env;
    *out = h;
    return SQL_SUCCESS;
  }
  if (type == SQL_HANDLE_DBC) {
    Env* env = r.find<Env>(input, HKind::Env);
    if (!env) return SQL_INVALID_HANDLE;
    env->diags.clear();
    if (!out) return fail(*env, "HY009");
    auto dbc = std::make_unique<Dbc>(env);
    HandleBase* h = dbc.get();
    env->dbcs.push_back(std::move(dbc));
    r.live[h] = HKind::Dbc;
    *out = h;
    return SQL_SUCCESS;
  }
  if (type == SQL_HANDLE_STMT) {
    Dbc* dbc = r.find<Dbc>(input, HKind::Dbc);
    if (!dbc) return SQL_INVALID_HANDLE;
    dbc->diags.clear();
    if (!out) return fail(*dbc, "HY009");
    if (!dbc->session) {
      *out = SQL_NULL_HSTMT;
      return fail(*dbc, "08003");
    }
    auto st = std::make_unique<Stmt>(dbc);
    // The connection's code page is fixed by connect, which always precedes any statement on it.
    st->scratch.codePage = dbc->codePage;
    HandleBase* h = st.get();
    dbc->stmts.push_back(std::move(st));
    r.live[h] = HKind::Stmt;
    // Registering with the connection's sqlite3 handle lets SQLCancel reach a running statement.
    cancellable(h, dbc->session->db());
    *out = h;
    return SQL_SUCCESS;
  }
  // Other handle types on a live handle: descriptors are refused with HYC00, unknown types with
  // HY092.
  if (HandleBase* h = r.any(input)) {
    h->diags.clear();
    if (out) *out = SQL_NULL_HANDLE;
    return fail(*h, type == SQL_HANDLE_DESC ? "HYC00" : "HY092");
  }
  return SQL_INVALID_HANDLE;
}

void closeCursor(Stmt& s) {
  // Resetting the SQLite statement means the next execute starts from the first row; the prepared
  // statement, columns and bindings stay.
  if (s.prep.stmt) sqlite3_reset(s.prep.stmt.get());
  s.cursorOpen = false;
  s.rowPending = false;
  s.atEnd = false;
  s.onRow = false;
  s.gdCol = 0;
  s.pendingError.reset();
}

// Runs with the registry lock held by its callers. The handle leaves the cancel table and live
// before the vector erase destroys the object, so no later lookup can find a dangling pointer.
void freeStmt(Stmt& s) {
  auto& r = registry();
  Dbc* dbc = s.dbc;
  cancellable(static_cast<HandleBase*>(&s), nullptr);
  r.live.erase(static_cast<HandleBase*>(&s));
  auto& v = dbc->stmts;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (it->get() == &s) {
      v.erase(it);
      break;
    }
  }
}

void disconnect(Dbc& d) {
  auto& r = registry();
  // Statements are dropped first, so their SQLite statements are finalised before the session that
  // owns the connection goes away.
  for (auto& s : d.stmts) {
    cancellable(static_cast<HandleBase*>(s.get()), nullptr);
    r.live.erase(static_cast<HandleBase*>(s.get()));
  }
  d.stmts.clear();
  if (d.session) {
    try {
      // Work not yet committed is rolled back; a rollback error is swallowed so disconnecting
      // always completes.
      d.session->rollback();
    } catch (const DbError&) {
      // Closing anyway.
    }
  }
  d.session.reset();
}

// An environment cannot be freed while it has connections, and a connection cannot be freed while
// connected; both give HY010. A statement is freed even with an open cursor.
SQLRETURN freeHandle(SQLSMALLINT type, SQLHANDLE h) {
  auto& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  switch (type) {
    case SQL_HANDLE_ENV: {
      Env* env = r.find<Env>(h, HKind::Env);
      if (!env) return SQL_INVALID_HANDLE;
      env->diags.clear();
      if (!env->dbcs.empty()) return fail(*env, "HY010");
      r.live.erase(h);
      for (auto it = r.envs.begin(); it != r.envs.end(); ++it) {
        if (it->get() == env) {
          r.envs.erase(it);
          break;
        }
      }
      return SQL_SUCCESS;
    }
    case SQL_HANDLE_DBC: {
      Dbc* dbc = r.find<Dbc>(h, HKind::Dbc);
      if (!dbc) return SQL_INVALID_HANDLE;
      dbc->diags.clear();
      if (dbc->session) return fail(*dbc, "HY010");
      r.live.erase(h);
      auto& v = dbc->env->dbcs;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (it->get() == dbc) {
          v.erase(it);
          break;
        }
      }
      return SQL_SUCCESS;
    }
    case SQL_HANDLE_STMT: {
      Stmt* s = r.find<Stmt>(h, HKind::Stmt);
      if (!s) return SQL_INVALID_HANDLE;
      freeStmt(*s);
      return SQL_SUCCESS;
    }
    default:
      // For any other type, a live handle gets SQL_ERROR with no diagnostic, and anything else
      // SQL_INVALID_HANDLE.
      return r.any(h) ? SQL_ERROR : SQL_INVALID_HANDLE;
  }
}

// ---------------------------------------------------------------- connections

struct ConnString {
  std::map<std::string, std::string> values;  // upper-case keys; first occurrence wins
  // Segments that are not key=value, and unrecognised keys, in input order; driverConnect warns
  // once for each.
  std::vector<std::string> unknown;
};

// Splits on ';' into key=value pairs. Keys are trimmed and upper-cased; values are trimmed, or
// taken literally between braces, where "}}" stands for "}" and anything after the closing brace
// up to the next ';' is dropped. "DSN=SAMPLE;PWD={a;b}}c};Foo=1" gives DSN SAMPLE, PWD a;b}c and
// unknown FOO.
ConnString parseConnString(const std::string& s) {
  static const std::set<std::string> known = {"DRIVER", "DATABASE", "DSN",  "DBALIAS", "HOSTNAME", "PORT",
                                              "PROTOCOL", "UID",   "PWD",  "CURRENTSCHEMA", "SERVICENAME",
                                              "AUTHENTICATION", "SECURITY"};
  ConnString cs;
  std::size_t i = 0;
  while (i < s.size()) {
    auto eq = s.find('=', i);
    auto semi = s.find(';', i);
    // No '=' before the next ';' (or none at all): the trimmed segment is recorded as unknown and
    // parsing goes on after the ';'.
    if (eq == std::string::npos || (semi != std::string::npos && semi < eq)) {
      std::string junk = trim(s.substr(i, (semi == std::string::npos ? s.size() : semi) - i));
      if (!junk.empty()) cs.unknown.push_back(junk);
      if (semi == std::string::npos) break;
      i = semi + 1;
      continue;
    }
    std::string key = upper(trim(s.substr(i, eq - i)));
    // Leading spaces are skipped so that "PWD= {x}" is still read as a braced value.
    std::size_t v = eq + 1;
    while (v < s.size() && s[v] == ' ') ++v;
    std::string value;
    if (v < s.size() && s[v] == '{') {
      ++v;
      while (v < s.size()) {
        if (s[v] == '}') {
          if (v + 1 < s.size() && s[v + 1] == '}') {
            value.push_back('}');
            v += 2;
            continue;
          }
          ++v;
          break;
        }
        value.push_back(s[v++]);
      }
      auto next = s.find(';', v);
      i = next == std::string::npos ? s.size() : next + 1;
    } else {
      auto next = s.find(';', v);
      value = trim(s.substr(v, (next == std::string::npos ? s.size() : next) - v));
      i = next == std::string::npos ? s.size() : next + 1;
    }
    // An unknown key's value is dropped; the key is only reported later as a 01S00 warning.
    if (!known.count(key)) {
      cs.unknown.push_back(key);
      continue;
    }
    cs.values.emplace(key, value);
  }
  return cs;
}

SQLRETURN connect(Dbc& d, const std::string& database, const std::string& user, const std::string& password) {
  // A second connect on a connected handle fails with 08002.
  if (d.session) return fail(d, "08002");
  // "Derivation of code page values": the application code page is taken from
  // the active environment when the connection is made.
  d.codePage = applicationCodePage();
  // Session::connect throws on failure, so session stays null and the handle can try again.
  d.session = Session::connect(instanceHome(), database, user, password);
  // Applies an autocommit setting made before connecting.
  d.session->setAutocommit(d.autocommit);
  return SQL_SUCCESS;
}

// Picks the database from DSN, then DBALIAS, then DATABASE only with PROTOCOL=TCPIP. PORT must be
// 1 to 5 digits up to 65535: "70000" and "8O" fail with SQL30061N, while an empty PORT is not
// checked.
SQLRETURN driverConnect(Dbc& d, const std::string& in, SQLPOINTER out, SQLSMALLINT outLen, SQLSMALLINT* outLenPtr) {
  if (d.session) return fail(d, "08002");
  ConnString cs = parseConnString(in);
  auto get = [&](const char* k) {
    auto it = cs.values.find(k);
    return it == cs.values.end() ? std::string() : it->second;
  };
  // "DATABASE CLI/ODBC keyword": DATABASE names the database of a DSN-less
  // TCP/IP connection and is considered only with PROTOCOL=TCPIP; otherwise
  // the database is reached through its catalogued alias (DSN or DBALIAS).
  // Every database of the instance is catalogued under its own name.
  std::string db = get("DSN");
  if (db.empty()) db = get("DBALIAS");
  if (db.empty() && iequals(get("PROTOCOL"), "TCPIP")) db = get("DATABASE");
  if (db.empty() && !get("DATABASE").empty())
    return fail(d, "08001", "SQL1013N The database alias name or database name \"\" could not be found: DATABASE \"" +
                                get("DATABASE") + "\" is considered only with PROTOCOL=TCPIP.  SQLSTATE=42705");
  std::string port = get("PORT");
  if (!port.empty()) {
    bool digits = port.size() <= 5;
    for (char c : port) digits = digits && c >= '0' && c <= '9';
    // std::stoi cannot overflow here, since at most five digits get this far.
    if (!digits || std::stoi(port) > 65535)
      return fail(d, "08001", "SQL30061N The port number \"" + port + "\" is not valid; a port must be a number.  SQLSTATE=08001");
  }
  SQLRETURN rc = connect(d, db, get("UID"), get("PWD"));
  // CURRENTSCHEMA is upper-cased, quoted as an identifier and run as SET SCHEMA on the new
  // session.
  if (!get("CURRENTSCHEMA").empty()) {
    auto p = d.session->prepare("SET SCHEMA " + quoteIdent(upper(get("CURRENTSCHEMA"))));
    d.session->execute(p);
  }
  // The completed string echoes the input unchanged; cutting it to outLen turns the result into
  // SQL_SUCCESS_WITH_INFO.
  if (outLenPtr || out) {
    if (outText(d, in, out, outLen, outLenPtr) != SQL_SUCCESS) rc = SQL_SUCCESS_WITH_INFO;
  }
  // Each ignored key or segment adds its own 01S00 warning.
  for (const auto& k : cs.unknown) {
    post(d, "01S00", "CLI0001W  Invalid connection string attribute \"" + k + "\" was ignored. SQLSTATE=01S00");
    rc = SQL_SUCCESS_WITH_INFO;
  }
  return rc;
}

// ---------------------------------------------------------------- statements

Session& sessionOf(Stmt& s) {
  // Throws 08003 when the connection is closed; call turns that into a diagnostic.
  if (!s.dbc->session) throw DbError("08003", -99999, std::string(defaultMessage("08003")) + " SQLSTATE=08003");
  return *s.dbc->session;
}

void resetResult(Stmt& s) {
  // Forgets the last result: cursor, columns, row count and the count of returned rows.
  closeCursor(s);
  s.cols.clear();
  s.executed = false;
  s.rowCount = -1;
  s.returned = 0;
}

SQLRETURN prepare(Stmt& s, const std::string& sql) {
  // Re-preparing while a cursor is open fails with 24000.
  if (s.cursorOpen) return fail(s, "24000");
  resetResult(s);
  // Cleared first, so a prepare that throws leaves the statement unprepared and SQLExecute then
  // gives HY010.
  s.prepared = false;
  std::string converted;
  // SQL arrives in the application code page and is converted before the session parses it.
  s.prep = sessionOf(s).prepare(fromClient(sql, s.dbc->codePage, converted));
  // A prepared result with no SQLite statement has no result columns.
  if (s.prep.stmt) s.cols = sessionOf(s).describe(s.prep.stmt.get(), false);
  s.prepared = true;
  return SQL_SUCCESS;
}

// Runs the prepared statement: binds parameters, steps to the first row.
SQLRETURN execute(Stmt& s) {
  // Parameters 1 to n must all be bound (index 0 is unused), or the call fails with 07002. A
  // statement with result columns opens a cursor. A searched UPDATE, DELETE or MERGE that changes
  // no row returns SQL_NO_DATA; an INSERT of no rows still succeeds.
  if (!s.prepared) return fail(s, "HY010");
  if (s.cursorOpen) return fail(s, "24000");
  Session& session = sessionOf(s);
  s.executed = false;
  s.rowCount = -1;
  s.returned = 0;
  sqlite3_stmt* st = s.prep.stmt.get();
  if (st) {
    // Reset before binding, so values can be re-bound and a new execution starts from the first
    // row.
    sqlite3_reset(st);
    int n = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= n; ++i) {
      if (static_cast<std::size_t>(i) >= s.params.size() || !s.params[static_cast<std::size_t>(i)].bound)
        return fail(s, "07002");
      Outcome o = bindParam(st, i, s.params[static_cast<std::size_t>(i)], s.scratch);
      // A value that cannot be converted fails with the state the converter chose.
      if (o.rc == SQL_ERROR) return fail(s, o.state);
    }
  }
  bool row = session.execute(s.prep);
  s.executed = true;
  if (st && sqlite3_column_count(st) > 0) {
    // Described again now that it is known whether a first row exists.
    s.cols = session.describe(st, row);
    s.cursorOpen = true;
    s.rowPending = row;
    s.atEnd = !row;
    return SQL_SUCCESS;
  }
  s.cols.clear();
  if (s.prep.info.kind == StmtKind::Dml) {
    s.rowCount = session.changes();
    const std::string& sql = s.prep.info.sql;
    // The check is a prefix test on the stored statement text.
    bool searched = sql.rfind("UPDATE", 0) == 0 || sql.rfind("DELETE", 0) == 0 || sql.rfind("MERGE", 0) == 0;
    if (searched && s.rowCount == 0) return SQL_NO_DATA;
  }
  return SQL_SUCCESS;
}

// Runs a catalogue query given in SQLite's own dialect. Each present argument is bound as text at
// position i + 1; nullopt arguments stay unbound and so act as NULL.
SQLRETURN execNative(Stmt& s, const std::string& sql, const std::vector<std::optional<std::string>>& args) {
  if (s.cursorOpen) return fail(s, "24000");
  resetResult(s);
  Session& session = sessionOf(s);
  s.prep = Session::Prepared{};
  s.prep.stmt = session.prepareNative(sql);
  s.prep.info.kind = StmtKind::Query;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i]) sqlite3_bind_text(s.prep.stmt.get(), static_cast<int>(i + 1), args[i]->data(), static_cast<int>(args[i]->size()), SQLITE_TRANSIENT);
  }
  s.prepared = true;
  bool row = session.execute(s.prep);
  s.executed = true;
  s.cols = session.describe(s.prep.stmt.get(), row);
  s.cursorOpen = true;
  s.rowPending = row;
  s.atEnd = !row;
  // The statement's parameters are the catalogue arguments, not the application's.
  s.prepared = false;
  return SQL_SUCCESS;
}

// Byte size of fixed-size C types; 0 for character and binary types, whose stride is then taken
// from bufLen.
std::size_t cTypeSize(SQLSMALLINT c) {
  switch (c) {
    case SQL_C_SHORT: case SQL_C_SSHORT: case SQL_C_USHORT: return sizeof(SQLSMALLINT);
    case SQL_C_LONG: case SQL_C_SLONG: case SQL_C_ULONG: return sizeof(SQLINTEGER);
    case SQL_C_SBIGINT: case SQL_C_UBIGINT: return sizeof(SQLBIGINT);
    case SQL_C_TINYINT: case SQL_C_STINYINT: case SQL_C_UTINYINT: case SQL_C_BIT: return 1;
    case SQL_C_FLOAT: return sizeof(SQLREAL);
    case SQL_C_DOUBLE: return sizeof(SQLDOUBLE);
    case SQL_C_NUMERIC: return sizeof(SQL_NUMERIC_STRUCT);
    case SQL_C_DATE: case SQL_C_TYPE_DATE: return sizeof(DATE_STRUCT);
    case SQL_C_TIME: case SQL_C_TYPE_TIME: return sizeof(TIME_STRUCT);
    case SQL_C_TIMESTAMP: case SQL_C_TYPE_TIMESTAMP: return sizeof(TIMESTAMP_STRUCT);
    default: return 0;
  }
}

// Fills one rowset of up to rowArraySize rows. Column-wise binding puts row r of a column at
// target + offset + r * elemSize; row-wise binding (bindType is the struct size) puts it at target
// + offset + r * bindType, so with bindType 64 and offset 0, row 2 lands at target + 128.
SQLRETURN fetch(Stmt& s) {
  if (!s.executed) return fail(s, "HY010");
  if (!s.cursorOpen) return fail(s, "24000");
  Session& session = sessionOf(s);
  sqlite3_stmt* st = s.prep.stmt.get();
  // Guards against a row array size of 0, which is read as 1.
  const SQLULEN n = s.rowArraySize ? s.rowArraySize : 1;
  const SQLLEN off = s.bindOffset ? *s.bindOffset : 0;
  const std::size_t ncols = s.cols.size();
  // Bindings past the last result column are ignored; index 0 is never read.
  const std::size_t nbound = std::min(s.bound.size(), ncols + 1);
  SQLULEN fetched = 0;
  bool info = false, error = false;
  s.onRow = false;
  s.gdCol = 0;
  s.fetchedRowset = n;
  // A failure held back from the previous block is raised now, after its good rows came back.
  if (s.pendingError) {
    const DbError failed = *s.pendingError;
    s.pendingError.reset();
    throw failed;
  }
  for (SQLULEN r = 0; r < n; ++r) {
    bool have;
    if (s.rowPending) {
      s.rowPending = false;
      have = true;
    } else if (s.atEnd) {
      have = false;
    } else {
      // A row that cannot be produced ends the result: the rows of the block
      // before it come back now, its error with the next fetch, as they would
      // one row at a time ("SQLFetch function (CLI)": the rowset holds the
      // rows fetched). SQLite has reset the statement by then, so no later
      // fetch may step it again and start the result over.
      try {
        have = session.step(st);
      } catch (const DbError& failed) {
        s.atEnd = true;
        // The first row of a block that fails is reported at once as the call's error.
        if (fetched == 0) throw;
        s.pendingError = failed;
        break;
      }
    }
    // maxRows counts across fetches: with maxRows 10 and a rowset of 4, fetches return 4, 4 and 2
    // rows, then SQL_NO_DATA.
    if (have && s.maxRows && s.returned >= s.maxRows) have = false;
    if (!have) {
      s.atEnd = true;
      break;
    }
    ++s.returned;
    SQLUSMALLINT status = SQL_ROW_SUCCESS;
    for (std::size_t c = 1; c < nbound; ++c) {
      const BoundCol& b = s.bound[c];
      if (!b.target && !b.ind) continue;
      char* target = nullptr;
      SQLLEN* ind = nullptr;
      if (s.bindType == SQL_BIND_BY_COLUMN) {
        // Bytes are added through char*; for the column-wise indicator, ind + r steps whole SQLLEN
        // elements and the offset is then added in bytes.
        if (b.target) target = static_cast<char*>(b.target) + off + static_cast<std::ptrdiff_t>(r * b.elemSize);
        if (b.ind) ind = reinterpret_cast<SQLLEN*>(reinterpret_cast<char*>(b.ind + r) + off);
      } else {
        if (b.target) target = static_cast<char*>(b.target) + off + static_cast<std::ptrdiff_t>(r * s.bindType);
        if (b.ind) ind = reinterpret_cast<SQLLEN*>(reinterpret_cast<char*>(b.ind) + off + static_cast<std::ptrdiff_t>(r * s.bindType));
      }
      // A fresh PieceState, so a bound column is always converted from its start.
      PieceState piece;
      Outcome o = getValue(st, static_cast<int>(c - 1), s.cols[c - 1], b.ctype, target, b.bufLen, ind, piece, s.scratch);
      // A column that fails marks the row as an error but does not stop the other columns; the
      // diagnostic carries the 1-based row in the rowset and the column number.
      if (o.rc == SQL_ERROR) {
        post(s, o.state);
        s.diags.back().row = static_cast<SQLLEN>(r + 1);
        s.diags.back().column = static_cast<SQLINTEGER>(c);
        status = SQL_ROW_ERROR;
        error = true;
      } else if (o.rc == SQL_SUCCESS_WITH_INFO) {
        post(s, o.state);
        s.diags.back().row = static_cast<SQLLEN>(r + 1);
        s.diags.back().column = static_cast<SQLINTEGER>(c);
        if (status == SQL_ROW_SUCCESS) status = SQL_ROW_SUCCESS_WITH_INFO;
        info = true;
      }
    }
    if (s.rowStatus) s.rowStatus[r] = status;
    ++fetched;
  }
  if (s.rowsFetched) *s.rowsFetched = fetched;
  if (s.rowStatus) {
    // Status slots past the rows fetched are marked as holding no row.
    for (SQLULEN r = fetched; r < n; ++r) s.rowStatus[r] = SQL_ROW_NOROW;
  }
  // No row in this block means SQL_NO_DATA, with onRow left false so SQLGetData refuses.
  if (fetched == 0) return SQL_NO_DATA;
  s.onRow = true;
  // A single-row fetch with a column error returns SQL_ERROR. In a block the other rows are valid,
  // so the call returns SQL_SUCCESS_WITH_INFO and the row status array marks the bad rows.
  if (error) return n == 1 ? SQL_ERROR : SQL_SUCCESS_WITH_INFO;
  return info ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

SQLRETURN getData(Stmt& s, SQLUSMALLINT col, SQLSMALLINT ctype, SQLPOINTER target, SQLLEN bufLen, SQLLEN* ind) {
  if (!s.executed) return fail(s, "HY010");
  if (!s.cursorOpen || !s.onRow) return fail(s, "24000");
  // "SQLGetData function (CLI) - Get data from a column" reads a column of the
  // current row; ODBC's SQLGetData reference adds that it is never called on
  // a forward-only cursor whose rowset holds more than one row, the only kind
  // of cursor here: there is no single current row to read (HY109).
  if (s.fetchedRowset > 1) return fail(s, "HY109");
  // Column numbers are 1-based; 0 would name a bookmark column, which is not offered here.
  if (col < 1 || col > s.cols.size()) return fail(s, "07009");
  if (bufLen < 0) return fail(s, "HY090");
  // Keeps the piece state while the same column is read again, so a long value comes back over
  // several calls.
  if (col != s.gdCol) {
    s.gdCol = col;
    s.gdPiece = PieceState{};
  }
  Outcome o = getValue(s.prep.stmt.get(), col - 1, s.cols[col - 1], ctype, target, bufLen, ind, s.gdPiece, s.scratch);
  // Warnings such as truncation add a diagnostic while the return code stays the converter's own.
  if (o.state) post(s, o.state);
  return o.rc;
}

// ---------------------------------------------------------------- catalogue functions

// Catalogue arguments arrive in the application code page like SQL text.
std::optional<std::string> catArg(const Stmt& s, const SQLCHAR* p, SQLSMALLINT len) {
  // A null argument stays nullopt, which the catalogue functions read as "no restriction".
  auto text = inText(p, len);
  if (!text) return text;
  std::string converted;
  return std::string(fromClient(*text, s.dbc->codePage, converted));
}

// ODBC search pattern ("%", "_", "\" escape) as a GLOB pattern (case-sensitive).
// "Input arguments on catalog functions in CLI applications": the case of
// letters in catalogue arguments is significant, so ORDERS is not orders.
std::string globOf(const std::optional<std::string>& pattern) {
  // A null pattern matches everything. "%" becomes "*", "_" becomes "?", and a literal * ? or [ is
  // bracketed, so "ORD\_%" gives ORD_* and "A*B" gives A[*]B. An empty pattern gives an empty
  // GLOB, which matches only empty names; a trailing lone backslash is kept as is.
  if (!pattern) return "*";
  std::string g;
  const std::string& p = *pattern;
  for (std::size_t i = 0; i < p.size(); ++i) {
    char c = p[i];
    if (c == '\\' && i + 1 < p.size()) {
      c = p[++i];
      if (c == '*' || c == '?' || c == '[') g += std::string("[") + c + "]";
      else g.push_back(c);
    } else if (c == '%') {
      g.push_back('*');
    } else if (c == '_') {
      g.push_back('?');
    } else if (c == '*' || c == '?' || c == '[') {
      g += std::string("[") + c + "]";
    } else {
      g.push_back(c);
    }
  }
  return g;
}

SQLRETURN tables(Stmt& s, std::optional<std::string> cat, std::optional<std::string> schema,
                 std::optional<std::string> table, std::optional<std::string> types) {
  // SQLTables' schema-list form: schema "%", catalogue null or empty, and table given as an empty
  // string (a null table does not count).
  if (schema && *schema == SQL_ALL_SCHEMAS && (!cat || cat->empty()) && (table && table->empty())) {
    return execNative(s, "SELECT CAST(NULL AS TEXT) AS TABLE_CAT, NAME AS TABLE_SCHEM, CAST(NULL AS TEXT) AS TABLE_NAME, "
                         "CAST(NULL AS TEXT) AS TABLE_TYPE, REMARKS FROM SYSIBM.SYSSCHEMATA ORDER BY NAME", {});
  }
  // SQLTables' type-list form: types "%" with schema and table both empty strings; the answer is
  // fixed as TABLE and VIEW.
  if (types && *types == SQL_ALL_TABLE_TYPES && (schema && schema->empty()) && (table && table->empty())) {
    return execNative(s, "SELECT NULL AS TABLE_CAT, NULL AS TABLE_SCHEM, NULL AS TABLE_NAME, TABLE_TYPE, NULL AS REMARKS "
                         "FROM (SELECT 'TABLE' AS TABLE_TYPE UNION ALL SELECT 'VIEW')", {});
  }
  std::string typeFilter;
  // Types are parsed case-insensitively from a comma list, with optional single quotes: "'TABLE',
  // 'VIEW'" yields IN ('T','V'), while a list naming neither yields IN ('',''), which matches no
  // row.
  if (types && !types->empty() && *types != "%") {
    bool t = false, v = false;
    std::string up = upper(*types);
    std::size_t i = 0;
    // The <= makes the last item count even without a trailing comma.
    while (i <= up.size()) {
      auto e = up.find(',', i);
      if (e == std::string::npos) e = up.size();
      std::string one = trim(up.substr(i, e - i));
      // Drops the first and last character of an item that opens with a quote.
      if (one.size() >= 2 && one.front() == '\'') one = one.substr(1, one.size() - 2);
      t = t || one == "TABLE";
      v = v || one == "VIEW";
      i = e + 1;
    }
    typeFilter = std::string(" AND TYPE IN (") + (t ? "'T'" : "''") + "," + (v ? "'V'" : "''") + ")";
  }
  (void)cat;
  // Schema and table are matched as GLOB patterns; the catalogue argument plays no part.
  return execNative(s,
                    "SELECT CAST(NULL AS TEXT) AS TABLE_CAT, TABSCHEMA AS TABLE_SCHEM, TABNAME AS TABLE_NAME, "
                    "CASE TYPE WHEN 'V' THEN 'VIEW' ELSE 'TABLE' END AS TABLE_TYPE, REMARKS FROM SYSIBM.TABLES "
                    "WHERE TABSCHEMA GLOB ?1 AND TABNAME GLOB ?2" + typeFilter +
                        " ORDER BY TABLE_TYPE, TABLE_SCHEM, TABLE_NAME",
                    {globOf(schema), globOf(table)});
}

SQLRETURN columns(Stmt& s, std::optional<std::string> schema, std::optional<std::string> table,
                  std::optional<std::string> column) {
  // COLNO is 0-based in the catalogue, hence the + 1. A column whose NULLS is 'N' reports not
  // nullable, and any other value reports nullable.
  return execNative(s,
                    "SELECT CAST(NULL AS TEXT) AS TABLE_CAT, TABSCHEMA AS TABLE_SCHEM, TABNAME AS TABLE_NAME, "
                    "COLNAME AS COLUMN_NAME, ODBC_TYPE AS DATA_TYPE, ODBC_TYPENAME AS TYPE_NAME, ODBC_SIZE AS COLUMN_SIZE, "
                    "ODBC_BUFLEN AS BUFFER_LENGTH, ODBC_DIGITS AS DECIMAL_DIGITS, ODBC_RADIX AS NUM_PREC_RADIX, "
                    "CASE NULLS WHEN 'N' THEN 0 ELSE 1 END AS NULLABLE, REMARKS, "
                    "\"DEFAULT\" AS COLUMN_DEF, ODBC_VERBOSE AS SQL_DATA_TYPE, ODBC_SUB AS SQL_DATETIME_SUB, "
                    "ODBC_OCTETS AS CHAR_OCTET_LENGTH, COLNO + 1 AS ORDINAL_POSITION, "
                    "CASE NULLS WHEN 'N' THEN 'NO' ELSE 'YES' END AS IS_NULLABLE FROM SYSIBM.COLUMNS "
                    "WHERE TABSCHEMA GLOB ?1 AND TABNAME GLOB ?2 AND COLNAME GLOB ?3 "
                    "ORDER BY TABLE_SCHEM, TABLE_NAME, ORDINAL_POSITION",
                    {globOf(schema), globOf(table), globOf(column)});
}

std::string exactSchema(Stmt& s, const std::optional<std::string>& schema) {
  // These functions take exact names, not patterns; a null or empty schema means the session's
  // current schema.
  return schema && !schema->empty() ? *schema : sessionOf(s).schema();
}

SQLRETURN statistics(Stmt& s, std::optional<std::string> schema, std::optional<std::string> table, SQLUSMALLINT unique) {
  // A null table name fails with HY009.
  if (!table) return fail(s, "HY009");
  if (unique != SQL_INDEX_UNIQUE && unique != SQL_INDEX_ALL) return fail(s, "HY100", "CLI0132E  Uniqueness option type out of range. SQLSTATE=HY100");
  // SQL_INDEX_UNIQUE drops indexes whose UNIQUERULE is 'D', the ones that allow duplicates.
  std::string filter = unique == SQL_INDEX_UNIQUE ? " AND i.UNIQUERULE <> 'D'" : "";
  // The UNION adds one TYPE 0 row for the table itself, only for base tables (TYPE 'T'). Its
  // NON_UNIQUE is NULL, which SQLite sorts before other values, so that row comes first.
  return execNative(s,
                    "SELECT * FROM (SELECT CAST(NULL AS TEXT) AS TABLE_CAT, i.TABSCHEMA AS TABLE_SCHEM, i.TABNAME AS TABLE_NAME, "
                    "CASE i.UNIQUERULE WHEN 'D' THEN 1 ELSE 0 END AS NON_UNIQUE, i.INDSCHEMA AS INDEX_QUALIFIER, "
                    "i.INDNAME AS INDEX_NAME, 3 AS TYPE, c.COLSEQ AS ORDINAL_POSITION, c.COLNAME AS COLUMN_NAME, "
                    "c.COLORDER AS ASC_OR_DESC, NULL AS CARDINALITY, NULL AS PAGES, CAST(NULL AS TEXT) AS FILTER_CONDITION "
                    "FROM SYSIBM.INDEXES i JOIN SYSIBM.INDEXCOLUSE c ON c.INDSCHEMA = i.INDSCHEMA AND c.INDNAME = i.INDNAME "
                    "WHERE i.TABSCHEMA = ?1 AND i.TABNAME = ?2" + filter +
                        " UNION ALL SELECT NULL, TABSCHEMA, TABNAME, NULL, NULL, NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL "
                        "FROM SYSIBM.TABLES WHERE TABSCHEMA = ?1 AND TABNAME = ?2 AND TYPE = 'T') "
                        "ORDER BY NON_UNIQUE, TYPE, INDEX_QUALIFIER, INDEX_NAME, ORDINAL_POSITION",
                    {exactSchema(s, schema), *table});
}

SQLRETURN primaryKeys(Stmt& s, std::optional<std::string> schema, std::optional<std::string> table) {
  if (!table) return fail(s, "HY009");
  // Lists key columns with KEYSEQ above 0 in key order; PK_NAME comes from the table's index whose
  // UNIQUERULE is 'P'.
  return execNative(s,
                    "SELECT CAST(NULL AS TEXT) AS TABLE_CAT, TABSCHEMA AS TABLE_SCHEM, TABNAME AS TABLE_NAME, "
                    "COLNAME AS COLUMN_NAME, KEYSEQ AS KEY_SEQ, (SELECT INDNAME FROM SYSIBM.INDEXES i WHERE "
                    "i.TABSCHEMA = c.TABSCHEMA AND i.TABNAME = c.TABNAME AND i.UNIQUERULE = 'P') AS PK_NAME "
                    "FROM SYSIBM.COLUMNS c WHERE TABSCHEMA = ?1 AND TABNAME = ?2 AND KEYSEQ > 0 ORDER BY KEY_SEQ",
                    {exactSchema(s, schema), *table});
}

// Builds one SELECT per type of the list that matches the requested SQL type (or all of them),
// joined with UNION ALL; each type's attributes come from typeFromDeclared on its declared name.
SQLRETURN typeInfo(Stmt& s, SQLSMALLINT type) {
  static const char* const names[] = {"SMALLINT", "INTEGER", "BIGINT", "DECIMAL(31,0)", "REAL", "DOUBLE", "CHAR(254)",
                                      "VARCHAR(32672)", "LONG VARCHAR", "GRAPHIC(127)", "VARGRAPHIC(16336)",
                                      "LONG VARGRAPHIC", "CLOB(2G)", "DBCLOB(1G)", "BLOB(2G)", "DATE", "TIME",
                                      "TIMESTAMP", "XML", "DECFLOAT(34)", "BOOLEAN", "BINARY(255)",
                                      "VARBINARY(32672)", "CHAR FOR BIT DATA(254)", "VARCHAR FOR BIT DATA(32672)",
                                      "LONG VARCHAR FOR BIT DATA"};
  std::string sql;
  for (const char* n : names) {
    TypeInfo t = typeFromDeclared(n);
    if (type != SQL_ALL_TYPES && t.sqlType != type) continue;
    bool text = t.family == Family::Char || t.family == Family::WideChar;
    bool temporal = t.family == Family::Date || t.family == Family::Time || t.family == Family::Timestamp;
    bool numeric = t.family == Family::Integer || t.family == Family::Decimal || t.family == Family::DecFloat ||
                   t.family == Family::Float;
    // These are SQL literals for the result: '''' is the one-character text ', and binary types
    // get the text BLOB(' as prefix and ') as suffix.
    std::string prefix = text || temporal ? "''''" : (t.family == Family::Binary ? "'BLOB('''" : "NULL");
    std::string suffix = text || temporal ? "''''" : (t.family == Family::Binary ? "''')'" : "NULL");
    // DECIMAL takes precision and scale; character and binary types take a length unless they are
    // LOBs or LONG types; every other type takes none.
    std::string params = t.family == Family::Decimal ? "'precision,scale'"
                         : (text || t.family == Family::Binary) && !t.isLob && t.sqlType != SQL_LONGVARCHAR &&
                                   t.sqlType != SQL_WLONGVARCHAR && t.sqlType != SQL_LONGVARBINARY
                             ? "'length'"
                             : "NULL";
    if (!sql.empty()) sql += " UNION ALL ";
    sql += "SELECT " + quoteLiteral(t.name) + " AS TYPE_NAME, " + std::to_string(t.sqlType) + " AS DATA_TYPE, " +
           std::to_string(t.columnSize) + " AS COLUMN_SIZE, " + prefix + " AS LITERAL_PREFIX, " + suffix +
           " AS LITERAL_SUFFIX, " + params + " AS CREATE_PARAMS, 1 AS NULLABLE, " + (text ? "1" : "0") +
           " AS CASE_SENSITIVE, " + (t.isLob ? "1" : "3") + " AS SEARCHABLE, " + (numeric ? "0" : "NULL") +
           " AS UNSIGNED_ATTRIBUTE, 0 AS FIXED_PREC_SCALE, " + (numeric ? "0" : "NULL") + " AS AUTO_UNIQUE_VALUE, " +
           quoteLiteral(t.name) + " AS LOCAL_TYPE_NAME, " + (t.family == Family::Decimal ? "0" : "NULL") +
           " AS MINIMUM_SCALE, " + (t.family == Family::Decimal ? "31" : t.family == Family::Timestamp ? "6" : "NULL") +
           " AS MAXIMUM_SCALE, " + std::to_string(verboseType(t.sqlType)) + " AS SQL_DATA_TYPE, " +
           (datetimeSub(t.sqlType) ? std::to_string(datetimeSub(t.sqlType)) : "NULL") + " AS SQL_DATETIME_SUB, " +
           (numeric ? "10" : "NULL") + " AS NUM_PREC_RADIX, NULL AS INTERVAL_PRECISION";
  }
  // No matching type still yields a result set with the right column names and no rows.
  if (sql.empty()) sql = "SELECT NULL AS TYPE_NAME, NULL AS DATA_TYPE WHERE 0";
  return execNative(s, sql, {});
}

// ---------------------------------------------------------------- information

struct InfoValue {
  // The kind decides how SQLGetInfo writes the value: as text through outText, or as a 16-bit or
  // 32-bit integer.
  enum { Str, U16, U32 } kind;
  std::string s;
  SQLUINTEGER n = 0;
};

// nullopt means an unsupported info type, reported as HY096. Answers that name the database or
// user come from the session and are empty when there is none.
std::optional<InfoValue> info(Dbc& d, SQLUSMALLINT type) {
  auto str = [](std::string v) { return InfoValue{InfoValue::Str, std::move(v), 0}; };
  auto u16 = [](SQLUINTEGER v) { return InfoValue{InfoValue::U16, {}, v}; };
  auto u32 = [](SQLUINTEGER v) { return InfoValue{InfoValue::U32, {}, v}; };
  Session* s = d.session.get();
  switch (type) {
    case SQL_DBMS_NAME: return str("DB2/LINUXX8664");
    case SQL_DBMS_VER: return str(s ? s->dbmsVersion() : "11.05.0800");
    case SQL_DRIVER_NAME: return str("libdb2.so");
    case SQL_DRIVER_VER: return str("11.05.0800");
    case SQL_DRIVER_ODBC_VER: return str("03.51");
    case SQL_ODBC_VER: return str("03.52.0000");
    case SQL_DATA_SOURCE_NAME: case SQL_DATABASE_NAME: case SQL_SERVER_NAME: return str(s ? s->database() : "");
    case SQL_USER_NAME: return str(s ? s->user() : "");
    case SQL_IDENTIFIER_QUOTE_CHAR: return str("\"");
    case SQL_CATALOG_NAME_SEPARATOR: return str(".");
    case SQL_CATALOG_TERM: return str("");
    case SQL_SCHEMA_TERM: return str("schema");
    case SQL_TABLE_TERM: return str("table");
    case SQL_PROCEDURE_TERM: return str("stored procedure");
    case SQL_SEARCH_PATTERN_ESCAPE: return str("\\");
    case SQL_CATALOG_NAME: case SQL_ACCESSIBLE_TABLES: case SQL_ACCESSIBLE_PROCEDURES: case SQL_PROCEDURES:
    case SQL_ROW_UPDATES: case SQL_NEED_LONG_DATA_LEN: case SQL_ORDER_BY_COLUMNS_IN_SELECT:
    case SQL_DESCRIBE_PARAMETER: case SQL_MAX_ROW_SIZE_INCLUDES_LONG: case SQL_DATA_SOURCE_READ_ONLY:
      return str("N");
    case SQL_COLUMN_ALIAS: case SQL_EXPRESSIONS_IN_ORDERBY: case SQL_LIKE_ESCAPE_CLAUSE: case SQL_MULT_RESULT_SETS:
    case SQL_MULTIPLE_ACTIVE_TXN: case SQL_OUTER_JOINS: case SQL_INTEGRITY:
      return str("Y");
    case SQL_SPECIAL_CHARACTERS: case SQL_KEYWORDS: case SQL_COLLATION_SEQ: return str("");
    case SQL_XOPEN_CLI_YEAR: return str("1995");
    case SQL_MAX_DRIVER_CONNECTIONS: case SQL_MAX_CONCURRENT_ACTIVITIES: case SQL_MAX_CATALOG_NAME_LEN: return u16(0);
    case SQL_TXN_CAPABLE: return u16(SQL_TC_ALL);
    case SQL_CURSOR_COMMIT_BEHAVIOR: return u16(SQL_CB_PRESERVE);
    case SQL_CURSOR_ROLLBACK_BEHAVIOR: return u16(SQL_CB_CLOSE);
    case SQL_IDENTIFIER_CASE: return u16(SQL_IC_UPPER);
    case SQL_QUOTED_IDENTIFIER_CASE: return u16(SQL_IC_SENSITIVE);
    case SQL_MAX_COLUMN_NAME_LEN: case SQL_MAX_SCHEMA_NAME_LEN: case SQL_MAX_TABLE_NAME_LEN:
    case SQL_MAX_CURSOR_NAME_LEN: case SQL_MAX_USER_NAME_LEN: return u16(128);
    case SQL_MAX_COLUMNS_IN_TABLE: case SQL_MAX_COLUMNS_IN_SELECT: return u16(2000);
    case SQL_MAX_COLUMNS_IN_INDEX: return u16(64);
    case SQL_NULL_COLLATION: return u16(SQL_NC_HIGH);
    case SQL_CONCAT_NULL_BEHAVIOR: return u16(SQL_CB_NULL);
    case SQL_CORRELATION_NAME: return u16(SQL_CN_ANY);
    case SQL_NON_NULLABLE_COLUMNS: return u16(SQL_NNC_NON_NULL);
    case SQL_FILE_USAGE: return u16(SQL_FILE_NOT_SUPPORTED);
    case SQL_GROUP_BY: return u16(SQL_GB_GROUP_BY_CONTAINS_SELECT);
    case SQL_ODBC_API_CONFORMANCE: return u16(SQL_OAC_LEVEL1);
    case SQL_ODBC_SQL_CONFORMANCE: return u16(SQL_OSC_CORE);
    case SQL_TXN_ISOLATION_OPTION: return u32(SQL_TXN_READ_COMMITTED | SQL_TXN_SERIALIZABLE);
    case SQL_DEFAULT_TXN_ISOLATION: return u32(SQL_TXN_READ_COMMITTED);
    case SQL_GETDATA_EXTENSIONS: return u32(SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND | SQL_GD_BLOCK);
    case SQL_SCROLL_OPTIONS: return u32(SQL_SO_FORWARD_ONLY);
    case SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1: return u32(SQL_CA1_NEXT);
    case SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2: return u32(SQL_CA2_READ_ONLY_CONCURRENCY | SQL_CA2_MAX_ROWS_SELECT);
    case SQL_STATIC_CURSOR_ATTRIBUTES1: case SQL_STATIC_CURSOR_ATTRIBUTES2: case SQL_DYNAMIC_CURSOR_ATTRIBUTES1:
    case SQL_DYNAMIC_CURSOR_ATTRIBUTES2: case SQL_KEYSET_CURSOR_ATTRIBUTES1: case SQL_KEYSET_CURSOR_ATTRIBUTES2:
    case SQL_POS_OPERATIONS: case SQL_STATIC_SENSITIVITY: case SQL_BOOKMARK_PERSISTENCE: case SQL_BATCH_SUPPORT:
    case SQL_CATALOG_USAGE: case SQL_MAX_ASYNC_CONCURRENT_STATEMENTS: case SQL_LOCK_TYPES: case SQL_POSITIONED_STATEMENTS:
      return u32(0);
    case SQL_ASYNC_MODE: return u32(SQL_AM_NONE);
    case SQL_CURSOR_SENSITIVITY: return u32(SQL_UNSPECIFIED);
    case SQL_MAX_STATEMENT_LEN: return u32(2097152);
    case SQL_MAX_ROW_SIZE: return u32(1048319);
    case SQL_MAX_CHAR_LITERAL_LEN: return u32(32672);
    case SQL_MAX_BINARY_LITERAL_LEN: return u32(16336);
    case SQL_MAX_INDEX_SIZE: return u32(1024);
    case SQL_ODBC_INTERFACE_CONFORMANCE: return u32(SQL_OIC_CORE);
    case SQL_SQL_CONFORMANCE: return u32(SQL_SC_SQL92_ENTRY);
    case SQL_SCHEMA_USAGE: return u32(SQL_SU_DML_STATEMENTS | SQL_SU_TABLE_DEFINITION | SQL_SU_INDEX_DEFINITION);
    case SQL_PARAM_ARRAY_ROW_COUNTS: return u32(SQL_PARC_NO_BATCH);
    case SQL_PARAM_ARRAY_SELECTS: return u32(SQL_PAS_NO_SELECT);
    case SQL_OJ_CAPABILITIES: return u32(SQL_OJ_LEFT | SQL_OJ_NOT_ORDERED | SQL_OJ_INNER | SQL_OJ_ALL_COMPARISON_OPS);
    case SQL_AGGREGATE_FUNCTIONS: return u32(SQL_AF_ALL | SQL_AF_AVG | SQL_AF_COUNT | SQL_AF_DISTINCT | SQL_AF_MAX | SQL_AF_MIN | SQL_AF_SUM);
    case SQL_STRING_FUNCTIONS: case SQL_NUMERIC_FUNCTIONS: case SQL_TIMEDATE_FUNCTIONS: case SQL_SYSTEM_FUNCTIONS:
    case SQL_CONVERT_FUNCTIONS: case SQL_DATETIME_LITERALS:
      return u32(0);
    default:
      return std::nullopt;
  }
}

// Answers SQLGetFunctions.
const std::set<SQLUSMALLINT>& implemented() {
  static const std::set<SQLUSMALLINT> f = {
      SQL_API_SQLALLOCHANDLE, SQL_API_SQLALLOCENV, SQL_API_SQLALLOCCONNECT, SQL_API_SQLALLOCSTMT,
      SQL_API_SQLFREEHANDLE, SQL_API_SQLFREEENV, SQL_API_SQLFREECONNECT, SQL_API_SQLFREESTMT,
      SQL_API_SQLSETENVATTR, SQL_API_SQLGETENVATTR, SQL_API_SQLCONNECT, SQL_API_SQLDRIVERCONNECT,
      SQL_API_SQLDISCONNECT, SQL_API_SQLEXECDIRECT, SQL_API_SQLPREPARE, SQL_API_SQLEXECUTE,
      SQL_API_SQLBINDPARAMETER, SQL_API_SQLNUMPARAMS, SQL_API_SQLDESCRIBEPARAM, SQL_API_SQLNUMRESULTCOLS,
      SQL_API_SQLDESCRIBECOL, SQL_API_SQLCOLATTRIBUTE, SQL_API_SQLBINDCOL, SQL_API_SQLFETCH,
      SQL_API_SQLFETCHSCROLL, SQL_API_SQLGETDATA, SQL_API_SQLROWCOUNT, SQL_API_SQLMORERESULTS,
      SQL_API_SQLCLOSECURSOR, SQL_API_SQLCANCEL, SQL_API_SQLTABLES, SQL_API_SQLCOLUMNS, SQL_API_SQLSTATISTICS,
      SQL_API_SQLPRIMARYKEYS, SQL_API_SQLGETTYPEINFO, SQL_API_SQLGETINFO, SQL_API_SQLGETFUNCTIONS,
      SQL_API_SQLSETCONNECTATTR, SQL_API_SQLGETCONNECTATTR, SQL_API_SQLSETSTMTATTR, SQL_API_SQLGETSTMTATTR,
      SQL_API_SQLENDTRAN, SQL_API_SQLTRANSACT, SQL_API_SQLGETDIAGREC, SQL_API_SQLGETDIAGFIELD, SQL_API_SQLERROR,
      SQL_API_SQLNATIVESQL};
  return f;
}

// Writes exactly sizeof(T) bytes with memcpy, so T chooses the width and the target needs no
// alignment; a null pointer is skipped.
template <class T>
void putNumber(SQLPOINTER p, T v) {
  if (p) std::memcpy(p, &v, sizeof v);
}

// Numeric and text fields of SQLColAttribute.
SQLRETURN colAttribute(Stmt& s, SQLUSMALLINT col, SQLUSMALLINT field, SQLPOINTER charAttr, SQLSMALLINT bufLen,
                       SQLSMALLINT* strLen, SQLLEN* num) {
  // The column count is answered before the column number is checked, so column 0 is accepted for
  // it. Text fields go through outText, with truncation, and numeric fields into *num.
  if (!s.prepared && !s.executed) return fail(s, "HY010");
  if (field == SQL_DESC_COUNT || field == SQL_COLUMN_COUNT) {
    if (num) *num = static_cast<SQLLEN>(s.cols.size());
    return SQL_SUCCESS;
  }
  if (col < 1 || col > s.cols.size()) return fail(s, "07009");
  const ColumnInfo& c = s.cols[col - 1];
  const TypeInfo& t = c.type;
  auto text = [&](const std::string& v) { return outText(s, v, charAttr, bufLen, strLen); };
  auto number = [&](SQLLEN v) {
    if (num) *num = v;
    return SQL_SUCCESS;
  };
  const bool numeric = t.family == Family::Integer || t.family == Family::Decimal || t.family == Family::DecFloat ||
                       t.family == Family::Float;
  switch (field) {
    case SQL_DESC_NAME: case SQL_COLUMN_NAME: case SQL_DESC_LABEL: case SQL_DESC_BASE_COLUMN_NAME: return text(c.name);
    case SQL_DESC_TYPE_NAME: case SQL_DESC_LOCAL_TYPE_NAME: return text(t.name);
    case SQL_DESC_TABLE_NAME: case SQL_DESC_BASE_TABLE_NAME: return text(c.table);
    case SQL_DESC_SCHEMA_NAME: return text(c.schema);
    case SQL_DESC_CATALOG_NAME: return text("");
    case SQL_DESC_LITERAL_PREFIX: case SQL_DESC_LITERAL_SUFFIX:
      return text(t.family == Family::Char || t.family == Family::WideChar || t.family == Family::Date ||
                          t.family == Family::Time || t.family == Family::Timestamp
                      ? "'"
                      : "");
    case SQL_DESC_CONCISE_TYPE: return number(t.sqlType);
    case SQL_DESC_TYPE: return number(verboseType(t.sqlType));
    case SQL_DESC_DATETIME_INTERVAL_CODE: return number(datetimeSub(t.sqlType));
    case SQL_DESC_LENGTH: case SQL_COLUMN_LENGTH:
      // The ODBC 2 SQL_COLUMN_LENGTH reports the octet length; SQL_DESC_LENGTH reports the column
      // size.
      return number(static_cast<SQLLEN>(field == SQL_COLUMN_LENGTH ? t.octetLength : t.columnSize));
    case SQL_DESC_OCTET_LENGTH: return number(static_cast<SQLLEN>(t.octetLength));
    case SQL_DESC_PRECISION: case SQL_COLUMN_PRECISION: return number(static_cast<SQLLEN>(t.columnSize));
    case SQL_DESC_SCALE: case SQL_COLUMN_SCALE: return number(t.decimalDigits);
    case SQL_DESC_DISPLAY_SIZE: return number(static_cast<SQLLEN>(t.displaySize));
    case SQL_DESC_NULLABLE: case SQL_COLUMN_NULLABLE: return number(c.nullable);
    // Numeric types are signed, so they report SQL_FALSE; all others report SQL_TRUE.
    case SQL_DESC_UNSIGNED: return number(numeric ? SQL_FALSE : SQL_TRUE);
    case SQL_DESC_FIXED_PREC_SCALE: return number(SQL_FALSE);
    case SQL_DESC_AUTO_UNIQUE_VALUE: return number(SQL_FALSE);
    case SQL_DESC_CASE_SENSITIVE:
      return number(t.family == Family::Char || t.family == Family::WideChar ? SQL_TRUE : SQL_FALSE);
    case SQL_DESC_SEARCHABLE: return number(t.isLob ? SQL_PRED_CHAR : SQL_PRED_SEARCHABLE);
    case SQL_DESC_UPDATABLE: return number(SQL_ATTR_READWRITE_UNKNOWN);
    case SQL_DESC_NUM_PREC_RADIX: return number(numeric ? 10 : 0);
    case SQL_DESC_UNNAMED: return number(c.name.empty() ? SQL_UNNAMED : SQL_NAMED);
    default: return fail(s, "HY091", "CLI0141E  Invalid descriptor field identifier. SQLSTATE=HY091");
  }
}

SQLRETURN diagRec(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT rec, SQLCHAR* state, SQLINTEGER* native, SQLCHAR* msg,
                  SQLSMALLINT bufLen, SQLSMALLINT* textLen) {
  auto& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  // Records are read without being cleared; SQLError removes them one at a time instead.
  HandleBase* hb = r.any(h);
  if (!hb) return SQL_INVALID_HANDLE;
  // The type argument has to match the handle's own kind, or the handle counts as invalid.
  HKind want = type == SQL_HANDLE_ENV ? HKind::Env : type == SQL_HANDLE_DBC ? HKind::Dbc : HKind::Stmt;
  if ((type != SQL_HANDLE_ENV && type != SQL_HANDLE_DBC && type != SQL_HANDLE_STMT) || hb->kind != want)
    return SQL_INVALID_HANDLE;
  // Record numbers are 1-based; a bad number or a negative buffer length fails without adding a
  // diagnostic.
  if (rec < 1 || bufLen < 0) return SQL_ERROR;
  if (static_cast<std::size_t>(rec) > hb->diags.size()) return SQL_NO_DATA;
  const DiagRec& d = hb->diags[static_cast<std::size_t>(rec - 1)];
  if (state) {
    // At most five state characters plus a NUL are written, so the state buffer needs six bytes.
    std::memcpy(state, d.state.c_str(), std::min<std::size_t>(d.state.size(), 5));
    state[5] = 0;
  }
  if (native) *native = d.native;
  // The full message length is reported even when the text is cut.
  if (textLen) *textLen = static_cast<SQLSMALLINT>(d.message.size());
  if (msg && bufLen > 0) {
    auto n = std::min<std::size_t>(d.message.size(), static_cast<std::size_t>(bufLen - 1));
    std::memcpy(msg, d.message.data(), n);
    msg[n] = 0;
    if (n < d.message.size()) return SQL_SUCCESS_WITH_INFO;
  }
  return SQL_SUCCESS;
}

}  // namespace
}  // namespace db2standin

using namespace db2standin;

// ====================================================================== API

extern "C" {

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* out) { return allocHandle(type, input, out); }
SQLRETURN SQL_API SQLAllocEnv(SQLHENV* out) { return allocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, out); }
SQLRETURN SQL_API SQLAllocConnect(SQLHENV env, SQLHDBC* out) { return allocHandle(SQL_HANDLE_DBC, env, out); }
SQLRETURN SQL_API SQLAllocStmt(SQLHDBC dbc, SQLHSTMT* out) { return allocHandle(SQL_HANDLE_STMT, dbc, out); }
SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE h) { return freeHandle(type, h); }
SQLRETURN SQL_API SQLFreeEnv(SQLHENV h) { return freeHandle(SQL_HANDLE_ENV, h); }
SQLRETURN SQL_API SQLFreeConnect(SQLHDBC h) { return freeHandle(SQL_HANDLE_DBC, h); }

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT h, SQLUSMALLINT option) {
  // SQL_DROP bypasses call because call writes lastReturn on its object after the body runs, and
  // freeing inside it would destroy that object first.
  if (option == SQL_DROP) return freeHandle(SQL_HANDLE_STMT, h);
  return call<Stmt>(h, HKind::Stmt, [&](Stmt& s) -> SQLRETURN {
    switch (option) {
      case SQL_CLOSE: closeCursor(s); return SQL_SUCCESS;
      // SQL_UNBIND drops all column bindings and SQL_RESET_PARAMS all parameter bindings; neither
      // touches the cursor.
      case SQL_UNBIND: s.bound.clear(); return SQL_SUCCESS;
      case SQL_RESET_PARAMS: s.params.clear(); return SQL_SUCCESS;
      default: return fail(s, "HY092");
    }
  });
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV h, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER) {
  return call<Env>(h, HKind::Env, [&](Env& e) -> SQLRETURN {
    switch (attr) {
      case SQL_ATTR_ODBC_VERSION:
        // The version is passed as an integer inside the pointer argument; the pooling and NTS
        // attributes are accepted and ignored.
        e.odbcVersion = static_cast<SQLINTEGER>(reinterpret_cast<SQLLEN>(value));
        return SQL_SUCCESS;
      case SQL_ATTR_CONNECTION_POOLING: case SQL_ATTR_CP_MATCH: case SQL_ATTR_OUTPUT_NTS:
        return SQL_SUCCESS;
      default:
        return fail(e, "HY092");
    }
  });
}

SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV h, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER, SQLINTEGER* len) {
  return call<Env>(h, HKind::Env, [&](Env& e) -> SQLRETURN {
    SQLINTEGER v;
    switch (attr) {
      case SQL_ATTR_ODBC_VERSION: v = e.odbcVersion; break;
      case SQL_ATTR_OUTPUT_NTS: v = SQL_TRUE; break;
      case SQL_ATTR_CONNECTION_POOLING: v = SQL_CP_OFF; break;
      case SQL_ATTR_CP_MATCH: v = SQL_CP_STRICT_MATCH; break;
      default: return fail(e, "HY092");
    }
    // Every value is written as a 32-bit SQLINTEGER.
    putNumber(value, v);
    if (len) *len = sizeof v;
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLConnect(SQLHDBC h, SQLCHAR* dsn, SQLSMALLINT dsnLen, SQLCHAR* uid, SQLSMALLINT uidLen, SQLCHAR* pwd,
                             SQLSMALLINT pwdLen) {
  return call<Dbc>(h, HKind::Dbc, [&](Dbc& d) {
    // A null name, user or password becomes an empty string.
    return connect(d, inText(dsn, dsnLen).value_or(""), inText(uid, uidLen).value_or(""), inText(pwd, pwdLen).value_or(""));
  });
}

SQLRETURN SQL_API SQLDriverConnect(SQLHDBC h, SQLHWND, SQLCHAR* in, SQLSMALLINT inLen, SQLCHAR* out, SQLSMALLINT outLen,
                                   SQLSMALLINT* outLenPtr, SQLUSMALLINT) {
  // The window handle and completion flag are ignored: nothing is ever prompted, and the string is
  // taken as given.
  return call<Dbc>(h, HKind::Dbc, [&](Dbc& d) -> SQLRETURN {
    auto text = inText(in, inLen);
    if (!text) return fail(d, "HY009");
    return driverConnect(d, *text, out, outLen, outLenPtr);
  });
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC h) {
  return call<Dbc>(h, HKind::Dbc, [&](Dbc& d) -> SQLRETURN {
    // Disconnecting a closed connection fails with 08003.
    if (!d.session) return fail(d, "08003");
    disconnect(d);
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC h, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER) {
  return call<Dbc>(h, HKind::Dbc, [&](Dbc& d) -> SQLRETURN {
    auto v = static_cast<SQLULEN>(reinterpret_cast<uintptr_t>(value));
    switch (attr) {
      case SQL_ATTR_AUTOCOMMIT:
        if (v != SQL_AUTOCOMMIT_ON && v != SQL_AUTOCOMMIT_OFF) return fail(d, "HY024");
        d.autocommit = v == SQL_AUTOCOMMIT_ON;
        // The setting is applied now if connected and is also kept for the next connect.
        if (d.session) d.session->setAutocommit(d.autocommit);
        return SQL_SUCCESS;
      case SQL_ATTR_CURRENT_CATALOG:
        return fail(d, "HYC00");
      default:
        // Any other attribute is stored as given and only echoed back by SQLGetConnectAttr.
        d.attrs[attr] = v;
        return SQL_SUCCESS;
    }
  });
}

SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC h, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER bufLen, SQLINTEGER* len) {
  return call<Dbc>(h, HKind::Dbc, [&](Dbc& d) -> SQLRETURN {
    SQLUINTEGER v = 0;
    switch (attr) {
      case SQL_ATTR_AUTOCOMMIT: v = d.autocommit ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF; break;
      case SQL_ATTR_CONNECTION_DEAD: v = d.session ? SQL_CD_FALSE : SQL_CD_TRUE; break;
      case SQL_ATTR_TXN_ISOLATION: v = SQL_TXN_READ_COMMITTED; break;
      case SQL_ATTR_ACCESS_MODE: v = SQL_MODE_READ_WRITE; break;
      case SQL_ATTR_CURRENT_CATALOG:
        if (!d.session) return fail(d, "08003");
        // The current catalogue is the database name, as text.
        return outText(d, d.session->database(), value, bufLen, len);
      default: {
        auto it = d.attrs.find(attr);
        if (it == d.attrs.end()) return fail(d, "HY092");
        // A stored value is narrowed to SQLUINTEGER and written as 4 bytes.
        v = static_cast<SQLUINTEGER>(it->second);
      }
    }
    putNumber(value, v);
    if (len) *len = sizeof v;
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLGetInfo(SQLHDBC h, SQLUSMALLINT type, SQLPOINTER value, SQLSMALLINT bufLen, SQLSMALLINT* len) {
  return call<Dbc>(h, HKind::Dbc, [&](Dbc& d) -> SQLRETURN {
    // Only the two ODBC version queries work before connecting; everything else needs a session.
    if (!d.session && type != SQL_ODBC_VER && type != SQL_DRIVER_ODBC_VER) return fail(d, "08003");
    auto v = info(d, type);
    if (!v) return fail(d, "HY096");
    switch (v->kind) {
      case InfoValue::Str: return outText(d, v->s, value, bufLen, len);
      case InfoValue::U16:
        putNumber(value, static_cast<SQLUSMALLINT>(v->n));
        if (len) *len = sizeof(SQLUSMALLINT);
        return SQL_SUCCESS;
      default:
        putNumber(value, v->n);
        if (len) *len = sizeof(SQLUINTEGER);
        return SQL_SUCCESS;
    }
  });
}

SQLRETURN SQL_API SQLGetFunctions(SQLHDBC h, SQLUSMALLINT id, SQLUSMALLINT* supported) {
  return call<Dbc>(h, HKind::Dbc, [&](Dbc& d) -> SQLRETURN {
    if (!supported) return fail(d, "HY009");
    const auto& f = implemented();
    if (id == SQL_API_ODBC3_ALL_FUNCTIONS) {
      std::memset(supported, 0, sizeof(SQLUSMALLINT) * SQL_API_ODBC3_ALL_FUNCTIONS_SIZE);
      // ODBC 3 bitmap: function id x sets bit x & 15 of word x >> 4, so id 1020 sets bit 12 of
      // word 63.
      for (auto x : f) supported[x >> 4] = static_cast<SQLUSMALLINT>(supported[x >> 4] | (1 << (x & 0xF)));
    } else if (id == SQL_API_ALL_FUNCTIONS) {
      // The ODBC 2 form is a 100-element flag array indexed by id, so ids of 100 and above are
      // left out.
      std::memset(supported, 0, sizeof(SQLUSMALLINT) * 100);
      for (auto x : f) {
        if (x < 100) supported[x] = SQL_TRUE;
      }
    } else {
      *supported = f.count(id) ? SQL_TRUE : SQL_FALSE;
    }
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT completion) {
  auto end = [&](Dbc& d) -> SQLRETURN {
    // An invalid completion type fails with HY012 before the connection is checked.
    if (completion != SQL_COMMIT && completion != SQL_ROLLBACK) return fail(d, "HY012");
    if (!d.session) return fail(d, "08003");
    if (completion == SQL_COMMIT) d.session->commit();
    else d.session->rollback();
    // Rollback closes every open cursor on the connection, while commit keeps them, matching the
    // cursor commit and rollback behaviour SQLGetInfo reports.
    for (auto& s : d.stmts) {
      if (completion == SQL_ROLLBACK) closeCursor(*s);
    }
    return SQL_SUCCESS;
  };
  if (type == SQL_HANDLE_DBC) return call<Dbc>(h, HKind::Dbc, end);
  if (type == SQL_HANDLE_ENV) {
    return call<Env>(h, HKind::Env, [&](Env& e) -> SQLRETURN {
      SQLRETURN rc = SQL_SUCCESS;
      // Only connected connections are ended; one that fails makes the whole call return
      // SQL_ERROR.
      for (auto& d : e.dbcs) {
        if (d->session && end(*d) != SQL_SUCCESS) rc = SQL_ERROR;
      }
      return rc;
    });
  }
  // Any other handle type gives SQL_ERROR for a live handle and SQL_INVALID_HANDLE otherwise.
  return registry().any(h) ? SQL_ERROR : SQL_INVALID_HANDLE;
}

SQLRETURN SQL_API SQLTransact(SQLHENV env, SQLHDBC dbc, SQLUSMALLINT completion) {
  // A connection handle takes precedence over the environment.
  if (dbc) return SQLEndTran(SQL_HANDLE_DBC, dbc, static_cast<SQLSMALLINT>(completion));
  return SQLEndTran(SQL_HANDLE_ENV, env, static_cast<SQLSMALLINT>(completion));
}

SQLRETURN SQL_API SQLPrepare(SQLHSTMT h, SQLCHAR* sql, SQLINTEGER len) {
  return call<Stmt>(h, HKind::Stmt, [&](Stmt& s) -> SQLRETURN {
    auto text = inText(sql, len);
    if (!text) return fail(s, "HY009");
    return prepare(s, *text);
  });
}

SQLRETURN SQL_API SQLExecute(SQLHSTMT h) { return call<Stmt>(h, HKind::Stmt, [&](Stmt& s) { return execute(s); }); }

SQLRETURN SQL_API SQLExecDirect(SQLHSTMT h, SQLCHAR* sql, SQLINTEGER len) {
  return call<Stmt>(h, HKind::Stmt, [&](Stmt& s) -> SQLRETURN {
    auto text = inText(sql, len);
    if (!text) return fail(s, "HY009");
    SQLRETURN rc = prepare(s, *text);
    if (rc != SQL_SUCCESS) return rc;
    rc = execute(s);
    // The statement stays prepared only when execution succeeded or found no data, so a later
    // SQLExecute re-runs it; after an error SQLExecute gives HY010.
    s.prepared = rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA;
    return rc;
  });
}

SQLRETURN SQL_API SQLNativeSql(SQLHDBC h, SQLCHAR* in, SQLINTEGER inLen, SQLCHAR* out, SQLINTEGER outLen, SQLINTEGER* len) {
  return call<Dbc>(h, HKind::Dbc, [&](Dbc& d) -> SQLRETURN {
    auto text = inText(in, inLen);
    if (!text) return fail(d, "HY009");
    // The SQL text is returned unchanged.
    return outText(d, *text, out, outLen, len);
  });
}

// Only input parameters. The pointers are stored, and the values they point to are read at
// SQLExecute, so the buffers must stay valid until then.
SQLRETURN SQL_API SQLBindParameter(SQLHSTMT h, SQLUSMALLINT number, SQLSMALLINT io, SQLSMALLINT ctype, SQLSMALLINT sqlType,
                                   SQLULEN size, SQLSMALLINT digits, SQLPOINTER value, SQLLEN bufLen, SQLLEN* ind) {
  return call<Stmt>(h, HKind::Stmt, [&](Stmt& s) -> SQLRETURN {
    if (number < 1) return fail(s, "07009");
    if (io != SQL_PARAM_INPUT) return fail(s, "HY105");
    if (!isKnownCType(ctype)) return fail(s, "HY003");
    if (bufLen < 0) return fail(s, "HY090");
    // Grows to number + 1 entries, since parameter numbers are used directly as indexes.
    if (s.params.size() <= number) s.params.resize(number + 1u);
    s.params[number] = ParamBinding{true, io, ctype, sqlType, size, digits, value, bufLen, ind};
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLNumParams(SQLHSTMT h, SQLSMALLINT* count) {
  return call<Stmt>(h, HKind::Stmt, [&](Stmt& s) -> SQLRETURN {
    if (!s.prepared) return fail(s, "HY010");
    // Counts SQLite's parameter markers in the prepared statement.
    if (count) *count = static_cast<SQLSMALLINT>(s.prep.stmt ? sqlite3_bind_parameter_count(s.prep.stmt.get()) : 0);
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLDescribeParam(SQLHSTMT h, SQLUSMALLINT number, SQLSMALLINT* type, SQLULEN* size, SQLSMALLINT* digits,
                                   SQLSMALLINT* nullable) {
  return call<Stmt>(h, HKind::Stmt, [&](Stmt& s) -> SQLRETURN {
    if (!s.prepared) return fail(s, "HY010");
    int n = s.prep.stmt ? sqlite3_bind_parameter_count(s.prep.stmt.get()) : 0;
    if (number < 1 || number > n) return fail(s, "07009");
    // Every parameter is described as a nullable VARCHAR(254), whatever its column is.
    if (type) *type = SQL_VARCHAR;
    if (size) *size = 254;
    if (digits) *digits = 0;
    if (nullable) *nullable = SQL_NULLABLE;
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT h, SQLSMALLINT* count) {
  return call<Stmt>(h, HKind::Stmt, [&](Stmt& s) -> SQLRETURN {
    // Works after prepare or after a catalogue call, which leaves the statement executed but not
    // prepared.
    if (!s.prepared && !s.executed) return fail(s, "HY010");
    if (count) *count = static_cast<SQLSMALLINT>(s.cols.size());
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT h, SQLUSMALLINT col, SQLCHAR* name, SQLSMALLINT bufLen, SQLSMALLINT* nameLen,
                                 SQLSMALLINT* type, SQLULEN* size, SQLSMALLINT* digits, SQLSMALLINT* nullable) {
  return call<Stmt>(h, HKind::Stmt, [&](Stmt& s) -> SQLRETURN {
    if (!s.prepared && !s.executed) return fail(s, "HY010");
    if (col < 1 || col > s.cols.size()) return fail(s, "07009");
    const ColumnInfo& c = s.cols[col - 1];
    if (type) *type = static_cast<SQLSMALLINT>(c.type.sqlType);
    if (size) *size = static_cast<SQLULEN>(c.type.columnSize);
    if (digits) *digits = static_cast<SQLSMALLINT>(c.type.decimalDigits);
    if (nullable) *nullable = c.nullable;
    std::string converted;
    // The column name is converted to the application code page before copying.
    return outText(s, toClient(c.name, s.dbc->codePage, converted), name, bufLen, nameLen);
  });
}

SQLRETURN SQL_API SQLColAttribute(SQLHSTMT h, SQLUSMALLINT col, SQLUSMALLINT field, SQLPOINTER charAttr, SQLSMALLINT bufLen,
                                  SQLSMALLINT* strLen, SQLLEN* num) {
  return call<Stmt>(h, HKind::Stmt, [&](Stmt& s) { return colAttribute(s, col, field, charAttr, bufLen, strLen, num); });
}

SQLRETURN SQL_API SQLBindCol(SQLHSTMT h, SQLUSMALLINT col, SQLSMALLINT ctype, SQLPOINTER target, SQLLEN bufLen, SQLLEN* ind) {
  return call<Stmt>(h, HKind::Stmt, [&](Stmt& s) -> SQLRETURN {
    if (col < 1) return fail(s, "07009");
    // The column number is checked against the result only when a statement is known; before any
    // prepare, any column from 1 up may be bound.
    if ((s.prepared || s.executed) && s.prep.stmt && col > s.cols.size()) return fail(s, "07009");
    if (bufLen < 0) return fail(s, "HY090");
    if (!isKnownCType(ctype)) return fail(s, "HY003");
    if (s.bound.size() <= col) s.bound.resize(col + 1u);
    // Passing both a null target and a null indicator unbinds the column.
    if (!target && !ind) {
      s.bound[col] = BoundCol{};
      return SQL_SUCCESS;
    }
    std::size_t fixed = cTypeSize(ctype);
    // The row stride is the C type's fixed size, or bufLen for character and binary types.
    s.bound[col] = BoundCol{ctype, target, bufLen, ind, fixed ? fixed : static_cast<std::size_t>(bufLen)};
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT h) { return call<Stmt>(h, HKind::Stmt, [&](Stmt& s) { return fetch(s); }); }

SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT h, SQLSMALLINT orientation, SQLLEN) {
  return call<Stmt>(h, HKind::Stmt, [&](Stmt& s) -> SQLRETURN {
    // The cursor only scrolls forward: any orientation other than next fails with HY106, and the
    // offset is ignored.
    if (orientation != SQL_FETCH_NEXT) return fail(s, "HY106");
    return fetch(s);
  });
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT h, SQLUSMALLINT col, SQLSMALLINT ctype, SQLPOINTER target, SQLLEN bufLen, SQLLEN* ind) {
  return call<Stmt>(h, HKind::Stmt, [&](Stmt& s) { return getData(s, col, ctype, target, bufLen, ind); });
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT h, SQLLEN* count) {
  return call<Stmt>(h, HKind::Stmt, [&](Stmt& s) -> SQLRETURN {
    if (!s.executed) return fail(s, "HY010");
    // The count stays -1 for queries and for statements other than DML.
    if (count) *count = s.rowCount;
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLMoreResults(SQLHSTMT h) {
  return call<Stmt>(h, HKind::Stmt, [&](Stmt& s) -> SQLRETURN {
    // A statement has one result set only, so this closes the cursor and reports that no further
    // result exists.
    closeCursor(s);
    return SQL_NO_DATA;
  });
}

SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT h) {
  return call<Stmt>(h, HKind::Stmt, [&](Stmt& s) -> SQLRETURN {
    // Unlike SQLFreeStmt with SQL_CLOSE, closing when no cursor is open is an error (24000).
    if (!s.cursorOpen) return fail(s, "24000");
    closeCursor(s);
    return SQL_SUCCESS;
  });
}

// SQLCancel bypasses call so that it does not wait for the registry lock held by the running
// statement, and it posts no diagnostics. sqlite3_interrupt acts on the whole connection, so any
// statement running on it is stopped.
SQLRETURN SQL_API SQLCancel(SQLHSTMT h) {
  // A statement running on another thread fails with "cancelled"; when
  // nothing runs this does nothing.
  {
    auto& t = cancelTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.dbs.find(h);
    if (it == t.dbs.end()) return SQL_INVALID_HANDLE;
    // The interrupt runs while the table lock is held, so freeStmt, which removes the entry under
    // the same lock, waits until it returns.
    sqlite3_interrupt(it->second);
  }
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT h, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER) {
  return call<Stmt>(h, HKind::Stmt, [&](Stmt& s) -> SQLRETURN {
    // Integer attributes arrive inside the pointer argument; pointer attributes are stored as
    // pointers.
    auto v = static_cast<SQLULEN>(reinterpret_cast<uintptr_t>(value));
    switch (attr) {
      case SQL_ATTR_ROW_ARRAY_SIZE: case SQL_ROWSET_SIZE:
        // A row array size of 0 is refused with HY024.
        if (v == 0) return fail(s, "HY024");
        s.rowArraySize = v;
        return SQL_SUCCESS;
      case SQL_ATTR_ROWS_FETCHED_PTR: s.rowsFetched = static_cast<SQLULEN*>(value); return SQL_SUCCESS;
      case SQL_ATTR_ROW_STATUS_PTR: s.rowStatus = static_cast<SQLUSMALLINT*>(value); return SQL_SUCCESS;
      case SQL_ATTR_ROW_BIND_TYPE: s.bindType = v; return SQL_SUCCESS;
      case SQL_ATTR_ROW_BIND_OFFSET_PTR: s.bindOffset = static_cast<SQLLEN*>(value); return SQL_SUCCESS;
      case SQL_ATTR_MAX_ROWS: s.maxRows = v; return SQL_SUCCESS;
      case SQL_ATTR_CURSOR_TYPE:
        // Cursor types other than forward-only give 01S02 and nothing changes; SQLGetStmtAttr
        // keeps reporting forward-only.
        if (v != SQL_CURSOR_FORWARD_ONLY) {
          post(s, "01S02");
          return SQL_SUCCESS_WITH_INFO;
        }
        return SQL_SUCCESS;
      case SQL_ATTR_CONCURRENCY:
        if (v != SQL_CONCUR_READ_ONLY) {
          post(s, "01S02");
          return SQL_SUCCESS_WITH_INFO;
        }
        return SQL_SUCCESS;
      case SQL_ATTR_PARAMSET_SIZE:
        // Arrays of parameter sets are not taken; only 1 is accepted.
        if (v != 1) return fail(s, "HYC00");
        return SQL_SUCCESS;
      case SQL_ATTR_USE_BOOKMARKS:
        if (v != SQL_UB_OFF) return fail(s, "HYC00");
        return SQL_SUCCESS;
      case SQL_ATTR_APP_ROW_DESC: case SQL_ATTR_APP_PARAM_DESC: case SQL_ATTR_IMP_ROW_DESC: case SQL_ATTR_IMP_PARAM_DESC:
        return fail(s, "HYC00");
      default:
        // Unknown attributes are stored and only echoed back by SQLGetStmtAttr.
        s.attrs[attr] = v;
        return SQL_SUCCESS;
    }
  });
}

SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT h, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER, SQLINTEGER* len) {
  return call<Stmt>(h, HKind::Stmt, [&](Stmt& s) -> SQLRETURN {
    SQLULEN v = 0;
    switch (attr) {
      case SQL_ATTR_ROW_ARRAY_SIZE: case SQL_ROWSET_SIZE: v = s.rowArraySize; break;
      case SQL_ATTR_ROWS_FETCHED_PTR: v = reinterpret_cast<uintptr_t>(s.rowsFetched); break;
      case SQL_ATTR_ROW_STATUS_PTR: v = reinterpret_cast<uintptr_t>(s.rowStatus); break;
      case SQL_ATTR_ROW_BIND_TYPE: v = s.bindType; break;
      case SQL_ATTR_ROW_BIND_OFFSET_PTR: v = reinterpret_cast<uintptr_t>(s.bindOffset); break;
      case SQL_ATTR_MAX_ROWS: v = s.maxRows; break;
      case SQL_ATTR_CURSOR_TYPE: v = SQL_CURSOR_FORWARD_ONLY; break;
      case SQL_ATTR_CONCURRENCY: v = SQL_CONCUR_READ_ONLY; break;
      case SQL_ATTR_PARAMSET_SIZE: v = 1; break;
      case SQL_ATTR_USE_BOOKMARKS: v = SQL_UB_OFF; break;
      case SQL_ATTR_CURSOR_SCROLLABLE: v = SQL_NONSCROLLABLE; break;
      case SQL_ATTR_QUERY_TIMEOUT: v = 0; break;
      case SQL_ATTR_APP_ROW_DESC: case SQL_ATTR_APP_PARAM_DESC: case SQL_ATTR_IMP_ROW_DESC: case SQL_ATTR_IMP_PARAM_DESC:
        return fail(s, "HYC00");
      default: {
        auto it = s.attrs.find(attr);
        if (it == s.attrs.end()) return fail(s, "HY092");
        v = it->second;
      }
    }
    // Every value, pointers included, is written as a full SQLULEN.
    putNumber(value, v);
    if (len) *len = sizeof v;
    return SQL_SUCCESS;
  });
}

SQLRETURN SQL_API SQLTables(SQLHSTMT h, SQLCHAR* cat, SQLSMALLINT catLen, SQLCHAR* schema, SQLSMALLINT schemaLen,
                            SQLCHAR* table, SQLSMALLINT tableLen, SQLCHAR* type, SQLSMALLINT typeLen) {
  return call<Stmt>(h, HKind::Stmt, [&](Stmt& s) {
    // Each argument is converted from the application code page; a null pointer stays "not given".
    return tables(s, catArg(s, cat, catLen), catArg(s, schema, schemaLen), catArg(s, table, tableLen), catArg(s, type, typeLen));
  });
}

SQLRETURN SQL_API SQLColumns(SQLHSTMT h, SQLCHAR*, SQLSMALLINT, SQLCHAR* schema, SQLSMALLINT schemaLen, SQLCHAR* table,
                             SQLSMALLINT tableLen, SQLCHAR* column, SQLSMALLINT columnLen) {
  return call<Stmt>(h, HKind::Stmt, [&](Stmt& s) {
    return columns(s, catArg(s, schema, schemaLen), catArg(s, table, tableLen), catArg(s, column, columnLen));
  });
}

SQLRETURN SQL_API SQLStatistics(SQLHSTMT h, SQLCHAR*, SQLSMALLINT, SQLCHAR* schema, SQLSMALLINT schemaLen, SQLCHAR* table,
                                SQLSMALLINT tableLen, SQLUSMALLINT unique, SQLUSMALLINT) {
  return call<Stmt>(h, HKind::Stmt, [&](Stmt& s) {
    return statistics(s, catArg(s, schema, schemaLen), catArg(s, table, tableLen), unique);
  });
}

SQLRETURN SQL_API SQLPrimaryKeys(SQLHSTMT h, SQLCHAR*, SQLSMALLINT, SQLCHAR* schema, SQLSMALLINT schemaLen, SQLCHAR* table,
                                 SQLSMALLINT tableLen) {
  return call<Stmt>(h, HKind::Stmt, [&](Stmt& s) { return primaryKeys(s, catArg(s, schema, schemaLen), catArg(s, table, tableLen)); });
}

SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT h, SQLSMALLINT type) {
  return call<Stmt>(h, HKind::Stmt, [&](Stmt& s) { return typeInfo(s, type); });
}

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT rec, SQLCHAR* state, SQLINTEGER* native,
                                SQLCHAR* msg, SQLSMALLINT bufLen, SQLSMALLINT* textLen) {
  return diagRec(type, h, rec, state, native, msg, bufLen, textLen);
}

SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT rec, SQLSMALLINT field, SQLPOINTER info,
                                  SQLSMALLINT bufLen, SQLSMALLINT* len) {
  auto& r = registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  HandleBase* hb = r.any(h);
  if (!hb) return SQL_INVALID_HANDLE;
  HKind want = type == SQL_HANDLE_ENV ? HKind::Env : type == SQL_HANDLE_DBC ? HKind::Dbc : HKind::Stmt;
  if ((type != SQL_HANDLE_ENV && type != SQL_HANDLE_DBC && type != SQL_HANDLE_STMT) || hb->kind != want)
    return SQL_INVALID_HANDLE;
  // Header fields answer without a record number; the row count needs a statement handle, and the
  // cursor row count is always -1.
  switch (field) {
    case SQL_DIAG_NUMBER: putNumber(info, static_cast<SQLINTEGER>(hb->diags.size())); return SQL_SUCCESS;
    case SQL_DIAG_RETURNCODE: putNumber(info, hb->lastReturn); return SQL_SUCCESS;
    case SQL_DIAG_ROW_COUNT:
      if (hb->kind != HKind::Stmt) return SQL_ERROR;
      putNumber(info, static_cast<Stmt*>(hb)->rowCount);
      return SQL_SUCCESS;
    case SQL_DIAG_CURSOR_ROW_COUNT: putNumber(info, static_cast<SQLLEN>(-1)); return SQL_SUCCESS;
    default:
      break;
  }
  // Record fields need a 1-based record number that exists.
  if (rec < 1) return SQL_ERROR;
  if (static_cast<std::size_t>(rec) > hb->diags.size()) return SQL_NO_DATA;
  const DiagRec& d = hb->diags[static_cast<std::size_t>(rec - 1)];
  auto text = [&](const std::string& v) -> SQLRETURN {
    if (len) *len = static_cast<SQLSMALLINT>(v.size());
    // Text fields report the full length and truncate like SQLGetDiagRec; a null or empty buffer
    // only reports the length.
    if (!info || bufLen <= 0) return SQL_SUCCESS;
    auto n = std::min<std::size_t>(v.size(), static_cast<std::size_t>(bufLen - 1));
    std::memcpy(info, v.data(), n);
    static_cast<char*>(info)[n] = 0;
    return n < v.size() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
  };
  switch (field) {
    case SQL_DIAG_SQLSTATE: return text(d.state);
    case SQL_DIAG_NATIVE: putNumber(info, d.native); return SQL_SUCCESS;
    case SQL_DIAG_MESSAGE_TEXT: return text(d.message);
    // States that start with IM are ODBC's own; all others are ISO 9075 ones.
    case SQL_DIAG_CLASS_ORIGIN: return text(d.state.rfind("IM", 0) == 0 ? "ODBC 3.0" : "ISO 9075");
    case SQL_DIAG_SUBCLASS_ORIGIN: return text("ISO 9075");
    case SQL_DIAG_CONNECTION_NAME: case SQL_DIAG_SERVER_NAME: return text("");
    case SQL_DIAG_ROW_NUMBER: putNumber(info, d.row); return SQL_SUCCESS;
    case SQL_DIAG_COLUMN_NUMBER: putNumber(info, d.column); return SQL_SUCCESS;
    default: return SQL_ERROR;
  }
}

SQLRETURN SQL_API SQLError(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt, SQLCHAR* state, SQLINTEGER* native, SQLCHAR* msg,
                           SQLSMALLINT bufLen, SQLSMALLINT* textLen) {
  // Reads from the most specific handle given: the statement, then the connection, then the
  // environment.
  SQLSMALLINT type = stmt ? SQL_HANDLE_STMT : dbc ? SQL_HANDLE_DBC : SQL_HANDLE_ENV;
  SQLHANDLE h = stmt ? stmt : dbc ? dbc : env;
  SQLRETURN rc = diagRec(type, h, 1, state, native, msg, bufLen, textLen);
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
    auto& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    // Removes the record just returned, so repeated calls walk the list and then return
    // SQL_NO_DATA.
    if (HandleBase* hb = r.any(h); hb && !hb->diags.empty()) hb->diags.erase(hb->diags.begin());
  }
  return rc;
}

}  // extern "C"
