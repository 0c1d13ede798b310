#pragma once

#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>

namespace tessaport {

// A double as units / 10^scale.
struct TShortDecimal {
    int64_t units = 0;
    int scale = 0;
};

// The decimal most stored values have (amounts, measures), found without
// writing the double out: the fewest fraction digits s whose integer
// u = value * 10^s reads back as the same double (u / 10^s == value: both
// operands exact, one correctly rounded division, as reading the text
// rounds). Below 2^50 the numbers of one scale lie more than a double's
// spacing apart, so u is the only candidate of its scale and no other text
// that reads back has fewer significant digits: these are the digits of the
// shortest text, the one std::to_chars writes. Empty for any other value
// (NaN and infinity included).
inline std::optional<TShortDecimal> ShortDecimal(double value) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                         1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
    static constexpr double kExactLimit = 1125899906842624.0;  // 2^50
    for (int scale = 0; scale < static_cast<int>(std::size(kPowers)); ++scale) {
        const double power = kPowers[scale];
        const double scaled = value * power;
        if (!(std::fabs(scaled) < kExactLimit)) break;
        const double units = std::nearbyint(scaled);
        if (units / power == value) return TShortDecimal{static_cast<int64_t>(units), scale};
    }
    return std::nullopt;
}

}  // namespace tessaport
