/*
 * Works out the code page of a connection's application side and converts text between it and
 * UTF-8. applicationCodePage tries DB2CODEPAGE first. It then tries the program's LC_CTYPE code
 * set, then the environment's locale variables, and falls back to 819. A code set other than the
 * UTF-8 or Latin-1/ASCII spellings throws SQL0332N. toClient and fromClient take the page it
 * returns. They hand back the input view for 1208 or all-ASCII text; otherwise they fill the
 * caller's out and return a view of it, valid while out is unchanged.
 */
#include "codepage.hpp"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>

#include "instance.hpp"
#include "text.hpp"

namespace db2standin {

namespace {

// Null, empty, "C" and "POSIX" all name a locale without a code set of its own, so each counts as
// unset.
bool isCLocale(const char* name) {
  return name == nullptr || *name == '\0' || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

// Matches after upper-casing and dropping hyphens and underscores, so "utf-8", "UTF8" and "utf_8"
// all give 1208; -1 means no supported page.
int codePageOfCodeset(std::string codeset) {
  codeset = upper(codeset);
  std::string plain;
  for (char c : codeset) {
    if (c != '-' && c != '_') plain.push_back(c);
  }
  if (plain == "UTF8") return kUtf8CodePage;
  // The US English default covers ASCII: it is a subset of ISO 8859-1.
  if (plain == "ISO88591" || plain == "ANSIX3.41968" || plain == "ASCII" || plain == "USASCII") return kLatin1CodePage;
  return -1;
}

// The code set of the environment's locale, found without changing the
// program's own locale (DB2 itself would call setlocale(); a library that
// stands in for it must not change the host program's state behind its back).
std::string environmentCodeset() {
  const char* name = nullptr;
  // The first variable that is set and non-empty wins, in the order LC_ALL, LC_CTYPE, LANG.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  if (isCLocale(name)) return {};
  // A private locale object is queried and then freed, so the process-wide locale is untouched; a
  // name the system cannot load gives an empty code set.
  locale_t locale = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return {};
  std::string codeset = nl_langinfo_l(CODESET, locale);
  freelocale(locale);
  return codeset;
}

DbError unsupported(const std::string& page) {
  return DbError("57017", -332,
                 "SQL0332N  Character conversion from the source code page \"1208\" to the target code page \"" + page +
                     "\" is not supported.  SQLSTATE=57017");
}

}  // namespace

int applicationCodePage() {
  // When DB2CODEPAGE is set it overrides every locale check: trimmed, it must be 1208 or 819, and
  // any other value throws rather than falling through.
  if (const char* forced = std::getenv("DB2CODEPAGE"); forced != nullptr && *forced != '\0') {
    const std::string page = trim(forced);
    if (page == "1208") return kUtf8CodePage;
    if (page == "819") return kLatin1CodePage;
    throw unsupported(page);
  }
  std::string codeset;
  // The program's own locale is consulted only when it has been set to something other than C; an
  // empty result falls through to the environment.
  if (!isCLocale(setlocale(LC_CTYPE, nullptr))) codeset = nl_langinfo(CODESET);
  if (codeset.empty()) codeset = environmentCodeset();
  if (codeset.empty()) return kLatin1CodePage;
  const int page = codePageOfCodeset(codeset);
  if (page < 0) throw unsupported(codeset);
  return page;
}

std::string_view toClient(std::string_view utf8, int codePage, std::string& out) {
  if (codePage == kUtf8CodePage) return utf8;
  std::size_t i = 0;
  while (i < utf8.size() && static_cast<unsigned char>(utf8[i]) < 0x80) ++i;
  if (i == utf8.size()) return utf8;
  out.assign(utf8.substr(0, i));
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    // The sequence length comes from the lead byte alone and is clipped at the end of the text, so
    // a truncated final sequence is consumed as one character.
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (i + length > utf8.size()) length = utf8.size() - i;
    // Only two-byte sequences are decoded, and anything above U+00FF becomes X'1A': C3 A9 gives
    // E9, while E2 82 AC is three bytes and gives 1A.
    char32_t cp = 0x1A;
    if (length == 2 && (lead & 0xE0) == 0xC0) cp = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
    out.push_back(cp <= 0xFF ? static_cast<char>(cp) : '\x1A');
    i += length;
  }
  return out;
}

std::string_view fromClient(std::string_view bytes, int codePage, std::string& out) {
  if (codePage == kUtf8CodePage) return bytes;
  std::size_t i = 0;
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  if (i == bytes.size()) return bytes;
  out.assign(bytes.substr(0, i));
  for (; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      // Each byte from 80 to FF becomes two UTF-8 bytes, its top two bits in a C2 or C3 lead and
      // its low six in the continuation; E9 becomes C3 A9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace db2standin
