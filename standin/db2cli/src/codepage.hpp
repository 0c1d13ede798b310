// The application code page of a CLI connection and the conversion of text
// between it and the database's code page (Unicode, UTF-8).
#pragma once

#include <string>
#include <string_view>

namespace db2standin {

constexpr int kUtf8CodePage = 1208;
constexpr int kLatin1CodePage = 819;

// The application code page at the moment a connection is made, derived as
// IBM's "Derivation of code page values" and "How Db2 derives locales"
// describe for Linux: DB2CODEPAGE when set; otherwise the code set of the
// program's LC_CTYPE locale; when that is the C locale, the code set of the
// environment's locale (LC_ALL, LC_CTYPE, LANG); when that is C as well,
// code page 819 (ISO 8859-1). Throws DbError SQL0332N for a code page the
// stand-in cannot convert to (only 1208 and 819 are implemented).
int applicationCodePage();

// Database text (UTF-8) in the application's code page. Characters that code
// page lacks become the substitution character X'1A' ("Character
// substitutions during code page conversions"). Returns text itself for 1208
// or pure ASCII, else out.
std::string_view toClient(std::string_view utf8, int codePage, std::string& out);
// Application text in the database's code page (UTF-8).
std::string_view fromClient(std::string_view bytes, int codePage, std::string& out);

}  // namespace db2standin
