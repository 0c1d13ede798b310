/*
 * Tests how TSqliteDateFormatParser::ConvertDate rewrites values of each notation into SQLite's
 * date text. It zero-pads fields, turns 12-hour times into 24-hour times, keeps fraction digits as
 * written, drops offsets without applying them, and trims values. A value its format does not read
 * comes back as given, and LastValueMatched reports false. Spreadsheet serial numbers beyond
 * 9999-12-31 throw TError. The file also covers per-record detection, the format lists and
 * detection of a column's format from sample rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "values/sqlite_date_format_parser.h"
#include "platform/error.h"

namespace tessaport {
namespace {

struct TConvertCase {
    const char* value;
    const char* format;
    const char* expected;
};

// gtest builds a new fixture for each test, so each test starts with a fresh C-locale parser and
// no LastValueMatched state left over.
class SqliteDateFormatParserTest : public ::testing::Test {
protected:
    TSqliteDateFormatParser parser{LocaleInfoFor("C")};

    void ExpectConversions(const std::vector<TConvertCase>& cases) {
        for (const TConvertCase& c : cases) {
            EXPECT_EQ(parser.ConvertDate(c.value, c.format), c.expected)
                << "value \"" << c.value << "\" format \"" << c.format << "\"";
        }
    }
};

TEST_F(SqliteDateFormatParserTest, RewritesEachNotationIntoSqliteText) {
    // "20-05-06" as dd-mm-yy gives day 20, month 05 and year 2006: fields are placed by the
    // notation, not by their look.
    ExpectConversions({
        {"05/06/2020", "mm/dd/yyyy", "2020-05-06"},
        {"5/6/2020", "mm/dd/yyyy", "2020-05-06"},  // zero-padded
        {"25/06/2020", "dd/mm/yyyy", "2020-06-25"},
        {"06.05.20", "dd.mm.yy", "2020-05-06"},
        {"99/12/31", "yy/mm/dd", "1999-12-31"},  // %y: 69 to 99 are 19xx
        {"68/12/31", "yy/mm/dd", "2068-12-31"},
        {"20-05-06 10:11", "dd-mm-yy hh24:mi", "2006-05-20 10:11"},  // day, month, year as named
        {"29-02-00 23:59", "dd-mm-yy hh24:mi", "2000-02-29 23:59"},
        {"20200506", "yyyymmdd", "2020-05-06"},
        {"20200506101112", "yyyymmddhh24miss", "2020-05-06 10:11:12"},
        {"2020-12", "yyyy-mm", "2020-12"},
        {"202012", "yyyymm", "2020-12"},
        {"06 Jan 2020", "dd mon yyyy", "2020-01-06"},
        {"06 JAN 2020", "dd mon yyyy", "2020-01-06"},
        {"Dec 06, 2020", "mon dd, yyyy", "2020-12-06"},
        {"06-Jan-20", "dd-mon-yy", "2020-01-06"},
        {"Wed, 06 May 2020", "dy, dd mon yyyy", "2020-05-06"},
        {"7:8:9", "hh24:mi:ss", "07:08:09"},
        {"10:11:12", "hh24:mi:ss", "10:11:12"},  // no leading blank
        {"10:11:12:123", "hh24:mi:ss:fff", "10:11:12.123"},
        {"2020-05-06 10:11", "yyyy-mm-dd hh24:mi", "2020-05-06 10:11"},  // no seconds added
        {"2020-05-06 10:11:12.5", "yyyy-mm-dd hh24:mi:ss.f", "2020-05-06 10:11:12.5"},
        {"2020-05-06 10:11:12.25", "yyyy-mm-dd hh24:mi:ss.ff", "2020-05-06 10:11:12.25"},
        {"2020.05.06 10:11:12.123", "yyyy.mm.dd hh24:mi:ss.fff", "2020-05-06 10:11:12.123"},
        {"2020_05_06 10_11_12", "yyyy_mm_dd hh24_mi_ss", "2020-05-06 10:11:12"},
        {"06.05.2020. 10:11:12", "dd.mm.yyyy. hh24:mi:ss", "2020-05-06 10:11:12"},
        {"05.06.2020 10.11.12", "mm.dd.yyyy hh24.mi.ss", "2020-05-06 10:11:12"},
    });
}

TEST_F(SqliteDateFormatParserTest, SqliteTextInAnIsoNotationComesBackUnchanged) {
    // Text already in SQLite's shape is returned as it is, without checking the date.
    // TellsWhichValuesItsFormatDidNotRead shows that such a value can still be reported as not
    // matched.
    ExpectConversions({
        {"2020-05-06", "yyyy-mm-dd", "2020-05-06"},
        {"2020-05-06 10:11:12", "yyyy-mm-dd hh24:mi:ss", "2020-05-06 10:11:12"},
        {"0001-01-01 00:00:00.000000", "yyyy-mm-dd hh24:mi:ss.ffffff", "0001-01-01 00:00:00.000000"},
        {"9999-12-31 23:59:59.999999999", "yyyy-mm-dd hh24:mi:ss.fffffffff", "9999-12-31 23:59:59.999999999"},
        {"2020-13-45", "yyyy-mm-dd", "2020-13-45"},  // no valid date: left as it is, as before
        // Not SQLite's shape: rewritten as any other value.
        {"2020-05-06   10:11:12", "yyyy-mm-dd hh24:mi:ss", "2020-05-06 10:11:12"},
        {" 2020-05-06 ", "yyyy-mm-dd", "2020-05-06"},
        {"2020-05-06 10:11:12.123456", "detect per record", "2020-05-06 10:11:12.123456"},
    });
}

TEST_F(SqliteDateFormatParserTest, KeepsFractionsAsWrittenWithTheirLeadingZeros) {
    // Fractions are copied as digit text, so leading zeros and all nine digits survive.
    ExpectConversions({
        {"2020-05-06-10.11.12.000123", "yyyy-mm-dd-hh24.mi.ss.ffffff", "2020-05-06 10:11:12.000123"},
        {"2020-05-06 10:11:12.000123", "yyyy-mm-dd hh24:mi:ss.ffffff", "2020-05-06 10:11:12.000123"},
        {"2020-05-06 10:11:12.0000001", "yyyy-mm-dd hh24:mi:ss.fffffff", "2020-05-06 10:11:12.0000001"},
        {"2020-05-06 10:11:12.000000001", "yyyy-mm-dd hh24:mi:ss.fffffffff", "2020-05-06 10:11:12.000000001"},
        {"2020-05-06 10:11:12.05", "yyyy-mm-dd hh24:mi:ss.ff", "2020-05-06 10:11:12.05"},
        {"2020-05-06T10:11:12.001Z", "yyyy-mm-ddThh24:mi:ss.fffZ", "2020-05-06 10:11:12.001"},
    });
}

TEST_F(SqliteDateFormatParserTest, DropsTimeZoneDecorations) {
    // The offset is removed, not applied: 10:11:12+05:30 stays 10:11:12.
    ExpectConversions({
        {"2020-05-06T10:11:12.123Z", "yyyy-mm-ddThh24:mi:ss.fffZ", "2020-05-06 10:11:12.123"},
        {"2020-05-06T10:11:12+05:30", "yyyy-mm-ddThh24:mi:ssTZR", "2020-05-06 10:11:12"},
        {"2020-05-06 10:11:12.123456-0800", "yyyy-mm-dd hh24:mi:ss.ffffffTZR", "2020-05-06 10:11:12.123456"},
        {"2020-05-06 10:11:12 UTC", "yyyy-mm-dd hh24:mi:ss UTC", "2020-05-06 10:11:12"},
        {"06/Jan/2020:10:11:12 +0530", "dd/mon/yyyy:hh24:mi:ss TZR", "2020-01-06 10:11:12"},
        {"Wed May 06 2020 10:11:12 GMT+0530", "dy mon dd yyyy hh24:mi:ss GMTTZR", "2020-05-06 10:11:12"},
        {"Wed May 06 10:11:12 +0530 2020", "dy mon dd hh24:mi:ss TZR yyyy", "2020-05-06 10:11:12"},
    });
}

TEST_F(SqliteDateFormatParserTest, TurnsTwelveHourTimesIntoTwentyFourHourTimes) {
    // 1 to 11 PM add twelve hours, 12 PM stays 12, and 12 AM becomes 00. The day-half word matches
    // in either letter case.
    ExpectConversions({
        {"05/06/20 01:02:03 PM", "mm/dd/yy hh:mi:ss AM", "2020-05-06 13:02:03"},
        {"05/06/20 12:02:03 PM", "mm/dd/yy hh:mi:ss AM", "2020-05-06 12:02:03"},
        {"05/06/20 11:02:03 AM", "mm/dd/yy hh:mi:ss AM", "2020-05-06 11:02:03"},
        {"05/06/2020 01:02:03 pm", "mm/dd/yyyy hh:mi:ss AM", "2020-05-06 13:02:03"},
        {"2020-05-06 PM 01:02:03", "yyyy-mm-dd AM hh:mi:ss", "2020-05-06 13:02:03"},
        {"Jan 06 2020 10:11PM", "mon dd yyyy hh:miAM", "2020-01-06 22:11"},
        {"Jan 06 2020 10:11:12:123AM", "mon dd yyyy hh:mi:ss:fffAM", "2020-01-06 10:11:12.123"},
        // Midnight: 12 AM is hour 00.
        {"05/06/20 12:30:00 AM", "mm/dd/yy hh:mi:ss AM", "2020-05-06 00:30:00"},
        {"05/06/20 12:30 AM", "mm/dd/yy hh:mi AM", "2020-05-06 00:30"},
    });
}

TEST_F(SqliteDateFormatParserTest, ReadsFullMonthNamesAsTheirNumbers) {
    ExpectConversions({
        {"06 January 2020", "dd mon yyyy", "2020-01-06"},
        {"06 Sept 2020", "dd mon yyyy", "2020-09-06"},
        {"December 06, 2020", "mon dd, yyyy", "2020-12-06"},
        {"06 Foo 2020", "dd mon yyyy", "06 Foo 2020"},  // no month word: no date, kept as it is
    });
}

TEST_F(SqliteDateFormatParserTest, ConvertsSpreadsheetSerialNumbers) {
    // Day 0 is 1899-12-30, so serial 1 is 1899-12-31. 43831.999999999 is 86399.9999 seconds into
    // the day, which rounds to 86400 and so to the next midnight. 0.5000001 of a day is 43200.0086
    // seconds, which rounds to 12:00:00.
    ExpectConversions({
        {"43831", "Excel Date", "2020-01-01"},
        {"43831.5", "Excel DateTime", "2020-01-01 12:00:00"},
        {"0.75", "Excel Time", "18:00:00"},
        {"0.5000001", "Excel Time", "12:00:00"},
        {"43831.999999999", "Excel DateTime", "2020-01-02 00:00:00"},  // rounds to the next day
        {"2958465", "Excel Date", "9999-12-31"},
        {"1", "excel date", "1899-12-31"},  // the stored name in any letter case
        {"abc", "Excel Date", "abc"},  // no serial number: kept as it is
    });
    // One day past 9999-12-31 cannot be written as a four-digit year and throws rather than being
    // kept.
    EXPECT_THROW(parser.ConvertDate("2958466", "Excel Date"), TError);
    EXPECT_THROW(parser.ConvertDate("99999999.5", "Excel DateTime"), TError);
}

TEST_F(SqliteDateFormatParserTest, DetectsEachValueByItselfForDetectPerRecord) {
    // Each value is read in whatever notation fits it. A value that fits none is still trimmed.
    ExpectConversions({
        {"05/06/2020", "detect per record", "2020-05-06"},
        {"2020-5-6", "Detect Per Record", "2020-05-06"},
        {"25/06/2020 01:02:03 PM", "detect per record", "2020-06-25 13:02:03"},
        {"43831", "detect per record", "2020-01-01"},
        {" nonsense ", "detect per record", "nonsense"},
    });
}

TEST_F(SqliteDateFormatParserTest, PassesOtherValuesOnTrimmed) {
    // An unknown format name, like "Auto Detect", only trims the value. Format names match in any
    // letter case, but literal letters in the value such as the T must match case exactly.
    ExpectConversions({
        {"", "mm/dd/yyyy", ""},
        {" 13/13/2020 ", "mm/dd/yyyy", "13/13/2020"},     // does not fit its pattern
        {" 202012 ", "yyyymm", "2020-12"},
        {" ISODate(\"2020-05-06\") ", "ISODate", "2020-05-06"},  // the ISO text inside
        {"ISODate(\"2020-05-06T10:11:12.123Z\")", "ISODate", "2020-05-06 10:11:12.123"},
        {"ISODate(2020)", "ISODate", "ISODate(2020)"},
        {" 2020-05-06 ", "Auto Detect", "2020-05-06"},
        {" 2020-05-06 ", "no such format", "2020-05-06"},
        {"2020-05-06t10:11:12", "yyyy-mm-ddThh24:mi:ss", "2020-05-06t10:11:12"},  // matched case-sensitively
        {"05/06/2020", "MM/DD/YYYY", "2020-05-06"},       // the format name in any letter case
    });
}

// A value its format does not read is kept as it is and said to be so.
TEST_F(SqliteDateFormatParserTest, TellsWhichValuesItsFormatDidNotRead) {
    // Empty text and already-canonical text count as matched. Impossible dates, such as 29
    // February 2021 or hour 24, do not.
    const struct {
        const char* value;
        const char* format;
        bool matched;
    } cases[] = {
        {"", "mm/dd/yyyy", true},
        {"05/06/2020", "mm/dd/yyyy", true},
        {" 2020-05-06 ", "yyyy-mm-dd", true},
        {"2020-05-06 10:11:12", "yyyy-mm-dd hh24:mi:ss", true},
        {"43831", "Excel Date", true},
        {"13/13/2020", "mm/dd/yyyy", false},
        {"2021-02-29", "yyyy-mm-dd", false},
        {"2020-02-30 10:11:12", "yyyy-mm-dd hh24:mi:ss", false},
        {"29-02-01 10:11", "dd-mm-yy hh24:mi", false},
        {"2020-05-06 24:00:00", "yyyy-mm-dd hh24:mi:ss", false},
        {"06 Foo 2020", "dd mon yyyy", false},
        {"abc", "Excel Date", false},
        {"nonsense", "detect per record", false},
        {"2020-05-06", "no such format", false},
    };
    for (const auto& c : cases) {
        const std::string text = parser.ConvertDate(c.value, c.format);
        EXPECT_EQ(parser.LastValueMatched(), c.matched) << c.value << " as " << c.format << " gave " << text;
        if (!c.matched) {
            // A value that was not read must come back exactly as given.
            EXPECT_EQ(text, c.value);
        }
    }
}

TEST_F(SqliteDateFormatParserTest, ListsItsFormats) {
    const std::vector<std::string>& names = parser.FormatNames();
    // The SQLite parser lists notations in its own lower-case spelling and maps names and DB
    // formats to themselves.
    ASSERT_EQ(names.size(), 89u);
    EXPECT_EQ(names.front(), "Auto Detect");
    EXPECT_EQ(names[1], "dd/mon/yyyy:hh24:mi:ss TZR");
    EXPECT_EQ(names.back(), "Excel DateTime");
    EXPECT_EQ(parser.DefaultFormat(), "yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(parser.MapFormatName("yyyy-mm-dd hh24:mi:ss.ffffff"), "yyyy-mm-dd hh24:mi:ss.ffffff");
    EXPECT_EQ(parser.DBFormatOf("dd mon yyyy"), "dd mon yyyy");

    const std::vector<std::string>& native = parser.NativeFormats();
    // Native formats are the 85 notations SQLite reads directly. The spreadsheet names are not
    // among them.
    EXPECT_EQ(native.size(), 85u);
    const auto holds = [&](const char* name) { return std::find(native.begin(), native.end(), name) != native.end(); };
    EXPECT_TRUE(holds("ISODate"));
    EXPECT_TRUE(holds("yyyy-mm"));
    EXPECT_TRUE(holds("yyyymm"));
    EXPECT_FALSE(holds("Excel Date"));
}

TEST_F(SqliteDateFormatParserTest, DetectsFormatsFromSampleRows) {
    // Column 0 holds only "x" and column 3 only words, so they show how unusable columns fall
    // back.
    const TSampleRows rows = {{"x", "2020-01-02", "2020-01-02", "abc"},
                              {"x", "", "05/06/2020", "def"},
                              {"x", "N/A", "", "ghi"}};
    EXPECT_EQ(parser.DetectFromSamples(rows, 1), "yyyy-mm-dd");     // empty and N/A skipped
    EXPECT_EQ(parser.DetectFromSamples(rows, 2), "mm/dd/yyyy");     // the last usable sample decides
    // A column with no readable sample falls back to the default format.
    EXPECT_EQ(parser.DetectFromSamples(rows, 3), "yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(parser.DetectFromSamples(rows, 4), "yyyy-mm-dd hh24:mi:ss");  // beyond the columns
    EXPECT_EQ(parser.DetectFromSamples({}, 0), "yyyy-mm-dd hh24:mi:ss");

    // The raw variant does not skip "N/A". Because that last sample fits no notation, column 1
    // cannot be detected.
    EXPECT_EQ(parser.DetectFromSamplesRaw(rows, 1), "Cannot Detect");  // N/A is detected too
    EXPECT_EQ(parser.DetectFromSamplesRaw(rows, 2), "mm/dd/yyyy");
    EXPECT_EQ(parser.DetectFromSamplesRaw(rows, 4), "CANNOT DETECT");
    EXPECT_EQ(parser.DetectFromSamplesRaw({}, 0), "CANNOT DETECT");

    // Strict: the first notation that fits every non-empty sample.
    EXPECT_EQ(parser.DetectFromSamplesStrict({{"05/06/2020"}, {"25/06/2020"}, {""}}, 0), "dd/mm/yyyy");
    // Both samples fit mm/dd/yyyy and dd/mm/yyyy, and mm/dd/yyyy comes first in the table. Above,
    // "25/06" excluded mm/dd/yyyy because 25 is no month.
    EXPECT_EQ(parser.DetectFromSamplesStrict({{"05/06/2020"}, {"06/05/2020"}}, 0), "mm/dd/yyyy");
    EXPECT_EQ(parser.DetectFromSamplesStrict({{"2020-01-02"}, {"05/06/2020"}}, 0), "CANNOT DETECT");
    EXPECT_EQ(parser.DetectFromSamplesStrict(rows, 1), "CANNOT DETECT");  // N/A fits nothing
    EXPECT_EQ(parser.DetectFromSamplesStrict({{""}}, 0), "CANNOT DETECT");
    EXPECT_EQ(parser.DetectFromSamplesStrict(rows, 4), "CANNOT DETECT");

    // DetectMapped gives the default format when nothing fits, while DetectOne gives the notation
    // that fits a single value.
    EXPECT_EQ(parser.DetectMapped("2020-05-06"), "yyyy-mm-dd");
    EXPECT_EQ(parser.DetectMapped("garbage"), "yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(parser.DetectOne("10:11:12"), "hh24:mi:ss");
}

}  // namespace
}  // namespace tessaport
