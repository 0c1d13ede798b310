/*
 * Checks the shared date pattern table and the detector that names a value's notation. The first
 * test checks the table itself: its count, that names and texts are distinct, lookup by name, that
 * it is built once, and JIT compilation. The other tests pass values to
 * TDateFormatDetector::Detect and compare the returned name. Detect gives "Cannot Detect" when no
 * pattern fits; when several fit, the first in table order wins.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "values/date_format_detector.h"
#include "values/date_patterns.h"
#include "platform/strings.h"

namespace tessaport {
namespace {

TEST(DatePatternTableTest, HoldsEightyEightDistinctCompiledPatterns) {
    const TDatePatterns& patterns = TDatePatterns::Instance();
    // ASSERT ends the test here, so the loops below never run against a table of another size.
    ASSERT_EQ(patterns.Count(), 88u);
    std::set<std::string> names, texts;
    for (size_t i = 0; i < patterns.Count(); ++i) {
        // Lower-casing before inserting makes the distinctness checks below case-insensitive: two
        // names that differ only in case would fail them.
        names.insert(LowerCase(patterns.Name(i)));
        texts.insert(LowerCase(patterns.PatternText(i)));
        EXPECT_EQ(patterns.PatternText(i).find('='), std::string::npos) << patterns.Name(i);
    }
    EXPECT_EQ(names.size(), 88u);
    EXPECT_EQ(texts.size(), 88u);
    EXPECT_EQ(patterns.Name(0), "dd/mon/yyyy:hh24:mi:ss TZR");
    EXPECT_EQ(patterns.Name(87), "Excel DateTime");
    // The lookup ignores case: EXCEL DATE finds Excel Date, the second-to-last of the 88 entries.
    EXPECT_EQ(patterns.IndexOf("EXCEL DATE"), 86);
    // A second Instance call must return the same object, not a rebuilt table.
    EXPECT_EQ(&TDatePatterns::Instance(), &patterns);  // compiled once per process
    uint32_t jitAvailable = 0;
    // Patterns are checked for JIT compilation only when the PCRE2 library reports JIT support;
    // otherwise the loop condition stops it at once.
    pcre2_config(PCRE2_CONFIG_JIT, &jitAvailable);
    for (size_t i = 0; i < patterns.Count() && jitAvailable != 0; ++i) {
        EXPECT_TRUE(patterns.Regex(i).IsJitCompiled()) << patterns.Name(i);
    }
}

// One value per notation, in table order: each is recognised as its own
// notation, so no earlier pattern shadows it.
TEST(DateFormatDetectorTest, RecognisesAValueOfEveryNotation) {
    const std::pair<const char*, const char*> cases[] = {
        {"06/Jan/2020:10:11:12 +0530", "dd/mon/yyyy:hh24:mi:ss TZR"},
        {"Jan 06 2020 10:11AM", "mon dd yyyy hh:miAM"},
        {"05/06/2020", "mm/dd/yyyy"},
        {"2020.05.06", "yyyy.mm.dd"},
        {"25/06/2020", "dd/mm/yyyy"},
        {"06.05.2020", "dd.mm.yyyy"},
        {"05-06-2020", "dd-mm-yyyy"},
        {"06 Jan 2020", "dd mon yyyy"},
        {"Jan 06, 2020", "mon dd, yyyy"},
        {"10:11:12", "hh24:mi:ss"},
        {"Jan 06 2020 10:11:12:123AM", "mon dd yyyy hh:mi:ss:fffAM"},
        {"12-25-2020", "mm-dd-yyyy"},
        {"2020/05/06", "yyyy/mm/dd"},
        {"20200506", "yyyymmdd"},
        {"20200506101112", "yyyymmddhh24miss"},
        {"06 Jan 2020 10:11:12:123", "dd mon yyyy hh24:mi:ss:fff"},
        {"10:11:12:123", "hh24:mi:ss:fff"},
        {"10:11:12 PM", "hh24:mi:ss AM"},
        {"2020-05-06 10:11:12", "yyyy-mm-dd hh24:mi:ss"},
        {"2020-05-06 10:11", "yyyy-mm-dd hh24:mi"},
        {"20200506 10:11:12", "yyyymmdd hh24:mi:ss"},
        {"2020-05-06 10:11:12.5", "yyyy-mm-dd hh24:mi:ss.f"},
        {"2020-05-06 10:11:12.25", "yyyy-mm-dd hh24:mi:ss.ff"},
        {"2020-05-06 10:11:12.123", "yyyy-mm-dd hh24:mi:ss.fff"},
        {"2020-05-06T10:11:12.123", "yyyy-mm-ddThh24:mi:ss.fff"},
        {"2020.05.06 10:11:12.123", "yyyy.mm.dd hh24:mi:ss.fff"},
        {"2020 05 06 10:11:12", "yyyy mm dd hh24:mi:ss"},
        {"05/06/20", "mm/dd/yy"},
        {"20.05.06", "yy.mm.dd"},
        {"25/06/20", "dd/mm/yy"},
        {"06.05.99", "dd.mm.yy"},
        {"25-06-20", "dd-mm-yy"},
        {"06 Jan 20", "dd mon yy"},
        {"Jan 06, 20", "mon dd, yy"},
        {"12-25-99", "mm-dd-yy"},
        {"99/12/31", "yy/mm/dd"},
        {"201231", "yymmdd"},
        {"202012", "yyyymm"},
        {"2020-12", "yyyy-mm"},
        {"05/06/20 01:02:03 PM", "mm/dd/yy hh:mi:ss AM"},
        {"2020-05-06", "yyyy-mm-dd"},
        {"25/06/2020 10:11:12", "dd/mm/yyyy hh24:mi:ss"},
        {"05.06.2020 10.11.12", "mm.dd.yyyy hh24.mi.ss"},
        {"2020/05/06 10:11", "yyyy/mm/dd hh24:mi"},
        {"25/06/2020 10:11", "dd/mm/yyyy hh24:mi"},
        {"06-Jan-20", "dd-mon-yy"},
        {"2020/05/06 PM 01:02:03", "yyyy/mm/dd AM hh:mi:ss"},
        {"2020-05-06 PM 01:02:03", "yyyy-mm-dd AM hh:mi:ss"},
        {"2020-05-06-10.11.12.000123", "yyyy-mm-dd-hh24.mi.ss.ffffff"},
        {"2020-05-06 10:11:12.000123", "yyyy-mm-dd hh24:mi:ss.ffffff"},
        {"2020-05-06 10:11:12.1234567", "yyyy-mm-dd hh24:mi:ss.fffffff"},
        {"2020-05-06 10:11:12.123456789", "yyyy-mm-dd hh24:mi:ss.fffffffff"},
        {"2020-05-06 10:11:12.1234567 +05:30", "yyyy-mm-dd hh24:mi:ss.fffffff TZR"},
        {"2020-05-06 10:11:12.123456+05:30", "yyyy-mm-dd hh24:mi:ss.ffffffTZR"},
        {"Wed, 06 May 2020", "dy, dd mon yyyy"},
        {"Wed, 06 May 2020 10:11:12 +0000", "dy, dd mon yyyy hh24:mi:ss TZR"},
        {"Wed May 06 2020 10:11:12 GMT+0530", "dy mon dd yyyy hh24:mi:ss GMTTZR"},
        {"Wed May 06 10:11:12 +0530 2020", "dy mon dd hh24:mi:ss TZR yyyy"},
        {"ISODate(\"2020-05-06T10:11:12.123Z\")", "ISODate"},
        {"2020-05-06 10:11:12+05:30", "yyyy-mm-dd hh24:mi:ssTZR"},
        {"2020-05-06 10:11:12Z", "yyyy-mm-dd hh24:mi:ssZ"},
        {"2020-05-06T10:11:12Z", "yyyy-mm-ddThh24:mi:ssZ"},
        {"2020-05-06T10:11:12.123Z", "yyyy-mm-ddThh24:mi:ss.fffZ"},
        {"2020-05-06T10:11:12.123456Z", "yyyy-mm-ddThh24:mi:ss.ffffffZ"},
        {"2020-05-06T10:11:12.123456", "yyyy-mm-ddThh24:mi:ss.ffffff"},
        {"2020-05-06T10:11:12", "yyyy-mm-ddThh24:mi:ss"},
        {"2020-05-06T10:11:12+05:30", "yyyy-mm-ddThh24:mi:ssTZR"},
        {"2020-05-06T10:11:12.123-0800", "yyyy-mm-ddThh24:mi:ss.fffTZR"},
        {"06.05.2020.", "dd.mm.yyyy."},
        {"06.05.2020. 10:11:12", "dd.mm.yyyy. hh24:mi:ss"},
        {"06.05.2020 10:11:12", "dd.mm.yyyy hh24:mi:ss"},
        {"2020/05/06 10:11:12", "yyyy/mm/dd hh24:mi:ss"},
        {"05/06/20 10:11:12", "mm/dd/yy hh24:mi:ss"},
        {"20-05-06 10:11", "dd-mm-yy hh24:mi"},
        {"05/06/2020 01:02:03 PM", "mm/dd/yyyy hh:mi:ss AM"},
        {"25/06/2020 01:02:03 PM", "dd/mm/yyyy hh:mi:ss AM"},
        {"05/06/20 01:02 PM", "mm/dd/yy hh:mi AM"},
        {"25/06/2020 10.11", "dd/mm/yyyy hh24.mi"},
        {"2020_05_06_10:11:12", "yyyy_mm_dd_hh24:mi:ss"},
        {"2020_05_06 10:11:12", "yyyy_mm_dd hh24:mi:ss"},
        {"2020_05_06 10_11_12", "yyyy_mm_dd hh24_mi_ss"},
        {"2020:05:06", "yyyy:mm:dd"},
        {"2020:05:06 10:11:12", "yyyy:mm:dd hh24:mi:ss"},
        {"2020:05:06 10:11:12+05:30", "yyyy:mm:dd hh24:mi:ssTZR"},
        {"2020-05-06 10:11:12 UTC", "yyyy-mm-dd hh24:mi:ss UTC"},
        {"0.75", "Excel Time"},
        {"43831", "Excel Date"},
        {"43831.5", "Excel DateTime"},
    };
    // Ties the list to the table size, so Name(i) stays in range and the list matches the table
    // entry for entry.
    ASSERT_EQ(std::size(cases), 88u);
    TDateFormatDetector detector;
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(detector.Detect(cases[i].first), cases[i].second) << cases[i].first;
        // Also proves the case order is the table order, so each value was matched by its own
        // entry and not by an earlier one.
        EXPECT_EQ(detector.Patterns().Name(i), cases[i].second);
    }
}

// Preparation of the value and ties settled by table order.
TEST(DateFormatDetectorTest, PreparesTheValueAndSettlesTiesByOrder) {
    // The first cases show surrounding blanks and quotes being stripped, T and Z matching in
    // either case, and the isodate( prefix alone being enough for ISODate.
    const std::pair<const char*, const char*> cases[] = {
        {"  2020-05-06 10:11:12 \t", "yyyy-mm-dd hh24:mi:ss"},
        {"\"2020-05-06\"", "yyyy-mm-dd"},
        {"'2020-05-06'", "yyyy-mm-dd"},
        {"2020-05-06T10:11:12.123z", "yyyy-mm-ddThh24:mi:ss.fffZ"},
        {"2020-05-06t10:11:12", "yyyy-mm-ddThh24:mi:ss"},
        {"isodate(anything", "ISODate"},
        {"wed may 06 2020 10:11:12 gmt+0530", "dy mon dd yyyy hh24:mi:ss GMTTZR"},
        {"13/13/2020", "Cannot Detect"},
        {"", "Cannot Detect"},
        {"hello", "Cannot Detect"},
        {"05/06/2020", "mm/dd/yyyy"},    // before dd/mm/yyyy
        {"05-06-2020", "dd-mm-yyyy"},    // before mm-dd-yyyy
        {"06.05.20", "yy.mm.dd"},        // before dd.mm.yy
        {"05-06-20", "dd-mm-yy"},        // before mm-dd-yy
        {"201231", "yymmdd"},            // before yyyymm
        {"123456", "Cannot Detect"},     // six digits: neither yymmdd nor yyyymm
        {"99999", "Excel Date"},
        {"100000.5", "Cannot Detect"},   // more than five digits
        {"0.", "Excel Time"},
        {"1.", "Excel DateTime"},
        {"1.5.2020", "dd.mm.yyyy"},
    };
    TDateFormatDetector detector;
    // Worked ties: 05/06/2020 fits both mm/dd/yyyy and dd/mm/yyyy, and the earlier mm/dd/yyyy
    // wins. 123456 read as yymmdd gives month 34 and read as yyyymm gives month 56, so neither
    // takes it. 100000.5 has six whole digits, more than the Excel entries accept. A zero whole
    // part with a point reads as Excel Time, while 1. reads as Excel DateTime.
    for (const auto& [value, expected] : cases) EXPECT_EQ(detector.Detect(value), expected) << value;
}

}  // namespace
}  // namespace tessaport
