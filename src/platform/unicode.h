#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaport {

// Conversions between the UTF-8 text held in memory and UTF-16 code units.
// Malformed input never fails: an invalid UTF-8 byte or an unpaired
// surrogate becomes U+FFFD.

std::u16string Utf8ToUtf16(std::string_view text);
// Appends the UTF-16 code units of UTF-8 text to out as bytes, low byte
// first when littleEndian; the same units as Utf8ToUtf16 gives.
void AppendUtf16Bytes(std::string& out, std::string_view text, bool littleEndian);
std::string Utf16ToUtf8(std::u16string_view text);

// Appends the UTF-8 form of one code point (U+FFFD for an invalid one).
void AppendUtf8(std::string& out, char32_t codePoint);

// Characters with codes 0 to 255 (ISO 8859-1) to UTF-8.
std::string Latin1ToUtf8(std::string_view bytes);

// The number of code points of UTF-8 text (continuation bytes not counted).
size_t Utf8Length(std::string_view text);
// The first `count` code points of UTF-8 text; never splits a sequence.
std::string_view Utf8Prefix(std::string_view text, size_t count);

}  // namespace tessaport
