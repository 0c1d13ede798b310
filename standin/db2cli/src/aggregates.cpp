// DB2's SUM, MIN and MAX over the values this stand-in stores. A DECIMAL
// value with more digits than a double keeps is stored as the bytes of its
// exact text (needsExactDecimal), which SQLite's own aggregates would read
// as a rounded double (SUM) or order byte by byte (MIN, MAX). DB2 sums a
// DECIMAL(p,s) column exactly, into DECIMAL(31,s) ("SUM aggregate function",
// https://www.ibm.com/docs/en/db2/11.5?topic=functions-sum), and orders
// decimals by value; so do these. Integers still sum as integers; every
// other number takes part with the shortest text that reads back as the
// stored double, which is how this stand-in hands out DECIMAL values anyway.
#include "aggregates.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace db2standin {

namespace {

// 38 decimal digits; the compiler's 128-bit integers, spelt once.
__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

constexpr int kMaxDigits = 38;

// 10^0 .. 10^38, for raising a scale in one multiplication.
constexpr std::array<Int128, kMaxDigits + 1> kPowersOfTen = [] {
  std::array<Int128, kMaxDigits + 1> t{};
  t[0] = 1;
  for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
  return t;
}();

// units / 10^scale, exact.
struct Decimal {
  Int128 units = 0;
  int scale = 0;
};

std::optional<Decimal> parseDecimal(std::string_view s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  Decimal d;
  int digits = 0;
  bool any = false;
  bool fraction = false;
  for (; i < s.size(); ++i) {
    if (s[i] == '.' && !fraction) {
      fraction = true;
      continue;
    }
    if (s[i] < '0' || s[i] > '9') break;
    any = true;
    if (d.units != 0 || s[i] != '0') {
      if (++digits > kMaxDigits) return std::nullopt;
      d.units = d.units * 10 + (s[i] - '0');
    }
    if (fraction) ++d.scale;
  }
  int exponent = 0;
  if (any && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    const char* b = s.data() + i + 1 + (i + 1 < s.size() && s[i + 1] == '+' ? 1 : 0);
    const auto r = std::from_chars(b, s.data() + s.size(), exponent);
    if (r.ec != std::errc()) return std::nullopt;
    i = static_cast<std::size_t>(r.ptr - s.data());
  }
  if (!any || i != s.size()) return std::nullopt;
  d.scale -= exponent;
  if (d.scale < 0) {
    if (digits - d.scale > kMaxDigits) return std::nullopt;
    d.units *= kPowersOfTen[static_cast<std::size_t>(-d.scale)];
    d.scale = 0;
  }
  if (d.scale > kMaxDigits) return std::nullopt;
  if (negative) d.units = -d.units;
  return d;
}

// Raises d to the scale; false when that needs more digits than fit.
bool raise(Decimal& d, int scale) {
  const int by = scale - d.scale;
  if (by <= 0) return true;
  if (by > kMaxDigits) return false;
  const Int128 limit = kPowersOfTen[static_cast<std::size_t>(kMaxDigits - by)];
  if (d.units >= limit || d.units <= -limit) return false;
  d.units *= kPowersOfTen[static_cast<std::size_t>(by)];
  d.scale = scale;
  return true;
}

// Brings both to one scale; false when that needs more digits than fit.
bool align(Decimal& a, Decimal& b) {
  return raise(a, b.scale) && raise(b, a.scale);
}

std::string decimalText(Decimal d) {
  while (d.scale > 0 && d.units % 10 == 0) {
    d.units /= 10;
    --d.scale;
  }
  const bool negative = d.units < 0;
  auto magnitude = static_cast<UInt128>(negative ? -d.units : d.units);
  std::string out;
  do {
    out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude != 0);
  if (d.scale > 0) {
    if (static_cast<int>(out.size()) <= d.scale) out.insert(0, static_cast<std::size_t>(d.scale) + 1 - out.size(), '0');
    out.insert(out.size() - static_cast<std::size_t>(d.scale), 1, '.');
  }
  return negative ? "-" + out : out;
}

// Powers of ten that a double holds exactly.
constexpr std::array<double, 16> kExactTens = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The shortest decimal that reads back as x, found without writing x out
// when it has at most 15 significant digits (every DECIMAL this stand-in
// stores as a double has). r / 10^k, both exact doubles, rounds the way
// reading "r e-k" does, so a match reads back as x; x * 10^k lies within
// 0.25 of r, so rounding finds r; and two decimals of at most 15 digits lie
// further apart than a double's rounding interval is wide, so the one found
// at the smallest scale is the one std::to_chars writes.
std::optional<Decimal> shortDecimal(double x) {
  for (std::size_t k = 0; k < kExactTens.size(); ++k) {
    const double scaled = x * kExactTens[k];
    if (!(std::fabs(scaled) < 1e15)) return std::nullopt;
    const double r = std::nearbyint(scaled);
    if (r / kExactTens[k] == x) return Decimal{static_cast<long long>(r), static_cast<int>(k)};
  }
  return std::nullopt;
}

// Every other double: the shortest text that reads back as it.
std::optional<Decimal> decimalOf(double x) {
  if (auto d = shortDecimal(x)) return d;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, x);
  if (r.ec != std::errc()) return std::nullopt;
  return parseDecimal({buf, static_cast<std::size_t>(r.ptr - buf)});
}

// A value as read once from SQLite.
struct Operand {
  int type = SQLITE_NULL;
  sqlite3_int64 integer = 0;
  double real = 0;
  const char* bytes = nullptr;
  int size = 0;
};

// The stand-in's databases keep SQLite's default encoding, UTF-8: a text's
// stored bytes are its UTF-8, read without the copy sqlite3_value_text makes
// of a value that lacks a terminating NUL.
const char* textBytes(sqlite3_value* v) { return static_cast<const char*>(sqlite3_value_blob(v)); }

Operand operandOf(sqlite3_value* v) {
  Operand o;
  o.type = sqlite3_value_type(v);
  switch (o.type) {
    case SQLITE_INTEGER: o.integer = sqlite3_value_int64(v); break;
    case SQLITE_FLOAT: o.real = sqlite3_value_double(v); break;
    case SQLITE_TEXT: o.bytes = textBytes(v); break;
    case SQLITE_BLOB: o.bytes = static_cast<const char*>(sqlite3_value_blob(v)); break;
    default: return o;
  }
  if (o.type == SQLITE_TEXT || o.type == SQLITE_BLOB) o.size = sqlite3_value_bytes(v);
  return o;
}

std::string_view bytesOf(const Operand& o) {
  return {o.bytes != nullptr ? o.bytes : "", static_cast<std::size_t>(o.size)};
}

// The number a stored value stands for: an integer, a double, or a DECIMAL
// kept as the bytes of its text. Text values are not numbers here.
std::optional<Decimal> numberOf(const Operand& o) {
  switch (o.type) {
    case SQLITE_INTEGER: return Decimal{o.integer, 0};
    case SQLITE_FLOAT: return decimalOf(o.real);
    case SQLITE_BLOB: return parseDecimal(bytesOf(o));
    default: return std::nullopt;
  }
}

// Integers add up in 64 bits while they fit; every other number, and the
// integers once they overflow, as an exact decimal.
struct SumState {
  long long integers;
  Decimal rest;
  bool any;
  bool anyDecimal;
  bool failed;
  bool floating;  // the sum became a double (see sumAdd)
  double real;
};

// SQLite's aggregate memory is aligned for 8 bytes only, and a state that
// holds a 128-bit integer needs 16: it lives at the first such boundary
// inside a block that is large enough for that. With create false only an
// existing block is found (nullptr when no row was added).
template <typename State>
State* alignedStateOf(sqlite3_context* ctx, bool create) {
  constexpr int kBytes = static_cast<int>(sizeof(State) + alignof(State));
  void* raw = sqlite3_aggregate_context(ctx, create ? kBytes : 0);
  if (raw == nullptr) return nullptr;
  const auto address = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (address + alignof(State) - 1) & ~(std::uintptr_t{alignof(State)} - 1);
  return reinterpret_cast<State*>(aligned);
}

// Adds to the exact sum; false, the sum unchanged, when 38 digits do not
// hold the result.
bool tryAddDecimal(SumState& s, Decimal add) {
  constexpr Int128 limit = kPowersOfTen[kMaxDigits];
  Decimal sum = s.rest;
  if (!align(sum, add) || (sum.units += add.units) >= limit || sum.units <= -limit) return false;
  s.rest = sum;
  s.anyDecimal = true;
  return true;
}

bool addDecimal(sqlite3_context* ctx, SumState& s, Decimal add) {
  if (tryAddDecimal(s, add)) return true;
  s.failed = true;
  sqlite3_result_error(ctx, "Arithmetic overflow in SUM (SQLSTATE 22003)", -1);
  return false;
}

double doubleOf(Decimal d) { return std::strtod(decimalText(d).c_str(), nullptr); }

// Adds a value that is not NULL to the sum; false when that failed, the
// error set on ctx.
bool sumAdd(sqlite3_context* ctx, SumState& s, sqlite3_value* v, int type) {
  if (s.failed) return false;
  s.any = true;
  if (type == SQLITE_INTEGER) {
    const long long value = sqlite3_value_int64(v);
    long long total = 0;
    if (s.floating) {
      s.real += static_cast<double>(value);
    } else if (__builtin_add_overflow(s.integers, value, &total)) {
      return addDecimal(ctx, s, Decimal{value, 0});
    } else {
      s.integers = total;
    }
    return true;
  }
  if (type == SQLITE_FLOAT) {
    const double x = sqlite3_value_double(v);
    if (!s.floating) {
      const std::optional<Decimal> value = decimalOf(x);
      if (value && tryAddDecimal(s, *value)) return true;
      // No decimal of 38 digits holds the value or the sum, so the column is
      // a DOUBLE or REAL one (a DECIMAL has at most 31 digits), whose sum is
      // double-precision ("SUM aggregate function",
      // https://www.ibm.com/docs/en/db2/11.5?topic=functions-sum).
      s.floating = true;
      s.real = static_cast<double>(s.integers) + (s.anyDecimal ? doubleOf(s.rest) : 0.0);
    }
    s.real += x;
    return true;
  }
  const std::optional<Decimal> value = numberOf(operandOf(v));
  if (!value) {
    s.failed = true;
    sqlite3_result_error(ctx, "SUM of a value that is not a number (SQLSTATE 22018)", -1);
    return false;
  }
  if (s.floating) {
    s.real += doubleOf(*value);
    return true;
  }
  return addDecimal(ctx, s, *value);
}

// The sum as DB2 returns it; s is a copy, as the integers join the rest.
void sumResult(sqlite3_context* ctx, SumState s) {
  if (!s.any) return sqlite3_result_null(ctx);
  if (s.failed) return;
  if (s.floating) return sqlite3_result_double(ctx, s.real);
  if (!s.anyDecimal) return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(s.integers));
  if (!addDecimal(ctx, s, Decimal{s.integers, 0})) return;
  const std::string text = decimalText(s.rest);
  sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL) return;
  if (SumState* s = alignedStateOf<SumState>(ctx, true)) sumAdd(ctx, *s, argv[0], type);
}

void sumFinal(sqlite3_context* ctx) {
  SumState* s = alignedStateOf<SumState>(ctx, false);
  if (s == nullptr) return sqlite3_result_null(ctx);
  sumResult(ctx, *s);
}

int sign(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

// Two texts in DB2's order: byte by byte, the shorter one as if padded on
// the right with blanks, so that texts differing only in trailing blanks are
// equal, and MIN or MAX may give any one of them ("Character and graphic
// string comparisons", http://www-01.ibm.com/support/knowledgecenter/
// SSEPEK_10.0.0/sqlref/src/tpc/db2z_charandgraphiccomparisions.html; the
// SQL Reference's "String comparisons" says the same). -1, 0 or 1.
int paddedOrder(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  if (common > 0) {
    if (const int c = std::memcmp(a.data(), b.data(), common); c != 0) return sign(c);
  }
  const std::string_view tail = a.size() > common ? a.substr(common) : b.substr(common);
  const int longer = a.size() > common ? 1 : -1;
  for (const char c : tail) {
    if (c != ' ') return static_cast<unsigned char>(c) < ' ' ? -longer : longer;
  }
  return 0;
}

template <typename T>
int order(T x, T y) {
  return x < y ? -1 : (x > y ? 1 : 0);
}

// The best value of MIN or MAX so far, kept in the aggregate's own memory:
// numbers in place, a text in a buffer that is reused as it changes, and the
// rare blob (an exact DECIMAL) as a copy of the value. SQLite hands the state
// out zeroed.
struct ExtremeState {
  bool any;
  Operand best;
  char* buffer;  // sqlite3_malloc'd, holds a text best
  int capacity;
  sqlite3_value* blob;  // a copy of a blob best
  unsigned subtype;
};

// SQLite's order of the storage classes: numbers, then text, then blobs.
int storageRank(const Operand& o, bool number) {
  if (number) return 0;
  return o.type == SQLITE_TEXT ? 1 : 2;
}

// a against the best value, as SQLite orders numbers, texts and blobs, with
// exact decimals by value.
int compareToBest(sqlite3_value* value, const Operand& a, const ExtremeState& s) {
  const Operand& b = s.best;
  if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER) return order(a.integer, b.integer);
  const bool plainA = a.type == SQLITE_INTEGER || a.type == SQLITE_FLOAT;
  const bool plainB = b.type == SQLITE_INTEGER || b.type == SQLITE_FLOAT;
  if (plainA && plainB) {
    const long double x = a.type == SQLITE_INTEGER ? static_cast<long double>(a.integer) : a.real;
    const long double y = b.type == SQLITE_INTEGER ? static_cast<long double>(b.integer) : b.real;
    return order(x, y);
  }
  if (a.type == SQLITE_TEXT && b.type == SQLITE_TEXT) return paddedOrder(bytesOf(a), bytesOf(b));
  std::optional<Decimal> x = numberOf(a);
  std::optional<Decimal> y = numberOf(b);
  const int ra = storageRank(a, x.has_value());
  const int rb = storageRank(b, y.has_value());
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra == 0) {
    if (align(*x, *y)) return order(x->units, y->units);
    const double dy = b.type == SQLITE_INTEGER ? static_cast<double>(b.integer)
                      : b.type == SQLITE_FLOAT ? b.real
                                               : sqlite3_value_double(s.blob);
    return order(sqlite3_value_double(value), dy);
  }
  return sign(bytesOf(a).compare(bytesOf(b)));
}

// Makes a the best value; false when memory ran out.
bool keep(ExtremeState& s, sqlite3_value* value, const Operand& a) {
  sqlite3_value_free(s.blob);
  s.blob = nullptr;
  s.any = false;
  if (a.type == SQLITE_BLOB) {
    s.blob = sqlite3_value_dup(value);
    if (s.blob == nullptr) return false;
  } else if (a.type == SQLITE_TEXT && a.size > s.capacity) {
    // Room to grow by half again (a text is at most SQLite's length limit,
    // 10^9 bytes, so this stays an int).
    const int capacity = a.size + a.size / 2;
    void* grown = sqlite3_realloc64(s.buffer, static_cast<sqlite3_uint64>(capacity));
    if (grown == nullptr) return false;
    s.buffer = static_cast<char*>(grown);
    s.capacity = capacity;
  }
  s.any = true;
  s.best = a;
  s.subtype = sqlite3_value_subtype(value);
  if (a.type == SQLITE_BLOB) s.best.bytes = static_cast<const char*>(sqlite3_value_blob(s.blob));
  if (a.type == SQLITE_TEXT) {
    if (a.size > 0) std::memcpy(s.buffer, a.bytes, static_cast<std::size_t>(a.size));
    s.best.bytes = s.buffer;
  }
  return true;
}

// Takes a value that is not NULL into MIN (wanted -1) or MAX (wanted 1).
template <int wanted>
void extremeAdd(sqlite3_context* ctx, ExtremeState& s, sqlite3_value* value, int type) {
  // A value of the best one's storage class, the common case, is compared in
  // place (two doubles as their long doubles compare) and copied only when
  // it wins.
  if (s.any && type == s.best.type && type != SQLITE_BLOB) {
    if (type == SQLITE_INTEGER) {
      const sqlite3_int64 x = sqlite3_value_int64(value);
      if (order(x, s.best.integer) != wanted) return;
      s.best.integer = x;
    } else if (type == SQLITE_FLOAT) {
      const double x = sqlite3_value_double(value);
      if (order(x, s.best.real) != wanted) return;
      s.best.real = x;
    } else {
      Operand a;
      a.type = SQLITE_TEXT;
      a.bytes = textBytes(value);
      a.size = sqlite3_value_bytes(value);
      if (paddedOrder(bytesOf(a), bytesOf(s.best)) != wanted) return;
      if (!keep(s, value, a)) sqlite3_result_error_nomem(ctx);
      return;
    }
    s.subtype = sqlite3_value_subtype(value);
    return;
  }
  const Operand a = operandOf(value);
  if (s.any && compareToBest(value, a, s) != wanted) return;
  if (!keep(s, value, a)) sqlite3_result_error_nomem(ctx);
}

void extremeResult(sqlite3_context* ctx, const ExtremeState& s) {
  switch (s.any ? s.best.type : SQLITE_NULL) {
    case SQLITE_INTEGER: sqlite3_result_int64(ctx, s.best.integer); break;
    case SQLITE_FLOAT: sqlite3_result_double(ctx, s.best.real); break;
    case SQLITE_TEXT: sqlite3_result_text(ctx, bytesOf(s.best).data(), s.best.size, SQLITE_TRANSIENT); break;
    case SQLITE_BLOB: sqlite3_result_value(ctx, s.blob); break;
    default: sqlite3_result_null(ctx); break;
  }
  if (s.any && s.subtype != 0) sqlite3_result_subtype(ctx, s.subtype);
}

void extremeRelease(ExtremeState& s) {
  sqlite3_value_free(s.blob);
  sqlite3_free(s.buffer);
  s = ExtremeState{};
}

template <int wanted>
void extremeStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL) return;
  if (auto* s = static_cast<ExtremeState*>(sqlite3_aggregate_context(ctx, sizeof(ExtremeState))))
    extremeAdd<wanted>(ctx, *s, argv[0], type);
}

void extremeFinal(sqlite3_context* ctx) {
  auto* s = static_cast<ExtremeState*>(sqlite3_aggregate_context(ctx, 0));
  if (s == nullptr) return sqlite3_result_null(ctx);
  extremeResult(ctx, *s);
  extremeRelease(*s);
}

// COUNT, SUM, MIN and MAX of one argument in one aggregate, so that a select
// list asking several of them reads and computes the argument once a row:
// the statement rewriter turns "COUNT(e), MIN(e), MAX(e)" into
// "DB2_COUNT_OF(DB2_AGGREGATES(e, 'CNX')), DB2_MIN_OF(...), DB2_MAX_OF(...)",
// and SQLite computes the one aggregate call once. Each part is what the
// aggregate of its own gives.
enum SharedPart : unsigned { kCountPart = 1, kSumPart = 2, kMinPart = 4, kMaxPart = 8 };

struct SharedState {
  unsigned parts;
  sqlite3_int64 count;
  SumState sum;
  ExtremeState low;
  ExtremeState high;
};

// The parts named by letters: C(ount), S(um), miN, maX.
unsigned sharedParts(sqlite3_value* letters) {
  unsigned parts = 0;
  const auto* p = sqlite3_value_text(letters);
  for (; p != nullptr && *p != '\0'; ++p) {
    if (*p == 'C') parts |= kCountPart;
    if (*p == 'S') parts |= kSumPart;
    if (*p == 'N') parts |= kMinPart;
    if (*p == 'X') parts |= kMaxPart;
  }
  return parts;
}

// The finished aggregate, handed from the aggregate to its parts as a
// pointer value ("Pointer Passing Interfaces", https://sqlite.org/bindptr.html).
struct SharedResults {
  SharedState state{};
  SharedResults() = default;
  SharedResults(const SharedResults&) = delete;
  SharedResults& operator=(const SharedResults&) = delete;
  ~SharedResults() {
    extremeRelease(state.low);
    extremeRelease(state.high);
  }
};

constexpr const char* kSharedResultsType = "db2standin-aggregates";

void sharedStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL) return;
  SharedState* s = alignedStateOf<SharedState>(ctx, true);
  if (s == nullptr) return;
  if (s->parts == 0) s->parts = sharedParts(argv[1]);
  ++s->count;
  if ((s->parts & kSumPart) != 0 && !sumAdd(ctx, s->sum, argv[0], type)) return;
  if ((s->parts & kMinPart) != 0) extremeAdd<-1>(ctx, s->low, argv[0], type);
  if ((s->parts & kMaxPart) != 0) extremeAdd<1>(ctx, s->high, argv[0], type);
}

void sharedFinal(sqlite3_context* ctx) {
  std::unique_ptr<SharedResults> results;
  try {
    results = std::make_unique<SharedResults>();
  } catch (const std::bad_alloc&) {
    if (SharedState* s = alignedStateOf<SharedState>(ctx, false)) {
      extremeRelease(s->low);
      extremeRelease(s->high);
    }
    return sqlite3_result_error_nomem(ctx);
  }
  if (SharedState* s = alignedStateOf<SharedState>(ctx, false)) {
    // The kept texts and blobs move along with the state.
    results->state = *s;
    *s = SharedState{};
  }
  sqlite3_result_pointer(ctx, results.release(), kSharedResultsType,
                         [](void* p) { std::unique_ptr<SharedResults>(static_cast<SharedResults*>(p)); });
}

template <unsigned part>
void sharedPart(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const auto* results = static_cast<const SharedResults*>(sqlite3_value_pointer(argv[0], kSharedResultsType));
  if (results == nullptr)
    return sqlite3_result_error(ctx, "Internal error: an aggregate's part was read without its aggregate", -1);
  const SharedState& s = results->state;
  if constexpr (part == kCountPart) sqlite3_result_int64(ctx, s.count);
  if constexpr (part == kSumPart) sumResult(ctx, s.sum);
  if constexpr (part == kMinPart) extremeResult(ctx, s.low);
  if constexpr (part == kMaxPart) extremeResult(ctx, s.high);
}

// CHARACTER_LENGTH(x[, unit]) and CHAR_LENGTH: CODEUNITS32 (the default for
// character strings) counts characters, CODEUNITS16 UTF-16 code units and
// OCTETS bytes ("CHARACTER_LENGTH scalar function",
// https://www.ibm.com/docs/en/db2/11.5?topic=functions-character-length).
void characterLength(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  const int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
  const auto* p = type == SQLITE_TEXT ? reinterpret_cast<const unsigned char*>(textBytes(argv[0]))
                                      : sqlite3_value_text(argv[0]);
  const int n = sqlite3_value_bytes(argv[0]);
  std::string_view unit = "CODEUNITS32";
  if (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_TEXT)
    unit = {textBytes(argv[1]), static_cast<std::size_t>(sqlite3_value_bytes(argv[1]))};
  if (unit == "OCTETS") return sqlite3_result_int64(ctx, n);
  // A character is every byte that does not continue a UTF-8 sequence
  // (10xxxxxx); a four-byte one (11110xxx) is two UTF-16 code units. Eight
  // bytes at a time: bit 7 of each byte of the masks below tells.
  const bool utf16 = unit == "CODEUNITS16";
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  // The number of bytes whose bit 7 is set in mask: the bits moved to bit 0
  // of each byte and added up in the top byte.
  const auto marked = [](std::uint64_t mask) { return static_cast<int>(((mask >> 7) * 0x0101010101010101ULL) >> 56); };
  sqlite3_int64 length = n;
  const auto count = [&](std::uint64_t w) {
    length -= marked(w & ~(w << 1) & kHighBits);
    if (utf16) length += marked(w & (w << 1) & (w << 2) & (w << 3) & kHighBits);
  };
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w = 0;
    std::memcpy(&w, p + i, sizeof w);
    count(w);
  }
  if (i < n) {
    // The last bytes filled up with zeros, which count for nothing.
    std::uint64_t w = 0;
    std::memcpy(&w, p + i, static_cast<std::size_t>(n - i));
    count(w);
  }
  sqlite3_result_int64(ctx, length);
}

}  // namespace

void registerAggregates(sqlite3* db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  sqlite3_create_function(db, "SUM", 1, flags, nullptr, nullptr, sumStep, sumFinal);
  sqlite3_create_function(db, "MIN", 1, flags, nullptr, nullptr, extremeStep<-1>, extremeFinal);
  sqlite3_create_function(db, "MAX", 1, flags, nullptr, nullptr, extremeStep<1>, extremeFinal);
  sqlite3_create_function(db, "DB2_AGGREGATES", 2, flags, nullptr, nullptr, sharedStep, sharedFinal);
  sqlite3_create_function(db, "DB2_COUNT_OF", 1, flags, nullptr, sharedPart<kCountPart>, nullptr, nullptr);
  sqlite3_create_function(db, "DB2_SUM_OF", 1, flags, nullptr, sharedPart<kSumPart>, nullptr, nullptr);
  sqlite3_create_function(db, "DB2_MIN_OF", 1, flags, nullptr, sharedPart<kMinPart>, nullptr, nullptr);
  sqlite3_create_function(db, "DB2_MAX_OF", 1, flags, nullptr, sharedPart<kMaxPart>, nullptr, nullptr);
  for (const char* name : {"CHARACTER_LENGTH", "CHAR_LENGTH"}) {
    sqlite3_create_function(db, name, 1, flags, nullptr, characterLength, nullptr, nullptr);
    sqlite3_create_function(db, name, 2, flags, nullptr, characterLength, nullptr, nullptr);
  }
}

}  // namespace db2standin
