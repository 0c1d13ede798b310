/*
 * Registers DB2-named scalar functions on a SQLite connection so that DB2 SQL text can call them.
 * registerFunctions binds each name to a callback in the anonymous namespace. The datetime
 * callbacks build a DateTime, either from the clock or through parseDateTime, and write it with
 * the format helpers from convert.hpp. They tag each result with a subtype constant. Most
 * callbacks answer a NULL argument with NULL.
 */
#include "functions.hpp"

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

#include "convert.hpp"

namespace db2standin {

namespace {

// Reads the wall clock once and splits it into local calendar fields with localtime_r.
// fractionDigits stays 0.
DateTime now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  DateTime d;
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  // Integer division drops the last three digits, so only whole microseconds are kept. For
  // example, a tv_nsec of 123456789 becomes 123456000, matching the six fraction digits
  // formatTimestamp writes by default.
  d.nanos = static_cast<uint32_t>(ts.tv_nsec / 1000 * 1000);
  d.hasDate = d.hasTime = true;
  return d;
}

// formatTimestamp at precision 6 writes 26 characters, which fits in buf[32]. SQLITE_TRANSIENT
// makes SQLite copy the stack buffer before this function returns.
void currentTimestamp(sqlite3_context* ctx, int, sqlite3_value**) {
  char buf[32];
  auto n = formatTimestamp(buf, now());
  sqlite3_result_text(ctx, buf, static_cast<int>(n), SQLITE_TRANSIENT);
  sqlite3_result_subtype(ctx, kSubtypeTimestamp);
}
void currentDate(sqlite3_context* ctx, int, sqlite3_value**) {
  char buf[16];
  auto n = formatDate(buf, now());
  sqlite3_result_text(ctx, buf, static_cast<int>(n), SQLITE_TRANSIENT);
  sqlite3_result_subtype(ctx, kSubtypeDate);
}
void currentTime(sqlite3_context* ctx, int, sqlite3_value**) {
  char buf[16];
  auto n = formatTime(buf, now());
  sqlite3_result_text(ctx, buf, static_cast<int>(n), SQLITE_TRANSIENT);
  sqlite3_result_subtype(ctx, kSubtypeTime);
}

// VALUE(a, b, ...): COALESCE under its DB2 name.
void valueFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // Returns the first non-NULL argument through sqlite3_result_value, so it keeps its type. With
  // no arguments, or only NULL ones, the result is NULL.
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) != SQLITE_NULL) {
      sqlite3_result_value(ctx, argv[i]);
      return;
    }
  }
  sqlite3_result_null(ctx);
}

// Any NULL argument makes the whole result NULL. Otherwise the text form of each argument is
// appended, so 'ab' and 12 give "ab12".
void concatFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string r;
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
      sqlite3_result_null(ctx);
      return;
    }
    auto p = reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
    // The length comes from sqlite3_value_bytes, fetched after the text, so the byte count matches
    // that text form and embedded NUL bytes are kept.
    r.append(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(argv[i])));
  }
  sqlite3_result_text(ctx, r.data(), static_cast<int>(r.size()), SQLITE_TRANSIENT);
}

// YEAR, MONTH, DAY, HOUR, MINUTE, SECOND of a date, time or timestamp text.
template <int Part>
void datePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  auto p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  DateTime d;
  if (!p || !parseDateTime({p, static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))}, d)) {
    sqlite3_result_error(ctx, "SQL0171N The data type, length or value of the argument is not valid.", -1);
    return;
  }
  // Part indexes this array from 0 (year) to 5 (second). For example, SECOND is datePart<5>, so
  // "12:34:56" gives 56.
  const int v[] = {d.year, d.month, d.day, d.hour, d.minute, d.second};
  sqlite3_result_int(ctx, v[Part]);
}

void toInteger(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  // The argument is read as a double and truncated toward zero. For example, 3.9 gives 3, -3.9
  // gives -3 and the text '7.5' gives 7.
  sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(std::trunc(sqlite3_value_double(argv[0]))));
}

void toDouble(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
}

void toText(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  auto p = sqlite3_value_text(argv[0]);
  sqlite3_result_text(ctx, reinterpret_cast<const char*>(p), sqlite3_value_bytes(argv[0]), SQLITE_TRANSIENT);
}

// RAISE_ERROR(sqlstate, text): the statement fails with SQL0438N when a row
// evaluates it, so a query can fail part way through its rows.
void raiseError(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // A NULL sqlstate or text becomes an empty string in the message. The error makes the step that
  // evaluates this row fail.
  const auto* state = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  const std::string message = std::string("SQL0438N  Application raised error or warning with diagnostic text: \"") +
                              (text ? text : "") + "\".  SQLSTATE=" + (state ? state : "");
  sqlite3_result_error(ctx, message.c_str(), -1);
}

void toTimestamp(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  auto p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  DateTime d;
  // Text without a date part, such as a bare time, is rejected with SQL0180N.
  if (!p || !parseDateTime({p, static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))}, d) || !d.hasDate) {
    sqlite3_result_error(ctx, "SQL0180N The syntax of the string representation of a datetime value is incorrect.", -1);
    return;
  }
  char buf[32];
  // The value is rewritten in the formatTimestamp default form, with six fraction digits.
  auto n = formatTimestamp(buf, d);
  sqlite3_result_text(ctx, buf, static_cast<int>(n), SQLITE_TRANSIENT);
  sqlite3_result_subtype(ctx, kSubtypeTimestamp);
}

// RTRIM(x): x without the blanks at its end ("RTRIM scalar function",
// https://www.ibm.com/docs/en/db2/11.5?topic=functions-rtrim), as SQLite's own
// rtrim does it but reading a text's stored bytes (UTF-8 in the stand-in's
// databases) rather than a terminated copy of them. Anything else is trimmed
// as its text.
void rtrimBlanks(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
  // For TEXT, sqlite3_value_blob returns the stored bytes without conversion. Any other type is
  // first converted by sqlite3_value_text. sqlite3_value_bytes is called after this, so its count
  // describes whichever form was fetched.
  const void* bytes = type == SQLITE_TEXT ? sqlite3_value_blob(argv[0]) : sqlite3_value_text(argv[0]);
  const auto* p = static_cast<const char*>(bytes);
  int n = sqlite3_value_bytes(argv[0]);
  while (n > 0 && p[n - 1] == ' ') --n;
  // An empty value can yield a null pointer, so "" is passed with a length of 0.
  sqlite3_result_text(ctx, p != nullptr ? p : "", n, SQLITE_TRANSIENT);
}

// LOCATE(needle, haystack) and POSSTR(haystack, needle): 1-based position, 0 when absent.
template <bool NeedleFirst>
void locateFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // NeedleFirst only swaps the argument order, so LOCATE('b','abc') and POSSTR('abc','b') both
  // give 2.
  sqlite3_value* hay = argv[NeedleFirst ? 1 : 0];
  sqlite3_value* needle = argv[NeedleFirst ? 0 : 1];
  if (sqlite3_value_type(hay) == SQLITE_NULL || sqlite3_value_type(needle) == SQLITE_NULL) return sqlite3_result_null(ctx);
  std::string h(reinterpret_cast<const char*>(sqlite3_value_text(hay)));
  std::string n(reinterpret_cast<const char*>(sqlite3_value_text(needle)));
  // An empty needle is found at byte 0, which gives the result 1.
  auto pos = h.find(n);
  if (pos == std::string::npos) return sqlite3_result_int(ctx, 0);
  int chars = 1;
  // Counts characters rather than bytes by skipping UTF-8 continuation bytes (10xxxxxx). For
  // example, in "éx" the needle "x" is at byte 2. Byte 0xC3 raises chars to 2 and byte 0xA9 is
  // skipped, so the result is 2.
  for (std::size_t i = 0; i < pos; ++i) {
    if ((static_cast<unsigned char>(h[i]) & 0xC0) != 0x80) ++chars;
  }
  sqlite3_result_int(ctx, chars);
}

}  // namespace

// det marks a function as giving the same result for the same arguments. The clock functions and
// RAISE_ERROR are registered without it, so each call is evaluated. Names such as RTRIM override
// the SQLite built-in of the same name and argument count on this connection.
void registerFunctions(sqlite3* db) {
  const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  sqlite3_create_function(db, "DB2_CURRENT_TIMESTAMP", 0, SQLITE_UTF8, nullptr, currentTimestamp, nullptr, nullptr);
  sqlite3_create_function(db, "DB2_CURRENT_DATE", 0, SQLITE_UTF8, nullptr, currentDate, nullptr, nullptr);
  sqlite3_create_function(db, "DB2_CURRENT_TIME", 0, SQLITE_UTF8, nullptr, currentTime, nullptr, nullptr);
  sqlite3_create_function(db, "VALUE", -1, det, nullptr, valueFn, nullptr, nullptr);
  sqlite3_create_function(db, "RAISE_ERROR", 2, SQLITE_UTF8, nullptr, raiseError, nullptr, nullptr);
  sqlite3_create_function(db, "CONCAT", 2, det, nullptr, concatFn, nullptr, nullptr);
  sqlite3_create_function(db, "UCASE", 1, det, nullptr,
                          [](sqlite3_context* c, int, sqlite3_value** v) {
                            if (sqlite3_value_type(v[0]) == SQLITE_NULL) return sqlite3_result_null(c);
                            std::string s(reinterpret_cast<const char*>(sqlite3_value_text(v[0])));
                            // Only the ASCII letters a to z change. Every other byte, including
                            // each byte of a multibyte UTF-8 character, is copied unchanged.
                            for (auto& ch : s) ch = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
                            sqlite3_result_text(c, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
                          },
                          nullptr, nullptr);
  sqlite3_create_function(db, "LCASE", 1, det, nullptr,
                          [](sqlite3_context* c, int, sqlite3_value** v) {
                            if (sqlite3_value_type(v[0]) == SQLITE_NULL) return sqlite3_result_null(c);
                            std::string s(reinterpret_cast<const char*>(sqlite3_value_text(v[0])));
                            for (auto& ch : s) ch = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch + 32) : ch;
                            sqlite3_result_text(c, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
                          },
                          nullptr, nullptr);
  sqlite3_create_function(db, "YEAR", 1, det, nullptr, datePart<0>, nullptr, nullptr);
  sqlite3_create_function(db, "MONTH", 1, det, nullptr, datePart<1>, nullptr, nullptr);
  sqlite3_create_function(db, "DAY", 1, det, nullptr, datePart<2>, nullptr, nullptr);
  sqlite3_create_function(db, "HOUR", 1, det, nullptr, datePart<3>, nullptr, nullptr);
  sqlite3_create_function(db, "MINUTE", 1, det, nullptr, datePart<4>, nullptr, nullptr);
  sqlite3_create_function(db, "SECOND", 1, det, nullptr, datePart<5>, nullptr, nullptr);
  // Every integer type name maps to the same truncating conversion, whatever its range. Only the
  // one-argument form is registered.
  for (const char* n : {"INTEGER", "INT", "BIGINT", "SMALLINT"})
    sqlite3_create_function(db, n, 1, det, nullptr, toInteger, nullptr, nullptr);
  // DECIMAL and DEC convert to a double here, so the result carries no precision or scale.
  for (const char* n : {"DOUBLE", "FLOAT", "REAL", "DECIMAL", "DEC"})
    sqlite3_create_function(db, n, 1, det, nullptr, toDouble, nullptr, nullptr);
  // VARCHAR and CHAR both return the argument's text form, with no length applied or padding
  // added.
  for (const char* n : {"VARCHAR", "CHAR"}) sqlite3_create_function(db, n, 1, det, nullptr, toText, nullptr, nullptr);
  sqlite3_create_function(db, "TIMESTAMP", 1, det, nullptr, toTimestamp, nullptr, nullptr);
  sqlite3_create_function(db, "RTRIM", 1, det, nullptr, rtrimBlanks, nullptr, nullptr);
  sqlite3_create_function(db, "LOCATE", 2, det, nullptr, locateFn<true>, nullptr, nullptr);
  sqlite3_create_function(db, "POSSTR", 2, det, nullptr, locateFn<false>, nullptr, nullptr);
}

}  // namespace db2standin
