/*
 * Checks that DoubleText writes exactly the shortest round-trip text that std::to_chars writes for
 * a double. The values are hand-picked edges (signed zeros, infinities, NaN, limits, powers of two
 * whose lower neighbour is closer) plus 800000 generated values. Each of the 200000 rounds adds a
 * short decimal at some scale, its neighbour toward zero, the negated upward neighbour, and a
 * double of random bits.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "values/double_text.h"

namespace tessaport {
namespace {

// DoubleText must write exactly what libstdc++'s std::to_chars writes.
std::string Expected(double value) {
    char buffer[64];
    // to_chars with no format or precision gives the shortest text that reads back to the same
    // double. Its ptr marks the end of the written text.
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string Written(double value) {
    char buffer[kDoubleTextSize];
    // The returned value marks the end of the text inside the kDoubleTextSize buffer.
    return std::string(buffer, DoubleText(buffer, value));
}

double FromBits(uint64_t bits) {
    double value = 0;
    // memcpy reinterprets the 64 bits as a double without breaking aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(DoubleTextTest, WritesWhatToCharsWrites) {
    std::vector<double> values = {
        0.0, -0.0, 1.0, -1.0, 0.1, 0.3, 2.0 / 3, 64.095, 93351.69, -12.5, 1e-7, 0.001, 0.0001, 0.00012, 0.0012,
        10000.0, 100000.0, 123000.0, 123456789012345.0, 1125899906842623.0, 1125899906842624.0,
        1125899906842625.0, 9007199254740993.0, 1e15, 1e16, 1e17, 1e21, 1e22, 1.7976931348623157e308,
        5e-324, 2.2250738585072014e-308, 0.1 + 0.2, 1.0 - 1e-16, 999999999999999.9, 0.999999999999999,
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
        // The smallest mantissa of an exponent: its lower neighbour is closer.
        FromBits(0x4010000000000000), FromBits(0x4330000000000000), FromBits(0x3FF0000000000001),
        FromBits(0x3FEFFFFFFFFFFFFF),
    };
    // Decimals of 1 to 17 digits at every scale the short path takes, their
    // neighbours, and doubles of any bits.
    std::mt19937_64 random(26);
    for (int i = 0; i < 200000; ++i) {
        const int digits = 1 + static_cast<int>(random() % 17);
        // units lies below 10^digits, so it has at most `digits` decimal digits. The scale of
        // 0..19 then places the decimal point.
        const uint64_t units = random() % static_cast<uint64_t>(std::pow(10.0, digits));
        const int scale = static_cast<int>(random() % 20);
        const double value = static_cast<double>(units) / std::pow(10.0, scale);
        values.push_back(value);
        values.push_back(std::nextafter(value, 0.0));
        // The neighbour toward 1e300 is negated, so negative values are covered too.
        values.push_back(-std::nextafter(value, 1e300));
        // Random bits also reach subnormals, infinities and NaNs.
        values.push_back(FromBits(random()));
    }
    size_t differences = 0;
    for (double value : values) {
        const std::string expected = Expected(value);
        const std::string written = Written(value);
        // Every difference is counted, but only the first ten are reported.
        if (written != expected && ++differences <= 10) ADD_FAILURE() << expected << " written as " << written;
    }
    EXPECT_EQ(differences, 0u);
}

}  // namespace
}  // namespace tessaport
