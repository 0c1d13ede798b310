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

}  // namespace db2standin
