#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace tessaport {

// Aggregates a verification runs over a target column in one pass, each
// giving several results packed into one text (PackedParts reads them back):
//   tessaport_number_print(x): count of non-NULL values, then their sum,
//     minimum and maximum. Every stored value is read as the decimal number
//     it stands for (an integer, the shortest text of a floating-point value,
//     or a text or blob holding a number) and worked on exactly, so the sum
//     compares with a DB2 DECIMAL sum digit by digit. Sum, minimum and
//     maximum are plain decimal texts, NULL when every value is NULL, and
//     "not a number: " + the value when a value is not a number.
//   tessaport_trimmed_text_print(x): count of non-NULL values, then the total
//     length in characters, the minimum and the maximum of the values with
//     their trailing blanks removed (what a fixed-width text holds).
//   tessaport_text_print(x): count of non-NULL values, then the total length
//     as tessaport_text_length gives it, then the minimum and the maximum as
//     texts.
//   tessaport_extremes_print(x): the same without the length.
// Minimum and maximum order texts as DB2 orders character strings: byte by
// byte, the shorter one as if padded with blanks (so "a\t" < "a" = "a "); of
// texts equal so, the first one read is kept. Numbers and blobs in a text
// column order as min() and max() order them: numbers, texts, blobs.
// And one plain aggregate:
//   tessaport_text_length(x): the total length in characters of the texts
//     (of a number: of its text; of a blob: its bytes), NULL when every value
//     is NULL. Unlike length(), a NUL character counts like any other.
void RegisterExactDecimalFunctions(sqlite3* db);

// The parts of a packed result, NULL parts as nullopt; empty when the text
// is no packed result.
std::vector<std::optional<std::string>> PackedParts(std::string_view packed);

}  // namespace tessaport
