/*
 * Converts values between SQLite's storage and the C buffers of the CLI. getValue reads a result
 * column into the C type a caller asks for, and bindParam stores a caller's parameter in a
 * prepared statement. Dates, times and time stamps are kept as text: bindParam normalizes them
 * with the format functions, and getValue reads them back through parseDateTime, which has a
 * fixed-position path for the normalized forms. Decimals a double cannot hold travel as blobs of
 * their exact text. Character results pass through the Scratch buffers and the connection's code
 * page, and PieceState lets repeated calls continue where the previous one stopped.
 */
#include "convert.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "codepage.hpp"
#include "text.hpp"

namespace db2standin {

namespace {

// Reads exactly n decimal digits from at into v; false when the text is too short or a character
// is not a digit, leaving v partly built.
bool digits(std::string_view s, std::size_t at, std::size_t n, int& v) {
  if (at + n > s.size()) return false;
  v = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  return true;
}

// The digits of a fraction of a second from s[at], the first 12 kept;
// returns the end of the digits.
std::size_t readFraction(std::string_view s, std::size_t at, DateTime& d) {
  uint64_t fraction = 0;
  int n = 0;
  std::size_t i = at;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    if (n < 12) {
      fraction = fraction * 10 + static_cast<uint64_t>(s[i] - '0');
      ++n;
    }
  }
  // Digits past the twelfth are read but dropped, and the kept ones are scaled to picoseconds: "5"
  // is n 1, 5 * 10^11 ps, so nanos 500000000 and picos 0.
  static constexpr uint64_t kToTwelve[13] = {1000000000000, 100000000000, 10000000000, 1000000000, 100000000,
                                             10000000,      1000000,      100000,      10000,      1000,
                                             100,           10,           1};
  d.fractionDigits = n;
  fraction *= kToTwelve[n];
  d.nanos = static_cast<uint32_t>(fraction / 1000);
  d.picos = static_cast<uint32_t>(fraction % 1000);
  return i;
}

// "hh:mm:ss[.f]" or "hh.mm.ss[.f]" at s[at..]; returns end or npos.
std::size_t parseTime(std::string_view s, std::size_t at, DateTime& d) {
  // Both separators must be the same character, so "12:30.45" fails.
  if (!digits(s, at, 2, d.hour) || at + 5 > s.size()) return std::string_view::npos;
  char sep = s[at + 2];
  if ((sep != ':' && sep != '.') || s[at + 5] != sep) return std::string_view::npos;
  if (!digits(s, at + 3, 2, d.minute) || !digits(s, at + 6, 2, d.second)) return std::string_view::npos;
  std::size_t i = at + 8;
  // A comma is accepted as the decimal mark as well as a point.
  if (i < s.size() && (s[i] == '.' || s[i] == ',')) i = readFraction(s, i + 1, d);
  // The bounds admit hour 24 and seconds 60 and 61.
  d.hasTime = d.hour < 25 && d.minute < 60 && d.second < 62;
  return d.hasTime ? i : std::string_view::npos;
}

// Two digits at s[at]; -1 when either is not a digit.
int twoDigits(std::string_view s, std::size_t at) {
  // Subtracting '0' in unsigned arithmetic wraps bytes below '0' to large values, so one
  // comparison with 9 rejects both sides. No length is checked; callers ensure two characters
  // exist.
  const unsigned hi = static_cast<unsigned char>(s[at]) - unsigned{'0'};
  const unsigned lo = static_cast<unsigned char>(s[at + 1]) - unsigned{'0'};
  return hi <= 9 && lo <= 9 ? static_cast<int>(hi * 10 + lo) : -1;
}

// "hh:mm:ss" at s[at], in range.
bool storedTime(std::string_view s, std::size_t at, DateTime& d) {
  // Callers guarantee eight characters from at, since no length is checked here.
  if (s[at + 2] != ':' || s[at + 5] != ':') return false;
  d.hour = twoDigits(s, at);
  d.minute = twoDigits(s, at + 3);
  d.second = twoDigits(s, at + 6);
  d.hasTime = d.hour >= 0 && d.hour < 25 && d.minute >= 0 && d.minute < 60 && d.second >= 0 && d.second < 62;
  return d.hasTime;
}

// Whether s has one of the forms bindParam stores, its fields in range:
// "yyyy-mm-dd", "hh:mm:ss", or "yyyy-mm-dd hh:mm:ss" with "." and at least
// one digit, read at fixed places. Sets d but for the fraction, whose digits
// are only checked.
bool storedForm(std::string_view s, DateTime& d) {
  d = DateTime{};
  // Exactly eight characters can only be a bare time.
  if (s.size() == 8) return storedTime(s, 0, d);
  if (s.size() < 10 || s[4] != '-' || s[7] != '-') return false;
  const int century = twoDigits(s, 0), years = twoDigits(s, 2);
  d.month = twoDigits(s, 5);
  d.day = twoDigits(s, 8);
  // The day is checked only against 31, not against the month's length.
  if (century < 0 || years < 0 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return false;
  d.year = century * 100 + years;
  d.hasDate = true;
  if (s.size() == 10) return true;
  // Length 20 would be a point with no fraction digits and is rejected; a time must follow a
  // single space at index 10.
  if (s.size() < 19 || s.size() == 20 || s[10] != ' ' || !storedTime(s, 11, d)) return false;
  if (s.size() == 19) return true;
  if (s[19] != '.') return false;
  for (std::size_t i = 20; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// parseDateTime for the forms storedForm takes. Any other text, or one out
// of range, is left to the general reading, which gives the same result for
// these forms.
bool parseStoredDateTime(std::string_view s, DateTime& d) {
  if (!storedForm(s, d)) return false;
  // The fraction starts at index 20, after "yyyy-mm-dd hh:mm:ss.".
  if (s.size() > 20) readFraction(s, 20, d);
  return true;
}

}  // namespace

bool parseDateTime(std::string_view s, DateTime& d) {
  // On failure d is reset, since storedForm may have filled part of it.
  if (parseStoredDateTime(s, d)) return true;
  d = DateTime{};
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
    if (!digits(s, 0, 4, d.year) || !digits(s, 5, 2, d.month) || !digits(s, 8, 2, d.day)) return false;
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31) return false;
    d.hasDate = true;
    if (s.size() == 10) return true;
    char sep = s[10];
    // Space, 'T' or '-' may join date and time, and parseTime takes '.' separators, so
    // "yyyy-mm-dd-hh.mm.ss.f" also parses.
    if (sep != ' ' && sep != 'T' && sep != '-') return false;
    auto e = parseTime(s, 11, d);
    // The time must end the text; any trailing character fails the parse.
    return e == s.size();
  }
  auto e = parseTime(s, 0, d);
  return e == s.size();
}

std::size_t formatDate(char* b, const DateTime& v) {
  // Writes exactly n digits from right to left, with no terminator; a larger value keeps only its
  // last n digits.
  auto put = [](char* p, int val, int n) {
    for (int i = n - 1; i >= 0; --i) {
      p[i] = static_cast<char>('0' + val % 10);
      val /= 10;
    }
  };
  put(b, v.year, 4);
  b[4] = '-';
  put(b + 5, v.month, 2);
  b[7] = '-';
  put(b + 8, v.day, 2);
  return 10;
}

std::size_t formatTime(char* b, const DateTime& v) {
  auto put2 = [](char* p, int val) {
    p[0] = static_cast<char>('0' + (val / 10) % 10);
    p[1] = static_cast<char>('0' + val % 10);
  };
  put2(b, v.hour);
  b[2] = ':';
  put2(b + 3, v.minute);
  b[5] = ':';
  put2(b + 6, v.second);
  return 8;
}

// Writes 19 characters, then for a positive precision a point and up to 12 digits of the
// picosecond count nanos*1000+picos, cut without rounding. For example, nanos 123456789 at
// precision 6 gives ".123456". The buffer needs 32 bytes.
std::size_t formatTimestamp(char* b, const DateTime& v, int precision) {
  formatDate(b, v);
  b[10] = ' ';
  formatTime(b + 11, v);
  if (precision <= 0) return 19;
  if (precision > 12) precision = 12;
  b[19] = '.';
  uint64_t fraction = static_cast<uint64_t>(v.nanos) * 1000 + v.picos;
  char digits[12];
  for (int i = 11; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  std::memcpy(b + 20, digits, static_cast<std::size_t>(precision));
  return 20 + static_cast<std::size_t>(precision);
}

// Prints v with exactly precision fraction digits, rounded half to even on the exact binary value.
// It returns 0 when precision is outside 0..18, when v is infinite or NaN, or when |v| reaches
// 2^63. Callers then fall back to to_chars.
std::size_t formatFixed(char* buf, double v, int precision) {
  static constexpr auto kPowers = [] {
    std::array<uint64_t, 19> powers{};
    uint64_t power = 1;
    for (uint64_t& p : powers) {
      p = power;
      power *= 10;
    }
    return powers;
  }();
  if (precision < 0 || precision > 18) return 0;
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased == 0x7FF) return 0;  // infinity or NaN
  // |v| = mantissa * 2^exponent exactly.
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  // A subnormal has no implicit bit and a fixed exponent of -1074.
  int exponent = -1074;
  if (biased != 0) {
    mantissa |= uint64_t{1} << 52;
    // 1075 is the bias 1023 plus the 52 fraction bits, making mantissa an integer.
    exponent = biased - 1075;
  }
  __extension__ typedef unsigned __int128 u128;  // a GCC and Clang type
  const uint64_t scale = kPowers[precision];
  u128 scaled;  // |v| * 10^precision rounded half to even
  if (exponent >= 0) {
    if (exponent > 10) return 0;
    scaled = static_cast<u128>(mantissa << exponent) * scale;
  } else {
    const int shift = -exponent;
    // A mantissa below 2^53 times a scale below 2^60 stays under 2^113.
    const u128 exact = static_cast<u128>(mantissa) * scale;  // below 2^113
    if (shift > 113) {
      // With a shift above 113 the whole product is below half of one unit, so it rounds to 0.
      scaled = 0;  // less than half of the last place
    } else {
      scaled = exact >> shift;
      const u128 rest = exact & ((u128{1} << shift) - 1);
      const u128 half = u128{1} << (shift - 1);
      // Ties go to even. For example, 0.125 at precision 2 is 12.5 scaled: rest equals half and 12
      // is even, so it stays 12 and prints "0.12".
      if (rest > half || (rest == half && (scaled & 1) != 0)) ++scaled;
    }
  }
  char* p = buf;
  if (negative) *p++ = '-';
  // The integer part is printed, then the fraction, zero-padded to precision digits.
  p = std::to_chars(p, p + 20, static_cast<uint64_t>(scaled / scale)).ptr;
  if (precision > 0) {
    *p++ = '.';
    auto fraction = static_cast<uint64_t>(scaled % scale);
    for (int i = precision - 1; i >= 0; --i) {
      p[i] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    p += precision;
  }
  return static_cast<std::size_t>(p - buf);
}

namespace {

enum class Kind { Null, Int, Real, Text, Blob };

// A time stamp stored as "yyyy-mm-dd hh:mm:ss[.f...]" (storedForm) as
// formatTimestamp writes it at precision, a TIMESTAMP(p) having p fraction
// digits ("Datetime values"): the stored text cut after the precision's
// digits, or padded with zeros to them.
std::string_view stampAtPrecision(std::string_view s, int precision, char* buf) {
  // Precision is clamped to 0..12 fraction digits, as formatTimestamp does.
  const std::size_t digits = precision <= 0 ? 0 : static_cast<std::size_t>(std::min(precision, 12));
  const std::size_t stored = s.size() > 19 ? s.size() - 20 : 0;
  // Precision 0 drops the point and the digits. When enough digits are stored they are cut without
  // rounding.
  if (digits == 0) return s.substr(0, 19);
  if (stored >= digits) return s.substr(0, 20 + digits);
  // With too few digits the text is copied and padded with zeros: ".5" at precision 3 becomes
  // ".500". buf must hold 20 plus digits characters.
  std::memcpy(buf, s.data(), s.size());
  buf[19] = '.';
  std::memset(buf + 20 + stored, '0', digits - stored);
  return {buf, 20 + digits};
}

// Any type code other than the four listed is taken as text.
Kind kindOf(sqlite3_value* val) {
  switch (sqlite3_value_type(val)) {
    case SQLITE_INTEGER: return Kind::Int;
    case SQLITE_FLOAT: return Kind::Real;
    case SQLITE_BLOB: return Kind::Blob;
    case SQLITE_NULL: return Kind::Null;
    default: return Kind::Text;
  }
}

std::string_view rawText(sqlite3_value* val) {
  auto p = reinterpret_cast<const char*>(sqlite3_value_text(val));
  // The text is fetched before the byte count so the count is of the text form; a null pointer
  // becomes an empty view.
  return {p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(val))};
}

std::string_view rawBytes(sqlite3_value* val) {
  auto p = static_cast<const char*>(sqlite3_value_blob(val));
  return {p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(val))};
}

// Text of a value as DB2 presents it in character form.
std::string_view textOf(sqlite3_value* val, const ColumnInfo& ci, Kind k, Scratch& sc, bool hexBinary) {
  const TypeInfo& t = ci.type;
  char* const buf = sc.number;
  constexpr std::size_t bufSize = sizeof sc.number;
  auto keep = [&](const char* b, const char* e) { return std::string_view(b, static_cast<std::size_t>(e - b)); };
  if (k == Kind::Int) {
    auto v = sqlite3_value_int64(val);
    auto r = std::to_chars(buf, buf + bufSize, v);
    // An integer in a column with a scale gets that many zeros after a point, so 42 at scale 2
    // gives "42.00".
    if (t.family == Family::Decimal && t.decimalDigits > 0) {
      *r.ptr++ = '.';
      for (int i = 0; i < t.decimalDigits && r.ptr < buf + bufSize; ++i) *r.ptr++ = '0';
    }
    return keep(buf, r.ptr);
  }
  // A blob in a FLOAT column is the exact text of a number; it is parsed to the nearest double and
  // printed from that.
  if (k == Kind::Real || (k == Kind::Blob && t.family == Family::Float)) {
    // A constant of more than 15 digits is kept as its exact text; stored in a
    // DOUBLE or REAL it is the nearest double, as DB2 converts a decimal on
    // assignment ("Assignments and comparisons": numeric assignments).
    double v = k == Kind::Real ? sqlite3_value_double(val) : 0;
    if (k == Kind::Blob) {
      const std::string exact = trim(rawBytes(val));
      if (std::from_chars(exact.data(), exact.data() + exact.size(), v).ec != std::errc()) return rawText(val);
    }
    if (t.family == Family::Decimal) {
      // formatFixed goes first; when it returns 0, fixed to_chars is tried.
      if (const std::size_t n = formatFixed(buf, v, t.decimalDigits)) return keep(buf, buf + n);
    }
    std::to_chars_result r;
    if (t.family == Family::Decimal) r = std::to_chars(buf, buf + bufSize, v, std::chars_format::fixed, t.decimalDigits);
    else if (t.family == Family::Integer) r = std::to_chars(buf, buf + bufSize, static_cast<long long>(v));
    else r = std::to_chars(buf, buf + bufSize, v);
    if (r.ec != std::errc()) return rawText(val);
    return keep(buf, r.ptr);
  }
  // A number is first printed as its shortest text, then decfloatText formats it to the column's
  // size.
  if (t.family == Family::DecFloat) {
    std::string_view number;
    if (k == Kind::Int || k == Kind::Real) {
      auto r = k == Kind::Int ? std::to_chars(buf, buf + bufSize, sqlite3_value_int64(val))
                              : std::to_chars(buf, buf + bufSize, sqlite3_value_double(val));
      number = std::string_view(buf, static_cast<std::size_t>(r.ptr - buf));
    } else {
      number = k == Kind::Blob ? rawBytes(val) : rawText(val);
    }
    sc.text = decfloatText(number, static_cast<int>(t.columnSize));
    return sc.text;
  }
  if (k == Kind::Blob && t.family == Family::Decimal) {
    // A value stored as the bytes of its exact text (needsExactDecimal).
    sc.text = decimalAtScale(rawBytes(val), t.decimalDigits);
    return sc.text;
  }
  // With hexBinary each byte becomes two upper-case hex digits, so 1F A0 gives "1FA0"; otherwise
  // the bytes pass unchanged.
  if (k == Kind::Blob || t.family == Family::Binary) {
    auto b = rawBytes(val);
    if (!hexBinary || (t.family != Family::Binary && k != Kind::Blob)) return b;
    static constexpr char hex[] = "0123456789ABCDEF";
    sc.text.resize(b.size() * 2);
    for (std::size_t i = 0; i < b.size(); ++i) {
      auto c = static_cast<unsigned char>(b[i]);
      sc.text[2 * i] = hex[c >> 4];
      sc.text[2 * i + 1] = hex[c & 15];
    }
    return sc.text;
  }
  auto s = rawText(val);
  if (t.family == Family::Date || t.family == Family::Time || t.family == Family::Timestamp) {
    DateTime d;
    // A normalized form is returned as stored; for a time stamp it is cut or padded to the
    // column's precision.
    if (storedForm(s, d)) {
      // A value in the form it is stored in is already its text; formatting
      // it again would write the same characters.
      if (t.family == Family::Date && s.size() == 10) return s;
      if (t.family == Family::Time && s.size() == 8) return s;
      if (t.family == Family::Timestamp && s.size() >= 19) return stampAtPrecision(s, t.decimalDigits, buf);
    }
    // Other forms are parsed and rewritten. Text that does not parse, or that lacks the part the
    // column needs, is returned as stored.
    if (parseDateTime(s, d)) {
      std::size_t n = 0;
      if (t.family == Family::Date && d.hasDate) n = formatDate(buf, d);
      else if (t.family == Family::Time && d.hasTime) n = formatTime(buf, d);
      else if (t.family == Family::Timestamp && d.hasDate) n = formatTimestamp(buf, d, t.decimalDigits);
      if (n) return keep(buf, buf + n);
    }
    return s;
  }
  // Fixed-length columns are padded with blanks up to columnSize. For wide-character columns the
  // length is measured with utf8Length rather than in bytes.
  if (t.fixedLength && t.columnSize > 0) {
    auto have = static_cast<int64_t>(t.family == Family::WideChar ? utf8Length(s) : s.size());
    if (have < t.columnSize) {
      sc.text.assign(s);
      sc.text.append(static_cast<std::size_t>(t.columnSize - have), ' ');
      return sc.text;
    }
  }
  return s;
}

// One piece of a value for SQLGetData. The indicator is the length left
// before this call ("SQLGetData function (CLI) - Get data from a column").
// With wholeChars (UTF-8 text) a piece that does not hold the rest ends
// before a character that would not fit whole: IBM's pages leave open where
// a piece of character data may end, and a client must not assume a full
// buffer, so the stand-in takes the reading that catches one that does.
// The size of a character, unit, is known when compiled, so that writing the
// terminator costs no call.
template <std::size_t unit>
[[gnu::always_inline]] inline Outcome copyPiece(const void* data, std::size_t total, bool nulTerm, SQLPOINTER target,
                                                SQLLEN bufLen, SQLLEN* ind, PieceState& piece, bool wholeChars = false) {
  // After the last piece, or after a NULL, every further call reports SQL_NO_DATA.
  if (piece.done) return {SQL_NO_DATA, nullptr};
  auto off = static_cast<std::size_t>(piece.offset);
  std::size_t remaining = total > off ? total - off : 0;
  // The indicator counts bytes still left before this call, so 10 remaining SQLWCHAR units report
  // 20.
  if (ind) *ind = static_cast<SQLLEN>(remaining * unit);
  std::size_t capUnits = bufLen > 0 ? static_cast<std::size_t>(bufLen) / unit : 0;
  // One unit is kept for the terminator, so an 8-byte buffer holds 7 bytes of text.
  if (nulTerm && capUnits > 0) --capUnits;
  if (!target) capUnits = 0;
  std::size_t n = remaining < capUnits ? remaining : capUnits;
  if (wholeChars && n < remaining) {
    const auto* bytes = static_cast<const unsigned char*>(data) + off;
    std::size_t whole = n;
    while (whole > 0 && (bytes[whole] & 0xC0) == 0x80) --whole;
    if (whole > 0) n = whole;
  }
  if (target && n) std::memcpy(target, static_cast<const char*>(data) + off * unit, n * unit);
  // The terminator is written even when nothing was copied, as long as the buffer holds one unit.
  if (target && nulTerm && static_cast<std::size_t>(bufLen) >= unit) std::memset(static_cast<char*>(target) + n * unit, 0, unit);
  // The offset counts units, so successive calls must use the same C type for the pieces to line
  // up.
  piece.offset += static_cast<SQLLEN>(n);
  // 01004 reports truncation; the caller calls again for the rest.
  if (n < remaining) return {SQL_SUCCESS_WITH_INFO, "01004"};
  piece.done = true;
  return {SQL_SUCCESS, nullptr};
}

template <class T>
Outcome putFixed(SQLPOINTER target, SQLLEN* ind, PieceState& piece, T v) {
  // A fixed-size value comes in one piece: the first call copies sizeof v bytes, and any later
  // call gets SQL_NO_DATA.
  if (piece.done) return {SQL_NO_DATA, nullptr};
  piece.done = true;
  if (target) std::memcpy(target, &v, sizeof v);
  if (ind) *ind = sizeof v;
  return {SQL_SUCCESS, nullptr};
}

// Numeric value of a column: integer when exact, else double.
struct Num {
  // ok is false when the text is not a number; i means something only when isInt, and d holds the
  // value whenever ok.
  bool ok = false;
  bool isInt = false;
  long long i = 0;
  double d = 0;
};

Num numberOf(sqlite3_value* val, Kind k) {
  Num n;
  if (k == Kind::Int) {
    n.ok = n.isInt = true;
    n.i = sqlite3_value_int64(val);
    n.d = static_cast<double>(n.i);
    return n;
  }
  if (k == Kind::Real) {
    n.ok = true;
    n.d = sqlite3_value_double(val);
    return n;
  }
  // Text is trimmed and a leading '+' is skipped. An integer reading must use all of it, else a
  // double reading is tried, so "12.5" gives 12.5 and "12x" fails.
  std::string s = trim(rawText(val));
  if (s.empty()) return n;
  const char* b = s.data();
  const char* e = b + s.size();
  if (*b == '+') ++b;
  auto ri = std::from_chars(b, e, n.i);
  if (ri.ec == std::errc() && ri.ptr == e) {
    n.ok = n.isInt = true;
    n.d = static_cast<double>(n.i);
    return n;
  }
  auto rd = std::from_chars(b, e, n.d);
  n.ok = rd.ec == std::errc() && rd.ptr == e;
  return n;
}

template <class T>
Outcome putInteger(const Num& n, SQLPOINTER target, SQLLEN* ind, PieceState& piece) {
  if (!n.ok) return {SQL_ERROR, "22018"};
  double d = n.isInt ? static_cast<double>(n.i) : n.d;
  if (n.isInt) {
    if constexpr (std::is_signed_v<T>) {
      // Exact integers outside T's range fail with 22003; inside it they are stored without loss.
      if (n.i < static_cast<long long>(std::numeric_limits<T>::min()) || n.i > static_cast<long long>(std::numeric_limits<T>::max()))
        return {SQL_ERROR, "22003"};
    } else {
      if (n.i < 0 || static_cast<unsigned long long>(n.i) > static_cast<unsigned long long>(std::numeric_limits<T>::max()))
        return {SQL_ERROR, "22003"};
    }
    return putFixed<T>(target, ind, piece, static_cast<T>(n.i));
  }
  // The margin of one lets values just past a limit truncate into range, such as 32767.9 for
  // SQLSMALLINT.
  if (std::isnan(d) || d < static_cast<double>(std::numeric_limits<T>::min()) - 1.0 ||
      d > static_cast<double>(std::numeric_limits<T>::max()) + 1.0)
    return {SQL_ERROR, "22003"};
  double tr = std::trunc(d);
  auto o = putFixed<T>(target, ind, piece, static_cast<T>(tr));
  // A dropped fraction still delivers the truncated value but reports 01S07.
  if (o.rc == SQL_SUCCESS && tr != d) return {SQL_SUCCESS_WITH_INFO, "01S07"};
  return o;
}

}  // namespace

// Gives the C type used for SQL_C_DEFAULT; unlisted types, decimals and character types among
// them, map to SQL_C_CHAR.
SQLSMALLINT defaultCType(int sqlType) {
  switch (sqlType) {
    case SQL_SMALLINT: return SQL_C_SSHORT;
    case SQL_INTEGER: return SQL_C_SLONG;
    case SQL_BIGINT: return SQL_C_SBIGINT;
    case SQL_REAL: return SQL_C_FLOAT;
    case SQL_DOUBLE: case SQL_FLOAT: return SQL_C_DOUBLE;
    case SQL_TYPE_DATE: return SQL_C_TYPE_DATE;
    case SQL_TYPE_TIME: return SQL_C_TYPE_TIME;
    case SQL_TYPE_TIMESTAMP: return SQL_C_TYPE_TIMESTAMP;
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY: case kSqlBlob: return SQL_C_BINARY;
    // "Changing of default XML type handling in CLI applications": XML's
    // default C type is SQL_C_BINARY unless MapXMLCDefault says otherwise.
    case kSqlXml: return SQL_C_BINARY;
    // DBCLOB's own default, SQL_C_DBCHAR, is not offered; its Unicode form is.
    case SQL_WCHAR: case SQL_WVARCHAR: case SQL_WLONGVARCHAR: case kSqlDbClob: return SQL_C_WCHAR;
    default: return SQL_C_CHAR;
  }
}

namespace {

// "XML serialization" (Implicit XML serialization): for CLI applications the
// server adds an XML declaration naming the encoding of the data it hands
// over: the application code page for SQL_C_CHAR, UTF-16 for SQL_C_WCHAR and
// the XML value's own encoding, UTF-8, for SQL_C_BINARY ("XML data retrieval
// in CLI applications"). The declaration's form is XMLSERIALIZE's ("XMLSERIALIZE
// scalar function", INCLUDING XMLDECLARATION). A stored document carries none:
// DB2 keeps XML parsed, without its declaration.
std::string_view withXmlDeclaration(std::string_view document, std::string_view encoding, std::string& out) {
  // The result lives in out, so the caller passes sc.xml, which is apart from the buffers document
  // may point into.
  out.assign("<?xml version=\"1.0\" encoding=\"");
  out.append(encoding);
  out.append("\" ?>");
  out.append(document);
  return out;
}

}  // namespace

Outcome getValue(sqlite3_stmt* st, int col, const ColumnInfo& ci, SQLSMALLINT ctype, SQLPOINTER target,
                 SQLLEN bufLen, SQLLEN* ind, PieceState& piece, Scratch& sc) {
  if (ctype == SQL_C_DEFAULT) ctype = defaultCType(ci.type.sqlType);
  if (!isKnownCType(ctype)) return {SQL_ERROR, "HY003"};
  // The column's value is read through one handle rather than a
  // sqlite3_column_* call per property. Such a value is "unprotected" and
  // only safe while no other thread uses the connection: the API layer runs
  // one call at a time, and the connection has no mutex of its own.
  sqlite3_value* val = sqlite3_column_value(st, col);
  Kind k = kindOf(val);
  if (k == Kind::Null) {
    if (piece.done) return {SQL_NO_DATA, nullptr};
    // A NULL can be reported only through an indicator; without one the call fails with 22002.
    if (!ind) return {SQL_ERROR, "22002"};
    piece.done = true;
    *ind = SQL_NULL_DATA;
    return {SQL_SUCCESS, nullptr};
  }
  const Family f = ci.type.family;
  const bool temporal = f == Family::Date || f == Family::Time || f == Family::Timestamp;
  const bool xml = ci.type.sqlType == kSqlXml;
  switch (ctype) {
    case SQL_C_CHAR: {
      auto s = textOf(val, ci, k, sc, true);
      // Conversion follows textOf, so padding and formatting happen in UTF-8. For 819 the
      // whole-character cut is off, since each byte is one character.
      if (sc.codePage != kUtf8CodePage) s = toClient(s, sc.codePage, sc.client);
      if (xml) s = withXmlDeclaration(s, sc.codePage == kUtf8CodePage ? "UTF-8" : "ISO-8859-1", sc.xml);
      return copyPiece<1>(s.data(), s.size(), true, target, bufLen, ind, piece, sc.codePage == kUtf8CodePage);
    }
    case SQL_C_WCHAR: {
      auto s = textOf(val, ci, k, sc, true);
      if (xml) s = withXmlDeclaration(s, "UTF-16", sc.xml);
      // sc.wide is counted in SQLWCHAR units, which copyPiece scales by its unit.
      utf8ToUtf16(s, sc.wide);
      return copyPiece<sizeof(SQLWCHAR)>(sc.wide.data(), sc.wide.size(), true, target, bufLen, ind, piece);
    }
    case SQL_C_BINARY: {
      // Text and blobs go out as stored, with no code-page conversion or hex; other kinds are
      // formatted as text first.
      auto s = (k == Kind::Blob || k == Kind::Text) ? (k == Kind::Blob ? rawBytes(val) : rawText(val))
                                                    : textOf(val, ci, k, sc, false);
      if (xml) s = withXmlDeclaration(s, "UTF-8", sc.xml);
      return copyPiece<1>(s.data(), s.size(), false, target, bufLen, ind, piece);
    }
    default:
      break;
  }
  if (ctype == SQL_C_TYPE_DATE || ctype == SQL_C_DATE || ctype == SQL_C_TYPE_TIME || ctype == SQL_C_TIME ||
      ctype == SQL_C_TYPE_TIMESTAMP || ctype == SQL_C_TIMESTAMP) {
    // Date and time structures are built only from text in a temporal or character column.
    if (k != Kind::Text || !(temporal || f == Family::Char || f == Family::WideChar)) return {SQL_ERROR, "07006"};
    DateTime d;
    if (!parseDateTime(rawText(val), d)) return {SQL_ERROR, "22007"};
    if (ctype == SQL_C_TYPE_DATE || ctype == SQL_C_DATE) {
      if (!d.hasDate) return {SQL_ERROR, "07006"};
      DATE_STRUCT v{static_cast<SQLSMALLINT>(d.year), static_cast<SQLUSMALLINT>(d.month), static_cast<SQLUSMALLINT>(d.day)};
      return putFixed(target, ind, piece, v);
    }
    if (ctype == SQL_C_TYPE_TIME || ctype == SQL_C_TIME) {
      if (!d.hasTime) return {SQL_ERROR, "07006"};
      TIME_STRUCT v{static_cast<SQLUSMALLINT>(d.hour), static_cast<SQLUSMALLINT>(d.minute), static_cast<SQLUSMALLINT>(d.second)};
      return putFixed(target, ind, piece, v);
    }
    TIMESTAMP_STRUCT v{static_cast<SQLSMALLINT>(d.year), static_cast<SQLUSMALLINT>(d.month), static_cast<SQLUSMALLINT>(d.day),
                       static_cast<SQLUSMALLINT>(d.hour), static_cast<SQLUSMALLINT>(d.minute), static_cast<SQLUSMALLINT>(d.second),
                       d.nanos};
    if (!d.hasDate) {
      v.year = 1900;  // a TIME read as a timestamp: today's date per ODBC; a fixed date keeps it reproducible
      v.month = v.day = 1;
    }
    return putFixed(target, ind, piece, v);
  }
  // A blob in a numeric column is the text of an exact number (needsExactDecimal).
  if (temporal || f == Family::Binary || (k == Kind::Blob && f != Family::Decimal && f != Family::DecFloat && f != Family::Float))
    return {SQL_ERROR, "07006"};
  // Integers and reals map directly; text and exact-decimal blobs are parsed by numberOf.
  Num n = numberOf(val, k);
  switch (ctype) {
    case SQL_C_SHORT: case SQL_C_SSHORT: return putInteger<SQLSMALLINT>(n, target, ind, piece);
    case SQL_C_USHORT: return putInteger<SQLUSMALLINT>(n, target, ind, piece);
    case SQL_C_LONG: case SQL_C_SLONG: return putInteger<SQLINTEGER>(n, target, ind, piece);
    case SQL_C_ULONG: return putInteger<SQLUINTEGER>(n, target, ind, piece);
    case SQL_C_SBIGINT: return putInteger<SQLBIGINT>(n, target, ind, piece);
    case SQL_C_UBIGINT: return putInteger<SQLUBIGINT>(n, target, ind, piece);
    case SQL_C_TINYINT: case SQL_C_STINYINT: return putInteger<SQLSCHAR>(n, target, ind, piece);
    case SQL_C_UTINYINT: return putInteger<SQLCHAR>(n, target, ind, piece);
    case SQL_C_BIT: {
      if (!n.ok) return {SQL_ERROR, "22018"};
      // The value must be at least 0 and below 2: 1.5 gives 1 with 01S07, while 2 or -0.1 give
      // 22003.
      if (n.d < 0 || n.d >= 2) return {SQL_ERROR, "22003"};
      auto o = putFixed<SQLCHAR>(target, ind, piece, n.d >= 1 ? 1 : 0);
      if (n.d != 0 && n.d != 1) return {SQL_SUCCESS_WITH_INFO, "01S07"};
      return o;
    }
    case SQL_C_FLOAT:
      if (!n.ok) return {SQL_ERROR, "22018"};
      // Only the magnitude is checked; precision lost in narrowing to float is not reported.
      if (std::fabs(n.d) > static_cast<double>(std::numeric_limits<float>::max())) return {SQL_ERROR, "22003"};
      return putFixed<SQLREAL>(target, ind, piece, static_cast<SQLREAL>(n.d));
    case SQL_C_DOUBLE:
      if (!n.ok) return {SQL_ERROR, "22018"};
      return putFixed<SQLDOUBLE>(target, ind, piece, n.d);
    case SQL_C_NUMERIC: {
      if (!n.ok) return {SQL_ERROR, "22018"};
      SQL_NUMERIC_STRUCT v{};
      // Columns that are not decimal get scale 0 and precision 19.
      int scale = f == Family::Decimal ? ci.type.decimalDigits : 0;
      v.precision = static_cast<SQLCHAR>(f == Family::Decimal ? ci.type.columnSize : 19);
      v.scale = static_cast<SQLSCHAR>(scale);
      // The value is scaled through doubles: -3.25 at scale 1 is 32.5, which rounds away from zero
      // to 33, with sign 0.
      double scaled = std::round(std::fabs(n.d) * std::pow(10.0, scale));
      // Exact integers at scale 0 skip the doubles and keep all 64 bits; a negative magnitude is
      // taken in unsigned arithmetic.
      if (n.isInt && scale == 0) scaled = std::fabs(static_cast<double>(n.i));
      v.sign = n.d < 0 ? 0 : 1;
      // Only eight bytes of val are filled, so the limit is near 2^64; the rest stays zero.
      if (scaled >= 1.8e19) return {SQL_ERROR, "22003"};
      auto u = static_cast<unsigned long long>(scaled);
      if (n.isInt && scale == 0) u = n.i < 0 ? 0ULL - static_cast<unsigned long long>(n.i) : static_cast<unsigned long long>(n.i);
      // val is little-endian: val[0] holds the lowest byte.
      for (int i = 0; i < 8; ++i) v.val[i] = static_cast<SQLCHAR>((u >> (8 * i)) & 0xFF);
      return putFixed(target, ind, piece, v);
    }
    default:
      return {SQL_ERROR, "HY003"};
  }
}

Outcome bindParam(sqlite3_stmt* st, int index, const ParamBinding& b, Scratch& sc) {
  // Without an indicator the value is taken as NUL-terminated.
  SQLLEN len = b.ind ? *b.ind : SQL_NTS;
  if (len == SQL_NULL_DATA || b.value == nullptr) {
    // A null value pointer is accepted only with an indicator of SQL_NULL_DATA.
    if (len != SQL_NULL_DATA && b.value == nullptr) return {SQL_ERROR, "HY009"};
    sqlite3_bind_null(st, index);
    return {};
  }
  // Data-at-execution parameters are refused.
  if (len == SQL_DATA_AT_EXEC || len <= SQL_LEN_DATA_AT_EXEC_OFFSET) return {SQL_ERROR, "HYC00"};
  SQLSMALLINT c = b.ctype == SQL_C_DEFAULT ? defaultCType(b.sqlType) : b.ctype;
  const bool temporalTarget = b.sqlType == SQL_TYPE_DATE || b.sqlType == SQL_TYPE_TIME || b.sqlType == SQL_TYPE_TIMESTAMP ||
                              b.sqlType == SQL_DATE || b.sqlType == SQL_TIME || b.sqlType == SQL_TIMESTAMP;
  const bool decimalTarget = b.sqlType == SQL_DECIMAL || b.sqlType == SQL_NUMERIC;
  auto bindText = [&](std::string_view s) {
    // Decimal text that needsExactDecimal flags is bound as a blob of its trimmed text, which
    // textOf and getValue read back exactly.
    if (decimalTarget) {
      const std::string exact = trim(s);
      if (needsExactDecimal(exact)) {
        sqlite3_bind_blob(st, index, exact.data(), static_cast<int>(exact.size()), SQLITE_TRANSIENT);
        return Outcome{};
      }
    }
    DateTime d;
    // Temporal text is rewritten in the stored forms that storedForm recognizes. Time stamps keep
    // at least 6 fraction digits, or more when the input had them.
    if (temporalTarget && parseDateTime(s, d)) {
      char buf[40];
      std::size_t n = 0;
      if ((b.sqlType == SQL_TYPE_DATE || b.sqlType == SQL_DATE) && d.hasDate) n = formatDate(buf, d);
      else if ((b.sqlType == SQL_TYPE_TIME || b.sqlType == SQL_TIME) && d.hasTime) n = formatTime(buf, d);
      else if (d.hasDate) n = formatTimestamp(buf, d, std::max(6, d.fractionDigits));
      if (n) {
        sqlite3_bind_text(st, index, buf, static_cast<int>(n), SQLITE_TRANSIENT);
        return Outcome{};
      }
    }
    // Other text, including temporal text that fails to parse, is bound as given. SQLITE_TRANSIENT
    // makes SQLite copy, since buf and the scratch strings are reused.
    sqlite3_bind_text(st, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    return Outcome{};
  };
  switch (c) {
    case SQL_C_CHAR: {
      auto p = static_cast<const char*>(b.value);
      // Negative lengths other than SQL_NTS count as zero.
      std::size_t n = len == SQL_NTS ? std::strlen(p) : static_cast<std::size_t>(len < 0 ? 0 : len);
      return bindText(fromClient({p, n}, sc.codePage, sc.client));
    }
    case SQL_C_WCHAR: {
      auto p = static_cast<const char16_t*>(b.value);
      std::size_t n = 0;
      if (len == SQL_NTS) {
        while (p[n]) ++n;
      } else {
        // The byte length becomes SQLWCHAR units, dropping an odd byte.
        n = static_cast<std::size_t>(len < 0 ? 0 : len) / sizeof(SQLWCHAR);
      }
      sc.text = utf16ToUtf8({p, n});
      return bindText(sc.text);
    }
    case SQL_C_BINARY: {
      // Bytes have no terminator, so SQL_NTS takes the whole buffer length.
      std::size_t n = len == SQL_NTS ? static_cast<std::size_t>(b.bufLen) : static_cast<std::size_t>(len < 0 ? 0 : len);
      sqlite3_bind_blob(st, index, b.value, static_cast<int>(n), SQLITE_TRANSIENT);
      return {};
    }
    case SQL_C_SHORT: case SQL_C_SSHORT: sqlite3_bind_int64(st, index, *static_cast<const SQLSMALLINT*>(b.value)); return {};
    case SQL_C_USHORT: sqlite3_bind_int64(st, index, *static_cast<const SQLUSMALLINT*>(b.value)); return {};
    case SQL_C_LONG: case SQL_C_SLONG: sqlite3_bind_int64(st, index, *static_cast<const SQLINTEGER*>(b.value)); return {};
    case SQL_C_ULONG: sqlite3_bind_int64(st, index, *static_cast<const SQLUINTEGER*>(b.value)); return {};
    case SQL_C_SBIGINT: sqlite3_bind_int64(st, index, *static_cast<const SQLBIGINT*>(b.value)); return {};
    case SQL_C_UBIGINT: sqlite3_bind_int64(st, index, static_cast<sqlite3_int64>(*static_cast<const SQLUBIGINT*>(b.value))); return {};
    case SQL_C_TINYINT: case SQL_C_STINYINT: sqlite3_bind_int64(st, index, *static_cast<const SQLSCHAR*>(b.value)); return {};
    case SQL_C_UTINYINT: case SQL_C_BIT: sqlite3_bind_int64(st, index, *static_cast<const SQLCHAR*>(b.value)); return {};
    case SQL_C_FLOAT: sqlite3_bind_double(st, index, *static_cast<const SQLREAL*>(b.value)); return {};
    case SQL_C_DOUBLE: sqlite3_bind_double(st, index, *static_cast<const SQLDOUBLE*>(b.value)); return {};
    case SQL_C_NUMERIC: {
      auto* v = static_cast<const SQL_NUMERIC_STRUCT*>(b.value);
      unsigned long long u = 0;
      // The eight bytes are assembled from val[7] down to val[0], little-endian.
      for (int i = 7; i >= 0; --i) u = (u << 8) | v->val[i];
      double d = static_cast<double>(u) / std::pow(10.0, v->scale);
      if (!v->sign) d = -d;
      // At scale 0 and within the int64 range the value binds exactly as an integer; otherwise a
      // double is bound, so 12345 at scale 2 binds 123.45.
      if (v->scale == 0 && u <= 9223372036854775807ULL) {
        auto i = static_cast<long long>(u);
        sqlite3_bind_int64(st, index, v->sign ? i : -i);
      } else {
        sqlite3_bind_double(st, index, d);
      }
      return {};
    }
    case SQL_C_TYPE_DATE: case SQL_C_DATE: {
      auto* v = static_cast<const DATE_STRUCT*>(b.value);
      DateTime d;
      d.year = v->year; d.month = v->month; d.day = v->day;
      char buf[16];
      sqlite3_bind_text(st, index, buf, static_cast<int>(formatDate(buf, d)), SQLITE_TRANSIENT);
      return {};
    }
    case SQL_C_TYPE_TIME: case SQL_C_TIME: {
      auto* v = static_cast<const TIME_STRUCT*>(b.value);
      DateTime d;
      d.hour = v->hour; d.minute = v->minute; d.second = v->second;
      char buf[16];
      sqlite3_bind_text(st, index, buf, static_cast<int>(formatTime(buf, d)), SQLITE_TRANSIENT);
      return {};
    }
    case SQL_C_TYPE_TIMESTAMP: case SQL_C_TIMESTAMP: {
      auto* v = static_cast<const TIMESTAMP_STRUCT*>(b.value);
      DateTime d;
      d.year = v->year; d.month = v->month; d.day = v->day;
      d.hour = v->hour; d.minute = v->minute; d.second = v->second; d.nanos = v->fraction;
      char buf[40];
      std::size_t n = 0;
      // A time stamp bound to a DATE or TIME parameter keeps only that part.
      if (b.sqlType == SQL_TYPE_DATE || b.sqlType == SQL_DATE) n = formatDate(buf, d);
      else if (b.sqlType == SQL_TYPE_TIME || b.sqlType == SQL_TIME) n = formatTime(buf, d);
      else n = formatTimestamp(buf, d, v->fraction % 1000 != 0 ? 9 : 6);
      sqlite3_bind_text(st, index, buf, static_cast<int>(n), SQLITE_TRANSIENT);
      return {};
    }
    default:
      return {SQL_ERROR, "HY003"};
  }
}

}  // namespace db2standin
