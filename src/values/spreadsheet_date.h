#pragma once

#include <string>
#include <string_view>

namespace tessaport {

// Spreadsheet serial numbers: whole days since 1899-12-30, the fraction
// being the time of day (rounded to the millisecond, shown to the second).

// The text of a serial number: read with a full stop as decimal separator
// (0 when it cannot be read); below 1 the time of day of the fraction as
// "hh:nn:ss"; otherwise, when the text holds ".", the date and time as
// "yyyy-mm-dd hh:nn:ss", else the date as "yyyy-mm-dd". A serial number
// beyond 9999-12-31 raises TError.
std::string SpreadsheetSerialToText(std::string_view value);

// The civil date of a serial day (1899-12-30 is day 0).
struct TCivilDate {
    int year;
    int month;
    int day;
};
TCivilDate SpreadsheetDayToDate(long long serialDay);

// The last serial day that is a date: 9999-12-31.
inline constexpr long long kLastSpreadsheetDay = 2958465;

}  // namespace tessaport
