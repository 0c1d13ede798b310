// DB2 data types: parsing of declared type texts and their ODBC description.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace db2standin {

enum class Family { Integer, Decimal, DecFloat, Float, Char, WideChar, Binary, Date, Time, Timestamp };

// SQL types of DB2's CLI beyond ODBC's ("SQL symbolic and default data types
// for CLI applications"; sqlcli.h).
constexpr int kSqlBoolean = 16;
constexpr int kSqlGraphic = -95;
constexpr int kSqlVarGraphic = -96;
constexpr int kSqlLongVarGraphic = -97;
constexpr int kSqlBlob = -98;
constexpr int kSqlClob = -99;
constexpr int kSqlDbClob = -350;
constexpr int kSqlDecFloat = -360;
constexpr int kSqlXml = -370;

struct TypeInfo {
  std::string name;         // DB2 type name as reported to ODBC (TYPE_NAME): "VARCHAR", "DECIMAL", ...
  std::string catalogName;  // name in the syscat catalogue: "CHARACTER", "VARCHAR", ...
  Family family = Family::Char;
  int sqlType = 12;         // ODBC concise SQL type
  int64_t columnSize = 0;   // characters, digits or bytes
  int decimalDigits = 0;    // scale; fractional seconds digits for TIMESTAMP
  int64_t octetLength = 0;  // bytes
  int64_t displaySize = 0;
  int64_t db2Length = 0;    // LENGTH in the syscat catalogue
  bool fixedLength = false; // CHAR(n) and GRAPHIC(n): values padded with blanks
  bool isLob = false;
};

// Parses a declared column type as stored in the SQLite schema (which keeps
// the DB2 type text). Unknown or empty texts give VARCHAR.
TypeInfo typeFromDeclared(std::string_view declared);

// Types of expression results without a declared type.
TypeInfo integerType();
TypeInfo bigintType();
TypeInfo doubleType();
TypeInfo varcharType(int64_t size);
TypeInfo blobType();
TypeInfo dateType();
TypeInfo timeType();
TypeInfo timestampType(int precision = 6);

// ODBC "verbose" type (SQL_DESC_TYPE) and datetime sub-code of a concise type.
int verboseType(int sqlType);
int datetimeSub(int sqlType);

}  // namespace db2standin
