/*
 * Provides text helpers for turning DB2 input into SQLite text: ASCII case folding and trimming,
 * UTF-8/UTF-16 conversion, quoting of identifiers, strings and blobs, and the formatting of
 * decimal numbers. The functions keep no shared state and can be called in any order.
 * needsExactDecimal and its formatting neighbours rely on the file-local significantDigits to
 * compare numbers by their digits and power of ten rather than by their text.
 */
#include "text.hpp"

#include <cctype>
#include <charconv>

namespace db2standin {

// Folds only ASCII a to z, so the bytes of multibyte UTF-8 characters pass through unchanged.
std::string upper(std::string_view s) {
  std::string r(s);
  for (auto& c : r) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return r;
}

std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

// Compares byte by byte after std::toupper, so strings of different byte lengths never match.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

namespace {
// Decodes one code point; advances i. Returns 0xFFFD on malformed input.
char32_t decode(std::string_view s, std::size_t& i) {
  // A lone continuation byte or a byte of 0xF8 and above is consumed and yields 0xFFFD. A
  // truncated sequence stops at the offending byte, so the next call starts again there.
  auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = 0;
  char32_t cp = 0;
  if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
  else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
  else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
  else return 0xFFFD;
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size()) return 0xFFFD;
    auto n = static_cast<unsigned char>(s[i]);
    if ((n & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (n & 0x3F);
    ++i;
  }
  return cp;
}
}  // namespace

void utf8ToUtf16(std::string_view s, std::u16string& out) {
  out.clear();
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t cp = decode(s, i);
    // Splits into a surrogate pair: U+1F600 becomes 0xF600, giving 0xD800 + 0x3D = 0xD83D and
    // 0xDC00 + 0x200 = 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
}

std::u16string utf8ToUtf16(std::string_view s) {
  std::u16string out;
  utf8ToUtf16(s, out);
  return out;
}

std::string utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    // Joins only a high surrogate directly followed by a low one. Any other surrogate unit is
    // written as a three-byte sequence.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// Counts every byte that is not a continuation byte (10xxxxxx), which is the number of code points
// in well-formed UTF-8.
std::size_t utf8Length(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

// Doubles each embedded quote, so a"b becomes "a""b".
std::string quoteIdent(std::string_view name) {
  std::string r = "\"";
  for (char c : name) {
    if (c == '"') r.push_back('"');
    r.push_back(c);
  }
  r.push_back('"');
  return r;
}

std::string quoteLiteral(std::string_view text) {
  std::string r = "'";
  for (char c : text) {
    if (c == '\'') r.push_back('\'');
    r.push_back(c);
  }
  r.push_back('\'');
  return r;
}

namespace {

// The significant digits of a plain decimal text and the power of ten of the
// first one ("-0012.50": "125", 1); false for anything else.
bool significantDigits(std::string_view s, std::string& digits, int& power) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  digits.clear();
  int wholeDigits = 0;
  int leadingZeros = 0;
  bool point = false;
  bool any = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    any = true;
    if (!point) ++wholeDigits;
    // Zeros after the point also count as leading while no nonzero digit has been seen. For
    // "0.005", wholeDigits is 1 and leadingZeros is 3, so power is 1 - 3 - 1 = -3 with digits "5".
    // A text of only zeros leaves digits empty.
    if (digits.empty() && c == '0') {
      ++leadingZeros;
      continue;
    }
    digits += c;
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  power = wholeDigits - leadingZeros - 1;
  return any;
}

}  // namespace

bool needsExactDecimal(std::string_view s) {
  std::string digits;
  int power = 0;
  // Up to 15 significant digits always survive a double, so only longer texts are checked further.
  if (!significantDigits(s, digits, power) || digits.size() <= 15) return false;
  // SQLite reads a whole number of 64 bits exactly.
  long long whole = 0;
  // Skips a leading '+' because std::from_chars does not accept it. s is not empty here because
  // significantDigits fails on empty input.
  const char* begin = s.data() + (s.front() == '+' ? 1 : 0);
  if (const auto [end, error] = std::from_chars(begin, s.data() + s.size(), whole);
      error == std::errc() && end == s.data() + s.size())
    return false;
  // Neither does a double that gives back the same digits.
  double value = 0;
  const auto [end, error] = std::from_chars(begin, s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size()) return true;
  // Sized to hold the fixed form of both the largest double (309 whole digits) and the smallest
  // subnormal (hundreds of fraction digits).
  char buf[800];  // the longest fixed form of a double
  const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (written.ec != std::errc()) return true;
  std::string back;
  int backPower = 0;
  // For "12345678901234567890" the integer parse overflows and the double prints as
  // 12345678901234567168, so the digits differ and the result is true.
  return !significantDigits(std::string_view(buf, static_cast<std::size_t>(written.ptr - buf)), back, backPower) ||
         back != digits || backPower != power;
}

// Emits upper-case hex, so the bytes 0x01 0xAB become X'01AB'.
std::string blobLiteral(std::string_view bytes) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2 + 3);
  out += 'X';
  out += '\'';
  for (unsigned char c : bytes) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  out += '\'';
  return out;
}

// Cuts extra fraction digits without rounding and pads short fractions with zeros. "-.129" at
// scale 2 gives "-0.12", and "+007.5" gives "7.50". A scale of zero or less drops the fraction.
std::string decimalAtScale(std::string_view s, int scale) {
  std::string out;
  out.reserve(s.size() + static_cast<std::size_t>(scale > 0 ? scale : 0) + 2);
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') out += '-';
    ++i;
  }
  const std::size_t dot = s.find('.', i);
  std::string_view whole = s.substr(i, dot == std::string_view::npos ? std::string_view::npos : dot - i);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  if (whole.empty()) out += '0';
  for (const char c : whole) out += c;
  if (scale > 0) {
    out += '.';
    for (int k = 0; k < scale; ++k) out += static_cast<std::size_t>(k) < fraction.size() ? fraction[static_cast<std::size_t>(k)] : '0';
  }
  return out;
}

std::string decfloatText(std::string_view s, int precision) {
  // "DECFLOAT scalar function" and "Decimal floating-point constants" name
  // the forms accepted; the shown form is IEEE 754's (the pages leave the
  // spelling of special values open: decNumber's, which DB2 uses, is taken).
  std::string t = trim(s);
  std::size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  const std::string word = upper(std::string_view(t).substr(i));
  const std::string sign = negative ? "-" : "";
  if (word == "INF" || word == "INFINITY") return sign + "Infinity";
  if (word == "NAN") return sign + "NaN";
  if (word == "SNAN") return sign + "sNaN";
  std::string digits;
  long long exponent = 0;
  bool any = false;
  // Builds digits so that the value is digits times 10^exponent, lowering exponent once for each
  // fraction digit.
  for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i, any = true) digits += t[i];
  if (i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i, any = true) {
      digits += t[i];
      --exponent;
    }
  }
  // Text with no digits at all is returned exactly as given, untrimmed.
  if (!any) return std::string(s);
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
    ++i;
    long long power = 0;
    const char* begin = t.data() + i + (i < t.size() && t[i] == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(begin, t.data() + t.size(), power);
    // The exponent must run to the end of the text; anything trailing returns the input unchanged.
    if (error != std::errc() || end != t.data() + t.size()) return std::string(s);
    exponent += power;
  } else if (i != t.size()) {
    return std::string(s);
  }
  const std::size_t first = digits.find_first_not_of('0');
  // An all-zero coefficient keeps a single "0" and its exponent.
  digits = first == std::string::npos ? "0" : digits.substr(first);
  if (precision > 0 && digits.size() > static_cast<std::size_t>(precision)) {
    // Round half to even, DB2's default rounding mode (CURRENT DECFLOAT
    // ROUNDING MODE, ROUND_HALF_EVEN).
    const auto keep = static_cast<std::size_t>(precision);
    const std::string rest = digits.substr(keep);
    exponent += static_cast<long long>(rest.size());
    digits.resize(keep);
    const bool half = rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos;
    // With precision 3, "12450" keeps "124" with rest "50", an exact half on an even digit, so it
    // stays. "9996" rounds up through the nines to "000" and becomes "100" with exponent raised
    // twice.
    const bool up = rest[0] > '5' || (rest[0] == '5' && !half) || (half && (digits.back() - '0') % 2 == 1);
    if (up) {
      std::size_t k = digits.size();
      while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
      if (k == 0) {
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++exponent;
      } else {
        ++digits[k - 1];
      }
    }
  }
  const auto length = static_cast<long long>(digits.size());
  // Uses plain notation when exponent is at most 0 and adjusted is at least -6, and scientific
  // notation otherwise. "0.00012" has digits "12" and exponent -5, so point is -3 and the output
  // is "0.00012". "1.50E3" has digits "150" and exponent 1, so the output is "1.50E+3".
  const long long adjusted = exponent + length - 1;
  std::string out = sign;
  if (exponent <= 0 && adjusted >= -6) {
    if (exponent == 0) return out + digits;
    const long long point = length + exponent;  // digits before the point
    if (point > 0) return out + digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
    return out + "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  }
  out += digits[0];
  if (digits.size() > 1) out += "." + digits.substr(1);
  return out + "E" + (adjusted >= 0 ? "+" : "-") + std::to_string(adjusted >= 0 ? adjusted : -adjusted);
}

}  // namespace db2standin
