/*
 * Turns spreadsheet serial numbers into date and time text. ReadNumber parses the value.
 * SpreadsheetSerialToText splits it into whole days and a fraction rounded to milliseconds.
 * SpreadsheetDayToDate maps the day count to a civil date by inverting DaysFromCivil, shifted by
 * kSerialEpoch. Values below 1 produce only a time of day.
 */
#include "values/spreadsheet_date.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "values/value_text.h"
#include "platform/error.h"

namespace tessaport {

namespace {

constexpr long long kMillisecondsPerDay = 86400000LL;

// Days since 1970-01-01 of a civil date (proleptic Gregorian calendar).
constexpr long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March 1, so a leap day is the last day of its year; January and
    // February belong to the previous year.
    y -= m <= 2 ? 1 : 0;
    // era is a 400-year cycle, and the adjustment floors the division for negative years.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of a March-based year: March gives 0, April gives (153+2)/5 = 31.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Subtracting 719468 makes 1970-01-01 day 0: for it, era 4 and doe 135080 sum to 719468.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The epoch is -25569, so serial day 25569 is 1970-01-01.
constexpr long long kSerialEpoch = DaysFromCivil(1899, 12, 30);

double ReadNumber(std::string_view text) {
    text = TrimmedView(text);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Unreadable text, trailing characters, NaN or infinity all read as 0, which then prints as
    // "00:00:00".
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return 0;
    return value;
}

}  // namespace

TCivilDate SpreadsheetDayToDate(long long serialDay) {
    // Shifts to the count used by the civil algorithm, whose day 0 is 0000-03-01.
    const long long z = serialDay + kSerialEpoch + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // Turns the March-based month back into 1–12; January and February move into the next year.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const long long y = static_cast<long long>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
    return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

std::string SpreadsheetSerialToText(std::string_view value) {
    const double x = ReadNumber(value);
    double wholeDays = std::floor(x);
    // Rounding can reach a full day: x = 1.9999999999 gives 86400000 ms, which the next step
    // carries into day 2 at 00:00:00.
    long long ms = std::llround((x - wholeDays) * static_cast<double>(kMillisecondsPerDay));
    if (ms >= kMillisecondsPerDay) {
        ms -= kMillisecondsPerDay;
        wholeDays += 1;
    }
    const long long seconds = ms / 1000;
    char text[40];
    // Negative values land here too; their fraction's absolute value is used, so -0.25 gives
    // "06:00:00".
    if (x < 1) {
        // The time of day of the fraction alone, whatever the sign.
        long long timeMs = std::llround(std::fabs(x - std::trunc(x)) * static_cast<double>(kMillisecondsPerDay));
        if (timeMs >= kMillisecondsPerDay) timeMs = 0;
        const long long s = timeMs / 1000;
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
        return text;
    }
    // Checked after the rounding carry, so a value that rounds past 9999-12-31 is rejected.
    if (wholeDays > static_cast<double>(kLastSpreadsheetDay)) {
        throw TError("Invalid spreadsheet date: " + std::string(value) + " is beyond 9999-12-31");
    }
    const TCivilDate date = SpreadsheetDayToDate(static_cast<long long>(wholeDays));
    // The time is shown whenever the text contains ".", even for a zero fraction: "45000.0" prints
    // "00:00:00" after the date.
    if (value.find('.') != std::string_view::npos) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02lld:%02lld:%02lld", date.year, date.month, date.day,
                      seconds / 3600, seconds / 60 % 60, seconds % 60);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    }
    return text;
}

}  // namespace tessaport
