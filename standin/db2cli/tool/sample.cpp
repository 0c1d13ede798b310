/*
 * Builds the SAMPLE database and its BENCH.ORDERS benchmark table through a Session connected as
 * db2inst1. createSample drops any existing SAMPLE, creates it, adds the user, runs the fixed
 * statements of buildSample and then buildOrders. createOrders rebuilds only BENCH.ORDERS in a
 * database that already exists. Fixed rows go through the session's prepare and execute, while the
 * bulk load binds native SQLite statements inside one transaction. The order data comes from a
 * generator with a fixed seed, so the same row count gives the same rows on every run.
 */
#include "sample.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "instance.hpp"
#include "session.hpp"
#include "text.hpp"

namespace db2standin {

namespace {

// Prepares and executes one statement and ignores any row it yields; the statements passed here
// return none.
void run(Session& s, const std::string& sql) {
  auto p = s.prepare(sql);
  s.execute(p);
}

// Statements run strictly in list order, because later inserts, indexes and views need the tables
// created before them.
void runAll(Session& s, const std::vector<std::string>& statements) {
  for (const auto& sql : statements) run(s, sql);
}

// Days since 1970-01-01 to a civil date.
void civil(long long z, int& y, int& m, int& d) {
  // Months are counted from March, so January and February belong to the following year, hence the
  // final +(m <= 2). Trace for z = 0: z becomes 719468, era 4, doe 135080, yoe 369, yy 1969, doy
  // 306, mp 10, giving d 1, m 1 and y 1970.
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long yy = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

// Writes v as exactly width digits, filling from the right with leading zeros; for example v 7
// with width 2 gives "07". Digits beyond width are dropped, no terminator is written, and p is
// left just past the digits.
void put(char*& p, int v, int width) {
  for (int i = width - 1; i >= 0; --i) {
    p[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  p += width;
}

// Each call advances the state by a fixed step and scrambles it with shifts and multiplications.
// The same starting s therefore always yields the same sequence.
struct Rng {
  unsigned long long s;
  unsigned long long next() {
    s += 0x9E3779B97F4A7C15ULL;
    unsigned long long z = s;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
};

// Each table is indexed with a modulus equal to its entry count: 20 first names, 16 last names, 18
// words and 5 status codes. Adding an entry needs the matching modulus changed too.
const char* const kFirst[] = {"Anna", "Björn", "Chloé", "David", "Elena", "Farid", "Greta", "Hiroshi", "Ines", "Jonas",
                              "Kasia", "Luca", "Mei", "Noah", "Olga", "Pavel", "Rosa", "Sven", "Tomás", "Yuki"};
const char* const kLast[] = {"Andersson", "Brown", "Costa", "Dubois", "Eriksen", "Fischer", "García", "Horvat",
                             "Ivanova", "Jensen", "Kowalski", "Lindqvist", "Müller", "Nakamura", "Okafor", "Petrov"};
const char* const kWords[] = {"deliver", "before", "noon", "fragile", "gift", "wrap", "call", "first", "back", "door",
                              "leave", "with", "neighbour", "express", "pallet", "invoice", "paper", "box"};
const char* const kStatus[] = {"NEW", "PAID", "SHIP", "DONE", "CANC"};

// Drops BENCH.ORDERS if the catalog lists it, creates it again, and inserts rows numbered 1 to
// rows in one transaction. A rows value of 0 leaves the table empty.
void buildOrders(Session& s, long long rows) {
  sqlite3* db = s.db();
  {
    auto check = s.prepareNative("SELECT 1 FROM SYSIBM.TABLES WHERE TABSCHEMA = 'BENCH' AND TABNAME = 'ORDERS'");
    if (sqlite3_step(check.get()) == SQLITE_ROW) {
      // The catalog query is released before the drop, so no statement is still pending on the
      // connection.
      check.reset();
      run(s, "DROP TABLE BENCH.ORDERS");
    }
  }
  run(s,
      "CREATE TABLE BENCH.ORDERS (ORDER_ID INTEGER NOT NULL, CUSTOMER_NAME VARCHAR(60) NOT NULL, "
      "AMOUNT DECIMAL(12,2), QUANTITY INTEGER, ORDERED_AT TIMESTAMP, NOTE VARCHAR(80), STATUS_CODE CHAR(4), "
      "WEIGHT DOUBLE, PRIORITY_FLAG SMALLINT, SHIP_DATE DATE, PRIMARY KEY (ORDER_ID))");
  // Bulk-load settings for the BENCH schema: no sync to disk and a journal kept in memory, with
  // every row inside a single BEGIN and COMMIT.
  exec(db, "PRAGMA BENCH.synchronous = OFF");
  exec(db, "PRAGMA BENCH.journal_mode = MEMORY");
  exec(db, "BEGIN");
  auto ins = s.prepareNative("INSERT INTO BENCH.ORDERS VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  sqlite3_stmt* st = ins.get();
  // The fixed seed makes every build with the same row count produce identical rows.
  Rng rng{20240101};
  char name[96], note[96], ts[32], date[16];
  const long long base = 19000;  // days since 1970: 2022-01-08
  for (long long i = 1; i <= rows; ++i) {
    unsigned long long r = rng.next();
    int nl = std::snprintf(name, sizeof name, "%s %s", kFirst[r % 20], kLast[(r >> 8) % 16]);
    // A note of about 40 characters from a few words.
    std::size_t n = 0;
    unsigned long long w = rng.next();
    // Words are appended until the note reaches 34 characters. The longest word has 9 letters, so
    // a note is at most 33 + 1 + 9 = 43 characters, well within the buffer. Like ts and date, note
    // gets no terminator; its length n is passed to the bind.
    while (n < 34) {
      const char* word = kWords[w % 18];
      // w is reduced for the next word choice and stirred with the word position, so the words
      // vary across one note.
      w = w / 18 + 0x9E37 * (n + 1);
      std::size_t len = std::strlen(word);
      if (n) note[n++] = ' ';
      std::memcpy(note + n, word, len);
      n += len;
    }
    // Times of day step 37 seconds per row and the day moves on every 700 rows. For i = 1400 that
    // gives day 19002 and 51800 seconds, i.e. 14:23:20.
    long long secs = (i * 37) % 86400;
    long long day = base + i / 700;
    int y, mo, d;
    civil(day, y, mo, d);
    char* p = ts;
    put(p, y, 4); *p++ = '-'; put(p, mo, 2); *p++ = '-'; put(p, d, 2); *p++ = ' ';
    put(p, static_cast<int>(secs / 3600), 2); *p++ = ':'; put(p, static_cast<int>(secs / 60 % 60), 2); *p++ = ':';
    // Microseconds come from other bits of r, so the timestamp has six fractional digits, from
    // 000000 to 999999.
    put(p, static_cast<int>(secs % 60), 2); *p++ = '.'; put(p, static_cast<int>((r >> 20) % 1000000), 6);
    // The ship date falls 3 to 12 days after the order day.
    civil(day + 3 + static_cast<long long>(r % 10), y, mo, d);
    char* q = date;
    put(q, y, 4); *q++ = '-'; put(q, mo, 2); *q++ = '-'; put(q, d, 2);
    sqlite3_bind_int64(st, 1, i);
    // SQLITE_STATIC is used because the buffers keep their contents until this row has been
    // stepped and reset. They are only rewritten in the next iteration.
    sqlite3_bind_text(st, 2, name, nl, SQLITE_STATIC);
    // The amount ranges from 0.00 to 99999.99, quantity from 1 to 50, weight from 0.000 to 99.999,
    // and the priority flag is 0 or 1.
    sqlite3_bind_double(st, 3, static_cast<double>((r >> 12) % 10000000) / 100.0);
    sqlite3_bind_int(st, 4, static_cast<int>(1 + (r >> 40) % 50));
    sqlite3_bind_text(st, 5, ts, static_cast<int>(p - ts), SQLITE_STATIC);
    // Every tenth row, i.e. 10, 20 and so on, gets a NULL note.
    if (i % 10 == 0) sqlite3_bind_null(st, 6);
    else sqlite3_bind_text(st, 6, note, static_cast<int>(n), SQLITE_STATIC);
    sqlite3_bind_text(st, 7, kStatus[(r >> 50) % 5], -1, SQLITE_STATIC);
    sqlite3_bind_double(st, 8, static_cast<double>((r >> 24) % 100000) / 1000.0);
    sqlite3_bind_int(st, 9, static_cast<int>((r >> 33) & 1));
    sqlite3_bind_text(st, 10, date, static_cast<int>(q - date), SQLITE_STATIC);
    // A failed insert throws, leaving the transaction begun but not committed.
    if (int rc = sqlite3_step(st); rc != SQLITE_DONE) throw sqliteError(db, rc, false);
    // Resetting keeps the old bindings, but every parameter is bound again for each row anyway.
    sqlite3_reset(st);
  }
  // The insert statement is released before COMMIT, so nothing is pending on the connection when
  // the transaction ends.
  ins.reset();
  exec(db, "COMMIT");
}

// Renders eight fixed day numbers in the 13 text layouts of DB2INST1.DATE_TEXTS, one INSERT each
// with IDs 1 to 8, then adds row 9 with only an ID. The time of day is derived from the day
// number; for day 0 it is 00:00:00, so the AM/PM column reads "01/01/1970 12:00:00 AM".
std::vector<std::string> dateTextRows() {
  static const char* const months[] = {"January", "February", "March", "April", "May", "June", "July",
                                       "August", "September", "October", "November", "December"};
  static const char* const days[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};  // 1970-01-01 was a Thursday
  std::vector<std::string> out;
  const long long dayList[] = {0, 10957, 11016, 18691, 19000, 19417, 19723, 20089};
  int id = 0;
  for (long long dn : dayList) {
    int y, m, d;
    civil(dn, y, m, d);
    int hh = static_cast<int>((dn * 7) % 24), mi = static_cast<int>((dn * 13) % 60), ss = static_cast<int>((dn * 17) % 60);
    char buf[13][64];
    std::snprintf(buf[0], 64, "%04d-%02d-%02d", y, m, d);
    std::snprintf(buf[1], 64, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, hh, mi, ss);
    std::snprintf(buf[2], 64, "%04d-%02d-%02dT%02d:%02d:%02d+01:00", y, m, d, hh, mi, ss);
    std::snprintf(buf[3], 64, "%02d/%02d/%04d", m, d, y);
    std::snprintf(buf[4], 64, "%02d.%02d.%04d", d, m, y);
    std::snprintf(buf[5], 64, "%02d/%02d/%04d", d, m, y);
    std::snprintf(buf[6], 64, "%s %d, %04d", months[m - 1], d, y);
    std::snprintf(buf[7], 64, "%d-%.3s-%04d", d, months[m - 1], y);
    // The 12-hour clock maps hour 0 to 12 AM and hour 13 to 1 PM.
    std::snprintf(buf[8], 64, "%02d/%02d/%04d %02d:%02d:%02d %s", m, d, y, hh % 12 == 0 ? 12 : hh % 12, mi, ss,
                  hh < 12 ? "AM" : "PM");
    std::snprintf(buf[9], 64, "%s, %02d %.3s %04d %02d:%02d:%02d GMT", days[dn % 7], d, months[m - 1], y, hh, mi, ss);
    std::snprintf(buf[10], 64, "%lld", dn + 25569);  // spreadsheet serial number (days since 1899-12-30)
    std::snprintf(buf[11], 64, "%04d%02d%02d", y, m, d);
    std::snprintf(buf[12], 64, "%04d-%02d-%02d-%02d.%02d.%02d.000000", y, m, d, hh, mi, ss);
    std::string sql = "INSERT INTO DB2INST1.DATE_TEXTS VALUES (" + std::to_string(++id);
    // Each value goes through quoteLiteral, so the text lands as string literals in the order of
    // the table's columns.
    for (auto& b : buf) sql += ", " + quoteLiteral(b);
    out.push_back(sql + ")");
  }
  // Leaving out every text column gives a row whose 13 date texts are all NULL.
  std::string nulls = "INSERT INTO DB2INST1.DATE_TEXTS (ID) VALUES (" + std::to_string(++id) + ")";
  out.push_back(nulls);
  return out;
}

// Creates the DB2INST1, SALES and HR tables, indexes and views with their fixed rows. The SALES
// view pairs customer identity 1000 with order 1 through CUSTOMER_ID - 999.
void buildSample(Session& s) {
  runAll(s, {
    // DB2INST1: every type, dates as text, a table needing quoted names.
    "CREATE TABLE DB2INST1.ALLTYPES (ID INTEGER NOT NULL GENERATED BY DEFAULT AS IDENTITY (START WITH 1 INCREMENT BY 1), "
    "C_SMALLINT SMALLINT, C_INTEGER INTEGER, C_BIGINT BIGINT, C_DECIMAL DECIMAL(15,4), C_REAL REAL, C_DOUBLE DOUBLE, "
    "C_CHAR CHAR(10), C_VARCHAR VARCHAR(100), C_LONGVARCHAR LONG VARCHAR, C_GRAPHIC GRAPHIC(10), "
    "C_VARGRAPHIC VARGRAPHIC(50), C_CLOB CLOB(1M), C_DBCLOB DBCLOB(1M), C_BLOB BLOB(1M), C_DATE DATE, C_TIME TIME, "
    "C_TIMESTAMP TIMESTAMP, C_XML XML, PRIMARY KEY (ID))",
    "INSERT INTO DB2INST1.ALLTYPES (C_SMALLINT, C_INTEGER, C_BIGINT, C_DECIMAL, C_REAL, C_DOUBLE, C_CHAR, C_VARCHAR, "
    "C_LONGVARCHAR, C_GRAPHIC, C_VARGRAPHIC, C_CLOB, C_DBCLOB, C_BLOB, C_DATE, C_TIME, C_TIMESTAMP, C_XML) VALUES "
    "(-32768, -2147483648, -9223372036854775808, -12345678901.2345, -1.5, -2.718281828459045, 'min', 'Grüße aus Köln', "
    "'long text', 'ｸﾞﾗﾌ', '日本語のテキスト', 'A character large object', '二バイト文字', X'000102FF', '0001-01-01', '00:00:00', "
    "'0001-01-01 00:00:00.000000', '<a>1</a>')",
    "INSERT INTO DB2INST1.ALLTYPES (C_SMALLINT, C_INTEGER, C_BIGINT, C_DECIMAL, C_REAL, C_DOUBLE, C_CHAR, C_VARCHAR, "
    "C_LONGVARCHAR, C_GRAPHIC, C_VARGRAPHIC, C_CLOB, C_DBCLOB, C_BLOB, C_DATE, C_TIME, C_TIMESTAMP, C_XML) VALUES "
    "(32767, 2147483647, 9223372036854775807, 12345678901.2345, 3.25, 1.0E300, 'max', 'Ελληνικά – ελέγχος', "
    "'more long text', 'ABC', 'Ｗｉｄｅ', 'Line one' || X'0A' || 'Line two', '한국어', X'DEADBEEF', '9999-12-31', '23:59:59', "
    "'9999-12-31 23:59:59.999999', '<root><item id=\"1\">x</item></root>')",
    "INSERT INTO DB2INST1.ALLTYPES (C_SMALLINT) VALUES (NULL)",
    "CREATE TABLE DB2INST1.DATE_TEXTS (ID INTEGER NOT NULL, ISO_DATE VARCHAR(30), ISO_DATETIME VARCHAR(30), "
    "ISO_T_ZONE VARCHAR(40), US_DATE VARCHAR(20), EUROPEAN_DATE VARCHAR(20), UK_DATE VARCHAR(20), "
    "MONTH_WORD_DATE VARCHAR(30), DAY_MONTH_WORD VARCHAR(20), US_DATETIME_AMPM VARCHAR(30), RFC_DATETIME_GMT VARCHAR(40), "
    "SERIAL_NUMBER VARCHAR(10), COMPACT_DATE VARCHAR(10), DB2_TIMESTAMP VARCHAR(30), PRIMARY KEY (ID))",
    // SALES: customers with identity, defaults and indexes; products with LOBs; order lines with a composite key.
    "CREATE TABLE SALES.CUSTOMERS (CUSTOMER_ID INTEGER NOT NULL GENERATED BY DEFAULT AS IDENTITY "
    "(START WITH 1000 INCREMENT BY 1), NAME VARCHAR(80) NOT NULL, CITY VARCHAR(40), COUNTRY CHAR(2), "
    "EMAIL VARCHAR(120), CREATED_AT TIMESTAMP NOT NULL DEFAULT CURRENT TIMESTAMP, "
    "CREDIT_LIMIT DECIMAL(11,2) DEFAULT 1000.00, ACTIVE SMALLINT NOT NULL DEFAULT 1, STATUS CHAR(1) NOT NULL WITH DEFAULT 'A', "
    "CONSTRAINT PK_CUSTOMERS PRIMARY KEY (CUSTOMER_ID))",
    "CREATE UNIQUE INDEX SALES.UX_CUSTOMERS_EMAIL ON SALES.CUSTOMERS (EMAIL)",
    "CREATE INDEX SALES.IX_CUSTOMERS_PLACE ON SALES.CUSTOMERS (COUNTRY, CITY)",
    "INSERT INTO SALES.CUSTOMERS (NAME, CITY, COUNTRY, EMAIL, CREDIT_LIMIT) VALUES "
    "('Zürcher Kantonalbank', 'Zürich', 'CH', 'info@zkb.example', 50000.00), "
    "('Padaria São João', 'São Paulo', 'BR', 'contato@padaria.example', 1500.50), "
    "('Kraków Tools Sp. z o.o.', 'Kraków', 'PL', 'biuro@krakowtools.example', NULL), "
    "('東京商事', '東京', 'JP', 'sales@tokyo.example', 250000.00), "
    "('O''Brien & Sons', 'Dublin', 'IE', NULL, 800.00)",
    "INSERT INTO SALES.CUSTOMERS (NAME, CITY, COUNTRY, EMAIL, ACTIVE) VALUES ('Dormant Ltd', NULL, NULL, "
    "'old@dormant.example', 0)",
    "CREATE TABLE SALES.PRODUCTS (PRODUCT_CODE CHAR(8) NOT NULL, DESCRIPTION VARCHAR(200), PRICE DECIMAL(9,2) NOT NULL, "
    "WEIGHT_KG REAL, PICTURE BLOB(1M), SPEC_SHEET CLOB(1M), PRIMARY KEY (PRODUCT_CODE))",
    "INSERT INTO SALES.PRODUCTS VALUES ('P-100', 'Hammer, 500 g', 12.90, 0.5, X'89504E470D0A1A0A', 'Steel head; wooden handle.'), "
    "('P-200', 'Schraubendreher-Satz (6-teilig)', 24.95, 0.8, NULL, NULL), "
    "('P-300', 'Câble électrique 3×1,5 mm²', 1.15, 0.12, X'00', 'Sold per metre.'), "
    "('P-400', 'Wrench', 8.00, NULL, NULL, '')",
    "CREATE TABLE SALES.ORDER_LINES (ORDER_ID INTEGER NOT NULL, LINE_NO SMALLINT NOT NULL, PRODUCT_CODE CHAR(8) NOT NULL, "
    "QUANTITY INTEGER NOT NULL DEFAULT 1, LINE_AMOUNT DECIMAL(11,2), SHIPPED_ON DATE, PRIMARY KEY (ORDER_ID, LINE_NO))",
    "CREATE INDEX SALES.IX_LINES_PRODUCT ON SALES.ORDER_LINES (PRODUCT_CODE)",
    "CREATE UNIQUE INDEX SALES.UX_LINES_ORDER_PRODUCT ON SALES.ORDER_LINES (ORDER_ID, PRODUCT_CODE)",
    "INSERT INTO SALES.ORDER_LINES VALUES (1, 1, 'P-100', 2, 25.80, '2024-01-15'), (1, 2, 'P-300', 10, 11.50, NULL), "
    "(2, 1, 'P-200', 1, 24.95, '2024-02-01'), (3, 1, 'P-100', 5, 64.50, '2024-02-29'), (3, 2, 'P-400', 1, 8.00, NULL)",
    "CREATE TABLE SALES.\"Order Items\" (\"Item Id\" INTEGER NOT NULL, \"itemName\" VARCHAR(50), \"Unit Price\" DECIMAL(9,2), "
    "\"qty\" SMALLINT DEFAULT 0, PRIMARY KEY (\"Item Id\"))",
    "INSERT INTO SALES.\"Order Items\" VALUES (1, 'Blue widget', 3.50, 4), (2, 'Red \"special\" widget', 4.25, NULL), "
    "(3, 'Ünïcödé widget', NULL, 1)",
    "CREATE VIEW SALES.CUSTOMER_ORDER_LINES AS SELECT c.CUSTOMER_ID, c.NAME, l.ORDER_ID, l.LINE_NO, l.PRODUCT_CODE, "
    "l.LINE_AMOUNT FROM SALES.CUSTOMERS c JOIN SALES.ORDER_LINES l ON l.ORDER_ID = c.CUSTOMER_ID - 999",
    // HR: employees and departments.
    "CREATE TABLE HR.DEPARTMENTS (DEPT_NO CHAR(3) NOT NULL, DEPT_NAME VARGRAPHIC(40) NOT NULL, MANAGER CHAR(6), "
    "BUDGET BIGINT, PRIMARY KEY (DEPT_NO))",
    "INSERT INTO HR.DEPARTMENTS VALUES ('A00', 'Geschäftsführung', '000010', 5000000), ('B01', 'Planung', '000020', 750000), "
    "('C01', '情報センター', '000030', NULL), ('D11', 'Fabrication', NULL, 1200000)",
    "CREATE TABLE HR.EMPLOYEES (EMP_NO CHAR(6) NOT NULL, FIRST_NAME VARCHAR(30) NOT NULL, LAST_NAME VARCHAR(30) NOT NULL, "
    "BIRTH_DATE DATE, HIRE_DATE DATE NOT NULL, START_TIME TIME DEFAULT '08:00:00', SALARY DECIMAL(9,2), BONUS DOUBLE, "
    "DEPT_NO CHAR(3), PHOTO BLOB(2M), RESUME CLOB(100K), NICKNAME GRAPHIC(8), PROFILE XML, COMMENTS LONG VARCHAR, "
    "PRIMARY KEY (EMP_NO))",
    "CREATE INDEX HR.IX_EMPLOYEES_DEPT ON HR.EMPLOYEES (DEPT_NO)",
    "CREATE INDEX HR.IX_EMPLOYEES_NAME ON HR.EMPLOYEES (LAST_NAME, FIRST_NAME)",
    "INSERT INTO HR.EMPLOYEES VALUES ('000010', 'Christine', 'Haas', '1963-08-24', '1995-01-01', '08:30:00', 152750.00, "
    "1000.0, 'A00', X'FFD8FFE000104A46', 'Long career in management.', 'ハース', '<profile><lang>de</lang></profile>', "
    "'Head of the company')",
    "INSERT INTO HR.EMPLOYEES (EMP_NO, FIRST_NAME, LAST_NAME, BIRTH_DATE, HIRE_DATE, SALARY, BONUS, DEPT_NO) VALUES "
    "('000020', 'Michael', 'Thompson', '1978-02-02', '2003-10-10', 94250.00, 800.5, 'B01'), "
    "('000030', 'Sally', 'Kwan', NULL, '2005-04-05', 98250.00, NULL, 'C01'), "
    "('000050', 'John', 'Geyer', '1955-09-15', '1979-08-17', 80175.00, 0.0, NULL), "
    "('000060', 'Irving', 'Stern', '1975-07-07', '2003-09-14', 72250.00, 500.0, 'D11'), "
    "('000070', 'Eva', 'Pulaski', '2003-05-26', '2005-09-30', 96170.00, 700.0, 'D11'), "
    "('000090', 'Eileen', 'Henderson', '1971-05-15', '2000-08-15', 89750.00, 600.0, 'D11'), "
    "('000100', 'Théodore', 'Spenser', '1980-12-18', '2000-06-19', 86150.00, 500.0, 'D11')",
    "CREATE VIEW HR.EMPLOYEE_DEPARTMENTS AS SELECT e.EMP_NO, e.FIRST_NAME, e.LAST_NAME, d.DEPT_NAME, e.SALARY "
    "FROM HR.EMPLOYEES e LEFT JOIN HR.DEPARTMENTS d ON d.DEPT_NO = e.DEPT_NO",
  });
  // Date text rows come after the statement list because DATE_TEXTS must exist before they are
  // inserted.
  runAll(s, dateTextRows());
}

}  // namespace

// Always starts from an empty SAMPLE by dropping any existing one. It then creates the database,
// adds the user db2inst1 and connects as that user. The fixed tables are built before the orders.
void createSample(const std::filesystem::path& home, long long orderRows) {
  if (databaseExists(home, "SAMPLE")) dropDatabase(home, "SAMPLE");
  createDatabase(home, "SAMPLE");
  addUser(home, "SAMPLE", "db2inst1", "db2inst1");
  auto s = Session::connect(home, "SAMPLE", "db2inst1", "db2inst1");
  buildSample(*s);
  buildOrders(*s, orderRows);
}

// The name goes through databaseName before the existence check. A missing database throws
// unknownDatabase, and only BENCH.ORDERS is rebuilt while the other tables stay as they are.
void createOrders(const std::filesystem::path& home, const std::string& database, long long orderRows) {
  std::string db = databaseName(database);
  if (!databaseExists(home, db)) throw unknownDatabase(db);
  // The tables are built by the instance owner's account db2inst1.
  auto s = Session::connect(home, db, "db2inst1", "db2inst1");
  buildOrders(*s, orderRows);
}

}  // namespace db2standin
