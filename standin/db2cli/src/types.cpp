#include "types.hpp"

#include <sql.h>
#include <sqlext.h>

#include <cctype>
#include <charconv>
#include <vector>

#include "text.hpp"

namespace db2standin {

namespace {

TypeInfo make(std::string name, std::string catalog, Family f, int sqlType, int64_t size, int digits, int64_t octets,
              int64_t display, int64_t db2len) {
  TypeInfo t;
  t.name = std::move(name);
  t.catalogName = std::move(catalog);
  t.family = f;
  t.sqlType = sqlType;
  t.columnSize = size;
  t.decimalDigits = digits;
  t.octetLength = octets;
  t.displaySize = display;
  t.db2Length = db2len;
  return t;
}

TypeInfo charLike(std::string name, std::string catalog, int sqlType, int64_t n, bool fixed, bool lob) {
  auto t = make(std::move(name), std::move(catalog), Family::Char, sqlType, n, 0, n, n, n);
  t.fixedLength = fixed;
  t.isLob = lob;
  return t;
}

TypeInfo wideLike(std::string name, int sqlType, int64_t n, bool fixed, bool lob) {
  auto t = make(name, name, Family::WideChar, sqlType, n, 0, n * 2, n, n);
  t.fixedLength = fixed;
  t.isLob = lob;
  return t;
}

TypeInfo binaryLike(std::string name, int sqlType, int64_t n, bool lob) {
  auto t = make(name, name, Family::Binary, sqlType, n, 0, n, n * 2, n);
  t.isLob = lob;
  return t;
}

TypeInfo decimalType(int p, int s) {
  return make("DECIMAL", "DECIMAL", Family::Decimal, SQL_DECIMAL, p, s, p + 2, p + 2, p);
}

}  // namespace

TypeInfo integerType() { return make("INTEGER", "INTEGER", Family::Integer, SQL_INTEGER, 10, 0, 4, 11, 4); }
TypeInfo bigintType() { return make("BIGINT", "BIGINT", Family::Integer, SQL_BIGINT, 19, 0, 8, 20, 8); }
TypeInfo doubleType() { return make("DOUBLE", "DOUBLE", Family::Float, SQL_DOUBLE, 15, 0, 8, 24, 8); }
TypeInfo varcharType(int64_t size) { return charLike("VARCHAR", "VARCHAR", SQL_VARCHAR, size, false, false); }
TypeInfo blobType() { return binaryLike("BLOB", kSqlBlob, 1048576, true); }
TypeInfo dateType() { return make("DATE", "DATE", Family::Date, SQL_TYPE_DATE, 10, 0, 6, 10, 4); }
TypeInfo timeType() { return make("TIME", "TIME", Family::Time, SQL_TYPE_TIME, 8, 0, 6, 8, 3); }
// "Datetime values": TIMESTAMP(p), p from 0 to 12 (6 when not given), is
// shown as "yyyy-mm-dd hh:mm:ss" plus "." and p digits when p > 0; its column
// size and display size count those characters, DECIMAL_DIGITS is p, and the
// catalogue's LENGTH is 7 + (p + 1) / 2 bytes.
TypeInfo timestampType(int precision) {
  const int p = precision < 0 ? 6 : (precision > 12 ? 12 : precision);
  const int64_t chars = p == 0 ? 19 : 20 + p;
  return make("TIMESTAMP", "TIMESTAMP", Family::Timestamp, SQL_TYPE_TIMESTAMP, chars, p, 16, chars, 7 + (p + 1) / 2);
}

TypeInfo typeFromDeclared(std::string_view declared) {
  // Words before "(" (the marker word TEXT, which only steers SQLite's column
  // affinity, is dropped) and the numbers inside the parentheses.
  std::string up = upper(declared);
  std::vector<std::string> words;
  std::vector<int64_t> args;
  std::size_t i = 0;
  while (i < up.size() && up[i] != '(') {
    if (std::isalnum(static_cast<unsigned char>(up[i])) || up[i] == '_') {
      std::size_t b = i;
      while (i < up.size() && (std::isalnum(static_cast<unsigned char>(up[i])) || up[i] == '_')) ++i;
      words.emplace_back(up.substr(b, i - b));
    } else {
      ++i;
    }
  }
  while (i < up.size()) {
    if (std::isdigit(static_cast<unsigned char>(up[i]))) {
      int64_t v = 0;
      auto r = std::from_chars(up.data() + i, up.data() + up.size(), v);
      i = static_cast<std::size_t>(r.ptr - up.data());
      if (i < up.size() && up[i] == 'K') v *= 1024;
      if (i < up.size() && up[i] == 'M') v *= 1024 * 1024;
      if (i < up.size() && up[i] == 'G') v *= 1024 * 1024 * 1024;
      args.push_back(v);
    } else {
      ++i;
    }
  }
  if (words.size() > 1 && (words.back() == "TEXT" || words.back() == "BLOB")) words.pop_back();
  std::string base;
  for (auto& w : words) {
    if (!base.empty()) base += ' ';
    base += w;
  }
  auto arg = [&](std::size_t k, int64_t dflt) { return k < args.size() ? args[k] : dflt; };

  if (base == "SMALLINT") return make("SMALLINT", "SMALLINT", Family::Integer, SQL_SMALLINT, 5, 0, 2, 6, 2);
  if (base == "INTEGER" || base == "INT") return integerType();
  if (base == "BIGINT") return bigintType();
  if (base == "DECIMAL" || base == "DEC" || base == "NUMERIC" || base == "NUM") {
    auto t = decimalType(static_cast<int>(arg(0, 5)), static_cast<int>(arg(1, 0)));
    if (base == "NUMERIC" || base == "NUM") t.name = t.catalogName = "NUMERIC";
    if (base == "NUMERIC" || base == "NUM") t.sqlType = SQL_NUMERIC;
    return t;
  }
  if (base == "REAL" || (base == "FLOAT" && arg(0, 53) <= 24))
    return make("REAL", "REAL", Family::Float, SQL_REAL, 7, 0, 4, 13, 4);
  if (base == "DOUBLE" || base == "DOUBLE PRECISION" || base == "FLOAT") return doubleType();
  if (base == "DECFLOAT") {
    // DECFLOAT(16) or DECFLOAT(34), 34 when not given ("DECFLOAT data
    // type"). "Data type precision (CLI) table": the precision is 16 or 34;
    // "Data type display (CLI) table": 24 or 42 characters; "Length of SQL
    // data types" (the length in the default C type, characters): 23 or 42.
    // The catalogue's LENGTH is the bytes of the encoding, 8 or 16.
    const bool shortForm = arg(0, 34) == 16;
    return make("DECFLOAT", "DECFLOAT", Family::DecFloat, kSqlDecFloat, shortForm ? 16 : 34, 0, shortForm ? 23 : 42,
                shortForm ? 24 : 42, shortForm ? 8 : 16);
  }
  if (base == "CHAR" || base == "CHARACTER") return charLike("CHAR", "CHARACTER", SQL_CHAR, arg(0, 1), true, false);
  if (base == "VARCHAR" || base == "CHAR VARYING" || base == "CHARACTER VARYING")
    return charLike("VARCHAR", "VARCHAR", SQL_VARCHAR, arg(0, 1), false, false);
  if (base == "LONG VARCHAR") return charLike("LONG VARCHAR", "LONG VARCHAR", SQL_LONGVARCHAR, 32700, false, false);
  // Large objects and XML have DB2's own SQL types ("SQL symbolic and default
  // data types for CLI applications": SQL_CLOB, SQL_DBCLOB, SQL_BLOB,
  // SQL_XML); they are reported as long data types only when LongDataCompat
  // asks for it, which the stand-in does not offer.
  if (base == "CLOB") return charLike("CLOB", "CLOB", kSqlClob, arg(0, 1048576), false, true);
  if (base == "TEXT") return charLike("CLOB", "CLOB", kSqlClob, 1048576, false, true);
  if (base == "XML") return charLike("XML", "XML", kSqlXml, 2147483647, false, true);
  // "Unicode CLI applications": in a Unicode database (every stand-in
  // database is one, UTF-8) graphic columns are described as SQL_WCHAR,
  // SQL_WVARCHAR and SQL_WLONGVARCHAR; SQL_GRAPHIC, SQL_VARGRAPHIC and
  // SQL_LONGVARGRAPHIC (-95 to -97) belong to databases in other code pages.
  // DBCLOB keeps its own type, as CLOB does.
  if (base == "GRAPHIC") return wideLike("GRAPHIC", SQL_WCHAR, arg(0, 1), true, false);
  if (base == "VARGRAPHIC") return wideLike("VARGRAPHIC", SQL_WVARCHAR, arg(0, 1), false, false);
  if (base == "LONG VARGRAPHIC") return wideLike("LONG VARGRAPHIC", SQL_WLONGVARCHAR, 16350, false, false);
  if (base == "DBCLOB") return wideLike("DBCLOB", kSqlDbClob, arg(0, 1048576), false, true);
  // FOR BIT DATA columns are binary types to CLI by default (BitData keyword:
  // "Report FOR BIT DATA and BLOB data types as binary data types"); SQLColumns
  // names them as SQLGetTypeInfo does, "CHAR () FOR BIT DATA" and the like
  // ("SQLGetTypeInfo function (CLI)"), and the catalogue keeps the character
  // type's name. The table keeps the words in its declared type.
  if (base == "CHAR FOR BIT DATA") {
    auto t = binaryLike("CHAR () FOR BIT DATA", SQL_BINARY, arg(0, 1), false);
    t.catalogName = "CHARACTER";
    return t;
  }
  if (base == "VARCHAR FOR BIT DATA") {
    auto t = binaryLike("VARCHAR () FOR BIT DATA", SQL_VARBINARY, arg(0, 1), false);
    t.catalogName = "VARCHAR";
    return t;
  }
  if (base == "LONG VARCHAR FOR BIT DATA") {
    auto t = binaryLike("LONG VARCHAR FOR BIT DATA", SQL_LONGVARBINARY, 32700, false);
    t.catalogName = "LONG VARCHAR";
    return t;
  }
  if (base == "BLOB") return binaryLike("BLOB", kSqlBlob, arg(0, 1048576), true);
  if (base == "BINARY") return binaryLike("BINARY", SQL_BINARY, arg(0, 1), false);
  if (base == "VARBINARY") return binaryLike("VARBINARY", SQL_VARBINARY, arg(0, 1), false);
  if (base == "DATE") return dateType();
  if (base == "TIME") return timeType();
  if (base == "TIMESTAMP") return timestampType(static_cast<int>(arg(0, 6)));
  // SQL_BOOLEAN (16), "SQL symbolic and default data types for CLI
  // applications"; one digit, 0 or 1.
  if (base == "BOOLEAN") return make("BOOLEAN", "BOOLEAN", Family::Integer, kSqlBoolean, 1, 0, 1, 1, 1);
  return varcharType(base.empty() ? 254 : arg(0, 254));
}

int verboseType(int sqlType) {
  switch (sqlType) {
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
      return SQL_DATETIME;
    default:
      return sqlType;
  }
}

int datetimeSub(int sqlType) {
  switch (sqlType) {
    case SQL_TYPE_DATE: return SQL_CODE_DATE;
    case SQL_TYPE_TIME: return SQL_CODE_TIME;
    case SQL_TYPE_TIMESTAMP: return SQL_CODE_TIMESTAMP;
    default: return 0;
  }
}

}  // namespace db2standin
