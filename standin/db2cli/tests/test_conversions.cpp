// Conversions of stored values to C types, checked against references from
// outside the stand-in: libstdc++'s std::to_chars for decimal text and the C
// library's strptime/strftime for date-time text.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "convert.hpp"
#include "types.hpp"

namespace db2standin {
namespace {

TEST(Conversions, FixedDecimalTextIsToCharsText) {
  std::vector<double> values = {0.0,     -0.0,    0.125,  0.375,  2.5,      3.5,  -2.5,        0.005,     1.005,
                                -0.001,  0.5,     1.5,    93351.69, 1e-300, 5e-324, 2.2250738585072014e-308,
                                9007199254740991.0, 9007199254740992.0, 9223372036854774784.0, 4503599627370495.5,
                                123456789.125, 1e15,  1e18,   1e19,   1e20,     1e300, std::nan(""),
                                INFINITY};
  std::mt19937_64 random(26);
  for (int i = 0; i < 100000; ++i) {
    const uint64_t units = random() % 100000000000000;
    const int scale = static_cast<int>(random() % 12);
    const double value = static_cast<double>(units) / std::pow(10.0, scale);
    values.push_back(value);
    values.push_back(-std::nextafter(value, 1e300));
    uint64_t bits = random();
    double any = 0;
    std::memcpy(&any, &bits, sizeof any);
    values.push_back(any);
  }
  int differences = 0;
  for (double value : values) {
    for (int precision = 0; precision <= 20; ++precision) {
      char expected[400];
      const auto r = std::to_chars(expected, expected + sizeof expected, value, std::chars_format::fixed, precision);
      char written[64];
      const std::size_t n = formatFixed(written, value, precision);
      if (n == 0) {
        // Left to std::to_chars: only what the integers do not cover.
        EXPECT_TRUE(precision > 18 || !(std::fabs(value) < 9223372036854775808.0)) << value << " " << precision;
        continue;
      }
      if (std::string(written, n) != std::string(expected, r.ptr) && ++differences <= 10)
        ADD_FAILURE() << std::string(expected, r.ptr) << " written as " << std::string(written, n);
    }
  }
  EXPECT_EQ(differences, 0);
}

// The SQL_C_CHAR text of text stored in a column of a declared type.
std::string charText(const std::string& declared, const std::string& stored) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT ?", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, stored.data(), static_cast<int>(stored.size()), SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
  ColumnInfo column;
  column.type = typeFromDeclared(declared);
  char buffer[128];
  SQLLEN indicator = 0;
  PieceState piece;
  Scratch scratch;
  const Outcome o = getValue(st, 0, column, SQL_C_CHAR, buffer, sizeof buffer, &indicator, piece, scratch);
  EXPECT_EQ(o.rc, SQL_SUCCESS);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return std::string(buffer, static_cast<std::size_t>(indicator));
}

// "Datetime values" and "SQL to C data conversion" (SQL_C_CHAR): a date is
// yyyy-mm-dd, a time hh:mm:ss and a TIMESTAMP(p) yyyy-mm-dd hh:mm:ss with
// "." and p fraction digits when p > 0. The whole seconds are strftime's
// text of what strptime reads; a stored fraction is cut or padded to p.
TEST(Conversions, DateTimeTextAtEveryPrecision) {
  const char* stored[] = {
      "2024-01-02 03:04:05",          "2024-01-02 03:04:05.1",     "2024-01-02 03:04:05.123456",
      "2024-01-02 03:04:05.123456789012", "2024-01-02 03:04:05.1234567890129", "0001-01-01 00:00:00.000000",
      "9999-12-31 23:59:59.999999999999", "1999-12-31 12:30:45.000001",
  };
  for (const char* text : stored) {
    std::tm tm{};
    const char* rest = strptime(text, "%Y-%m-%d %H:%M:%S", &tm);
    ASSERT_NE(rest, nullptr) << text;
    char seconds[32];
    // glibc pads a year below 1000 only when asked to (a flag C++ does not know).
    const std::string format = "%04Y-%m-%d %H:%M:%S";
    std::strftime(seconds, sizeof seconds, format.c_str(), &tm);
    std::string fraction = *rest == '.' ? std::string(rest + 1) : std::string();
    for (int p = 0; p <= 12; ++p) {
      std::string expected = seconds;
      if (p > 0) expected += "." + (fraction + std::string(12, '0')).substr(0, static_cast<std::size_t>(p));
      const std::string declared = "TIMESTAMP(" + std::to_string(p) + ")";
      EXPECT_EQ(charText(declared, text), expected) << text << " as " << declared;
    }
    EXPECT_EQ(charText("DATE", std::string(text).substr(0, 10)), std::string(seconds).substr(0, 10)) << text;
    EXPECT_EQ(charText("TIME", std::string(text).substr(11, 8)), std::string(text).substr(11, 8)) << text;
  }
}

// Stored forms are read at fixed places; they, any other form and text out
// of range read as the general reading reads them, which alone takes text
// with a leading blank.
TEST(Conversions, FixedPlaceReadingAgreesWithTheGeneralOne) {
  const char* texts[] = {
      "2024-01-02 03:04:05.123456", "2024-01-02 03:04:05",  "2024-01-02 03:04:05.1234567890129",
      "2024-02-29 24:00:00.000000", "0000-01-01 00:00:61.5", 
      "2024-01-02-03.04.05.123456", "2024-01-02T03:04:05",  "2024-01-02 03.04.05.5", "2024-01-02 03:04:05,25",
      "2024-01-02 03:04:05.",       "2024-13-02 03:04:05",  "2024-01-32 03:04:05",   "2024-01-02 25:04:05",
      "2024-01-02 03:60:05",        "2024-01-02 03:04:62",  "2024-01-02 03:04:61.5", "2024-01-02 03:04:05.12x",
      "2024-01-02",                 "03:04:05",             "03.04.05",              "2024-1-02",
      "24:00:00",                   "2024-01-02 03:04",     "2024-01-02 03:04:05 ",  "abcd-ef-gh ij:kl:mn",
  };
  for (const char* text : texts) {
    DateTime fast, general;
    const bool fastRead = parseDateTime(text, fast);
    const bool generalRead = parseDateTime(std::string(" ") + text, general);
    EXPECT_EQ(fastRead, generalRead) << text;
    if (fastRead && generalRead) {
      EXPECT_EQ(std::memcmp(&fast, &general, sizeof fast), 0) << text;
    }
    for (const char* declared : {"DATE", "TIME", "TIMESTAMP(0)", "TIMESTAMP", "TIMESTAMP(12)"}) {
      const std::string blank = charText(declared, std::string(" ") + text);
      const std::string direct = charText(declared, text);
      // Unreadable text comes back as it is stored, blank included.
      EXPECT_TRUE(direct == blank || " " + direct == blank) << text << " as " << declared;
    }
  }
}

}  // namespace
}  // namespace db2standin
