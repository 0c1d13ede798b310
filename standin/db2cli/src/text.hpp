// Small text helpers shared by the stand-in library and its admin tool.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace db2standin {

std::string upper(std::string_view s);  // ASCII letters only
std::string trim(std::string_view s);
bool iequals(std::string_view a, std::string_view b);

// UTF-8 <-> UTF-16 (SQLWCHAR is 16 bits in unixODBC). Invalid bytes become U+FFFD.
std::u16string utf8ToUtf16(std::string_view s);
void utf8ToUtf16(std::string_view s, std::u16string& out);
std::string utf16ToUtf8(std::u16string_view s);
std::size_t utf8Length(std::string_view s);  // code points

// Double-quoted SQL identifier and single-quoted SQL string literal.
std::string quoteIdent(std::string_view name);
std::string quoteLiteral(std::string_view text);

// DECIMAL values whose digits a double cannot hold (more than 15 significant
// digits) are stored as the bytes of their exact text, which no SQLite
// affinity converts; every other value is stored as a number, as before.
// True for a decimal constant ([sign] digits [. digits], no exponent) of
// more than 15 significant digits.
bool needsExactDecimal(std::string_view s);
// X'..' of the text's bytes.
std::string blobLiteral(std::string_view bytes);
// The exact decimal text as DB2 shows it at the column's scale: no "+", no
// leading zeros, the fraction cut or filled with zeros to scale digits.
std::string decimalAtScale(std::string_view s, int scale);

// A DECFLOAT(precision) value given as a number's text (integer, decimal or
// floating-point constant, or INFINITY, INF, NAN, SNAN with a sign, in any
// letter case) as DB2 shows it: the coefficient rounded half-even to the
// precision, then IEEE 754's scientific string ("1.50", "-0.000123",
// "1.234E+10", "Infinity", "-Infinity", "NaN", "sNaN"). A text that is no
// number comes back as it is.
std::string decfloatText(std::string_view s, int precision);

}  // namespace db2standin
