#include "values/double_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>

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
    // The fewest fraction digits s whose integer u = |value| * 10^s reads back
    // as the same double (u / 10^s == |value|: both operands exact, one
    // correctly rounded division, as reading the text rounds). Below 2^50 the
    // numbers of one scale lie more than a double's spacing apart, so u is
    // the only candidate of its scale, and no other text that reads back has
    // fewer significant digits: these are to_chars' digits.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                         1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
    static constexpr double kExactLimit = 1125899906842624.0;  // 2^50
    const double magnitude = std::fabs(value);
    if (magnitude != 0) {
        for (int scale = 0; scale < static_cast<int>(std::size(kPowers)); ++scale) {
            const double power = kPowers[scale];
            const double scaled = magnitude * power;
            if (!(scaled < kExactLimit)) break;  // also NaN and infinity
            const double units = std::nearbyint(scaled);
            if (units / power != magnitude) continue;
            const auto digits = static_cast<uint64_t>(units);
            const auto unit = static_cast<uint64_t>(power);  // 10^17 and below are exact doubles
            const uint64_t whole = digits / unit;
            const uint64_t fraction = digits % unit;
            // to_chars writes the fixed form unless the scientific one is
            // shorter: d.ddde+XX for more than one significant digit, de+XX
            // for one, the exponent in two digits at least.
            const int wholeDigits = DigitCount(whole);
            const int fixedLength = wholeDigits + (scale > 0 ? 1 + scale : 0);
            int significant = DigitCount(digits);
            if (scale == 0)
                for (uint64_t rest = digits; rest % 10 == 0; rest /= 10) --significant;
            const int scientificLength = (significant > 1 ? significant + 1 : 1) + 4;  // |exponent| < 100 here
            if (fixedLength > scientificLength) break;
            char* out = first;
            if (std::signbit(value)) *out++ = '-';
            out = std::to_chars(out, out + 20, whole).ptr;
            if (scale > 0) {
                *out++ = '.';
                uint64_t rest = fraction;
                for (int i = scale - 1; i >= 0; --i) {
                    out[i] = static_cast<char>('0' + rest % 10);
                    rest /= 10;
                }
                out += scale;
            }
            return out;
        }
    }
    return std::to_chars(first, first + kDoubleTextSize, value).ptr;
}

}  // namespace tessaport
