#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaport {

// The compiler's 128-bit integer: 38 decimal digits.
__extension__ typedef __int128 TInt128;

// A decimal number held exactly: an integer count of units of 10^-scale.
// Enough for the sums a verification compares: DB2 DECIMAL has at most 31
// digits, and 38 digits leave room for adding millions of them. Results that
// would need more digits make the number invalid rather than inexact.
class TExactDecimal {
public:
    TExactDecimal() = default;

    // "-12.50", "+7", ".5", "1.23456789012346e+24", "1E-3"; blanks around
    // are allowed. nullopt for anything else or for more digits than fit.
    static std::optional<TExactDecimal> Parse(std::string_view text);
    // The shortest decimal text that reads back as the same double: what a
    // stored floating-point value means. nullopt for infinities and NaN.
    static std::optional<TExactDecimal> FromDouble(double value);

    // False when an addition overflowed.
    bool Valid() const { return valid_; }
    void Add(const TExactDecimal& other);
    // -1, 0 or 1; both must be valid.
    int Compare(const TExactDecimal& other) const;
    bool operator==(const TExactDecimal& other) const { return Compare(other) == 0; }
    // The plain notation without trailing fraction zeros: "-12.5", "0".
    std::string ToString() const;
    // Significant digits (without leading and trailing zeros); 0 for zero.
    int SignificantDigits() const;

private:
    // Brings both to the larger scale; false when that overflows.
    static bool Align(TInt128& a, int& scaleA, TInt128& b, int& scaleB);

    TInt128 units_ = 0;
    int scale_ = 0;
    bool valid_ = true;
};

}  // namespace tessaport
