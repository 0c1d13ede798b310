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

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace db2standin {

namespace {

// 38 decimal digits; the compiler's 128-bit integers, spelt once.
__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

constexpr int kMaxDigits = 38;

Int128 tenTo(int n) {
  Int128 r = 1;
  while (n-- > 0) r *= 10;
  return r;
}

// 10^0 .. 10^38, for raising a scale in one multiplication.
const Int128* powersOfTen() {
  static const auto table = [] {
    std::array<Int128, kMaxDigits + 1> t{};
    for (int i = 0; i <= kMaxDigits; ++i) t[static_cast<std::size_t>(i)] = tenTo(i);
    return t;
  }();
  return table.data();
}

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
    d.units *= tenTo(-d.scale);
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
  const Int128 limit = powersOfTen()[kMaxDigits - by];
  if (d.units >= limit || d.units <= -limit) return false;
  d.units *= powersOfTen()[by];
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

// The number a stored value stands for: an integer, a double, or a DECIMAL
// kept as the bytes of its text. Text values are not numbers here.
std::optional<Decimal> numberOf(sqlite3_value* v) {
  char buf[64];
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
      const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(sqlite3_value_int64(v))).ptr;
      return parseDecimal({buf, static_cast<std::size_t>(end - buf)});
    }
    case SQLITE_FLOAT: {
      const auto r = std::to_chars(buf, buf + sizeof buf, sqlite3_value_double(v));
      if (r.ec != std::errc()) return std::nullopt;
      return parseDecimal({buf, static_cast<std::size_t>(r.ptr - buf)});
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
      return parseDecimal({p != nullptr ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v))});
    }
    default:
      return std::nullopt;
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
};

// SQLite's aggregate memory is aligned for 8 bytes only, and the state holds
// a 128-bit integer: it lives at the first 16-byte boundary inside a block
// that is large enough for that. With bytes == 0 only an existing block is
// found (nullptr when no row was added).
SumState* sumStateOf(sqlite3_context* ctx, int bytes) {
  void* raw = sqlite3_aggregate_context(ctx, bytes);
  if (raw == nullptr) return nullptr;
  const auto address = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (address + alignof(SumState) - 1) & ~(std::uintptr_t{alignof(SumState)} - 1);
  return reinterpret_cast<SumState*>(aligned);
}

constexpr int kSumStateBytes = static_cast<int>(sizeof(SumState) + alignof(SumState));

bool addDecimal(sqlite3_context* ctx, SumState& s, Decimal add) {
  if (!align(s.rest, add) || (s.rest.units += add.units) >= tenTo(kMaxDigits) || s.rest.units <= -tenTo(kMaxDigits)) {
    s.failed = true;
    sqlite3_result_error(ctx, "Arithmetic overflow in SUM (SQLSTATE 22003)", -1);
    return false;
  }
  s.anyDecimal = true;
  return true;
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL) return;
  SumState* s = sumStateOf(ctx, kSumStateBytes);
  if (s == nullptr || s->failed) return;
  s->any = true;
  if (type == SQLITE_INTEGER) {
    const long long value = sqlite3_value_int64(argv[0]);
    long long total = 0;
    if (__builtin_add_overflow(s->integers, value, &total)) {
      addDecimal(ctx, *s, Decimal{value, 0});
      return;
    }
    s->integers = total;
    return;
  }
  const std::optional<Decimal> value = numberOf(argv[0]);
  if (!value) {
    s->failed = true;
    sqlite3_result_error(ctx, "SUM of a value that is not a number (SQLSTATE 22018)", -1);
    return;
  }
  addDecimal(ctx, *s, *value);
}

void sumFinal(sqlite3_context* ctx) {
  SumState* s = sumStateOf(ctx, 0);
  if (s == nullptr || !s->any) return sqlite3_result_null(ctx);
  if (s->failed) return;
  if (!s->anyDecimal) return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(s->integers));
  if (!addDecimal(ctx, *s, Decimal{s->integers, 0})) return;
  const std::string text = decimalText(s->rest);
  sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// SQLite's order of the storage classes: numbers, then text, then blobs.
int storageRank(sqlite3_value* v, bool number) {
  if (number) return 0;
  return sqlite3_value_type(v) == SQLITE_TEXT ? 1 : 2;
}

int compareValues(sqlite3_value* a, sqlite3_value* b) {
  const int ta = sqlite3_value_type(a);
  const int tb = sqlite3_value_type(b);
  // Plain numbers compare as SQLite compares them.
  if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
    const auto x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if ((ta == SQLITE_INTEGER || ta == SQLITE_FLOAT) && (tb == SQLITE_INTEGER || tb == SQLITE_FLOAT)) {
    const long double x = ta == SQLITE_INTEGER ? static_cast<long double>(sqlite3_value_int64(a)) : sqlite3_value_double(a);
    const long double y = tb == SQLITE_INTEGER ? static_cast<long double>(sqlite3_value_int64(b)) : sqlite3_value_double(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (ta == SQLITE_TEXT && tb == SQLITE_TEXT) {
    const int c = std::string_view(reinterpret_cast<const char*>(sqlite3_value_text(a)), static_cast<std::size_t>(sqlite3_value_bytes(a)))
                      .compare(std::string_view(reinterpret_cast<const char*>(sqlite3_value_text(b)), static_cast<std::size_t>(sqlite3_value_bytes(b))));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  std::optional<Decimal> x = numberOf(a);
  std::optional<Decimal> y = numberOf(b);
  const int ra = storageRank(a, x.has_value());
  const int rb = storageRank(b, y.has_value());
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra == 0) {
    if (align(*x, *y)) return x->units < y->units ? -1 : (x->units > y->units ? 1 : 0);
    const double dx = sqlite3_value_double(a), dy = sqlite3_value_double(b);
    return dx < dy ? -1 : (dx > dy ? 1 : 0);
  }
  const int na = sqlite3_value_bytes(a), nb = sqlite3_value_bytes(b);
  const int c = std::string_view(static_cast<const char*>(sqlite3_value_blob(a)), static_cast<std::size_t>(na))
                    .compare(std::string_view(static_cast<const char*>(sqlite3_value_blob(b)), static_cast<std::size_t>(nb)));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

struct ExtremeState {
  sqlite3_value* best;
};

template <int wanted>
void extremeStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  auto* s = static_cast<ExtremeState*>(sqlite3_aggregate_context(ctx, sizeof(ExtremeState)));
  if (s == nullptr) return;
  if (s->best == nullptr || compareValues(argv[0], s->best) == wanted) {
    sqlite3_value_free(s->best);
    s->best = sqlite3_value_dup(argv[0]);
  }
}

void extremeFinal(sqlite3_context* ctx) {
  auto* s = static_cast<ExtremeState*>(sqlite3_aggregate_context(ctx, 0));
  if (s == nullptr || s->best == nullptr) return sqlite3_result_null(ctx);
  sqlite3_result_value(ctx, s->best);
  sqlite3_value_free(s->best);
  s->best = nullptr;
}

// CHARACTER_LENGTH(x[, unit]) and CHAR_LENGTH: CODEUNITS32 (the default for
// character strings) counts characters, CODEUNITS16 UTF-16 code units and
// OCTETS bytes ("CHARACTER_LENGTH scalar function",
// https://www.ibm.com/docs/en/db2/11.5?topic=functions-character-length).
void characterLength(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const auto* p = reinterpret_cast<const unsigned char*>(sqlite3_value_text(argv[0]));
  const int n = sqlite3_value_bytes(argv[0]);
  std::string unit = "CODEUNITS32";
  if (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_TEXT)
    unit = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  sqlite3_int64 length = 0;
  if (unit == "OCTETS") {
    length = n;
  } else {
    for (int i = 0; i < n; ++i) {
      if ((p[i] & 0xC0) == 0x80) continue;
      length += (unit == "CODEUNITS16" && p[i] >= 0xF0) ? 2 : 1;
    }
  }
  sqlite3_result_int64(ctx, length);
}

}  // namespace

void registerAggregates(sqlite3* db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  sqlite3_create_function(db, "SUM", 1, flags, nullptr, nullptr, sumStep, sumFinal);
  sqlite3_create_function(db, "MIN", 1, flags, nullptr, nullptr, extremeStep<-1>, extremeFinal);
  sqlite3_create_function(db, "MAX", 1, flags, nullptr, nullptr, extremeStep<1>, extremeFinal);
  for (const char* name : {"CHARACTER_LENGTH", "CHAR_LENGTH"}) {
    sqlite3_create_function(db, name, 1, flags, nullptr, characterLength, nullptr, nullptr);
    sqlite3_create_function(db, name, 2, flags, nullptr, characterLength, nullptr, nullptr);
  }
}

}  // namespace db2standin
