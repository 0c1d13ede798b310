// Every date notation read back against the C library: random date-times
// (and the edges: leap days, midnight, 23:59:59, the first and the last
// year the notation holds) written with strftime in the notation, converted,
// and compared with strftime's own canonical text; SQLite's date functions
// must read each result. Month and day names in English and in German.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <locale.h>
#include <random>
#include <string>

#include "values/sqlite_date_format_parser.h"
#include "support/temp_dir.h"

namespace tessaport {
namespace {

// What a converted value holds.
enum class TPrecision { Date, Month, Minutes, Seconds, Time };

// One row of the table below: the format name handed to the parser, the strftime pattern that
// writes a sample value, what the canonical result keeps, the number of random digits put in place
// of "@", and whether the year is written with two digits.
struct TNotation {
    const char* name;
    const char* written;  // strftime format; "@" stands for the fraction digits
    TPrecision precision;
    int fractionDigits = 0;
    // A two-digit year limits RoundTrip to the years 1969..2068.
    bool twoDigitYear = false;
};

using enum TPrecision;

// The notations and how each one is written; the spreadsheet serial
// numbers are made apart.
const TNotation kNotations[] = {
    {"dd/mon/yyyy:hh24:mi:ss TZR", "%d/%b/%Y:%H:%M:%S %z", Seconds},
    {"mon dd yyyy hh:miAM", "%b %d %Y %I:%M%p", Minutes},
    {"mm/dd/yyyy", "%m/%d/%Y", Date},
    {"yyyy.mm.dd", "%Y.%m.%d", Date},
    {"dd/mm/yyyy", "%d/%m/%Y", Date},
    {"dd.mm.yyyy", "%d.%m.%Y", Date},
    {"dd-mm-yyyy", "%d-%m-%Y", Date},
    {"dd mon yyyy", "%d %b %Y", Date},
    {"mon dd, yyyy", "%b %d, %Y", Date},
    {"hh24:mi:ss", "%H:%M:%S", Time},
    {"mon dd yyyy hh:mi:ss:fffAM", "%b %d %Y %I:%M:%S:@%p", Seconds, 3},
    {"mm-dd-yyyy", "%m-%d-%Y", Date},
    {"yyyy/mm/dd", "%Y/%m/%d", Date},
    {"yyyymmdd", "%Y%m%d", Date},
    {"yyyymmddhh24miss", "%Y%m%d%H%M%S", Seconds},
    {"dd mon yyyy hh24:mi:ss:fff", "%d %b %Y %H:%M:%S:@", Seconds, 3},
    {"hh24:mi:ss:fff", "%H:%M:%S:@", Time, 3},
    {"hh24:mi:ss AM", "%I:%M:%S %p", Time},
    {"yyyy-mm-dd hh24:mi:ss", "%Y-%m-%d %H:%M:%S", Seconds},
    {"yyyy-mm-dd hh24:mi", "%Y-%m-%d %H:%M", Minutes},
    {"yyyymmdd hh24:mi:ss", "%Y%m%d %H:%M:%S", Seconds},
    {"yyyy-mm-dd hh24:mi:ss.f", "%Y-%m-%d %H:%M:%S.@", Seconds, 1},
    {"yyyy-mm-dd hh24:mi:ss.ff", "%Y-%m-%d %H:%M:%S.@", Seconds, 2},
    {"yyyy-mm-dd hh24:mi:ss.fff", "%Y-%m-%d %H:%M:%S.@", Seconds, 3},
    {"yyyy-mm-ddThh24:mi:ss.fff", "%Y-%m-%dT%H:%M:%S.@", Seconds, 3},
    {"yyyy.mm.dd hh24:mi:ss.fff", "%Y.%m.%d %H:%M:%S.@", Seconds, 3},
    {"yyyy mm dd hh24:mi:ss", "%Y %m %d %H:%M:%S", Seconds},
    {"mm/dd/yy", "%m/%d/%y", Date, 0, true},
    {"yy.mm.dd", "%y.%m.%d", Date, 0, true},
    {"dd/mm/yy", "%d/%m/%y", Date, 0, true},
    {"dd.mm.yy", "%d.%m.%y", Date, 0, true},
    {"dd-mm-yy", "%d-%m-%y", Date, 0, true},
    {"dd mon yy", "%d %b %y", Date, 0, true},
    {"mon dd, yy", "%b %d, %y", Date, 0, true},
    {"mm-dd-yy", "%m-%d-%y", Date, 0, true},
    {"yy/mm/dd", "%y/%m/%d", Date, 0, true},
    {"yymmdd", "%y%m%d", Date, 0, true},
    {"yyyymm", "%Y%m", Month},
    {"yyyy-mm", "%Y-%m", Month},
    {"mm/dd/yy hh:mi:ss AM", "%m/%d/%y %I:%M:%S %p", Seconds, 0, true},
    {"yyyy-mm-dd", "%Y-%m-%d", Date},
    {"dd/mm/yyyy hh24:mi:ss", "%d/%m/%Y %H:%M:%S", Seconds},
    {"mm.dd.yyyy hh24.mi.ss", "%m.%d.%Y %H.%M.%S", Seconds},
    {"yyyy/mm/dd hh24:mi", "%Y/%m/%d %H:%M", Minutes},
    {"dd/mm/yyyy hh24:mi", "%d/%m/%Y %H:%M", Minutes},
    {"dd-mon-yy", "%d-%b-%y", Date, 0, true},
    {"yyyy/mm/dd AM hh:mi:ss", "%Y/%m/%d %p %I:%M:%S", Seconds},
    {"yyyy-mm-dd AM hh:mi:ss", "%Y-%m-%d %p %I:%M:%S", Seconds},
    {"yyyy-mm-dd-hh24.mi.ss.ffffff", "%Y-%m-%d-%H.%M.%S.@", Seconds, 6},
    {"yyyy-mm-dd hh24:mi:ss.ffffff", "%Y-%m-%d %H:%M:%S.@", Seconds, 6},
    {"yyyy-mm-dd hh24:mi:ss.fffffff", "%Y-%m-%d %H:%M:%S.@", Seconds, 7},
    {"yyyy-mm-dd hh24:mi:ss.fffffffff", "%Y-%m-%d %H:%M:%S.@", Seconds, 9},
    {"yyyy-mm-dd hh24:mi:ss.fffffff TZR", "%Y-%m-%d %H:%M:%S.@ %z", Seconds, 7},
    {"yyyy-mm-dd hh24:mi:ss.ffffffTZR", "%Y-%m-%d %H:%M:%S.@%z", Seconds, 6},
    {"dy, dd mon yyyy", "%a, %d %b %Y", Date},
    {"dy, dd mon yyyy hh24:mi:ss TZR", "%a, %d %b %Y %H:%M:%S %z", Seconds},
    {"dy mon dd yyyy hh24:mi:ss GMTTZR", "%a %b %d %Y %H:%M:%S GMT%z", Seconds},
    {"dy mon dd hh24:mi:ss TZR yyyy", "%a %b %d %H:%M:%S %z %Y", Seconds},
    {"ISODate", "ISODate(\"%Y-%m-%dT%H:%M:%S.@Z\")", Seconds, 3},
    {"yyyy-mm-dd hh24:mi:ssTZR", "%Y-%m-%d %H:%M:%S%z", Seconds},
    {"yyyy-mm-dd hh24:mi:ssZ", "%Y-%m-%d %H:%M:%SZ", Seconds},
    {"yyyy-mm-ddThh24:mi:ssZ", "%Y-%m-%dT%H:%M:%SZ", Seconds},
    {"yyyy-mm-ddThh24:mi:ss.fffZ", "%Y-%m-%dT%H:%M:%S.@Z", Seconds, 3},
    {"yyyy-mm-ddThh24:mi:ss.ffffffZ", "%Y-%m-%dT%H:%M:%S.@Z", Seconds, 6},
    {"yyyy-mm-ddThh24:mi:ss.ffffff", "%Y-%m-%dT%H:%M:%S.@", Seconds, 6},
    {"yyyy-mm-ddThh24:mi:ss", "%Y-%m-%dT%H:%M:%S", Seconds},
    {"yyyy-mm-ddThh24:mi:ssTZR", "%Y-%m-%dT%H:%M:%S%z", Seconds},
    {"yyyy-mm-ddThh24:mi:ss.fffTZR", "%Y-%m-%dT%H:%M:%S.@%z", Seconds, 3},
    {"dd.mm.yyyy.", "%d.%m.%Y.", Date},
    {"dd.mm.yyyy. hh24:mi:ss", "%d.%m.%Y. %H:%M:%S", Seconds},
    {"dd.mm.yyyy hh24:mi:ss", "%d.%m.%Y %H:%M:%S", Seconds},
    {"yyyy/mm/dd hh24:mi:ss", "%Y/%m/%d %H:%M:%S", Seconds},
    {"mm/dd/yy hh24:mi:ss", "%m/%d/%y %H:%M:%S", Seconds, 0, true},
    {"dd-mm-yy hh24:mi", "%d-%m-%y %H:%M", Minutes, 0, true},
    {"mm/dd/yyyy hh:mi:ss AM", "%m/%d/%Y %I:%M:%S %p", Seconds},
    {"dd/mm/yyyy hh:mi:ss AM", "%d/%m/%Y %I:%M:%S %p", Seconds},
    {"mm/dd/yy hh:mi AM", "%m/%d/%y %I:%M %p", Minutes, 0, true},
    {"dd/mm/yyyy hh24.mi", "%d/%m/%Y %H.%M", Minutes},
    {"yyyy_mm_dd_hh24:mi:ss", "%Y_%m_%d_%H:%M:%S", Seconds},
    {"yyyy_mm_dd hh24:mi:ss", "%Y_%m_%d %H:%M:%S", Seconds},
    {"yyyy_mm_dd hh24_mi_ss", "%Y_%m_%d %H_%M_%S", Seconds},
    {"yyyy:mm:dd", "%Y:%m:%d", Date},
    {"yyyy:mm:dd hh24:mi:ss", "%Y:%m:%d %H:%M:%S", Seconds},
    {"yyyy:mm:dd hh24:mi:ssTZR", "%Y:%m:%d %H:%M:%S%z", Seconds},
    {"yyyy-mm-dd hh24:mi:ss UTC", "%Y-%m-%d %H:%M:%S UTC", Seconds},
};

// A four-digit year is written with every digit: %Y would write year 1 as "1".
std::string FourDigitYears(std::string format) {
    // The search resumes past the four-character "%04Y" just written, so "%Y/%Y" becomes
    // "%04Y/%04Y" and the loop ends.
    for (size_t at = format.find("%Y"); at != std::string::npos; at = format.find("%Y", at + 4))
        format.replace(at, 2, "%04Y");
    return format;
}

// strftime_l writes in the given locale, so month, day and AM/PM words follow it. It returns 0
// when the text does not fit 200 bytes or when the conversion writes nothing, and that gives an
// empty string.
std::string Written(const char* format, const std::tm& tm, locale_t locale) {
    char text[200];
    const size_t length = strftime_l(text, sizeof text, FourDigitYears(format).c_str(), &tm, locale);
    return std::string(text, length);
}

std::string WithFraction(std::string text, const std::string& fraction) {
    // Only the first "@" is replaced, after strftime has copied it through as a literal. With an
    // empty fraction the "@" simply disappears.
    const size_t at = text.find('@');
    if (at != std::string::npos) text.replace(at, 1, fraction);
    return text;
}

// The text SQLite's date functions read, made by strftime in the C locale.
std::string Expected(const TNotation& notation, const std::tm& tm, const std::string& fraction) {
    // A private C locale keeps the canonical text free of any locale's words. It is freed once the
    // text is written.
    const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    // The Seconds layout is the default, and the switch picks a shorter one for the other
    // precisions.
    const char* format = "%Y-%m-%d %H:%M:%S";
    switch (notation.precision) {
        case Date: format = "%Y-%m-%d"; break;
        case Month: format = "%Y-%m"; break;
        case Minutes: format = "%Y-%m-%d %H:%M"; break;
        case Time: format = "%H:%M:%S"; break;
        case Seconds: break;
    }
    std::string text = Written(format, tm, c);
    freelocale(c);
    // The fraction digits follow a full stop, as in "10:11:12" + ".123". The offset put into
    // tm_gmtoff never appears here.
    if (!fraction.empty()) text += "." + fraction;
    return text;
}

// A time_t of every second of the years first..last.
std::time_t TimeOf(int year, int month, int day, int hour, int minute, int second) {
    // timegm reads the fields as UTC, so the process's time zone cannot shift any moment.
    // Zero-initialising leaves no stray fields.
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return timegm(&tm);
}

// The moments every notation is tried with: the edges of its years, leap
// days, midnight and the last second of a day, then random ones.
std::vector<std::time_t> Moments(int firstYear, int lastYear, std::mt19937_64& random) {
    // The range's first and last second, leap days, midnight, the last second of a day and an
    // ordinary moment.
    std::vector<std::time_t> moments = {
        TimeOf(firstYear, 1, 1, 0, 0, 0),   TimeOf(lastYear, 12, 31, 23, 59, 59), TimeOf(2000, 2, 29, 0, 0, 0),
        TimeOf(2024, 2, 29, 23, 59, 59),    TimeOf(1996, 2, 29, 12, 0, 0),       TimeOf(2000, 1, 1, 0, 0, 0),
        TimeOf(2068, 12, 31, 23, 59, 59),   TimeOf(1969, 1, 1, 0, 0, 0),         TimeOf(2020, 1, 6, 12, 30, 5),
    };
    // 1600 is a leap year because it is divisible by 400. Its 29 February is tried only when the
    // range reaches back that far.
    if (firstYear <= 1600) moments.push_back(TimeOf(1600, 2, 29, 11, 59, 59));
    const std::time_t first = TimeOf(firstYear, 1, 1, 0, 0, 0);
    const std::time_t last = TimeOf(lastYear, 12, 31, 23, 59, 59);
    // Every second from first to last, both ends included, is equally likely.
    std::uniform_int_distribution<std::time_t> any(first, last);
    // The generator is shared across calls, so each notation gets different random moments, yet a
    // run repeats exactly for a given seed.
    for (int i = 0; i < 150; ++i) moments.push_back(any(random));
    // Fixed moments that fall outside the range asked for are dropped.
    std::erase_if(moments, [&](std::time_t t) { return t < first || t > last; });
    return moments;
}

class DateRoundTrip : public testing::Test {
protected:
    // The German locale is built only where its source is installed. localedef compiles it into a
    // temporary folder, and LOCPATH lets newlocale find it there. Every failure returns early and
    // leaves german_ null, so the German test skips.
    static void SetUpTestSuite() {
        // German names, from a locale compiled into a private folder.
        if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE")) return;
        // The static folder lives until the program ends, keeping the compiled locale available to
        // later tests.
        static test::TTempDir folder("locale");
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + folder.File("de_DE.UTF-8") + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return;
        setenv("LOCPATH", folder.Path().c_str(), 1);
        // newlocale gives a null locale when the name cannot be loaded.
        german_ = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
    }

    // Every notation in the locale: converted, compared, read by SQLite.
    void RoundTrip(const char* localeName, locale_t locale) {
        TSqliteDateFormatParser parser(LocaleInfoFor(localeName));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        sqlite3_stmt* check = nullptr;
        // One prepared statement is reused for every value. Its single ?1 feeds date, time and
        // datetime, and each of those gives NULL for text SQLite cannot read.
        ASSERT_EQ(sqlite3_prepare_v2(db, "select date(?1), time(?1), datetime(?1)", -1, &check, nullptr), SQLITE_OK);
        std::mt19937_64 random(20261213);
        // Writing %p for 13:00 shows whether the locale has day-half words. Where it writes
        // nothing, the 12-hour notations cannot be written and are skipped.
        std::tm probe{};
        probe.tm_hour = 13;
        const bool hasDayHalves = !Written("%p", probe, locale).empty();
        for (const TNotation& notation : kNotations) {
            const std::string written = notation.written;
            if (written.find("%p") != std::string::npos && !hasDayHalves) continue;  // no 12-hour clock here
            // Two-digit years are tried only from 1969 to 2068, the window a two-digit year reads
            // back into. Four-digit years cover 1 to 9999.
            const int firstYear = notation.twoDigitYear ? 1969 : 1;
            const int lastYear = notation.twoDigitYear ? 2068 : 9999;
            int failures = 0;
            for (const std::time_t moment : Moments(firstYear, lastYear, random)) {
                std::tm tm{};
                // gmtime_r splits the moment in UTC, the same way TimeOf built it.
                gmtime_r(&moment, &tm);
                // random() % 105 - 48 gives -48..56 quarter hours, an offset from -12:00 to
                // +14:00. For example, 0 gives -48 × 900 = -43200 s, written by %z as -1200. The
                // expected text ignores it, so the parser must drop the offset.
                tm.tm_gmtoff = (static_cast<long>(random() % 105) - 48) * 15 * 60;  // an offset, dropped
                std::string fraction;
                // Each digit is random, so fractions with leading zeros such as "007" are tried
                // too.
                for (int d = 0; d < notation.fractionDigits; ++d) fraction += static_cast<char>('0' + random() % 10);
                const std::string value = WithFraction(Written(notation.written, tm, locale), fraction);
                const std::string expected = Expected(notation, tm, fraction);
                const std::string converted = parser.ConvertDate(value, notation.name);
                EXPECT_EQ(converted, expected) << localeName << ": \"" << value << "\" as " << notation.name;
                EXPECT_TRUE(parser.LastValueMatched()) << value << " as " << notation.name;
                // SQLite reads it: the date of a day-precise value, the time of a time.
                sqlite3_reset(check);
                // SQLITE_TRANSIENT makes SQLite copy the text, since `converted` ends with this
                // iteration.
                sqlite3_bind_text(check, 1, converted.c_str(), -1, SQLITE_TRANSIENT);
                ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
                // A time-only value is checked through time(), and every other value through
                // date().
                const int column = notation.precision == Time ? 1 : 0;
                // Year-month values are not put to SQLite's check.
                if (notation.precision != Month) {
                    EXPECT_NE(sqlite3_column_type(check, column), SQLITE_NULL) << converted << " of " << notation.name;
                }
                // Only conversions that differ from the expected text are counted. After the
                // fourth, the remaining moments of that notation are skipped so the output stays
                // readable.
                if (converted != expected && ++failures > 3) break;
            }
        }
        // The statement is finalized before the connection is closed.
        sqlite3_finalize(check);
        sqlite3_close(db);
    }

    static inline locale_t german_ = nullptr;
};

TEST_F(DateRoundTrip, EveryNotationWithEnglishNames) {
    const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    RoundTrip("C", c);
    freelocale(c);
}

TEST_F(DateRoundTrip, EveryNotationWithGermanNames) {
    if (german_ == nullptr) GTEST_SKIP() << "de_DE.UTF-8 cannot be made here (package locales not installed)";
    RoundTrip("de_DE.UTF-8", german_);
}

// Spreadsheet serial numbers: days since 1899-12-30, the fraction the time
// of day.
TEST_F(DateRoundTrip, SpreadsheetSerialNumbers) {
    TSqliteDateFormatParser parser(LocaleInfoFor("C"));
    const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    std::mt19937_64 random(7);
    // 1970-01-01 is 25569 days after 1899-12-30. 2020-01-01, which is day 18262 since 1970, is
    // therefore serial 43831.
    constexpr long long kEpochSerial = 25569;  // 1970-01-01
    // Moments run from 1900 to 9999, and a separate seed keeps this test's moments its own.
    for (const std::time_t moment : Moments(1900, 9999, random)) {
        std::tm tm{};
        gmtime_r(&moment, &tm);
        // Flooring keeps `second` within 0..86399 for moments before 1970. Moment -1 gives day -1
        // and second 86399, which is 1969-12-31 23:59:59.
        const long long day = static_cast<long long>(std::floor(static_cast<double>(moment) / 86400));
        const long long second = moment - day * 86400;
        const long long serial = day + kEpochSerial;
        if (serial < 1) continue;
        char text[64];
        // The whole serial alone must convert to the date.
        std::snprintf(text, sizeof text, "%lld", serial);
        EXPECT_EQ(parser.ConvertDate(text, "Excel Date"), Written("%Y-%m-%d", tm, c)) << text;
        // The time of day is written as a fraction of the day to ten places. 43831 plus
        // 43200/86400 gives "43831.5000000000", which must read back as 2020-01-01 12:00:00.
        std::snprintf(text, sizeof text, "%.10f", static_cast<double>(serial) + static_cast<double>(second) / 86400);
        EXPECT_EQ(parser.ConvertDate(text, "Excel DateTime"), Written("%Y-%m-%d %H:%M:%S", tm, c)) << text;
        // The fraction alone, with a zero day part, must convert to the time.
        std::snprintf(text, sizeof text, "%.10f", static_cast<double>(second) / 86400);
        EXPECT_EQ(parser.ConvertDate(text, "Excel Time"), Written("%H:%M:%S", tm, c)) << text;
    }
    freelocale(c);
}

}  // namespace
}  // namespace tessaport
