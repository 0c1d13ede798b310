#pragma once

namespace tessaport {

// The room DoubleText needs: a sign, 17 digits, a point and an exponent, or
// "0." and up to 4 zeros before 17 digits.
inline constexpr int kDoubleTextSize = 32;

// Writes the text std::to_chars(first, last, value) writes (the shortest
// text that reads back as the value, fixed or scientific whichever is
// shorter) and returns its end. Values with a short decimal form, as most
// stored amounts and measures have, are written without to_chars' search.
char* DoubleText(char* first, double value);

}  // namespace tessaport
