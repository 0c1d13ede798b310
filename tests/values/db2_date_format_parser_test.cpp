/*
 * Tests TDB2DateFormatParser, the generic TDateFormatParser, their creation by qualified class
 * name, and the capture-group roles of the shared date patterns. The DB2 parser spells each
 * notation in upper-case DB2 form, with each run of f's written as FFn. It names the format DB2's
 * conversion function expects, and hands values on with offsets and the ISODate wrapper removed.
 * The generic parser reads only spreadsheet serial numbers. The group-role test checks that every
 * pattern's role list is as long as its regular expression's capture count.
 */
#include <gtest/gtest.h>

#include <string>

#include "values/date_format_parser.h"
#include "convert/date_format_parser_classes.h"
#include "values/db2_date_format_parser.h"
#include "values/sqlite_date_format_parser.h"
#include "db/rtti_util.h"

namespace tessaport {
namespace {

TEST(DB2DateFormatParserTest, SpellsFormatNamesInDB2Notation) {
    const TDB2DateFormatParser parser(LocaleInfoFor("C"));
    // A run of more than twelve f's is split: FF12 and then a group for the rest.
    const std::pair<const char*, const char*> names[] = {
        {"dd mon yyyy hh24:mi:ss:fff", "DD MON YYYY HH24:MI:SS:FF3"},
        {"yyyy-mm-dd hh24:mi:ss.ffffff", "YYYY-MM-DD HH24:MI:SS.FF6"},
        {"yyyy-mm-dd hh24:mi:ss.f", "YYYY-MM-DD HH24:MI:SS.FF1"},
        {"yyyy-mm-dd hh24:mi:ss.fffffffff", "YYYY-MM-DD HH24:MI:SS.FF9"},
        {"ss.fffffffffffff", "SS.FF12FF1"},
        {"ISODate", "ISODATE"},
        {"Excel Date", "EXCEL DATE"},
    };
    for (const auto& [name, mapped] : names) EXPECT_EQ(parser.MapFormatName(name), mapped) << name;

    EXPECT_EQ(parser.DefaultFormat(), "YYYY-MM-DD HH24:MI:SS");
    // Index 0 is "Auto Detect", so name k is the upper-case spelling of the k-th notation in the
    // round-trip table. Index 50 is the table's .ffffff notation.
    ASSERT_EQ(parser.FormatNames().size(), 89u);
    EXPECT_EQ(parser.FormatNames()[0], "Auto Detect");
    EXPECT_EQ(parser.FormatNames()[1], "DD/MON/YYYY:HH24:MI:SS TZR");
    EXPECT_EQ(parser.FormatNames()[50], "YYYY-MM-DD HH24:MI:SS.FF6");
    EXPECT_TRUE(parser.NativeFormats().empty());
}

TEST(DB2DateFormatParserTest, GivesTheFormatOfDB2sConversionFunction) {
    const TDB2DateFormatParser parser(LocaleInfoFor("C"));
    // Notations with an offset or a trailing Z drop it, because the converted value carries none.
    // Spreadsheet names map to the text form their conversion produces.
    const std::pair<const char*, const char*> formats[] = {
        {"yyyy-mm-ddThh24:mi:ss.fffTZR", "YYYY-MM-DD HH24:MI:SS.FF3"},
        {"ISODate", "YYYY-MM-DD HH24:MI:SS.FF3"},
        {"Excel DateTime", "YYYY-MM-DD HH24:MI:SS"},
        {"Excel Date", "YYYY-MM-DD"},
        {"Excel Time", "HH24:MI:SS"},
        {"yyyy-mm-dd hh24:mi:ss.fffffff TZR", "YYYY-MM-DD HH24:MI:SS.FF7"},
        {"mm/dd/yyyy", "MM/DD/YYYY"},
        {"Auto Detect", "Auto Detect"},  // not a notation: handed on as it is
        {"detect per record", "detect per record"},
    };
    for (const auto& [format, db] : formats) EXPECT_EQ(parser.DBFormatOf(format), db) << format;
}

TEST(DB2DateFormatParserTest, HandsValuesOnWithoutOffsetsAndLocalWords) {
    TDB2DateFormatParser parser(LocaleInfoFor("C"));
    // Unlike the SQLite parser, which keeps "ISODate(2020)" as written, the DB2 parser gives an
    // empty string for an ISODate wrapper without a quoted text. The format name is matched in
    // either letter case.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"2020-05-06T10:11:12+05:30", "yyyy-mm-ddThh24:mi:ssTZR", "2020-05-06 10:11:12"},
        {"2020-05-06T10:11:12+05:30", "YYYY-MM-DDTHH24:MI:SSTZR", "2020-05-06 10:11:12"},
        {"2020-05-06 10:11:12.123456-0800", "YYYY-MM-DD HH24:MI:SS.FF6TZR", "2020-05-06 10:11:12.123456"},
        {"ISODate(\"2020-05-06T10:11:12.123+0100\")", "ISODate", "2020-05-06 10:11:12.123"},
        {"isodate(\"2020-05-06T10:11:12.123+0100\")", "ISODATE", "2020-05-06 10:11:12.123"},
        {"ISODate(2020)", "ISODate", ""},
        {"Wed May 06 2020 10:11:12 GMT+0530", "dy mon dd yyyy hh24:mi:ss GMTTZR", "Wed may 06 2020 10:11:12 "},
        {"2020-05-06 10:11:12.000123", "YYYY-MM-DD HH24:MI:SS.FF6", "2020-05-06 10:11:12.000123"},
        {"2020-05-06 10:11:12 UTC", "yyyy-mm-dd hh24:mi:ss UTC", "2020-05-06 10:11:12 UTC"},  // a word keeps its T
        {"2020-05-06T10:11:12", "Auto Detect", "2020-05-06 10:11:12"},
        {"43831.5", "EXCEL DATETIME", "2020-01-01 12:00:00"},
    };
    for (const auto& [value, format, expected] : cases) {
        EXPECT_EQ(parser.ConvertDate(value, format), expected) << value << " / " << format;
    }
    // Detection answers in DB2 spelling and falls back to the default format when no sample is
    // read.
    EXPECT_EQ(parser.DetectFromSamples({{"2020-05-06 10:11:12.000123"}}, 0), "YYYY-MM-DD HH24:MI:SS.FF6");
    EXPECT_EQ(parser.DetectFromSamples({{"??"}}, 0), "YYYY-MM-DD HH24:MI:SS");
    EXPECT_EQ(parser.DetectMapped("2020-05-06"), "YYYY-MM-DD");
    EXPECT_EQ(parser.DetectMapped("garbage"), "YYYY-MM-DD HH24:MI:SS");
}

TEST(GenericDateFormatParserTest, ConvertsOnlySpreadsheetSerialNumbers) {
    // The generic parser leaves non-serial values exactly as given, blanks included, and returns
    // format names unchanged.
    TDateFormatParser parser(LocaleInfoFor("C"));
    EXPECT_EQ(parser.ConvertDate(" 05/06/2020 ", "mm/dd/yyyy"), " 05/06/2020 ");
    EXPECT_EQ(parser.ConvertDate("43831", "Excel Date"), "2020-01-01");
    EXPECT_EQ(parser.ConvertDate("", "Excel Date"), "");
    EXPECT_EQ(parser.MapFormatName("yyyy-mm-dd hh24:mi:ss.fff"), "yyyy-mm-dd hh24:mi:ss.fff");
    EXPECT_EQ(parser.FormatNames().size(), 89u);
    EXPECT_FALSE(parser.TimeZoneFlag());
    parser.SetTimeZoneFlag(true);
    EXPECT_TRUE(parser.TimeZoneFlag());
}

TEST(DateFormatParserClassesTest, CreatesTheParsersByQualifiedName) {
    // Registration must come before CreateAs, which finds the class by its "Unit.Class" name and
    // returns it as the base type. The objects it returns still convert as their own class.
    RegisterDateFormatParserClasses();
    const auto sqlite =
        TRttiUtil::CreateAs<TDateFormatParser>("USqliteDateFormatParser.TSqliteDateFormatParser", "TDateFormatParser");
    const auto db2 =
        TRttiUtil::CreateAs<TDateFormatParser>("UDB2DateFormatParser.TDB2DateFormatParser", "TDateFormatParser");
    EXPECT_EQ(sqlite->ClassName(), "TSqliteDateFormatParser");
    EXPECT_EQ(db2->ClassName(), "TDB2DateFormatParser");
    EXPECT_EQ(sqlite->ConvertDate("05/06/2020", "mm/dd/yyyy"), "2020-05-06");
    EXPECT_EQ(db2->DefaultFormat(), "YYYY-MM-DD HH24:MI:SS");
}

TEST(DateGroupRolesTest, NameEveryCaptureGroupOfAPattern) {
    const TSqliteDateFormatParser parser(LocaleInfoFor("C"));
    using R = TDateGroupRole;
    // Pattern indices follow the round-trip table's order. Pattern 0 ends in TZR, whose offset
    // takes two groups recorded as Hour and Minute. Pattern 21's single fraction digit is
    // OneDigit, and pattern 39's AM/PM group has the role None.
    EXPECT_EQ(parser.GroupRoles(0), (std::vector<R>{R::Day, R::MonthWord, R::Year4, R::Hour, R::Minute, R::Second,
                                                    R::Hour, R::Minute}));
    EXPECT_EQ(parser.GroupRoles(21), (std::vector<R>{R::Year4, R::MonthDigits, R::Day, R::Hour, R::Minute,
                                                     R::Second, R::OneDigit}));
    EXPECT_EQ(parser.GroupRoles(39), (std::vector<R>{R::MonthDigits, R::Day, R::Year2, R::Hour, R::Minute,
                                                     R::Second, R::None}));
    EXPECT_TRUE(parser.GroupRoles(58).empty());  // ISODate
    EXPECT_EQ(TDateFormatParser::BuildingBlocks().size(), 14u);
    // Every pattern, not just the three above, must name exactly as many roles as its regex
    // captures.
    for (size_t i = 0; i < TDatePatterns::Instance().Count(); ++i) {
        EXPECT_EQ(parser.GroupRoles(i).size(), TDatePatterns::Instance().Regex(i).CaptureCount())
            << TDatePatterns::Instance().Name(i);
    }
}

}  // namespace
}  // namespace tessaport
