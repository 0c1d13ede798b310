#pragma once

#include <array>
#include <string>

namespace tessaport {

// The facts of a C-library locale that number and date handling need.
struct TLocaleInfo {
    std::string name;              // the locale that was used ("C" after a fallback)
    std::string decimalSeparator;  // of numbers (LC_NUMERIC), such as "." or ","
    std::string thousandSeparator; // may be empty
    std::string amWord;            // the day-half words of 12-hour times (LC_TIME); may be empty
    std::string pmWord;
    std::array<std::string, 12> shortMonthNames;  // January first
    std::array<std::string, 12> longMonthNames;

    // The first byte of the decimal separator, "." when it is empty.
    char DecimalSeparatorChar() const { return decimalSeparator.empty() ? '.' : decimalSeparator.front(); }
};

// The facts of a named locale; an empty name means the user's locale as the
// environment sets it (LC_ALL, then LC_NUMERIC / LC_TIME, then LANG). A
// locale that is not installed falls back to "C".
TLocaleInfo LocaleInfoFor(const std::string& localeName);

// The user's locale facts, read once on first use.
const TLocaleInfo& SystemLocaleInfo();

}  // namespace tessaport
