/*
 * Holds decimals exactly as a signed 128-bit count of units of 10^-scale, plus a validity flag.
 * Parse reads text into units and scale, and FromDouble reaches the same form through ShortDecimal
 * or the shortest to_chars text. Add and Compare first bring both operands to one scale with
 * Align. Results beyond 38 digits make Parse return nullopt and make Add clear valid_. ToString
 * drops trailing fraction zeros before printing.
 */
#include "values/exact_decimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "values/short_decimal.h"

namespace tessaport {

namespace {

__extension__ typedef unsigned __int128 TUInt128;
// 10^38 is below the largest signed 128-bit value, about 1.7e38.
constexpr int kMaxDigits = 38;

TInt128 PowerOfTen(int exponent) {
    TInt128 result = 1;
    for (int i = 0; i < exponent; ++i) result *= 10;
    return result;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::optional<TExactDecimal> TExactDecimal::Parse(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    TInt128 units = 0;
    int digits = 0;
    int scale = 0;
    bool anyDigit = false;
    bool inFraction = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !inFraction) {
            inFraction = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        anyDigit = true;
        // Leading zeros add no digits, but in the fraction they raise the scale: "0.05" gives
        // units 5 and scale 2.
        if (units == 0 && c == '0') {
            if (inFraction) ++scale;
            continue;
        }
        // Every digit after the first nonzero one counts, trailing zeros included, so a 1 followed
        // by 38 zeros fails.
        if (++digits > kMaxDigits) return std::nullopt;
        units = units * 10 + (c - '0');
        if (inFraction) ++scale;
    }
    // Text such as "." or "-" has no digit. A second '.' stops the loop and is then rejected by
    // the end-of-text check.
    if (!anyDigit) return std::nullopt;
    int exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const char* begin = text.data() + i;
        // from_chars accepts '-' but not '+', so a plus sign is skipped. An empty exponent ("1e",
        // "1e+") makes from_chars fail.
        if (i < text.size() && text[i] == '+') ++begin;
        const auto [end, error] = std::from_chars(begin, text.data() + text.size(), exponent);
        if (error != std::errc() || end == begin) return std::nullopt;
        i = static_cast<size_t>(end - text.data());
    }
    if (i != text.size()) return std::nullopt;
    // "1.5E3" gives units 15 and scale 1-3 = -2, then units 1500 and scale 0. "1E-3" gives units 1
    // and scale 3.
    scale -= exponent;
    if (scale < 0) {
        // digits - scale is the digit count after the multiplication below.
        if (digits - scale > kMaxDigits) return std::nullopt;
        units *= PowerOfTen(-scale);
        scale = 0;
    } else if (scale > 2 * kMaxDigits) {
        return std::nullopt;
    }
    TExactDecimal result;
    result.units_ = negative ? -units : units;
    result.scale_ = scale;
    return result;
}

// The to_chars text of an infinity or NaN has no digits, so Parse returns nullopt for it.
std::optional<TExactDecimal> TExactDecimal::FromDouble(double value) {
    // Most stored values have a short decimal form; anything else takes the
    // long way.
    if (const std::optional<TShortDecimal> decimal = ShortDecimal(value)) {
        TExactDecimal result;
        result.units_ = static_cast<TInt128>(decimal->units);
        result.scale_ = decimal->scale;
        return result;
    }
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return std::nullopt;
    return Parse(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

bool TExactDecimal::Align(TInt128& a, int& scaleA, TInt128& b, int& scaleB) {
    // Powers 10^0 to 10^38, built once.
    static const auto powers = [] {
        std::array<TInt128, kMaxDigits + 1> table{};
        for (int i = 0; i <= kMaxDigits; ++i) table[static_cast<size_t>(i)] = PowerOfTen(i);
        return table;
    }();
    // One multiplication raises the smaller scale.
    auto raise = [](TInt128& units, int& scale, int to) {
        const int by = to - scale;
        if (by <= 0) return true;
        if (by > kMaxDigits) return false;
        // |units| × 10^by stays below 10^38 only when |units| < 10^(38-by); for by = 2 the limit
        // is 10^36.
        const TInt128 limit = powers[static_cast<size_t>(kMaxDigits - by)];
        if (units >= limit || units <= -limit) return false;
        units *= powers[static_cast<size_t>(by)];
        scale = to;
        return true;
    };
    // Only the operand with the smaller scale has by > 0, so at most one of the two calls changes
    // anything.
    return raise(a, scaleA, scaleB) && raise(b, scaleB, scaleA);
}

void TExactDecimal::Add(const TExactDecimal& other) {
    if (!valid_ || !other.valid_) {
        valid_ = false;
        return;
    }
    TInt128 b = other.units_;
    int scaleB = other.scale_;
    if (!Align(units_, scale_, b, scaleB)) {
        valid_ = false;
        return;
    }
    // A sum of 10^38 or more in magnitude needs more than 38 digits and marks the number invalid.
    static const TInt128 kLimit = PowerOfTen(kMaxDigits);
    units_ += b;
    if (units_ >= kLimit || units_ <= -kLimit) valid_ = false;
}

int TExactDecimal::Compare(const TExactDecimal& other) const {
    TInt128 a = units_;
    int scaleA = scale_;
    TInt128 b = other.units_;
    int scaleB = other.scale_;
    // Compare ignores valid_.
    if (!Align(a, scaleA, b, scaleB)) {
        // One of them has far more fraction digits: compare by sign, then
        // by the whole parts.
        const TInt128 wholeA = units_ / PowerOfTen(scale_ > kMaxDigits ? kMaxDigits : scale_);
        const TInt128 wholeB = other.units_ / PowerOfTen(other.scale_ > kMaxDigits ? kMaxDigits : other.scale_);
        if (wholeA != wholeB) return wholeA < wholeB ? -1 : 1;
        // When the whole parts are equal, the values are ordered only by whether each is positive.
        return (units_ > 0) - (other.units_ > 0);
    }
    return a < b ? -1 : (a > b ? 1 : 0);
}

std::string TExactDecimal::ToString() const {
    if (!valid_) return "overflow";
    TInt128 units = units_;
    int scale = scale_;
    // units 1250 with scale 2 becomes 125 with scale 1, printed "12.5".
    while (scale > 0 && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    const bool negative = units < 0;
    TUInt128 magnitude = negative ? static_cast<TUInt128>(-units) : static_cast<TUInt128>(units);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (scale > 0) {
        // Digits are padded on the left to scale + 1 places: units 5 with scale 3 becomes "0005",
        // then "0.005".
        if (static_cast<int>(digits.size()) <= scale) digits.insert(0, static_cast<size_t>(scale) + 1 - digits.size(), '0');
        digits.insert(digits.size() - static_cast<size_t>(scale), 1, '.');
    }
    return negative ? "-" + digits : digits;
}

// 1200 reduces to 12 (2 digits); 0.050, held as units 50 with scale 3, reduces to 5 (1 digit).
int TExactDecimal::SignificantDigits() const {
    TInt128 units = units_ < 0 ? -units_ : units_;
    if (units == 0) return 0;
    while (units % 10 == 0) units /= 10;
    int count = 0;
    for (; units != 0; units /= 10) ++count;
    return count;
}

}  // namespace tessaport
