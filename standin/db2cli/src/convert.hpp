// Conversion of SQLite values to the C types of the ODBC API and of bound
// parameter buffers to SQLite values.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "types.hpp"

namespace db2standin {

struct DateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  uint32_t nanos = 0;       // fraction digits 1 to 9
  uint32_t picos = 0;       // fraction digits 10 to 12
  int fractionDigits = 0;   // digits written (at most 12 kept)
  bool hasDate = false, hasTime = false;
};

// Accepts "yyyy-mm-dd", "hh:mm:ss", "hh.mm.ss", and timestamps joined by " ",
// "T" or "-" ("yyyy-mm-dd-hh.mm.ss.ffffff"), with up to 12 fraction digits
// (TIMESTAMP(12), "Datetime values").
bool parseDateTime(std::string_view s, DateTime& out);
std::size_t formatDate(char* buf, const DateTime& v);  // 10 chars
std::size_t formatTime(char* buf, const DateTime& v);  // 8 chars
// "yyyy-mm-dd hh:mm:ss" and, for precision 1 to 12, "." and that many
// fraction digits: 19 to 32 chars.
std::size_t formatTimestamp(char* buf, const DateTime& v, int precision = 6);

// The text std::to_chars(v, std::chars_format::fixed, precision) writes:
// the exact binary value rounded half to even at precision places, "-" for
// any negative sign. Formed with integers, for a precision of 0 to 18 and
// |v| below 2^63; otherwise nothing is written and 0 returned. At most 40
// characters.
std::size_t formatFixed(char* buf, double v, int precision);

struct ColumnInfo {
  std::string name;
  std::string table;
  std::string schema;
  TypeInfo type;
  SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
};

// Scratch buffers reused from row to row.
struct Scratch {
  std::string text;
  std::u16string wide;
  // Character data leaves and enters in the connection's application code
  // page (codepage.hpp); client holds the converted text.
  int codePage = 1208;
  std::string client;
  std::string xml;  // an XML value with the declaration serialisation adds
  char number[64];  // a value's text formed in place: a number, a date or time
};

// Progress of SQLGetData on one column of the current row.
struct PieceState {
  SQLLEN offset = 0;
  bool done = false;
};

struct Outcome {
  SQLRETURN rc = SQL_SUCCESS;
  const char* state = nullptr;  // SQLSTATE of a warning or error
};

// Reads column col of the current row into a C buffer.
Outcome getValue(sqlite3_stmt* st, int col, const ColumnInfo& ci, SQLSMALLINT ctype, SQLPOINTER target,
                 SQLLEN bufLen, SQLLEN* ind, PieceState& piece, Scratch& scratch);

inline bool isKnownCType(SQLSMALLINT c) {
  switch (c) {
    case SQL_C_CHAR: case SQL_C_WCHAR: case SQL_C_BINARY: case SQL_C_DEFAULT:
    case SQL_C_SHORT: case SQL_C_SSHORT: case SQL_C_USHORT:
    case SQL_C_LONG: case SQL_C_SLONG: case SQL_C_ULONG:
    case SQL_C_SBIGINT: case SQL_C_UBIGINT:
    case SQL_C_TINYINT: case SQL_C_STINYINT: case SQL_C_UTINYINT: case SQL_C_BIT:
    case SQL_C_FLOAT: case SQL_C_DOUBLE: case SQL_C_NUMERIC:
    case SQL_C_DATE: case SQL_C_TIME: case SQL_C_TIMESTAMP:
    case SQL_C_TYPE_DATE: case SQL_C_TYPE_TIME: case SQL_C_TYPE_TIMESTAMP:
      return true;
    default:
      return false;
  }
}
SQLSMALLINT defaultCType(int sqlType);

struct ParamBinding {
  bool bound = false;
  SQLSMALLINT io = SQL_PARAM_INPUT;
  SQLSMALLINT ctype = SQL_C_CHAR;
  SQLSMALLINT sqlType = SQL_VARCHAR;
  SQLULEN columnSize = 0;
  SQLSMALLINT digits = 0;
  SQLPOINTER value = nullptr;
  SQLLEN bufLen = 0;
  SQLLEN* ind = nullptr;
};

// Binds parameter index (1-based) from its buffers; on failure sets state.
Outcome bindParam(sqlite3_stmt* st, int index, const ParamBinding& b, Scratch& scratch);

}  // namespace db2standin
