// The stand-in library used as a CLI client uses libdb2.so: loaded with
// dlopen, every function found with dlsym. Each test gets its own instance
// folder (DB2_STANDIN_HOME), built with the db2standin tool.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Default member initializers run in declaration order, so lib is opened before each FN member
// below looks up its symbol. RTLD_NOW makes dlopen resolve every undefined symbol of the library
// at load time. RTLD_LOCAL keeps its symbols out of the global namespace, so the test's own ODBC
// declarations never bind to them by accident.
struct Api {
  // A null lib means the library did not load; SetUp asserts on it and prints dlerror before any
  // function pointer is used.
  void* lib = dlopen(DB2CLI_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  template <class F>
  F get(const char* name) {
    // dlsym returns an object pointer, and reinterpret_cast turns it into the function pointer
    // type F; a symbol the library lacks gives a null pointer.
    return reinterpret_cast<F>(dlsym(lib, name));
  }
// Each FN(n) declares a member named like the ODBC function, typed as a pointer to the prototype
// in sql.h or sqlext.h. Every call through it is therefore checked against the standard signature,
// and #n gives the exported name to look up.
#define FN(n) decltype(&::n) n = get<decltype(&::n)>(#n)
  FN(SQLAllocHandle); FN(SQLFreeHandle); FN(SQLSetEnvAttr); FN(SQLDriverConnect); FN(SQLConnect);
  FN(SQLDisconnect); FN(SQLExecDirect); FN(SQLPrepare); FN(SQLExecute); FN(SQLBindParameter); FN(SQLNumParams);
  FN(SQLNumResultCols); FN(SQLDescribeCol); FN(SQLColAttribute); FN(SQLBindCol); FN(SQLFetch); FN(SQLGetData);
  FN(SQLRowCount); FN(SQLMoreResults); FN(SQLCloseCursor); FN(SQLCancel); FN(SQLTables); FN(SQLColumns);
  FN(SQLStatistics); FN(SQLPrimaryKeys); FN(SQLGetInfo); FN(SQLSetConnectAttr); FN(SQLGetConnectAttr);
  FN(SQLSetStmtAttr); FN(SQLEndTran); FN(SQLGetDiagRec); FN(SQLGetDiagField); FN(SQLFreeStmt);
#undef FN
};

// A function-local static is built once, on first use, so the library is opened and its symbols
// looked up once for the whole test program; every fixture shares the same Api.
Api& api() {
  static Api a;
  return a;
}

// The first diagnostic record of a handle; state and message stay empty and native stays 0 when
// there is none.
struct Diag {
  std::string state;
  SQLINTEGER native = 0;
  std::string message;
};

// Only record 1 is read, so later records on the same handle are never compared. The 6-byte state
// buffer holds the five SQLSTATE characters and a NUL. When SQLGetDiagRec does not succeed, for
// example because there is no record, an empty Diag is returned. Tests compare that against "" for
// calls that should leave no diagnostic.
Diag diag(SQLSMALLINT type, SQLHANDLE h) {
  SQLCHAR state[6] = {};
  SQLCHAR msg[1024] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT len = 0;
  Diag d;
  if (SQL_SUCCEEDED(api().SQLGetDiagRec(type, h, 1, state, &native, msg, sizeof msg, &len))) {
    d.state = reinterpret_cast<char*>(state);
    d.native = native;
    d.message = reinterpret_cast<char*>(msg);
  }
  return d;
}

// ODBC prototypes take non-const SQLCHAR*, hence the const_cast. The pointer is valid only while s
// lives; a temporary argument lasts until the end of the full expression, which covers the call.
SQLCHAR* sqlText(const std::string& s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str())); }

// Runs the admin tool through the shell with its output discarded. Any nonzero exit status is a
// fatal gtest failure, which returns from tool only, not from the calling test.
void tool(const std::string& args) {
  std::string cmd = std::string(DB2STANDIN_TOOL) + " " + args + " > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// The input is wrapped in single quotes for echo, so it must not contain a single quote itself.
// The tool's whole standard output comes back as one string, empty if popen fails.
std::string toolOutput(const std::string& input, const std::string& args) {
  std::string cmd = "echo '" + input + "' | " + std::string(DB2STANDIN_TOOL) + " " + args;
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  char buf[4096];
  while (p && fgets(buf, sizeof buf, p)) out += buf;
  if (p) pclose(p);
  return out;
}

// Each test gets a fresh temporary instance folder named in DB2_STANDIN_HOME, so the tool and the
// loaded library both see the same databases. env and dbc are allocated in SetUp; stmt is
// allocated only by connect() or by a test itself.
class StandIn : public ::testing::Test {
 protected:
  fs::path home;
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  // Reference to the single shared Api, so every test uses the same loaded library.
  Api& a = api();

  void SetUp() override {
    ASSERT_NE(a.lib, nullptr) << dlerror();
    // mkdtemp replaces the trailing XXXXXX in place, so after the call tmpl holds the created
    // folder's name.
    char tmpl[] = "/tmp/db2standin-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    home = tmpl;
    // Overwrite is 1 because the variable already holds the previous test's folder. It is set
    // before the tool runs and before any connection is made, since both read it.
    setenv("DB2_STANDIN_HOME", tmpl, 1);
    tool("create-database TESTDB");
    // Every test that calls connect() relies on this database and user existing.
    tool("add-user TESTDB tester s3cret");
    ASSERT_EQ(a.SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env), SQL_SUCCESS);
    // The ODBC version must be set on the environment before a connection handle is allocated from
    // it. Version 3 selects ODBC 3 behaviour, such as the SQL_NO_DATA answer checked in
    // ParametersAndTransactions.
    a.SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    ASSERT_EQ(a.SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_SUCCESS);
  }

  // Frees the statement only if one was allocated. SQLDisconnect runs even when the test never
  // connected, and its return code is ignored. The folder is removed last, after the library has
  // let go of the connection.
  void TearDown() override {
    if (stmt) a.SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    a.SQLDisconnect(dbc);
    a.SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    a.SQLFreeHandle(SQL_HANDLE_ENV, env);
    fs::remove_all(home);
  }

  // SQL_DRIVER_NOPROMPT with no window handle and no output buffer means the connection string is
  // used exactly as given and no completed string is returned.
  SQLRETURN connectWith(const std::string& cs) {
    return a.SQLDriverConnect(dbc, nullptr, sqlText(cs), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  }

  // On success a statement handle is allocated on the new connection. Both steps are asserted, so
  // a test stops here if the login fails.
  void connect(const std::string& db = "TESTDB", const std::string& user = "tester", const std::string& pwd = "s3cret") {
    std::string cs = "driver={IBM DB2 ODBC DRIVER};dsn=" + db + ";uid=" + user + ";pwd=" + pwd;
    ASSERT_EQ(connectWith(cs), SQL_SUCCESS) << diag(SQL_HANDLE_DBC, dbc).message;
    ASSERT_EQ(a.SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), SQL_SUCCESS);
  }

  // Closing any open cursor first lets the one statement handle run statement after statement
  // without an invalid-cursor-state error.
  SQLRETURN exec(const std::string& sql) {
    a.SQLFreeStmt(stmt, SQL_CLOSE);
    return a.SQLExecDirect(stmt, sqlText(sql), SQL_NTS);
  }

  // SQL_NO_DATA counts as success because a searched UPDATE or DELETE that touches no row answers
  // with it under ODBC 3. SQL_SUCCESS_WITH_INFO is not accepted.
  void ok(const std::string& sql) {
    SQLRETURN rc = exec(sql);
    ASSERT_TRUE(rc == SQL_SUCCESS || rc == SQL_NO_DATA) << sql << ": " << diag(SQL_HANDLE_STMT, stmt).message;
  }

  // Every row of the current result as text; NULL as "<null>".
  std::vector<std::vector<std::string>> rows() {
    // The loop stops at the first fetch that is not exactly SQL_SUCCESS, so a row fetched with a
    // warning ends it. Values are read as text into a 4096-byte buffer and copied up to the first
    // NUL. Longer values or values with embedded NULs come back cut.
    std::vector<std::vector<std::string>> out;
    SQLSMALLINT n = 0;
    a.SQLNumResultCols(stmt, &n);
    while (a.SQLFetch(stmt) == SQL_SUCCESS) {
      std::vector<std::string> row;
      for (SQLUSMALLINT c = 1; c <= n; ++c) {
        char buf[4096];
        SQLLEN ind = 0;
        a.SQLGetData(stmt, c, SQL_C_CHAR, buf, sizeof buf, &ind);
        row.push_back(ind == SQL_NULL_DATA ? "<null>" : std::string(buf));
      }
      out.push_back(row);
    }
    return out;
  }

  // EXPECT rather than ASSERT, so a failed statement is reported and rows() still runs, which then
  // gives an empty result.
  std::vector<std::vector<std::string>> query(const std::string& sql) {
    EXPECT_EQ(exec(sql), SQL_SUCCESS) << sql << ": " << diag(SQL_HANDLE_STMT, stmt).message;
    return rows();
  }

  std::string scalar(const std::string& sql) {
    auto r = query(sql);
    return r.empty() || r[0].empty() ? "<none>" : r[0][0];
  }
};

// Keys are matched without regard to case, and values may be wrapped in braces. Only the first of
// repeated keys counts, and an unknown key gives the 01S00 warning. A wrong password, an unknown
// user and a missing password all give the same 08001 message. An empty expected message means the
// message is not compared.
TEST_F(StandIn, ConnectionStringsAndMessages) {
  const std::string wrong =
      "SQL30082N Security processing failed with reason \"24\" (\"USERNAME AND/OR PASSWORD INVALID\").  SQLSTATE=08001";
  struct Case {
    std::string cs;
    SQLRETURN rc;
    std::string state, message;
  } cases[] = {
      {"DSN=testdb;UID=TESTER;PWD=s3cret", SQL_SUCCESS, "", ""},
      {"driver={IBM DB2 ODBC DRIVER};database={TestDb};hostname=localhost;port=50000;protocol=TCPIP;uid={tester};pwd={s3cret}",
       SQL_SUCCESS, "", ""},
      {"dsn=TESTDB;uid=tester;pwd=s3cret;pwd=wrong", SQL_SUCCESS, "", ""},  // the first of repeated keys counts
      {"dsn=TESTDB;uid=tester;pwd=s3cret;colour=blue", SQL_SUCCESS_WITH_INFO, "01S00", ""},
      {"dsn=TESTDB;uid=tester;pwd=S3CRET", SQL_ERROR, "08001", wrong},
      {"dsn=TESTDB;uid=nobody;pwd=s3cret", SQL_ERROR, "08001", wrong},
      {"dsn=TESTDB;uid=tester", SQL_ERROR, "08001", wrong},
      {"dsn=nope;uid=tester;pwd=s3cret", SQL_ERROR, "08001",
       "SQL1013N The database alias name or database name \"NOPE\" could not be found.  SQLSTATE=42705"},
      {"database=TESTDB;hostname=h;port=abc;uid=tester;pwd=s3cret", SQL_ERROR, "08001", ""},
  };
  // All cases share one connection handle, so each successful case disconnects to leave the next
  // one unconnected.
  for (const auto& c : cases) {
    SQLRETURN rc = connectWith(c.cs);
    EXPECT_EQ(rc, c.rc) << c.cs;
    Diag d = diag(SQL_HANDLE_DBC, dbc);
    EXPECT_EQ(d.state, c.state) << c.cs;
    if (!c.message.empty()) {
      EXPECT_EQ(d.message, c.message) << c.cs;
    }
    if (SQL_SUCCEEDED(rc)) {
      EXPECT_EQ(a.SQLDisconnect(dbc), SQL_SUCCESS);
    }
  }
  // A lower-case database name is accepted by SQLConnect. Connecting again on the already
  // connected handle must fail with 08002.
  EXPECT_EQ(a.SQLConnect(dbc, sqlText("testdb"), SQL_NTS, sqlText("tester"), SQL_NTS, sqlText("s3cret"), SQL_NTS), SQL_SUCCESS);
  EXPECT_EQ(connectWith("dsn=TESTDB;uid=tester;pwd=s3cret"), SQL_ERROR);
  EXPECT_EQ(diag(SQL_HANDLE_DBC, dbc).state, "08002");
  // Passwords are kept only as salted hashes.
  SQLHSTMT s = nullptr;
  // Allocated directly because connect() was not used; storing it in stmt lets query use it and
  // TearDown free it.
  a.SQLAllocHandle(SQL_HANDLE_STMT, dbc, &s);
  stmt = s;
  auto users = query("select * from sysibm.authusers");
  ASSERT_EQ(users.size(), 1u);
  for (const auto& v : users[0]) EXPECT_EQ(v.find("s3cret"), std::string::npos);
  // The third column of the user table must be 64 characters long, and no column may contain the
  // password text.
  EXPECT_EQ(users[0][2].size(), 64u);
}

TEST_F(StandIn, DdlWithIdentityKeysIndexesAndViews) {
  connect();
  // With START WITH 10 and INCREMENT BY 5, rows A and B get 10 and 15. The explicit 100 is kept,
  // and the next generated value is 105, as the expected rows below show.
  ok("create table app.orders (id integer not null generated by default as identity (start with 10 increment by 5), "
     "code char(4) not null, qty smallint default 1, note varchar(50), primary key (id))");
  ok("create unique index app.ux_code on app.orders (code)");
  ok("create index app.ix_qty_note on app.orders (qty, note)");
  ok("create table app.lines (order_id integer not null, line_no smallint not null, amount decimal(9,2), "
     "primary key (order_id, line_no))");
  ok("insert into app.orders (code, note) values ('A', 'first'), ('B', NULL)");
  ok("insert into app.orders (id, code) values (100, 'C')");
  ok("insert into app.orders (code) values ('D')");
  ok("create view app.big_orders as select id, code from app.orders where id > 12");
  // CODE is CHAR(4), so 'A' comes back as "A" plus three blanks; QTY takes its default of 1 in
  // every row.
  EXPECT_EQ(query("select id, code, qty from app.orders order by id"),
            (std::vector<std::vector<std::string>>{{"10", "A   ", "1"}, {"15", "B   ", "1"}, {"100", "C   ", "1"}, {"105", "D   ", "1"}}));
  // The view keeps ids above 12: 15, 100 and 105, three rows.
  EXPECT_EQ(query("select * from app.big_orders order by id").size(), 3u);
  EXPECT_EQ(exec("insert into app.orders (code) values ('A')"), SQL_ERROR);
  // The second 'A' breaks the unique index on CODE, which reports SQLSTATE 23505.
  EXPECT_EQ(diag(SQL_HANDLE_STMT, stmt).state, "23505");
  // KEYSEQ is 1 for the single key column and NULL elsewhere. GENERATED is "D" for the BY DEFAULT
  // identity column and a blank for the others.
  EXPECT_EQ(query("SELECT COLNAME, KEYSEQ, GENERATED FROM syscat.COLUMNS WHERE tabschema='APP' and tabname='ORDERS' ORDER BY COLNO"),
            (std::vector<std::vector<std::string>>{{"ID", "1", "D"}, {"CODE", "<null>", " "}, {"QTY", "<null>", " "}, {"NOTE", "<null>", " "}}));
  EXPECT_EQ(query("SELECT COLNAME, KEYSEQ FROM syscat.COLUMNS WHERE tabname='LINES' AND KEYSEQ > 0 ORDER BY KEYSEQ"),
            (std::vector<std::vector<std::string>>{{"ORDER_ID", "1"}, {"LINE_NO", "2"}}));
  // Indexes through SQLStatistics: the primary key, the unique and the two-column index.
  a.SQLFreeStmt(stmt, SQL_CLOSE);
  // In SQLStatistics rows, r[3] is NON_UNIQUE, r[5] INDEX_NAME, r[7] ORDINAL_POSITION and r[8]
  // COLUMN_NAME. The table's own statistics row has a NULL index name, and the loop below skips
  // it.
  ASSERT_EQ(a.SQLStatistics(stmt, nullptr, 0, sqlText("APP"), SQL_NTS, sqlText("ORDERS"), SQL_NTS, SQL_INDEX_ALL, SQL_QUICK), SQL_SUCCESS);
  std::vector<std::string> idx;
  for (auto& r : rows()) {
    if (r[5] != "<null>") idx.push_back(r[3] + ":" + r[5] + ":" + r[7] + ":" + r[8]);
  }
  ASSERT_EQ(idx.size(), 4u);
  // The primary key's index gets a generated name, so only the NON_UNIQUE flag and the "SQL"
  // prefix are compared.
  EXPECT_EQ(idx[0].substr(0, 5), "0:SQL");
  EXPECT_EQ(idx[1], "0:UX_CODE:1:CODE");
  EXPECT_EQ(idx[2], "1:IX_QTY_NOTE:1:QTY");
  EXPECT_EQ(idx[3], "1:IX_QTY_NOTE:2:NOTE");
  a.SQLFreeStmt(stmt, SQL_CLOSE);
  // In SQLPrimaryKeys rows, r[3] is COLUMN_NAME and r[4] KEY_SEQ; the second key column of LINES
  // has sequence 2.
  ASSERT_EQ(a.SQLPrimaryKeys(stmt, nullptr, 0, sqlText("APP"), SQL_NTS, sqlText("LINES"), SQL_NTS), SQL_SUCCESS);
  auto pk = rows();
  ASSERT_EQ(pk.size(), 2u);
  EXPECT_EQ(pk[1][3], "LINE_NO");
  EXPECT_EQ(pk[1][4], "2");
  ok("drop view app.big_orders");
  ok("drop table app.lines");
  // After the view and LINES are dropped, only ORDERS is left in schema APP.
  EXPECT_EQ(scalar("select count(*) from syscat.tables where tabschema = 'APP'"), "1");
  // A dropped table is unknown to later statements and gives 42S02.
  EXPECT_EQ(exec("select * from app.lines"), SQL_ERROR);
  EXPECT_EQ(diag(SQL_HANDLE_STMT, stmt).state, "42S02");
}

TEST_F(StandIn, EveryTypeDescribedAndRoundTripped) {
  connect();
  ok("create table t (c_smallint smallint, c_integer integer, c_bigint bigint, c_decimal decimal(15,4), c_real real, "
     "c_double double, c_char char(5), c_varchar varchar(40), c_longvarchar long varchar, c_graphic graphic(4), "
     "c_vargraphic vargraphic(20), c_clob clob(1M), c_dbclob dbclob(10K), c_blob blob(1M), c_date date, c_time time, "
     "c_timestamp timestamp, c_xml xml)");
  // One entry per column of t, in declaration order. CLOB(1M) gives 1048576 and DBCLOB(10K) gives
  // 10 * 1024 = 10240 characters. A TIMESTAMP with no precision defaults to 6, giving 19 + 1 + 6 =
  // 26 characters and 6 digits. The negative types are the driver's own codes for CLOB, DBCLOB,
  // BLOB and XML.
  struct Expect {
    SQLSMALLINT type;
    SQLULEN size;
    SQLSMALLINT digits;
    const char* typeName;
  } expect[] = {{SQL_SMALLINT, 5, 0, "SMALLINT"}, {SQL_INTEGER, 10, 0, "INTEGER"}, {SQL_BIGINT, 19, 0, "BIGINT"},
                {SQL_DECIMAL, 15, 4, "DECIMAL"}, {SQL_REAL, 7, 0, "REAL"}, {SQL_DOUBLE, 15, 0, "DOUBLE"},
                {SQL_CHAR, 5, 0, "CHAR"}, {SQL_VARCHAR, 40, 0, "VARCHAR"}, {SQL_LONGVARCHAR, 32700, 0, "LONG VARCHAR"},
                {SQL_WCHAR, 4, 0, "GRAPHIC"}, {SQL_WVARCHAR, 20, 0, "VARGRAPHIC"}, {-99, 1048576, 0, "CLOB"},
                {-350, 10240, 0, "DBCLOB"}, {-98, 1048576, 0, "BLOB"},
                {SQL_TYPE_DATE, 10, 0, "DATE"}, {SQL_TYPE_TIME, 8, 0, "TIME"}, {SQL_TYPE_TIMESTAMP, 26, 6, "TIMESTAMP"},
                {-370, 2147483647, 0, "XML"}};
  ASSERT_EQ(a.SQLPrepare(stmt, sqlText("insert into t values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"), SQL_NTS), SQL_SUCCESS);
  SQLSMALLINT nparams = 0;
  a.SQLNumParams(stmt, &nparams);
  EXPECT_EQ(nparams, 18);
  SQLSMALLINT s16 = -32768;
  SQLINTEGER i32 = 2147483647;
  SQLBIGINT i64 = -9223372036854775807LL;
  char dec[] = "-12345678901.2345";
  SQLREAL r = 1.5f;
  SQLDOUBLE d = 2.718281828459045;
  char ch[] = "ab";
  const std::string utf8 = "Grüße, 東京 – ελέγχος";
  std::u16string wide = u"日本語テキスト";
  std::string clob(5000, 'x');
  // The length is passed explicitly in clobLen, not as SQL_NTS, so the leading NUL is stored as
  // data and all 5000 bytes are kept.
  clob[0] = '\0';  // NUL bytes survive as data
  std::vector<unsigned char> blob(256);
  for (int i = 0; i < 256; ++i) blob[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
  DATE_STRUCT date{2024, 2, 29};
  TIME_STRUCT tm{23, 59, 58};
  TIMESTAMP_STRUCT ts{2024, 12, 31, 13, 14, 15, 123456000};
  char xml[] = "<a b=\"1\">ü</a>";
  // wideLen counts bytes, two per UTF-16 unit. nul makes parameter 9 NULL whatever ch holds.
  SQLLEN nts = SQL_NTS, clobLen = static_cast<SQLLEN>(clob.size()), blobLen = 256,
         wideLen = static_cast<SQLLEN>(wide.size() * 2), nul = SQL_NULL_DATA;
  // Column size, decimal digits and buffer length are all 0; lengths come from the fixed size of
  // each C type or from the length pointer.
  auto bind = [&](SQLUSMALLINT n, SQLSMALLINT ct, SQLSMALLINT st, void* p, SQLLEN* len) {
    ASSERT_EQ(a.SQLBindParameter(stmt, n, SQL_PARAM_INPUT, ct, st, 0, 0, p, 0, len), SQL_SUCCESS);
  };
  bind(1, SQL_C_SSHORT, SQL_SMALLINT, &s16, nullptr);
  bind(2, SQL_C_SLONG, SQL_INTEGER, &i32, nullptr);
  bind(3, SQL_C_SBIGINT, SQL_BIGINT, &i64, nullptr);
  bind(4, SQL_C_CHAR, SQL_DECIMAL, dec, &nts);
  bind(5, SQL_C_FLOAT, SQL_REAL, &r, nullptr);
  bind(6, SQL_C_DOUBLE, SQL_DOUBLE, &d, nullptr);
  bind(7, SQL_C_CHAR, SQL_CHAR, ch, &nts);
  bind(8, SQL_C_CHAR, SQL_VARCHAR, const_cast<char*>(utf8.c_str()), &nts);
  bind(9, SQL_C_CHAR, SQL_LONGVARCHAR, ch, &nul);
  bind(10, SQL_C_WCHAR, SQL_WCHAR, wide.data(), &wideLen);
  bind(11, SQL_C_WCHAR, SQL_WVARCHAR, wide.data(), &wideLen);
  bind(12, SQL_C_CHAR, SQL_LONGVARCHAR, clob.data(), &clobLen);
  // UTF-8 text bound as SQL_C_CHAR for the DBCLOB column, so the driver converts it for a graphic
  // column.
  bind(13, SQL_C_CHAR, SQL_WLONGVARCHAR, const_cast<char*>(utf8.c_str()), &nts);
  bind(14, SQL_C_BINARY, SQL_LONGVARBINARY, blob.data(), &blobLen);
  bind(15, SQL_C_TYPE_DATE, SQL_TYPE_DATE, &date, nullptr);
  bind(16, SQL_C_TYPE_TIME, SQL_TYPE_TIME, &tm, nullptr);
  bind(17, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, &ts, nullptr);
  bind(18, SQL_C_CHAR, SQL_LONGVARCHAR, xml, &nts);
  // The statement's message is printed if execution fails, to show which of the 18 values was
  // refused.
  ASSERT_EQ(a.SQLExecute(stmt), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, stmt).message;
  SQLLEN count = 0;
  a.SQLRowCount(stmt, &count);
  EXPECT_EQ(count, 1);

  ASSERT_EQ(exec("select * from t"), SQL_SUCCESS);
  SQLSMALLINT ncols = 0;
  a.SQLNumResultCols(stmt, &ncols);
  ASSERT_EQ(ncols, 18);
  for (SQLUSMALLINT c = 1; c <= 18; ++c) {
    SQLCHAR name[64];
    SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    ASSERT_EQ(a.SQLDescribeCol(stmt, c, name, sizeof name, &nameLen, &type, &size, &digits, &nullable), SQL_SUCCESS);
    const auto& e = expect[c - 1];
    EXPECT_EQ(type, e.type) << name;
    EXPECT_EQ(size, e.size) << name;
    EXPECT_EQ(digits, e.digits) << name;
    char typeName[64];
    a.SQLColAttribute(stmt, c, SQL_DESC_TYPE_NAME, typeName, sizeof typeName, nullptr, nullptr);
    EXPECT_STREQ(typeName, e.typeName);
  }
  ASSERT_EQ(a.SQLFetch(stmt), SQL_SUCCESS);
  SQLLEN ind = 0;
  SQLSMALLINT gs = 0;
  // Only the SQL_C_SSHORT buffer is written, so a buffer length of 0 is enough for fixed-size C
  // types.
  a.SQLGetData(stmt, 1, SQL_C_SSHORT, &gs, 0, &ind);
  EXPECT_EQ(gs, -32768);
  SQLINTEGER gi = 0;
  a.SQLGetData(stmt, 2, SQL_C_SLONG, &gi, 0, &ind);
  EXPECT_EQ(gi, 2147483647);
  SQLBIGINT gb = 0;
  a.SQLGetData(stmt, 3, SQL_C_SBIGINT, &gb, 0, &ind);
  EXPECT_EQ(gb, -9223372036854775807LL);
  char buf[8192];
  a.SQLGetData(stmt, 4, SQL_C_CHAR, buf, sizeof buf, &ind);
  EXPECT_STREQ(buf, "-12345678901.2345");
  SQLDOUBLE gd = 0;
  // The REAL column is read as a double; 1.5 is exact in single precision, so an exact comparison
  // holds.
  a.SQLGetData(stmt, 5, SQL_C_DOUBLE, &gd, 0, &ind);
  EXPECT_EQ(gd, 1.5);
  a.SQLGetData(stmt, 6, SQL_C_DOUBLE, &gd, 0, &ind);
  EXPECT_EQ(gd, 2.718281828459045);
  a.SQLGetData(stmt, 7, SQL_C_CHAR, buf, sizeof buf, &ind);
  EXPECT_STREQ(buf, "ab   ");  // CHAR(5) comes padded
  a.SQLGetData(stmt, 8, SQL_C_CHAR, buf, sizeof buf, &ind);
  EXPECT_EQ(std::string(buf), utf8);
  EXPECT_EQ(a.SQLGetData(stmt, 9, SQL_C_CHAR, buf, sizeof buf, &ind), SQL_SUCCESS);
  EXPECT_EQ(ind, SQL_NULL_DATA);
  SQLWCHAR wbuf[64];
  // Column 11 is VARGRAPHIC(20) and holds all seven characters. The indicator is in bytes: 7 * 2 =
  // 14.
  a.SQLGetData(stmt, 11, SQL_C_WCHAR, wbuf, sizeof wbuf, &ind);
  EXPECT_EQ(ind, static_cast<SQLLEN>(wide.size() * 2));
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(wbuf)), wide);
  // The CLOB is read as binary so the leading NUL survives; the indicator gives the full 5000
  // bytes, which fit in the 8192-byte buffer.
  a.SQLGetData(stmt, 12, SQL_C_BINARY, buf, sizeof buf, &ind);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(ind)), clob);
  unsigned char bbuf[300];
  a.SQLGetData(stmt, 14, SQL_C_BINARY, bbuf, sizeof bbuf, &ind);
  ASSERT_EQ(ind, 256);
  EXPECT_EQ(std::vector<unsigned char>(bbuf, bbuf + 256), blob);
  DATE_STRUCT gdte{};
  a.SQLGetData(stmt, 15, SQL_C_TYPE_DATE, &gdte, 0, &ind);
  // The date is compared as one packed number: 2024 * 10000 + 2 * 100 + 29 = 20240229.
  EXPECT_EQ(gdte.year * 10000 + gdte.month * 100 + gdte.day, 20240229);
  TIME_STRUCT gtm{};
  a.SQLGetData(stmt, 16, SQL_C_TYPE_TIME, &gtm, 0, &ind);
  EXPECT_EQ(gtm.hour * 10000 + gtm.minute * 100 + gtm.second, 235958);
  TIMESTAMP_STRUCT gts{};
  a.SQLGetData(stmt, 17, SQL_C_TYPE_TIMESTAMP, &gts, 0, &ind);
  EXPECT_EQ(gts.second, 15);
  // ODBC's fraction field is in nanoseconds, so 123456 microseconds go in and come back as
  // 123456000.
  EXPECT_EQ(gts.fraction, 123456000u);  // nanoseconds
  a.SQLGetData(stmt, 18, SQL_C_CHAR, buf, sizeof buf, &ind);
  // XML comes back as text with an XML declaration placed before the stored document.
  EXPECT_EQ(std::string(buf), std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>") + xml);
  EXPECT_EQ(a.SQLFetch(stmt), SQL_NO_DATA);
  // The blob as character data is hexadecimal.
  EXPECT_EQ(scalar("select c_blob from t").substr(0, 8), "00010203");
  EXPECT_EQ(scalar("select c_timestamp from t"), "2024-12-31 13:14:15.123456");
}

// FOR BIT DATA columns are binary types to CLI by default (IBM, Db2 CLI/ODBC
// configuration keyword BitData: "Report FOR BIT DATA and BLOB data types as
// binary data types"); their values are bytes, a string of digits included.
TEST_F(StandIn, BitDataColumnsAreBinaryTypes) {
  // Character literals stored in FOR BIT DATA columns stay bytes. "1E5" is not turned into a
  // number, the 16 blanks of the CHAR(16) value are kept, and the empty string stays empty.
  connect();
  ok("create table b (c1 char(16) for bit data, c2 varchar(40) for bit data, c3 long varchar for bit data, "
     "c4 binary(8), c5 varbinary(50))");
  ok("insert into b values ('                ', '1234', '1E5', '00000000', '')");
  ASSERT_EQ(exec("select * from b"), SQL_SUCCESS);
  const struct {
    SQLSMALLINT type;
    const char* bytes;
  } expect[] = {{SQL_BINARY, "                "}, {SQL_VARBINARY, "1234"}, {SQL_LONGVARBINARY, "1E5"},
                {SQL_BINARY, "00000000"}, {SQL_VARBINARY, ""}};
  ASSERT_EQ(a.SQLFetch(stmt), SQL_SUCCESS);
  for (SQLUSMALLINT c = 1; c <= 5; ++c) {
    SQLCHAR name[64];
    SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    ASSERT_EQ(a.SQLDescribeCol(stmt, c, name, sizeof name, &nameLen, &type, &size, &digits, &nullable), SQL_SUCCESS);
    EXPECT_EQ(type, expect[c - 1].type) << name;
    char buf[64];
    SQLLEN ind = 0;
    // A zero-length value must still succeed with an indicator of 0, not NULL.
    ASSERT_EQ(a.SQLGetData(stmt, c, SQL_C_BINARY, buf, sizeof buf, &ind), SQL_SUCCESS) << name;
    ASSERT_GE(ind, 0) << name;
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(ind)), expect[c - 1].bytes) << name;
  }
}

// The text is 250 letters cycling through the alphabet. Each SQLGetData piece returns up to 100
// characters plus a NUL in the 101-byte buffer. The indicator reports what was left before the
// call: 250, then 150, then 50, after which SQL_NO_DATA ends the loop.
TEST_F(StandIn, GetDataInPieces) {
  connect();
  std::string text;
  for (int i = 0; i < 250; ++i) text += static_cast<char>('a' + i % 26);
  ok("create table p (c clob, b blob)");
  // 600 hexadecimal A digits make 300 bytes, each 0xAA.
  ok("insert into p values ('" + text + "', X'" + std::string(600, 'A') + "')");
  // Column c is selected twice so its second copy can be read from the start as wide characters
  // after the first copy is used up.
  ASSERT_EQ(exec("select c, c, b from p"), SQL_SUCCESS);
  ASSERT_EQ(a.SQLFetch(stmt), SQL_SUCCESS);
  std::string got;
  char buf[101];
  SQLLEN ind = 0;
  std::vector<SQLLEN> lengths;
  SQLRETURN rc;
  while ((rc = a.SQLGetData(stmt, 1, SQL_C_CHAR, buf, sizeof buf, &ind)) != SQL_NO_DATA) {
    ASSERT_TRUE(SQL_SUCCEEDED(rc));
    if (rc == SQL_SUCCESS_WITH_INFO) {
      EXPECT_EQ(diag(SQL_HANDLE_STMT, stmt).state, "01004");
    }
    lengths.push_back(ind);
    got += buf;
  }
  EXPECT_EQ(got, text);
  EXPECT_EQ(lengths, (std::vector<SQLLEN>{250, 150, 50}));
  std::u16string wgot;
  // 33 units hold 32 characters plus a terminating NUL, so the 250 characters arrive over eight
  // calls, each appended up to its NUL.
  SQLWCHAR wbuf[33];
  while (SQL_SUCCEEDED(a.SQLGetData(stmt, 2, SQL_C_WCHAR, wbuf, sizeof wbuf, &ind))) wgot += reinterpret_cast<char16_t*>(wbuf);
  EXPECT_EQ(wgot.size(), 250u);
  std::size_t bytes = 0;
  unsigned char bb[64];
  // Each truncated piece, SQL_SUCCESS_WITH_INFO, fills all 64 bytes; the last one's indicator
  // gives the rest. 4 * 64 = 256 plus 44 makes 300.
  while ((rc = a.SQLGetData(stmt, 3, SQL_C_BINARY, bb, sizeof bb, &ind)) != SQL_NO_DATA) {
    ASSERT_TRUE(SQL_SUCCEEDED(rc));
    bytes += rc == SQL_SUCCESS ? static_cast<std::size_t>(ind) : sizeof bb;
    EXPECT_EQ(bb[0], 0xAA);
  }
  EXPECT_EQ(bytes, 300u);
}

TEST_F(StandIn, BlockFetchColumnAndRowWise) {
  connect();
  ok("create table n (id integer, name varchar(20))");
  // A recursive query produces ids 1 to 1000, each named "row " followed by its id.
  ok("insert into n with recursive c(i) as (select 1 union all select i + 1 from c where i < 1000) "
     "select i, 'row ' || i from c");
  // The same fetch runs twice: column-wise arrays first, then an array of Row structures.
  for (bool rowWise : {false, true}) {
    constexpr SQLULEN kBlock = 64;
    struct Row {
      SQLINTEGER id;
      SQLLEN idInd;
      char name[21];
      SQLLEN nameInd;
    } rowsBuf[kBlock];
    SQLINTEGER ids[kBlock];
    SQLLEN idInd[kBlock], nameInd[kBlock];
    char names[kBlock][21];
    SQLULEN fetched = 0;
    SQLUSMALLINT status[kBlock];
    ASSERT_EQ(exec("select id, name from n order by id"), SQL_SUCCESS);
    // The block attributes are set after execution and before the first fetch. With 64 rows per
    // block, the 1000 rows come as 15 full blocks (960 rows) and a last block of 40.
    a.SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kBlock), 0);
    a.SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    a.SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, status, 0);
    if (rowWise) {
      // A bind type equal to sizeof(Row) tells the driver to step every bound address by one
      // structure per row, so binding the fields of rowsBuf[0] covers the whole array.
      a.SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(sizeof(Row)), 0);
      a.SQLBindCol(stmt, 1, SQL_C_SLONG, &rowsBuf[0].id, 0, &rowsBuf[0].idInd);
      a.SQLBindCol(stmt, 2, SQL_C_CHAR, rowsBuf[0].name, sizeof rowsBuf[0].name, &rowsBuf[0].nameInd);
    } else {
      a.SQLBindCol(stmt, 1, SQL_C_SLONG, ids, 0, idInd);
      // For column-wise binding, the buffer length sizeof names[0], 21, is also the step between
      // rows in names.
      a.SQLBindCol(stmt, 2, SQL_C_CHAR, names, sizeof names[0], nameInd);
    }
    SQLULEN total = 0;
    long long sum = 0;
    SQLRETURN rc;
    while ((rc = a.SQLFetch(stmt)) == SQL_SUCCESS) {
      for (SQLULEN i = 0; i < fetched; ++i) {
        SQLINTEGER id = rowWise ? rowsBuf[i].id : ids[i];
        const char* name = rowWise ? rowsBuf[i].name : names[i];
        ASSERT_EQ(std::string(name), "row " + std::to_string(id));
        ASSERT_EQ(status[i], SQL_ROW_SUCCESS);
        sum += id;
      }
      total += fetched;
      if (fetched < kBlock) {
        // In a short block, the status entry just after the last fetched row must be
        // SQL_ROW_NOROW, for example status[40] in the final block of 40.
        EXPECT_EQ(status[fetched], SQL_ROW_NOROW);
      }
    }
    EXPECT_EQ(rc, SQL_NO_DATA);
    EXPECT_EQ(total, 1000u);
    // The sum of 1 to 1000 is 1000 * 1001 / 2 = 500500, so every row was fetched exactly once.
    EXPECT_EQ(sum, 500500);
    // Unbinding and resetting the block attributes returns the statement to single-row fetching.
    // Otherwise the next round, or the later fetch into small, would write through the old
    // pointers.
    a.SQLFreeStmt(stmt, SQL_UNBIND);
    a.SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE, SQL_BIND_BY_COLUMN, 0);
    a.SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
    a.SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    a.SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
  }
  // A too small bound buffer truncates with 01004 and reports the full length.
  ASSERT_EQ(exec("select name from n where id = 1000"), SQL_SUCCESS);
  // "row 1000" is 8 characters; a 4-byte buffer takes "row" and a NUL, and the indicator still
  // reports 8.
  char small[4];
  SQLLEN ind = 0;
  a.SQLBindCol(stmt, 1, SQL_C_CHAR, small, sizeof small, &ind);
  EXPECT_EQ(a.SQLFetch(stmt), SQL_SUCCESS_WITH_INFO);
  EXPECT_EQ(diag(SQL_HANDLE_STMT, stmt).state, "01004");
  EXPECT_STREQ(small, "row");
  EXPECT_EQ(ind, 8);
}

TEST_F(StandIn, ParametersAndTransactions) {
  connect();
  ok("create table acct (id integer not null primary key, owner varchar(20), balance decimal(9,2))");
  ASSERT_EQ(a.SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0), SQL_SUCCESS);
  SQLUINTEGER ac = 99;
  a.SQLGetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, &ac, 0, nullptr);
  EXPECT_EQ(ac, static_cast<SQLUINTEGER>(SQL_AUTOCOMMIT_OFF));
  ASSERT_EQ(a.SQLPrepare(stmt, sqlText("insert into acct values (?, ?, ?)"), SQL_NTS), SQL_SUCCESS);
  // Executing a prepared statement whose markers have no bound values fails with 07002.
  EXPECT_EQ(a.SQLExecute(stmt), SQL_ERROR);  // parameters not bound
  EXPECT_EQ(diag(SQL_HANDLE_STMT, stmt).state, "07002");
  SQLINTEGER id = 0;
  char owner[21];
  SQLDOUBLE balance = 0;
  SQLLEN nts = SQL_NTS;
  // Bound buffers are read at each SQLExecute, so the loop only changes id, owner and balance
  // between executions. Three rows go in without rebinding.
  a.SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0, nullptr);
  a.SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0, owner, sizeof owner, &nts);
  a.SQLBindParameter(stmt, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DECIMAL, 9, 2, &balance, 0, nullptr);
  for (int i = 1; i <= 3; ++i) {
    id = i;
    std::snprintf(owner, sizeof owner, "owner %d", i);
    // i * 10.25 is exact in binary floating point, so row 3 stores 30.75 at DECIMAL(9,2) without
    // rounding.
    balance = i * 10.25;
    ASSERT_EQ(a.SQLExecute(stmt), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, stmt).message;
  }
  ASSERT_EQ(a.SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT), SQL_SUCCESS);
  // The parameter bindings are dropped before the statement handle is reused for direct SQL.
  a.SQLFreeStmt(stmt, SQL_RESET_PARAMS);
  ok("delete from acct where id > 1");
  EXPECT_EQ(scalar("select count(*) from acct"), "1");
  // The delete of rows 2 and 3 was not committed, so the rollback brings the count back from 1 to
  // 3.
  ASSERT_EQ(a.SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK), SQL_SUCCESS);
  EXPECT_EQ(scalar("select count(*) from acct"), "3");
  EXPECT_EQ(scalar("select balance from acct where id = 3"), "30.75");
  // A searched UPDATE or DELETE that touches no row answers SQL_NO_DATA, as in ODBC 3.
  EXPECT_EQ(exec("delete from acct where id = 42"), SQL_NO_DATA);
  // Back to autocommit: the open unit of work is committed.
  ok("update acct set owner = 'changed' where id = 1");
  // Turning autocommit back on commits the open update, so the rollback that follows has nothing
  // to undo and the owner stays "changed".
  a.SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  a.SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
  EXPECT_EQ(scalar("select owner from acct where id = 1"), "changed");
}

// DECIMAL keeps every digit, as in DB2: from constants, negative ones
// included, and from text parameters; values a double holds stay numbers.
TEST_F(StandIn, DecimalValuesKeepEveryDigit) {
  connect();
  ok("create table money (id integer not null primary key, amount decimal(31,6), small decimal(9,2), "
     "big bigint)");
  // Row 2 gives seven fraction digits to a scale of 6; the expected text shows the seventh digit
  // cut, not rounded. Row 4's integer is shown at the column's scale with six zeros.
  ok("insert into money values (1, 1234567890123456789012345.123456, 12.5, -9223372036854775808), "
     "(2, -1234567890123456789012345.1234567, -0.25, 9223372036854775807), (3, 0.1, 7, NULL), "
     "(4, 100000000000000000000, NULL, NULL)");
  ASSERT_EQ(a.SQLPrepare(stmt, sqlText("insert into money values (5, ?, ?, NULL)"), SQL_NTS), SQL_SUCCESS);
  // The "+" sign and leading zeros of the text parameter are dropped, and the value is shown at
  // scale 6: 987654321098765432109876.500000.
  char amount[] = "+000987654321098765432109876.5";
  char small[] = "3.5";
  SQLLEN nts = SQL_NTS;
  a.SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 31, 6, amount, sizeof amount, &nts);
  a.SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 9, 2, small, sizeof small, &nts);
  ASSERT_EQ(a.SQLExecute(stmt), SQL_SUCCESS) << diag(SQL_HANDLE_STMT, stmt).message;
  a.SQLFreeStmt(stmt, SQL_RESET_PARAMS);
  EXPECT_EQ(query("select id, amount, small from money order by id"),
            (std::vector<std::vector<std::string>>{{"1", "1234567890123456789012345.123456", "12.50"},
                                                   {"2", "-1234567890123456789012345.123456", "-0.25"},
                                                   {"3", "0.100000", "7.00"},
                                                   {"4", "100000000000000000000.000000", "<null>"},
                                                   {"5", "987654321098765432109876.500000", "3.50"}}));
  // SMALL holds 12.5, -0.25, 7, NULL and 3.5; three of these are greater than 1.
  EXPECT_EQ(scalar("select count(*) from money where small > 1"), "3");
  // Whole numbers of 64 bits stay integers.
  EXPECT_EQ(query("select big from money where big is not null order by id"),
            (std::vector<std::vector<std::string>>{{"-9223372036854775808"}, {"9223372036854775807"}}));
  // An exact decimal with more digits than a double holds is still found by an equality comparison
  // with a constant.
  EXPECT_EQ(scalar("select id from money where amount = 1234567890123456789012345.123456"), "1");
}

TEST_F(StandIn, CatalogueFunctionsAndInfo) {
  connect();
  ok("create table shop.items (item_id integer not null, label varchar(50), price decimal(7,2) default 0, "
     "made date, primary key (item_id))");
  ok("create view shop.cheap as select item_id, label from shop.items where price < 10");
  a.SQLFreeStmt(stmt, SQL_CLOSE);
  // TABLE_NAME is r[2] and TABLE_TYPE is r[3]. The table comes before the view in the result.
  ASSERT_EQ(a.SQLTables(stmt, nullptr, 0, sqlText("SHOP"), SQL_NTS, sqlText("%"), SQL_NTS, sqlText("TABLE,VIEW"), SQL_NTS), SQL_SUCCESS);
  auto t = rows();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0][2] + "/" + t[0][3], "ITEMS/TABLE");
  EXPECT_EQ(t[1][2] + "/" + t[1][3], "CHEAP/VIEW");
  a.SQLFreeStmt(stmt, SQL_CLOSE);
  // A null table-name pattern matches every table, and a quoted type in the list is accepted like
  // a plain one.
  ASSERT_EQ(a.SQLTables(stmt, nullptr, 0, sqlText("SHOP"), SQL_NTS, nullptr, 0, sqlText("'VIEW'"), SQL_NTS), SQL_SUCCESS);
  EXPECT_EQ(rows().size(), 1u);
  a.SQLFreeStmt(stmt, SQL_CLOSE);
  ASSERT_EQ(a.SQLColumns(stmt, nullptr, 0, sqlText("SHOP"), SQL_NTS, sqlText("ITEMS"), SQL_NTS, nullptr, 0), SQL_SUCCESS);
  auto c = rows();
  ASSERT_EQ(c.size(), 4u);
  // COLUMN_NAME, DATA_TYPE, TYPE_NAME, COLUMN_SIZE, DECIMAL_DIGITS, NULLABLE, COLUMN_DEF
  auto pick = [](const std::vector<std::string>& r) {
    // In SQLColumns rows, r[3] is COLUMN_NAME, r[4] DATA_TYPE, r[5] TYPE_NAME, r[6] COLUMN_SIZE,
    // r[8] DECIMAL_DIGITS, r[10] NULLABLE and r[12] COLUMN_DEF.
    return r[3] + "|" + r[4] + "|" + r[5] + "|" + r[6] + "|" + r[8] + "|" + r[10] + "|" + r[12];
  };
  EXPECT_EQ(pick(c[0]), "ITEM_ID|4|INTEGER|10|0|0|<null>");
  // DECIMAL_DIGITS is NULL for VARCHAR and DATE but 0 for INTEGER. ITEM_ID is NOT NULL, so its
  // NULLABLE is 0.
  EXPECT_EQ(pick(c[1]), "LABEL|12|VARCHAR|50|<null>|1|<null>");
  EXPECT_EQ(pick(c[2]), "PRICE|3|DECIMAL|7|2|1|0");
  EXPECT_EQ(pick(c[3]), "MADE|91|DATE|10|<null>|1|<null>");
  char text[64];
  SQLSMALLINT len = 0;
  ASSERT_EQ(a.SQLGetInfo(dbc, SQL_DBMS_NAME, text, sizeof text, &len), SQL_SUCCESS);
  EXPECT_STREQ(text, "DB2/LINUXX8664");
  a.SQLGetInfo(dbc, SQL_DBMS_VER, text, sizeof text, &len);
  EXPECT_STREQ(text, "11.05.0800");
  // An information type the driver does not know fails with HY096.
  EXPECT_EQ(a.SQLGetInfo(dbc, 31999, text, sizeof text, &len), SQL_ERROR);
  EXPECT_EQ(diag(SQL_HANDLE_DBC, dbc).state, "HY096");
}

TEST_F(StandIn, Db2SqlOfTheSystem) {
  connect();
  ok("create table tester.t (a integer)");
  // The unqualified name t resolves to TESTER.T because the current schema is the user's name.
  ok("insert into t values (1), (2), (3)");
  struct Case {
    const char* sql;
    const char* first;
  } cases[] = {
      {"select VERSIONNUMBER from sysibm.sysversions", "11050800"},
      {"select CURRENT schema from sysibm.sysdummy1", "TESTER"},
      {"select count(1) from (select a from t fetch first 2 rows only)", "2"},
      {"select count(1) from (select * from tester.t) a", "3"},
      {"select a from t order by a desc fetch first 1 row only", "3"},
      {"select * from (values 7) as x", "7"},
      {"SELECT COLNAME FROM syscat.COLUMNS WHERE tabschema='TESTER' and tabname='T' ORDER BY COLNO", "A"},
      {"select \"A\" from \"TESTER\".\"T\" where a = 2", "2"},
  };
  for (const auto& c : cases) EXPECT_EQ(scalar(c.sql), c.first) << c.sql;
  auto schemas = query("select name from sysibm.SYSSCHEMATA");
  bool found = false;
  for (auto& r : schemas) found = found || r[0] == "TESTER";
  EXPECT_TRUE(found);
  // The connection check: CURRENT TIME is a TIME value.
  ASSERT_EQ(exec("select current time from (values 1) as test"), SQL_SUCCESS);
  SQLSMALLINT type = 0;
  a.SQLDescribeCol(stmt, 1, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr);
  EXPECT_EQ(type, SQL_TYPE_TIME);
  EXPECT_EQ(rows()[0][0].size(), 8u);
  // Unquoted names fold to upper case, quoted ones keep theirs.
  ok("create table \"Mixed Case\" (\"Col One\" integer, plain integer)");
  ok("insert into \"Mixed Case\" values (5, 6)");
  EXPECT_EQ(scalar("select \"Col One\" + PLAIN from \"Mixed Case\""), "11");
  // A quoted name that matches no column gives 42S22.
  EXPECT_EQ(exec("select \"Col Two\" from \"Mixed Case\""), SQL_ERROR);
  EXPECT_EQ(diag(SQL_HANDLE_STMT, stmt).state, "42S22");
  auto cols = query("SELECT COLNAME FROM syscat.COLUMNS WHERE tabname='Mixed Case' ORDER BY COLNO");
  EXPECT_EQ(cols, (std::vector<std::vector<std::string>>{{"Col One"}, {"PLAIN"}}));
}

TEST_F(StandIn, VersionSetting) {
  // The version is set with the tool before connecting. 6010000 is reported by SQL_DBMS_VER as
  // "06.01.0000", two digits, two digits, then four.
  tool("set-version TESTDB 6010000");
  connect();
  // Ordering by VERSION_TIMESTAMP descending takes the newest row.
  EXPECT_EQ(scalar("select VERSIONNUMBER from sysibm.sysversions order by VERSION_TIMESTAMP desc").substr(0, 1), "6");
  char text[32];
  a.SQLGetInfo(dbc, SQL_DBMS_VER, text, sizeof text, nullptr);
  EXPECT_STREQ(text, "06.01.0000");
}

TEST_F(StandIn, BadInputNeverCrashes) {
  int junk = 0;
  SQLHSTMT bogus = &junk;
  // A pointer to an arbitrary int, a null pointer and a connection handle passed as a statement
  // are all refused with SQL_INVALID_HANDLE.
  EXPECT_EQ(a.SQLExecDirect(bogus, sqlText("select 1"), SQL_NTS), SQL_INVALID_HANDLE);
  EXPECT_EQ(a.SQLFetch(nullptr), SQL_INVALID_HANDLE);
  EXPECT_EQ(a.SQLExecDirect(dbc, sqlText("select 1"), SQL_NTS), SQL_INVALID_HANDLE);  // a connection is no statement
  EXPECT_EQ(a.SQLGetDiagRec(SQL_HANDLE_STMT, bogus, 1, nullptr, nullptr, nullptr, 0, nullptr), SQL_INVALID_HANDLE);
  SQLHSTMT none = nullptr;
  // A statement cannot be allocated on a connection that is not open; the connection handle then
  // carries 08003.
  EXPECT_EQ(a.SQLAllocHandle(SQL_HANDLE_STMT, dbc, &none), SQL_ERROR);
  EXPECT_EQ(diag(SQL_HANDLE_DBC, dbc).state, "08003");
  connect();
  SQLHSTMT freed = nullptr;
  a.SQLAllocHandle(SQL_HANDLE_STMT, dbc, &freed);
  a.SQLFreeHandle(SQL_HANDLE_STMT, freed);
  // A handle already freed is refused like any unknown pointer.
  EXPECT_EQ(a.SQLFetch(freed), SQL_INVALID_HANDLE);

  auto state = [&] { return diag(SQL_HANDLE_STMT, stmt).state; };
  // On a fresh statement, executing with nothing prepared, fetching with no cursor and asking for
  // result columns all fail as function sequence errors, HY010.
  EXPECT_EQ(a.SQLExecute(stmt), SQL_ERROR);
  EXPECT_EQ(state(), "HY010");
  EXPECT_EQ(a.SQLFetch(stmt), SQL_ERROR);
  EXPECT_EQ(state(), "HY010");
  SQLSMALLINT n = 0;
  EXPECT_EQ(a.SQLNumResultCols(stmt, &n), SQL_ERROR);
  EXPECT_EQ(state(), "HY010");
  EXPECT_EQ(exec("selec 1 from sysibm.sysdummy1"), SQL_ERROR);
  Diag d = diag(SQL_HANDLE_STMT, stmt);
  EXPECT_EQ(d.state, "42601");
  EXPECT_NE(d.message.find("syntax error"), std::string::npos) << d.message;
  // A syntax error carries SQLSTATE 42601, the native code -104 and a message containing "syntax
  // error".
  EXPECT_EQ(d.native, -104);
  EXPECT_EQ(exec("   "), SQL_ERROR);
  ASSERT_EQ(exec("select ibmreqd from sysibm.sysdummy1"), SQL_SUCCESS);
  char buf[8];
  SQLLEN ind = 0;
  // Reading data before the first fetch gives 24000. Column 9 of a one-column result and column 0
  // both give 07009.
  EXPECT_EQ(a.SQLGetData(stmt, 1, SQL_C_CHAR, buf, sizeof buf, &ind), SQL_ERROR);
  EXPECT_EQ(state(), "24000");
  EXPECT_EQ(a.SQLDescribeCol(stmt, 9, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr), SQL_ERROR);
  EXPECT_EQ(state(), "07009");
  ASSERT_EQ(a.SQLFetch(stmt), SQL_SUCCESS);
  EXPECT_EQ(a.SQLGetData(stmt, 0, SQL_C_CHAR, buf, sizeof buf, &ind), SQL_ERROR);
  EXPECT_EQ(state(), "07009");
  // An unknown C type gives HY003. The text in IBMREQD cannot be read as an integer and gives
  // 22018.
  EXPECT_EQ(a.SQLGetData(stmt, 1, 12345, buf, sizeof buf, &ind), SQL_ERROR);
  EXPECT_EQ(state(), "HY003");
  EXPECT_EQ(a.SQLGetData(stmt, 1, SQL_C_SLONG, buf, sizeof buf, &ind), SQL_ERROR);
  EXPECT_EQ(state(), "22018");
  // Fetching again after the end keeps answering SQL_NO_DATA. After that, SQLCloseCursor is
  // expected to report 24000.
  EXPECT_EQ(a.SQLFetch(stmt), SQL_NO_DATA);
  EXPECT_EQ(a.SQLFetch(stmt), SQL_NO_DATA);
  EXPECT_EQ(a.SQLMoreResults(stmt), SQL_NO_DATA);
  EXPECT_EQ(a.SQLCloseCursor(stmt), SQL_ERROR);
  EXPECT_EQ(state(), "24000");
  ASSERT_EQ(exec("select cast(null as integer) as a_rather_long_column_name from sysibm.sysdummy1"), SQL_SUCCESS);
  ASSERT_EQ(a.SQLFetch(stmt), SQL_SUCCESS);
  SQLINTEGER v = 0;
  // A NULL value with no indicator pointer to report it in fails with 22002.
  EXPECT_EQ(a.SQLGetData(stmt, 1, SQL_C_SLONG, &v, 0, nullptr), SQL_ERROR);
  EXPECT_EQ(state(), "22002");
  SQLCHAR name[5];
  SQLSMALLINT nameLen = 0;
  // A 5-byte name buffer takes four characters and a NUL. nameLen still gives the full 25
  // characters of A_RATHER_LONG_COLUMN_NAME, with warning 01004.
  EXPECT_EQ(a.SQLDescribeCol(stmt, 1, name, sizeof name, &nameLen, nullptr, nullptr, nullptr, nullptr), SQL_SUCCESS_WITH_INFO);
  EXPECT_EQ(state(), "01004");
  EXPECT_EQ(nameLen, 25);
  EXPECT_EQ(a.SQLCancel(stmt), SQL_SUCCESS);
  // A connection handle cannot be freed while connected; TearDown disconnects before freeing it.
  EXPECT_EQ(a.SQLFreeHandle(SQL_HANDLE_DBC, dbc), SQL_ERROR);  // still connected
  EXPECT_EQ(diag(SQL_HANDLE_DBC, dbc).state, "HY010");
}

// Random connection strings and SQL texts: every call answers with a return
// code, and every error or warning comes with an SQLSTATE and a message.
TEST_F(StandIn, FuzzedConnectionStringsAndSql) {
  // A fixed seed makes every run try the same strings, so a failure can be repeated.
  std::mt19937 rng(20240607);
  auto pick = [&](const std::vector<std::string>& v) { return v[rng() % v.size()]; };
  const std::vector<std::string> keys = {"database", "DATABASE", "uid", "pwd", "hostname", "port", "protocol", "driver",
                                         "Uid", "colour", "", "=", "{", "dsn"};
  const std::vector<std::string> values = {"TESTDB", "testdb", "tester", "s3cret", "{s3cret}", "{a;b}", "50000", "x",
                                           "", "{", "}}", "SAMPLE", "-1", "99999", "TCPIP", "{IBM DB2 ODBC DRIVER}"};
  auto checkDiag = [&](SQLSMALLINT type, SQLHANDLE h, SQLRETURN rc, const std::string& what) {
    // Any return code outside these four fails the check. Errors and warnings must also carry a
    // five-character SQLSTATE and a non-empty message.
    ASSERT_TRUE(rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_ERROR || rc == SQL_NO_DATA) << rc << " " << what;
    if (rc == SQL_ERROR || rc == SQL_SUCCESS_WITH_INFO) {
      Diag d = diag(type, h);
      ASSERT_EQ(d.state.size(), 5u) << what;
      ASSERT_FALSE(d.message.empty()) << what;
    }
  };
  for (int i = 0; i < 300; ++i) {
    std::string cs;
    int parts = static_cast<int>(rng() % 7);
    // Each part is a key, an "=" four times in five, a value, and a ";" three times in four. Keys,
    // values and separators can therefore be missing or repeated.
    for (int k = 0; k < parts; ++k) cs += pick(keys) + (rng() % 5 ? "=" : "") + pick(values) + (rng() % 4 ? ";" : "");
    SQLRETURN rc = connectWith(cs);
    checkDiag(SQL_HANDLE_DBC, dbc, rc, cs);
    if (SQL_SUCCEEDED(rc)) a.SQLDisconnect(dbc);
  }
  connect();
  ok("create table f (a integer, b varchar(10))");
  const std::vector<std::string> words = {"select", "insert", "into", "from", "where", "values", "f", "a", "b", "*", ",",
                                          "(", ")", "1", "'x'", "\"", "'", ";", "fetch", "first", "rows", "only",
                                          "current", "timestamp", "sysibm.sysdummy1", "count(1)", "?", "create",
                                          "table", "drop", "x'zz'", "--", "/*", "update", "set", "=", "null", "values 1"};
  for (int i = 0; i < 300; ++i) {
    std::string sql;
    int len = 1 + static_cast<int>(rng() % 8);
    for (int k = 0; k < len; ++k) sql += pick(words) + " ";
    a.SQLFreeStmt(stmt, SQL_CLOSE);
    // Random word sequences are run directly. Only successful ones go on to result columns, up to
    // three fetches and a read of column 1.
    SQLRETURN rc = a.SQLExecDirect(stmt, sqlText(sql), SQL_NTS);
    checkDiag(SQL_HANDLE_STMT, stmt, rc, sql);
    if (rc == SQL_SUCCESS) {
      SQLSMALLINT n = 0;
      checkDiag(SQL_HANDLE_STMT, stmt, a.SQLNumResultCols(stmt, &n), sql);
      for (int r = 0; r < 3; ++r) {
        rc = a.SQLFetch(stmt);
        checkDiag(SQL_HANDLE_STMT, stmt, rc, sql);
        char buf[16];
        SQLLEN ind = 0;
        if (SQL_SUCCEEDED(rc)) checkDiag(SQL_HANDLE_STMT, stmt, a.SQLGetData(stmt, 1, SQL_C_CHAR, buf, sizeof buf, &ind), sql);
      }
    }
  }
}

TEST_F(StandIn, SampleDatabase) {
  // The sample database gets 500 rows in BENCH.ORDERS and its own login, used by connect below.
  tool("create-sample --rows 500");
  connect("sample", "db2inst1", "db2inst1");
  EXPECT_EQ(scalar("select count(*) from BENCH.ORDERS"), "500");
  auto schemas = query("select name from sysibm.SYSSCHEMATA where name in ('DB2INST1', 'SALES', 'HR', 'BENCH') order by name");
  EXPECT_EQ(schemas.size(), 4u);
  EXPECT_EQ(scalar("select count(*) from DATE_TEXTS"), "9");
  EXPECT_EQ(scalar("select \"itemName\" from SALES.\"Order Items\" where \"Item Id\" = 3"), "Ünïcödé widget");
  EXPECT_EQ(scalar("select count(distinct TYPENAME) from syscat.columns where tabname = 'ALLTYPES'"), "18");
  EXPECT_EQ(scalar("select min(CUSTOMER_ID) from SALES.CUSTOMERS"), "1000");
  EXPECT_EQ(scalar("select count(*) from syscat.indexes where tabschema = 'SALES' and uniquerule = 'U'"), "2");
  // The tool run while the connection is open replaces the orders table's rows rather than adding
  // to them: the count goes from 500 to 42, not 542. The open connection sees the new count.
  tool("create-orders --rows 42");
  EXPECT_EQ(scalar("select count(*) from BENCH.ORDERS"), "42");
  // The tool's sql command reads the statement from standard input and prints its result, which
  // must contain 42.
  std::string out = toolOutput("select count(*) from BENCH.ORDERS;", "sql sample db2inst1 db2inst1");
  EXPECT_NE(out.find("42"), std::string::npos) << out;
}

}  // namespace
