// Behaviours of the stand-in that IBM's DB2 LUW documentation decides, each
// test naming the page. The library is used as a CLI client uses libdb2.so.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Cli {
  void* lib = dlopen(DB2CLI_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  template <class F>
  F get(const char* name) {
    return reinterpret_cast<F>(dlsym(lib, name));
  }
#define FN(n) decltype(&::n) n = get<decltype(&::n)>(#n)
  FN(SQLAllocHandle); FN(SQLFreeHandle); FN(SQLSetEnvAttr); FN(SQLDriverConnect); FN(SQLDisconnect);
  FN(SQLExecDirect); FN(SQLFetch); FN(SQLGetData); FN(SQLDescribeCol); FN(SQLGetDiagRec); FN(SQLFreeStmt);
  FN(SQLGetInfo); FN(SQLTables); FN(SQLColumns); FN(SQLBindParameter); FN(SQLColAttribute);
  FN(SQLSetStmtAttr); FN(SQLBindCol); FN(SQLGetDiagField);
#undef FN
};

Cli& cli() {
  static Cli c;
  return c;
}

// What implicit serialisation puts before an XML value fetched as UTF-8.
const std::string kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";

SQLCHAR* sqlText(const std::string& s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str())); }

// Environment variables changed for one test and put back afterwards.
class Environment {
 public:
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) setenv(it->first.c_str(), it->second->c_str(), 1);
      else unsetenv(it->first.c_str());
    }
  }
  void set(const std::string& name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A database TESTDB with the user tester, and connections to it made on demand.
class Documented : public ::testing::Test {
 protected:
  fs::path home;
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  Cli& a = cli();
  Environment vars;

  void SetUp() override {
    ASSERT_NE(a.lib, nullptr) << dlerror();
    char tmpl[] = "/tmp/db2standin-doc-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    home = tmpl;
    vars.set("DB2_STANDIN_HOME", home.string());
    tool("create-database TESTDB");
    tool("add-user TESTDB tester s3cret");
    ASSERT_EQ(a.SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env), SQL_SUCCESS);
    a.SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  }

  void TearDown() override {
    disconnect();
    a.SQLFreeHandle(SQL_HANDLE_ENV, env);
    fs::remove_all(home);
  }

  static void tool(const std::string& args) {
    const std::string cmd = std::string(DB2STANDIN_TOOL) + " " + args + " > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }

  std::string message(SQLSMALLINT type, SQLHANDLE h) {
    SQLCHAR state[6] = {};
    SQLCHAR text[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    a.SQLGetDiagRec(type, h, 1, state, &native, text, sizeof text, &length);
    return reinterpret_cast<char*>(text);
  }

  SQLRETURN tryConnect() {
    return tryConnectWith("driver={IBM DB2 ODBC DRIVER};dsn=TESTDB;uid=tester;pwd=s3cret");
  }

  SQLRETURN tryConnectWith(const std::string& cs) {
    disconnect();
    EXPECT_EQ(a.SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_SUCCESS);
    const SQLRETURN rc = a.SQLDriverConnect(dbc, nullptr, sqlText(cs), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(rc)) {
      EXPECT_EQ(a.SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), SQL_SUCCESS);
    }
    return rc;
  }

  void connect() { ASSERT_EQ(tryConnect(), SQL_SUCCESS) << message(SQL_HANDLE_DBC, dbc); }

  void disconnect() {
    if (stmt) a.SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    stmt = SQL_NULL_HSTMT;
    if (dbc) {
      a.SQLDisconnect(dbc);
      a.SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    dbc = SQL_NULL_HDBC;
  }

  void ok(const std::string& sql) {
    a.SQLFreeStmt(stmt, SQL_CLOSE);
    const SQLRETURN rc = a.SQLExecDirect(stmt, sqlText(sql), SQL_NTS);
    ASSERT_TRUE(rc == SQL_SUCCESS || rc == SQL_NO_DATA) << sql << ": " << message(SQL_HANDLE_STMT, stmt);
  }

  // Every row as SQL_C_CHAR texts, NULL as "<null>".
  std::vector<std::vector<std::string>> query(const std::string& sql, int columns) {
    a.SQLFreeStmt(stmt, SQL_CLOSE);
    EXPECT_EQ(a.SQLExecDirect(stmt, sqlText(sql), SQL_NTS), SQL_SUCCESS) << sql << ": " << message(SQL_HANDLE_STMT, stmt);
    std::vector<std::vector<std::string>> out;
    while (a.SQLFetch(stmt) == SQL_SUCCESS) {
      std::vector<std::string> row;
      for (SQLUSMALLINT c = 1; c <= columns; ++c) {
        char buf[512];
        SQLLEN ind = 0;
        a.SQLGetData(stmt, c, SQL_C_CHAR, buf, sizeof buf, &ind);
        row.push_back(ind == SQL_NULL_DATA ? "<null>" : std::string(buf, static_cast<std::size_t>(ind)));
      }
      out.push_back(std::move(row));
    }
    return out;
  }
};

// "Derivation of code page values" and "How Db2 derives locales": a CLI
// application that is not a Unicode one gets its text in the application
// code page: DB2CODEPAGE, else the locale's code set, else (C locale) 819.
TEST_F(Documented, TextArrivesInTheApplicationCodePage) {
  {
    // Written through the admin tool, which speaks UTF-8 to the database.
    std::FILE* sql = std::fopen((home / "names.sql").c_str(), "w");
    ASSERT_NE(sql, nullptr);
    std::fputs("create table names (n varchar(40));\n"
               "insert into names values ('M\xC3\xBCller'), ('\xE6\x9D\xB1\xE4\xBA\xAC'), ('\xF0\x9F\x98\x80!');\n",
               sql);
    std::fclose(sql);
  }
  tool("sql TESTDB tester s3cret " + (home / "names.sql").string());
  const std::vector<std::vector<std::string>> unicode = {
      {"M\xC3\xBCller"}, {"\xE6\x9D\xB1\xE4\xBA\xAC"}, {"\xF0\x9F\x98\x80!"}};
  const std::vector<std::vector<std::string>> latin1 = {{"M\xFCller"}, {"\x1A\x1A"}, {"\x1A!"}};
  struct Case {
    std::optional<std::string> db2codepage, lcAll;
    const std::vector<std::vector<std::string>>* expected;
  } cases[] = {
      {std::nullopt, std::string("C"), &latin1},        // cron, systemd, env -i
      {std::nullopt, std::nullopt, &latin1},            // no locale at all
      {std::nullopt, std::string("C.UTF-8"), &unicode}, // a UTF-8 locale
      {std::string("1208"), std::string("C"), &unicode},
      {std::string("819"), std::string("C.UTF-8"), &latin1},
  };
  vars.set("LC_CTYPE", std::nullopt);
  vars.set("LANG", std::nullopt);
  for (const Case& c : cases) {
    Environment local;
    local.set("DB2CODEPAGE", c.db2codepage);
    local.set("LC_ALL", c.lcAll);
    connect();
    EXPECT_EQ(query("select n from names order by rowid", 1), *c.expected)
        << c.db2codepage.value_or("-") << " " << c.lcAll.value_or("-");
  }
  // SQL text comes in the application code page too: a Latin-1 byte is "ü".
  {
    Environment local;
    local.set("DB2CODEPAGE", std::nullopt);
    local.set("LC_ALL", std::string("C"));
    connect();
    ok("insert into names values ('Z\xFC')");
  }
  Environment local;
  local.set("DB2CODEPAGE", std::string("1208"));
  connect();
  EXPECT_EQ(query("select n from names where n like 'Z%'", 1), (std::vector<std::vector<std::string>>{{"Z\xC3\xBC"}}));
  // A code page the stand-in cannot convert to fails the connection as DB2 does.
  local.set("DB2CODEPAGE", std::string("1252"));
  EXPECT_EQ(tryConnect(), SQL_ERROR);
  EXPECT_NE(message(SQL_HANDLE_DBC, dbc).find("SQL0332N"), std::string::npos);
}

// "SYSCAT.COLUMNS catalog view": GENERATED is 'A', 'D' or blank for every
// generated column; IDENTITY is 'Y' for the identity column alone.
// "CREATE TABLE": identity, row-change timestamp and expression columns.
TEST_F(Documented, GeneratedColumnsInTheCatalogue) {
  connect();
  ok("create table gen (id integer not null generated always as identity (start with 10), "
     "code char(3) not null primary key, qty integer, twice integer generated always as (qty * 2), "
     "changed timestamp not null generated by default for each row on update as row change timestamp)");
  ok("create table gen2 (n integer generated by default as identity, v varchar(5), "
     "stamped timestamp not null generated always for each row on update as row change timestamp)");
  EXPECT_EQ(query("select tabname, colname, identity, generated from syscat.columns where tabname like 'GEN%' "
                  "order by tabname, colno", 4),
            (std::vector<std::vector<std::string>>{{"GEN", "ID", "Y", "A"},
                                                   {"GEN", "CODE", "N", " "},
                                                   {"GEN", "QTY", "N", " "},
                                                   {"GEN", "TWICE", "N", "A"},
                                                   {"GEN", "CHANGED", "N", "D"},
                                                   {"GEN2", "N", "Y", "D"},
                                                   {"GEN2", "V", "N", " "},
                                                   {"GEN2", "STAMPED", "N", "A"}}));
  ok("insert into gen (code, qty) values ('a', 4)");
  const auto before = query("select id, twice, changed from gen", 3);
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0][0], "10");
  EXPECT_EQ(before[0][1], "8");
  EXPECT_EQ(before[0][2].size(), 26u);
  ok("update gen set qty = 5, changed = '2001-02-03 04:05:06' where code = 'a'");
  EXPECT_EQ(query("select twice, changed from gen", 2),
            (std::vector<std::vector<std::string>>{{"10", "2001-02-03 04:05:06.000000"}}));
  ok("update gen set qty = 6 where code = 'a'");
  EXPECT_NE(query("select changed from gen", 1)[0][0], "2001-02-03 04:05:06.000000");
}

// "Datetime values": TIMESTAMP(p) keeps p fraction digits, 0 to 12, and is
// described with them.
TEST_F(Documented, TimestampPrecisionFromZeroToTwelve) {
  connect();
  ok("create table ts (t0 timestamp(0), t3 timestamp(3), t6 timestamp, t9 timestamp(9), t12 timestamp(12))");
  ok("insert into ts values ('2024-01-02-03.04.05.123456789012', '2024-01-02 03:04:05.123456789012', "
     "'2024-01-02 03:04:05.123456789012', '2024-01-02 03:04:05.1', '2024-01-02 03:04:05.123456789012')");
  EXPECT_EQ(query("select * from ts", 5),
            (std::vector<std::vector<std::string>>{{"2024-01-02 03:04:05", "2024-01-02 03:04:05.123",
                                                    "2024-01-02 03:04:05.123456", "2024-01-02 03:04:05.100000000",
                                                    "2024-01-02 03:04:05.123456789012"}}));
  struct Expected {
    SQLULEN size;
    SQLSMALLINT digits;
  } expected[] = {{19, 0}, {23, 3}, {26, 6}, {29, 9}, {32, 12}};
  for (SQLUSMALLINT c = 1; c <= 5; ++c) {
    SQLCHAR name[32];
    SQLSMALLINT nameLength = 0, type = 0, digits = -1, nullable = 0;
    SQLULEN size = 0;
    ASSERT_EQ(a.SQLDescribeCol(stmt, c, name, sizeof name, &nameLength, &type, &size, &digits, &nullable), SQL_SUCCESS);
    EXPECT_EQ(type, SQL_TYPE_TIMESTAMP);
    EXPECT_EQ(size, expected[c - 1].size) << name;
    EXPECT_EQ(digits, expected[c - 1].digits) << name;
  }
  EXPECT_EQ(query("select colname, scale from syscat.columns where tabname = 'TS' order by colno", 2),
            (std::vector<std::vector<std::string>>{{"T0", "0"}, {"T3", "3"}, {"T6", "6"}, {"T9", "9"}, {"T12", "12"}}));
}

// "SQLGetData function (CLI) - Get data from a column": the indicator of each
// piece is the length left before it. Where a piece of UTF-8 character data
// ends is left open by IBM's pages; the stand-in ends it before a character
// that would not fit whole, for CLOB, DBCLOB and XML alike.
TEST_F(Documented, PiecesOfCharacterDataEndOnWholeCharacters) {
  connect();
  const std::string unit = "a\xC3\xA9\xE6\x9D\xB1\xF0\x9F\x98\x80";  // 1, 2, 3 and 4 bytes
  std::string text;
  for (int i = 0; i < 20; ++i) text += unit;
  ok("create table longs (c clob(1k), d dbclob(1k), x xml)");
  ok("insert into longs values ('" + text + "', '" + text + "', '<r>" + text + "</r>')");
  a.SQLFreeStmt(stmt, SQL_CLOSE);
  ASSERT_EQ(a.SQLExecDirect(stmt, sqlText("select c, d, x from longs"), SQL_NTS), SQL_SUCCESS);
  ASSERT_EQ(a.SQLFetch(stmt), SQL_SUCCESS);
  for (SQLUSMALLINT c = 1; c <= 3; ++c) {
    std::string got;
    char buf[8];
    SQLLEN ind = 0;
    SQLRETURN rc;
    while ((rc = a.SQLGetData(stmt, c, SQL_C_CHAR, buf, sizeof buf, &ind)) != SQL_NO_DATA) {
      ASSERT_TRUE(SQL_SUCCEEDED(rc));
      const std::string piece(buf);
      // The indicator counts what was left before this piece.
      const std::size_t total = c == 3 ? kXmlDeclaration.size() + text.size() + 7 : text.size();
      EXPECT_EQ(static_cast<std::size_t>(ind), total - got.size());
      ASSERT_FALSE(piece.empty());
      EXPECT_NE(static_cast<unsigned char>(piece.back()) & 0xC0, 0xC0) << "a piece ends inside a character";
      if (rc == SQL_SUCCESS_WITH_INFO) {
        EXPECT_LT(piece.size(), sizeof buf);
      }
      got += piece;
    }
    EXPECT_EQ(got, c == 3 ? kXmlDeclaration + "<r>" + text + "</r>" : text) << c;
  }
}

// "Retrieving array data in CLI applications using column-wise binding" and
// "SQLFetch function (CLI)": with SQL_ATTR_ROW_ARRAY_SIZE rows a fetch fills
// each bound array, one element per row, says how many rows came in
// SQL_ATTR_ROWS_FETCHED_PTR and how each fared in SQL_ATTR_ROW_STATUS_PTR
// (SQL_ROW_NOROW past the last one). NULL and truncation are told per row:
// a cut value gives its row SQL_ROW_SUCCESS_WITH_INFO, its full length in the
// row's indicator, and a 01004 naming the row.
TEST_F(Documented, ArrayFetchIntoColumnWiseArrays) {
  connect();
  ok("create table orders (id integer, name varchar(12), note varchar(30))");
  ok("insert into orders with recursive c(i) as (select 1 union all select i + 1 from c where i < 10) "
     "select i, case when i in (2, 5, 8) then null else 'n' || i end, "
     "case when i = 7 then 'a note longer than eight' else 'ok' || i end from c");
  a.SQLFreeStmt(stmt, SQL_CLOSE);
  ASSERT_EQ(a.SQLExecDirect(stmt, sqlText("select id, name, note from orders order by id"), SQL_NTS), SQL_SUCCESS);
  constexpr SQLULEN kRows = 4;
  SQLINTEGER ids[kRows];
  char names[kRows][13];
  char notes[kRows][8];
  SQLLEN idInd[kRows], nameInd[kRows], noteInd[kRows];
  SQLULEN fetched = 99;
  SQLUSMALLINT status[kRows];
  ASSERT_EQ(a.SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0), SQL_SUCCESS);
  ASSERT_EQ(a.SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kRows), 0), SQL_SUCCESS);
  ASSERT_EQ(a.SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0), SQL_SUCCESS);
  ASSERT_EQ(a.SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, status, 0), SQL_SUCCESS);
  a.SQLBindCol(stmt, 1, SQL_C_SLONG, ids, 0, idInd);
  a.SQLBindCol(stmt, 2, SQL_C_CHAR, names, sizeof names[0], nameInd);
  a.SQLBindCol(stmt, 3, SQL_C_CHAR, notes, sizeof notes[0], noteInd);
  struct Block {
    SQLRETURN rc;
    SQLULEN rows;
  };
  const Block blocks[] = {{SQL_SUCCESS, 4}, {SQL_SUCCESS_WITH_INFO, 4}, {SQL_SUCCESS, 2}};
  int id = 0;
  for (const Block& block : blocks) {
    ASSERT_EQ(a.SQLFetch(stmt), block.rc) << "block from row " << id + 1;
    ASSERT_EQ(fetched, block.rows);
    for (SQLULEN r = 0; r < kRows; ++r) {
      if (r >= fetched) {
        EXPECT_EQ(status[r], SQL_ROW_NOROW);
        continue;
      }
      ++id;
      EXPECT_EQ(ids[r], id);
      if (id % 3 == 2) {
        EXPECT_EQ(nameInd[r], SQL_NULL_DATA) << id;
      } else {
        EXPECT_EQ(std::string(names[r], static_cast<std::size_t>(nameInd[r])), "n" + std::to_string(id));
      }
      if (id == 7) {
        EXPECT_EQ(status[r], SQL_ROW_SUCCESS_WITH_INFO);
        EXPECT_EQ(noteInd[r], 24);
        EXPECT_STREQ(notes[r], "a note ");
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        a.SQLGetDiagRec(SQL_HANDLE_STMT, stmt, 1, state, &native, nullptr, 0, &length);
        EXPECT_STREQ(reinterpret_cast<char*>(state), "01004");
        SQLLEN row = 0;
        a.SQLGetDiagField(SQL_HANDLE_STMT, stmt, 1, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr);
        EXPECT_EQ(row, static_cast<SQLLEN>(r + 1));
      } else {
        EXPECT_EQ(status[r], SQL_ROW_SUCCESS) << id;
        EXPECT_EQ(std::string(notes[r]), "ok" + std::to_string(id));
      }
    }
  }
  EXPECT_EQ(a.SQLFetch(stmt), SQL_NO_DATA);
  EXPECT_EQ(id, 10);
  a.SQLFreeStmt(stmt, SQL_UNBIND);
}

// "SQLFetch function (CLI)": the rowset holds the rows fetched. A row that
// fails part way through a block ends it: the rows before it arrive with
// their count, the failure comes with the next fetch, as it would one row at
// a time, and the result does not start over after it.
TEST_F(Documented, ARowFailingInsideABlockFailsTheNextFetch) {
  connect();
  ok("create table steps (id integer not null primary key)");
  ok("insert into steps values (1), (2), (3), (4), (5), (6), (7)");
  a.SQLFreeStmt(stmt, SQL_CLOSE);
  ASSERT_EQ(a.SQLExecDirect(stmt, sqlText("select id, case when id = 6 then raise_error('70001', 'six') else id end "
                                          "from steps order by id"), SQL_NTS), SQL_SUCCESS);
  SQLINTEGER ids[4];
  SQLLEN idInd[4];
  SQLULEN fetched = 0;
  a.SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(4), 0);
  a.SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
  a.SQLBindCol(stmt, 1, SQL_C_SLONG, ids, 0, idInd);
  ASSERT_EQ(a.SQLFetch(stmt), SQL_SUCCESS);
  EXPECT_EQ(fetched, 4u);
  ASSERT_EQ(a.SQLFetch(stmt), SQL_SUCCESS);
  ASSERT_EQ(fetched, 1u);
  EXPECT_EQ(ids[0], 5);
  EXPECT_EQ(a.SQLFetch(stmt), SQL_ERROR);
  EXPECT_NE(message(SQL_HANDLE_STMT, stmt).find("SQL0438N"), std::string::npos);
  EXPECT_EQ(a.SQLFetch(stmt), SQL_NO_DATA);
  a.SQLFreeStmt(stmt, SQL_UNBIND);
}

// "SQLGetData function (CLI) - Get data from a column" reads a column of the
// current row, and ODBC's SQLGetData reference rules it out on a
// forward-only cursor whose rowset is larger than one row (HY109). With a
// rowset of one row, bound short columns and long ones read by SQLGetData
// mix freely: so reads a client that fetches long columns in pieces.
TEST_F(Documented, GetDataNeedsARowsetOfOneRow) {
  connect();
  ok("create table docs (id integer, body clob(1m))");
  ok("insert into docs values (1, 'first'), (2, 'second'), (3, null)");
  for (const SQLULEN rowset : {SQLULEN{3}, SQLULEN{1}}) {
    a.SQLFreeStmt(stmt, SQL_CLOSE);
    a.SQLFreeStmt(stmt, SQL_UNBIND);
    a.SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rowset), 0);
    ASSERT_EQ(a.SQLExecDirect(stmt, sqlText("select id, body from docs order by id"), SQL_NTS), SQL_SUCCESS);
    SQLINTEGER ids[3];
    SQLLEN idInd[3];
    a.SQLBindCol(stmt, 1, SQL_C_SLONG, ids, 0, idInd);
    std::vector<std::string> bodies;
    SQLRETURN rc;
    while ((rc = a.SQLFetch(stmt)) == SQL_SUCCESS) {
      char buf[4];
      SQLLEN ind = 0;
      std::string body;
      while ((rc = a.SQLGetData(stmt, 2, SQL_C_CHAR, buf, sizeof buf, &ind)) != SQL_NO_DATA && SQL_SUCCEEDED(rc)) {
        body += ind == SQL_NULL_DATA ? "<null>" : buf;
      }
      if (rc == SQL_ERROR) break;
      bodies.push_back(std::to_string(ids[0]) + ":" + body);
    }
    if (rowset > 1) {
      EXPECT_EQ(rc, SQL_ERROR);
      SQLCHAR state[6] = {};
      SQLINTEGER native = 0;
      SQLSMALLINT length = 0;
      a.SQLGetDiagRec(SQL_HANDLE_STMT, stmt, 1, state, &native, nullptr, 0, &length);
      EXPECT_STREQ(reinterpret_cast<char*>(state), "HY109");
      EXPECT_TRUE(bodies.empty());
    } else {
      EXPECT_EQ(rc, SQL_NO_DATA);
      EXPECT_EQ(bodies, (std::vector<std::string>{"1:first", "2:second", "3:<null>"}));
    }
  }
}

// "SYSIBM.SYSVERSIONS catalog table": a row per version; the newest is the
// one the database runs at, and the CLI reports it.
TEST_F(Documented, TheNewestVersionRowCounts) {
  tool("set-version TESTDB 10050000");
  tool("set-version TESTDB 11050900");
  connect();
  EXPECT_EQ(query("select count(*) from sysibm.sysversions", 1), (std::vector<std::vector<std::string>>{{"3"}}));
  EXPECT_EQ(query("select versionnumber from sysibm.sysversions order by version_timestamp desc fetch first 1 rows only",
                  1),
            (std::vector<std::vector<std::string>>{{"11050900"}}));
  char text[32] = {};
  a.SQLGetInfo(dbc, SQL_DBMS_VER, text, sizeof text, nullptr);
  EXPECT_STREQ(text, "11.05.0900");
}

// "DATABASE CLI/ODBC keyword": DATABASE counts only with PROTOCOL=TCPIP; a
// catalogued database is reached by its alias (DSN or DBALIAS).
TEST_F(Documented, DatabaseKeywordOnlyWithTcpip) {
  struct Case {
    const char* keywords;
    SQLRETURN rc;
  } cases[] = {
      {"dsn=TESTDB", SQL_SUCCESS},
      {"dbalias=testdb", SQL_SUCCESS},
      {"database=TESTDB;hostname=127.0.0.1;port=50000;protocol=TCPIP", SQL_SUCCESS},
      {"database=TESTDB", SQL_ERROR},
      {"database=TESTDB;hostname=127.0.0.1;port=50000", SQL_ERROR},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tryConnectWith(std::string(c.keywords) + ";uid=tester;pwd=s3cret"), c.rc) << c.keywords;
    if (c.rc == SQL_ERROR) {
      EXPECT_NE(message(SQL_HANDLE_DBC, dbc).find("only with PROTOCOL=TCPIP"), std::string::npos) << c.keywords;
    }
  }
}

// "CATALOG DATABASE command": a database is reached by any alias it is
// catalogued under; an alias in use cannot be catalogued again (SQL1005N);
// "UNCATALOG DATABASE command" removes the alias and only the alias.
TEST_F(Documented, ACataloguedAliasNamesItsDatabase) {
  tool("catalog-database testdb as OTHERDB");
  for (const char* keywords : {"dsn=OTHERDB", "dbalias=otherdb", "database=OTHERDB;hostname=localhost;port=50000;protocol=TCPIP"}) {
    ASSERT_EQ(tryConnectWith(std::string(keywords) + ";uid=tester;pwd=s3cret"), SQL_SUCCESS)
        << keywords << ": " << message(SQL_HANDLE_DBC, dbc);
    ok("create table if not exists seen (id integer)");
  }
  EXPECT_NE(std::system((std::string(DB2STANDIN_TOOL) + " catalog-database TESTDB AS OTHERDB 2> /dev/null").c_str()), 0);
  tool("uncatalog-database OTHERDB");
  EXPECT_EQ(tryConnectWith("dsn=OTHERDB;uid=tester;pwd=s3cret"), SQL_ERROR);
  EXPECT_NE(message(SQL_HANDLE_DBC, dbc).find("SQL1013N"), std::string::npos) << message(SQL_HANDLE_DBC, dbc);
  connect();
  EXPECT_EQ(query("select count(*) from seen", 1), (std::vector<std::vector<std::string>>{{"0"}}));
}

// "Identifiers": ordinary identifiers are folded to upper case, delimited ones
// are taken as written; "Input arguments on catalog functions in CLI
// applications": an ordinary catalogue argument is a literal whose letter
// case is significant. So ORDERS is not "orders", in SQL or in SQLTables.
TEST_F(Documented, NamesAreExact) {
  connect();
  ok("create table orders (id integer, qty integer)");
  ok("create table \"Mixed\" (\"Qty\" integer)");
  struct Case {
    const char* sql;
    const char* error;  // nullptr: runs
  } cases[] = {
      {"select id, qty from orders", nullptr},
      {"select \"ID\", \"QTY\" from \"TESTER\".\"ORDERS\"", nullptr},
      {"select id as \"id\" from orders o order by \"id\"", nullptr},
      {"select \"Qty\" from \"Mixed\"", nullptr},
      {"select id from \"orders\"", "SQL0204N  \"orders\" is an undefined name."},
      {"select id from \"tester\".orders", "SQL0204N  \"tester\" is an undefined name."},
      {"select \"id\" from orders", "SQL0206N  \"id\" is not valid"},
      {"select \"QTY\" from \"Mixed\"", "SQL0206N  \"QTY\" is not valid"},
      {"select * from \"MIXED\"", "SQL0204N  \"MIXED\" is an undefined name."},
      {"insert into \"Orders\" values (1, 2)", "SQL0204N  \"Orders\" is an undefined name."},
      {"update orders set \"qty\" = 3", "SQL0206N  \"qty\" is not valid"},
      {"delete from \"orders\" where id = 1", "SQL0204N  \"orders\" is an undefined name."},
  };
  for (const Case& c : cases) {
    a.SQLFreeStmt(stmt, SQL_CLOSE);
    const SQLRETURN rc = a.SQLExecDirect(stmt, sqlText(c.sql), SQL_NTS);
    if (!c.error) {
      EXPECT_EQ(rc, SQL_SUCCESS) << c.sql << ": " << message(SQL_HANDLE_STMT, stmt);
    } else {
      EXPECT_EQ(rc, SQL_ERROR) << c.sql;
      EXPECT_NE(message(SQL_HANDLE_STMT, stmt).find(c.error), std::string::npos) << c.sql << ": "
                                                                                 << message(SQL_HANDLE_STMT, stmt);
    }
  }
  const auto tables = [&](const char* name) {
    a.SQLFreeStmt(stmt, SQL_CLOSE);
    EXPECT_EQ(a.SQLTables(stmt, nullptr, 0, nullptr, 0, sqlText(name), SQL_NTS, nullptr, 0), SQL_SUCCESS);
    int rows = 0;
    while (a.SQLFetch(stmt) == SQL_SUCCESS) ++rows;
    return rows;
  };
  EXPECT_EQ(tables("ORDERS"), 1);
  EXPECT_EQ(tables("orders"), 0);
  EXPECT_EQ(tables("Mixed"), 1);
  EXPECT_EQ(tables("MIXED"), 0);
}

// "SQL symbolic and default data types for CLI applications": DB2's own SQL
// types describe large objects, XML, DECFLOAT and BOOLEAN; "Unicode CLI
// applications": in a Unicode database graphic columns are described as
// SQL_WCHAR, SQL_WVARCHAR and SQL_WLONGVARCHAR; BitData: FOR BIT DATA columns
// are binary types, named in SQLColumns as SQLGetTypeInfo names them
// ("CHAR () FOR BIT DATA"), while SYSCAT.COLUMNS keeps the character type.
TEST_F(Documented, DB2OwnSqlTypesDescribeColumns) {
  connect();
  ok("create table kinds (c_clob clob(1k), c_blob blob(1k), c_dbclob dbclob(1k), c_xml xml, c_df16 decfloat(16), "
     "c_df34 decfloat, c_bool boolean, c_graphic graphic(4), c_vargraphic vargraphic(8), c_lvg long vargraphic, "
     "c_charbit char(8) for bit data, c_varbit varchar(8) for bit data, c_longbit long varchar for bit data, "
     "c_char char(3))");
  struct Expected {
    SQLSMALLINT type;
    SQLULEN size;  // precision, "Data type precision (CLI) table"; 0: the table does not say
    const char* typeName;  // SQLColumns TYPE_NAME
    const char* catalogName;  // SYSCAT.COLUMNS TYPENAME
  } expected[] = {
      {-99, 1024, "CLOB", "CLOB"},
      {-98, 1024, "BLOB", "BLOB"},
      {-350, 1024, "DBCLOB", "DBCLOB"},
      {-370, 0, "XML", "XML"},
      {-360, 16, "DECFLOAT", "DECFLOAT"},
      {-360, 34, "DECFLOAT", "DECFLOAT"},
      {16, 0, "BOOLEAN", "BOOLEAN"},
      {SQL_WCHAR, 4, "GRAPHIC", "GRAPHIC"},
      {SQL_WVARCHAR, 8, "VARGRAPHIC", "VARGRAPHIC"},
      {SQL_WLONGVARCHAR, 16350, "LONG VARGRAPHIC", "LONG VARGRAPHIC"},
      {SQL_BINARY, 8, "CHAR () FOR BIT DATA", "CHARACTER"},
      {SQL_VARBINARY, 8, "VARCHAR () FOR BIT DATA", "VARCHAR"},
      {SQL_LONGVARBINARY, 32700, "LONG VARCHAR FOR BIT DATA", "LONG VARCHAR"},
      {SQL_CHAR, 3, "CHAR", "CHARACTER"},
  };
  constexpr SQLUSMALLINT kColumns = std::size(expected);
  a.SQLFreeStmt(stmt, SQL_CLOSE);
  ASSERT_EQ(a.SQLExecDirect(stmt, sqlText("select * from kinds"), SQL_NTS), SQL_SUCCESS);
  for (SQLUSMALLINT c = 1; c <= kColumns; ++c) {
    SQLCHAR name[32];
    SQLSMALLINT nameLength = 0, type = 0, digits = -1, nullable = 0;
    SQLULEN size = 0;
    ASSERT_EQ(a.SQLDescribeCol(stmt, c, name, sizeof name, &nameLength, &type, &size, &digits, &nullable), SQL_SUCCESS);
    EXPECT_EQ(type, expected[c - 1].type) << name;
    if (expected[c - 1].size != 0) {
      EXPECT_EQ(size, expected[c - 1].size) << name;
    }
  }
  a.SQLFreeStmt(stmt, SQL_CLOSE);
  ASSERT_EQ(a.SQLColumns(stmt, nullptr, 0, nullptr, 0, sqlText("KINDS"), SQL_NTS, nullptr, 0), SQL_SUCCESS);
  for (SQLUSMALLINT c = 1; c <= kColumns; ++c) {
    ASSERT_EQ(a.SQLFetch(stmt), SQL_SUCCESS);
    char name[64] = {}, typeName[64] = {};
    SQLSMALLINT type = 0;
    SQLLEN ind = 0;
    a.SQLGetData(stmt, 4, SQL_C_CHAR, name, sizeof name, &ind);
    a.SQLGetData(stmt, 5, SQL_C_SSHORT, &type, 0, &ind);
    a.SQLGetData(stmt, 6, SQL_C_CHAR, typeName, sizeof typeName, &ind);
    EXPECT_EQ(type, expected[c - 1].type) << name;
    EXPECT_STREQ(typeName, expected[c - 1].typeName) << name;
  }
  const auto catalogue = query("select colname, typename from syscat.columns where tabname = 'KINDS' order by colno", 2);
  ASSERT_EQ(catalogue.size(), kColumns);
  for (SQLUSMALLINT c = 1; c <= kColumns; ++c) EXPECT_EQ(catalogue[c - 1][1], expected[c - 1].catalogName) << catalogue[c - 1][0];
}

// "DECFLOAT scalar function" and "Decimal floating-point constants": a
// DECFLOAT holds 16 or 34 digits, an exponent and the special values
// Infinity, NaN and sNaN; a longer coefficient is rounded half-even (CURRENT
// DECFLOAT ROUNDING MODE). DECIMAL holds up to 31 digits exactly. Shown as
// IEEE 754's scientific string.
TEST_F(Documented, DecfloatAndLongDecimalsKeepEveryDigit) {
  connect();
  ok("create table amounts (id integer, d34 decfloat(34), d16 decfloat(16), d31 decimal(31,8))");
  struct Case {
    const char* d34;  // literal inserted
    const char* d16;
    const char* d31;
    const char* shown34;
    const char* shown16;
    const char* shown31;
  } cases[] = {
      {"'1234567890123456789012345678901234'", "'12345678901234565'", "12345678901234567890123.12345678",
       "1234567890123456789012345678901234", "1.234567890123456E+16", "12345678901234567890123.12345678"},
      {"'-9.999999999999999999999999999999999E+6144'", "'12345678901234575'", "-12345678901234567890123.00000001",
       "-9.999999999999999999999999999999999E+6144", "1.234567890123458E+16", "-12345678901234567890123.00000001"},
      {"'1.50'", "'-0.000001'", "0.5", "1.50", "-0.000001", "0.50000000"},
      {"'1E-7'", "'123E+2'", "-1", "1E-7", "1.23E+4", "-1.00000000"},
      {"'-0'", "'0.00'", "0", "-0", "0.00", "0.00000000"},
      {"'NaN'", "'-Infinity'", "null", "NaN", "-Infinity", "<null>"},
      {"'INFINITY'", "'snan'", "null", "Infinity", "sNaN", "<null>"},
      {"'1.234567890123456789012345678901234E-6143'", "1.5", "null", "1.234567890123456789012345678901234E-6143",
       "1.5", "<null>"},
  };
  int id = 0;
  for (const Case& c : cases) {
    ok("insert into amounts values (" + std::to_string(++id) + ", " + c.d34 + ", " + c.d16 + ", " + c.d31 + ")");
  }
  // A parameter bound as characters keeps its digits too.
  a.SQLFreeStmt(stmt, SQL_CLOSE);
  char text[] = "-1234567890123456789012345678.9012E-20";
  SQLLEN nts = SQL_NTS;
  ASSERT_EQ(a.SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, -360, 34, 0, text, 0, &nts), SQL_SUCCESS);
  ASSERT_EQ(a.SQLExecDirect(stmt, sqlText("insert into amounts (id, d34) values (9, ?)"), SQL_NTS), SQL_SUCCESS)
      << message(SQL_HANDLE_STMT, stmt);
  a.SQLFreeStmt(stmt, SQL_RESET_PARAMS);
  const auto rows = query("select d34, d16, d31 from amounts order by id", 3);
  ASSERT_EQ(rows.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(rows[i], (std::vector<std::string>{cases[i].shown34, cases[i].shown16, cases[i].shown31})) << i;
  }
  EXPECT_EQ(rows.back()[0], "-12345678.901234567890123456789012");
}

// "Assignments and comparisons" (numeric assignments): a decimal constant
// assigned to a floating-point column becomes the nearest double, however
// many digits it has.
TEST_F(Documented, ALongDecimalInAFloatingPointColumnIsTheNearestDouble) {
  connect();
  ok("create table measures (id integer, d double, r real)");
  ok("insert into measures values (1, 0.10000000000000001, 0.10000000000000001)");
  ok("insert into measures values (2, -12345678901234567890.5, 2.5)");
  ok("insert into measures values (3, -1.2345678901234567E19, 2.5)");  // a floating-point constant
  const auto rows = query("select d, r from measures order by id", 2);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"0.1", "0.1"}));
  EXPECT_EQ(rows[1], rows[2]);
  a.SQLFreeStmt(stmt, SQL_CLOSE);
  ASSERT_EQ(a.SQLExecDirect(stmt, sqlText("select d from measures order by id"), SQL_NTS), SQL_SUCCESS);
  for (double expected : {0.1, -12345678901234567890.5}) {
    ASSERT_EQ(a.SQLFetch(stmt), SQL_SUCCESS);
    double value = 0;
    SQLLEN ind = 0;
    ASSERT_EQ(a.SQLGetData(stmt, 1, SQL_C_DOUBLE, &value, 0, &ind), SQL_SUCCESS) << message(SQL_HANDLE_STMT, stmt);
    EXPECT_EQ(value, expected);
  }
}

// "XML serialization" (implicit serialisation): for CLI applications the
// server adds an XML declaration naming the encoding of what it hands over:
// the application code page for SQL_C_CHAR, the value's own (UTF-8) for
// SQL_C_BINARY, XML's default C type ("Changing of default XML type handling
// in CLI applications").
TEST_F(Documented, XmlArrivesWithTheDeclarationOfItsEncoding) {
  connect();
  ok("create table docs (x xml)");
  ok("insert into docs values ('<r a=\"1\">M\xC3\xBCller</r>')");
  EXPECT_EQ(query("select x from docs", 1),
            (std::vector<std::vector<std::string>>{{kXmlDeclaration + "<r a=\"1\">M\xC3\xBCller</r>"}}));
  for (SQLSMALLINT cType : {SQL_C_BINARY, SQL_C_DEFAULT}) {
    a.SQLFreeStmt(stmt, SQL_CLOSE);
    ASSERT_EQ(a.SQLExecDirect(stmt, sqlText("select x from docs"), SQL_NTS), SQL_SUCCESS);
    ASSERT_EQ(a.SQLFetch(stmt), SQL_SUCCESS);
    char buf[128];
    SQLLEN ind = 0;
    ASSERT_EQ(a.SQLGetData(stmt, 1, cType, buf, sizeof buf, &ind), SQL_SUCCESS);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(ind)), kXmlDeclaration + "<r a=\"1\">M\xC3\xBCller</r>");
  }
  vars.set("DB2CODEPAGE", "819");
  connect();
  EXPECT_EQ(query("select x from docs", 1),
            (std::vector<std::vector<std::string>>{
                {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?><r a=\"1\">M\xFCller</r>"}}));
}

}  // namespace

// Exact decimals written out and read back at a fixed scale, for the sums below.
__extension__ typedef __int128 Wide;

std::string wideText(Wide v, int scale) {
  const bool negative = v < 0;
  std::string digits;
  for (Wide m = negative ? -v : v; m != 0 || static_cast<int>(digits.size()) <= scale; m /= 10)
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
  if (scale > 0) digits.insert(digits.size() - static_cast<std::size_t>(scale), ".");
  return (negative ? "-" : "") + digits;
}

// The value of a plain decimal text in units of 10^-scale (digits past the
// scale must be zeros).
std::optional<Wide> wideUnits(const std::string& text, int scale) {
  Wide units = 0;
  int fraction = -1;
  for (std::size_t i = text[0] == '-' ? 1 : 0; i < text.size(); ++i) {
    if (text[i] == '.' && fraction < 0) {
      fraction = 0;
      continue;
    }
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    if (fraction >= scale) {
      if (text[i] != '0') return std::nullopt;
      continue;
    }
    units = units * 10 + (text[i] - '0');
    if (fraction >= 0) ++fraction;
  }
  for (int i = std::max(fraction, 0); i < scale; ++i) units *= 10;
  return text[0] == '-' ? -units : units;
}

// "SUM aggregate function": the sum of DOUBLE values is a DOUBLE, also of
// values no decimal of 38 digits holds. Reference: the same additions in C.
TEST_F(Documented, ASumOfDoublesBeyondAnyDecimalIsADouble) {
  connect();
  ok("create table far (g integer, f double)");
  ok("insert into far values (1, 1e-300), (1, 2.5), (1, 1e-300), (2, 2.5), (2, 1e300), (2, -7), (3, 0.1), (3, 1e-30)");
  const auto sums = query("select g, sum(f) from far group by g order by g", 2);
  ASSERT_EQ(sums.size(), 3u);
  const double expected[] = {1e-300 + 2.5 + 1e-300, 2.5 + 1e300 - 7, 0.1 + 1e-30};
  for (std::size_t g = 0; g < 3; ++g)
    EXPECT_EQ(std::strtod(sums[g][1].c_str(), nullptr), expected[g]) << "group " << g + 1 << ": " << sums[g][1];
}

// "SUM aggregate function" (https://www.ibm.com/docs/en/db2/11.5?topic=functions-sum):
// a DECIMAL(p,s) sum is exact, a DECIMAL(31,s); "MIN aggregate function" and
// "MAX aggregate function" give the least and the greatest value;
// "CHARACTER_LENGTH scalar function" counts in the unit it is given. NULLs
// take no part. The references: integer arithmetic for the decimal sums, and
// SQLite's own sum(), min(), max() and length() over the values read back.
TEST_F(Documented, AggregatesAreExactOverManyValues) {
  vars.set("DB2CODEPAGE", std::string("1208"));
  connect();
  ok("create table vals (id integer, d2 decimal(12,2), d6 decimal(15,6), d31 decimal(31,8), f double, "
     "t varchar(20), c char(6))");
  // Equal prefixes, trailing blanks, the empty text and 1- to 4-byte characters.
  const std::vector<std::string> shortTexts = {"abc", "abc ", "ab", "abd", "ab\xC3\xA9", "", "b",
                                               "\xF0\x9F\x98\x80x", "\xE6\x9D\xB1", "ab  ", "ab\t"};
  std::vector<std::string> texts = shortTexts;
  texts.insert(texts.end(), {"abcdefghijklmnopqrs", "\xF0\x9F\x98\x80 caf\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC!",
                             "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 \xF0\x9F\x98\x80\xF0\x9F\x98\x80"});
  std::mt19937_64 random(27);
  auto below = [&](long long n) { return static_cast<long long>(random() % static_cast<unsigned long long>(n)); };
  constexpr int kRows = 1200;
  std::string insert;
  for (int i = 1; i <= kRows; ++i) {
    const bool null = i % 7 == 0;
    const long long cents = below(2'000'000'000'000) - 1'000'000'000'000;      // 12 digits
    const long long micros = below(2'000'000'000'000'000) - 1'000'000'000'000'000;  // 15 digits
    // 27 digits that travel exactly, or 15 that a double keeps.
    const Wide units = i % 3 == 0 ? Wide(below(1'000'000'000'000'000)) - 500'000'000'000'000
                                  : (Wide(below(1'000'000'000'000)) * 1'000'000'000'000'000 +
                                     below(1'000'000'000'000'000)) * (i % 2 ? 1 : -1);
    char f[32];
    *std::to_chars(f, f + sizeof f, std::uniform_real_distribution<double>(-1000, 1000)(random)).ptr = '\0';
    const std::string& t = texts[static_cast<std::size_t>(i) % texts.size()];
    const std::string& c = shortTexts[static_cast<std::size_t>(i * 5) % shortTexts.size()];
    insert += std::string(insert.empty() ? "insert into vals values " : ", ") + "(" + std::to_string(i) + ", " +
              (null ? "null, null, null, null, null, null)"
                    : wideText(cents, 2) + ", " + wideText(micros, 6) + ", " + wideText(units, 8) + ", " + f +
                          ", '" + t + "', '" + c + "')");
    if (i % 100 == 0) {
      ok(insert);
      insert.clear();
    }
  }
  // The values as stored, into SQLite for the references.
  sqlite3* reference = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &reference), SQLITE_OK);
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> closer(reference, &sqlite3_close);
  ASSERT_EQ(sqlite3_exec(reference, "create table vals (d2 real, d6 real, f real, t text, c text)", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_stmt* put = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(reference, "insert into vals values (?, ?, ?, ?, ?)", -1, &put, nullptr), SQLITE_OK);
  Wide sum2 = 0, sum6 = 0, sum31 = 0, sumF = 0;
  std::optional<Wide> min31, max31;
  long long octets = 0, utf16 = 0;
  for (const auto& row : query("select d2, d6, d31, f, t, c from vals", 6)) {
    if (row[0] == "<null>") continue;
    for (int k : {0, 1, 3}) sqlite3_bind_double(put, k == 3 ? 3 : k + 1, std::strtod(row[static_cast<std::size_t>(k)].c_str(), nullptr));
    for (int k : {4, 5}) sqlite3_bind_text(put, k, row[static_cast<std::size_t>(k)].c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(put), SQLITE_DONE);
    sqlite3_reset(put);
    sum2 += *wideUnits(row[0], 2);
    sum6 += *wideUnits(row[1], 6);
    const Wide d31 = *wideUnits(row[2], 8);
    sum31 += d31;
    min31 = std::min(min31.value_or(d31), d31);
    max31 = std::max(max31.value_or(d31), d31);
    // The shortest text that reads back as each stored double, added exactly.
    char f[32];
    *std::to_chars(f, f + sizeof f, std::strtod(row[3].c_str(), nullptr)).ptr = '\0';
    sumF += *wideUnits(f, 24);
    octets += static_cast<long long>(row[4].size());
  }
  sqlite3_finalize(put);
  // UTF-16 code units as SQLite converts the texts.
  sqlite3_stmt* each = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(reference, "select t from vals", -1, &each, nullptr), SQLITE_OK);
  while (sqlite3_step(each) == SQLITE_ROW) {
    sqlite3_column_text16(each, 0);
    utf16 += sqlite3_column_bytes16(each, 0) / 2;
  }
  sqlite3_finalize(each);
  auto referenceRow = [&](const char* sql, int columns) {
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(reference, sql, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(reference);
    std::vector<std::string> row;
    if (sqlite3_step(s) == SQLITE_ROW) {
      for (int k = 0; k < columns; ++k) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, k));
        row.emplace_back(text ? text : "<null>");
      }
    }
    sqlite3_finalize(s);
    return row;
  };
  const auto sums = query("select count(d2), sum(d2), sum(d6), sum(d31), sum(f) from vals", 5);
  ASSERT_EQ(sums.size(), 1u);
  EXPECT_EQ(sums[0][0], std::to_string(kRows - kRows / 7));
  EXPECT_EQ(wideUnits(sums[0][1], 2), sum2) << sums[0][1] << " " << wideText(sum2, 2);
  EXPECT_EQ(wideUnits(sums[0][2], 6), sum6) << sums[0][2] << " " << wideText(sum6, 6);
  EXPECT_EQ(wideUnits(sums[0][3], 8), sum31) << sums[0][3] << " " << wideText(sum31, 8);
  // DB2 sums a DOUBLE as a DOUBLE; the stand-in adds the shortest decimals
  // exactly, which is within that rounding.
  EXPECT_EQ(wideUnits(sums[0][4], 24), sumF) << sums[0][4] << " " << wideText(sumF, 24);
  const auto extremes = query("select varchar(min(d31)), varchar(max(d31)), max(id) from vals", 3);
  ASSERT_EQ(extremes.size(), 1u);
  EXPECT_EQ(wideUnits(extremes[0][0], 8), min31) << extremes[0][0];
  EXPECT_EQ(wideUnits(extremes[0][1], 8), max31) << extremes[0][1];
  EXPECT_EQ(extremes[0][2], std::to_string(kRows));
  // Numbers: the same double on both sides.
  const char* numbers = "select min(d2), max(d2), min(d6), max(d6), min(f), max(f) from vals";
  a.SQLFreeStmt(stmt, SQL_CLOSE);
  ASSERT_EQ(a.SQLExecDirect(stmt, sqlText(numbers), SQL_NTS), SQL_SUCCESS) << message(SQL_HANDLE_STMT, stmt);
  ASSERT_EQ(a.SQLFetch(stmt), SQL_SUCCESS);
  sqlite3_stmt* expected = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(reference, numbers, -1, &expected, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(expected), SQLITE_ROW);
  for (SQLUSMALLINT k = 1; k <= 6; ++k) {
    double value = 0;
    SQLLEN ind = 0;
    a.SQLGetData(stmt, k, SQL_C_DOUBLE, &value, 0, &ind);
    EXPECT_EQ(value, sqlite3_column_double(expected, k - 1)) << k;
  }
  sqlite3_finalize(expected);
  // Texts: byte order, blanks and lengths as SQLite counts them.
  const auto textual = query(
      "select min(t), max(t), min(rtrim(c)), max(rtrim(c)), sum(cast(character_length(t, codeunits32) as bigint)), "
      "sum(character_length(t, codeunits16)), sum(character_length(t, octets)), "
      "sum(cast(character_length(rtrim(c), codeunits32) as bigint)) from vals", 8);
  auto expectedText = referenceRow(
      "select min(t), max(t), min(rtrim(c)), max(rtrim(c)), sum(length(t)), 0, 0, "
      "sum(length(rtrim(c))) from vals", 8);
  expectedText[5] = std::to_string(utf16);
  expectedText[6] = std::to_string(octets);
  EXPECT_EQ(textual, (std::vector<std::vector<std::string>>{expectedText}));
}

// COUNT, SUM, MIN and MAX asked together of one argument are computed in one
// pass over it; each must still be exactly what the same aggregate gives in a
// statement of its own: values, NULLs of an empty or all-NULL argument, the
// described types and names, per group, and the errors SUM raises.
TEST_F(Documented, AggregatesAskedTogetherGiveWhatEachGivesAlone) {
  connect();
  ok("create table mix (g integer, i integer, d decimal(31,8), f double, t varchar(20), c char(6), dt date, "
     "ts timestamp, n integer)");
  ok("insert into mix values (1, 5, 12345678901234567890123.12345678, 1.5, 'abc', 'ab', '2024-02-29', "
     "'2024-02-29 10:11:12.123456', null), (1, -7, -0.5, -2.25, 'ab\t', 'x y', '1999-12-31', "
     "'1999-12-31 23:59:59.999999', null), (2, null, null, null, null, null, null, null, null), "
     "(2, 2147483647, 3, 1e300, '', 'zz', '0001-01-01', '0001-01-01 00:00:00', null), "
     "(3, 9, 1, 1e-300, 'abc', 'ab', '9999-12-31', '9999-12-31 23:59:59.999999', null)");
  const std::vector<std::string> arguments = {"i", "d", "f", "t", "rtrim(c)", "dt", "ts", "n", "i + 1"};
  auto described = [&](int columns) {
    std::vector<std::string> out;
    for (SQLUSMALLINT k = 1; k <= columns; ++k) {
      SQLCHAR name[128];
      SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      EXPECT_EQ(a.SQLDescribeCol(stmt, k, name, sizeof name, &nameLength, &type, &size, &digits, &nullable),
                SQL_SUCCESS);
      out.push_back(std::string(reinterpret_cast<char*>(name)) + " " + std::to_string(type) + " " +
                    std::to_string(size) + " " + std::to_string(digits));
    }
    return out;
  };
  for (const char* where : {"", " where g > 5"}) {
    for (const std::string& x : arguments) {
      const bool number = x != "t" && x != "rtrim(c)" && x != "dt" && x != "ts";
      std::vector<std::string> calls = {"count(" + x + ")", "min(" + x + ")", "max(" + x + ")"};
      if (number) calls.insert(calls.begin() + 1, "sum(" + x + ")");
      std::vector<std::string> alone, aloneTypes;
      for (std::size_t k = 0; k < calls.size(); ++k) {
        const auto rows = query("select " + calls[k] + " from mix" + where, 1);
        ASSERT_EQ(rows.size(), 1u) << calls[k];
        alone.push_back(rows[0][0]);
        std::string type = described(1)[0];
        aloneTypes.push_back(std::to_string(k + 1) + type.substr(type.find(' ')));
      }
      std::string together = "select ";
      for (const std::string& c : calls) together += (&c == &calls[0] ? "" : ", ") + c;
      const auto rows = query(together + " from mix" + where, static_cast<int>(calls.size()));
      ASSERT_EQ(rows.size(), 1u) << together;
      EXPECT_EQ(rows[0], alone) << together << where;
      EXPECT_EQ(described(static_cast<int>(calls.size())), aloneTypes) << together << where;
    }
  }
  // Per group, with the group's own column in the list.
  const auto grouped = query("select g, count(i), sum(i), min(i), max(i), min(t), max(t) from mix group by g order by g", 7);
  std::vector<std::vector<std::string>> each;
  for (const char* g : {"1", "2", "3"}) {
    std::vector<std::string> row = {g};
    for (const char* c : {"count(i)", "sum(i)", "min(i)", "max(i)", "min(t)", "max(t)"})
      row.push_back(query(std::string("select ") + c + " from mix where g = " + g, 1).at(0).at(0));
    each.push_back(row);
  }
  EXPECT_EQ(grouped, each);
  // Two parameter markers are two values, not one argument.
  SQLCHAR low[] = "apple", high[] = "pear";
  SQLLEN nts = SQL_NTS, nts2 = SQL_NTS;
  a.SQLFreeStmt(stmt, SQL_CLOSE);
  ASSERT_EQ(a.SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, low, 0, &nts), SQL_SUCCESS);
  ASSERT_EQ(a.SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, high, 0, &nts2), SQL_SUCCESS);
  ASSERT_EQ(a.SQLExecDirect(stmt, sqlText("select min(cast(? as varchar(10))), max(cast(? as varchar(10))) from mix"),
                            SQL_NTS),
            SQL_SUCCESS)
      << message(SQL_HANDLE_STMT, stmt);
  ASSERT_EQ(a.SQLFetch(stmt), SQL_SUCCESS);
  char text[16];
  SQLLEN ind = 0;
  a.SQLGetData(stmt, 1, SQL_C_CHAR, text, sizeof text, &ind);
  EXPECT_STREQ(text, "apple");
  a.SQLGetData(stmt, 2, SQL_C_CHAR, text, sizeof text, &ind);
  EXPECT_STREQ(text, "pear");
  a.SQLFreeStmt(stmt, SQL_RESET_PARAMS);
  // SUM of a text fails with its own error when asked together as alone.
  a.SQLFreeStmt(stmt, SQL_CLOSE);
  SQLRETURN rc = a.SQLExecDirect(stmt, sqlText("select count(t), sum(t), max(t) from mix"), SQL_NTS);
  if (SQL_SUCCEEDED(rc)) rc = a.SQLFetch(stmt);
  EXPECT_EQ(rc, SQL_ERROR);
  EXPECT_NE(message(SQL_HANDLE_STMT, stmt).find("SQLSTATE 22018"), std::string::npos) << message(SQL_HANDLE_STMT, stmt);
}

// "Character and graphic string comparisons": the shorter string is compared
// as if padded with blanks, so a control character after a common start
// sorts below the end of the shorter text, and texts that differ only in
// trailing blanks are equal (MIN and MAX give either).
TEST_F(Documented, MinAndMaxCompareTextsPaddedWithBlanks) {
  connect();
  ok("create table pad (v varchar(9))");
  ok("insert into pad values ('a'), ('a\t'), ('a '), ('b\x01'), ('b'), ('b  ')");
  const auto alone = query("select min(v), max(v) from pad", 2);
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0][0], "a\t");
  EXPECT_TRUE(alone[0][1] == "b" || alone[0][1] == "b  ") << alone[0][1];
  EXPECT_EQ(query("select count(v), min(v), max(v) from pad", 3), (std::vector<std::vector<std::string>>{
                                                                       {"6", alone[0][0], alone[0][1]}}));
}
