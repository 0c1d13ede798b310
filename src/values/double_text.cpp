/*
 * Writes a double as std::to_chars' shortest round-trip text, taking a faster route when
 * ShortDecimal gives integer units and a decimal scale. In that case it compares the lengths of
 * the fixed and scientific forms and writes the fixed form by hand when it is not longer. Every
 * other case goes to to_chars.
 */
#include "values/double_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "values/short_decimal.h"

namespace tessaport {

namespace {

int DigitCount(uint64_t value) {
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace

char* DoubleText(char* first, double value) {
    if (value != 0) {
        if (const std::optional<TShortDecimal> decimal = ShortDecimal(value)) {
            // The magnitude of the units; the sign is written separately from signbit.
            const auto digits = static_cast<uint64_t>(decimal->units < 0 ? -decimal->units : decimal->units);
            const int scale = decimal->scale;
            uint64_t unit = 1;  // 10^scale, at most 10^17
            for (int i = 0; i < scale; ++i) unit *= 10;
            const uint64_t whole = digits / unit;
            const uint64_t fraction = digits % unit;
            // to_chars writes the fixed form unless the scientific one is
            // shorter: d.ddde+XX for more than one significant digit, de+XX
            // for one, the exponent in two digits at least.
            const int wholeDigits = DigitCount(whole);
            const int fixedLength = wholeDigits + (scale > 0 ? 1 + scale : 0);
            int significant = DigitCount(digits);
            // Trailing zeros of an integer are not significant in scientific form. 1200000 has 2
            // significant digits, so "1.2e+06" is 7 characters, the same as the fixed form, and
            // fixed is written; 12000000 (fixed length 8) goes to to_chars.
            if (scale == 0)
                for (uint64_t rest = digits; rest % 10 == 0; rest /= 10) --significant;
            const int scientificLength = (significant > 1 ? significant + 1 : 1) + 4;  // |exponent| < 100 here
            if (fixedLength <= scientificLength) {
                char* out = first;
                if (std::signbit(value)) *out++ = '-';
                out = std::to_chars(out, out + 20, whole).ptr;
                if (scale > 0) {
                    *out++ = '.';
                    uint64_t rest = fraction;
                    // Fraction digits are written right to left, so leading zeros stay: scale 3
                    // and fraction 5 give ".005".
                    for (int i = scale - 1; i >= 0; --i) {
                        out[i] = static_cast<char>('0' + rest % 10);
                        rest /= 10;
                    }
                    out += scale;
                }
                return out;
            }
        }
    }
    // Reached for zero, for values without a short decimal form, and for values whose scientific
    // form is shorter.
    return std::to_chars(first, first + kDoubleTextSize, value).ptr;
}

}  // namespace tessaport
