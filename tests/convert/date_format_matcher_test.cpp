/*
 * Checks two date format matchers. The base TDateFormatMatcher has no parser and proposes nothing.
 * TTableDateFormatMatcher asks a table-like object for its parser and column kinds, and proposes a
 * format only for date and timestamp columns, judged from the sample rows.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "convert/date_format_matcher.h"
#include "values/sqlite_date_format_parser.h"

namespace tessaport {
namespace {

// The two questions a destination description answers for the matcher.
struct TFakeTable {
    // Uses the "C" locale, so the proposed format names below do not depend on the machine's
    // locale.
    TSqliteDateFormatParser parser{LocaleInfoFor("C")};
    std::map<std::string, TFieldType, TTextLess> kinds{{"Born", TFieldType::ftDate},
                                                       {"Stamp", TFieldType::ftTimeStamp},
                                                       {"Name", TFieldType::ftString}};
    TDateFormatParser& DateParser() { return parser; }
    // Any name not in kinds gives ftUnknown, so "Missing" is not taken for a date column.
    TFieldType FieldKind(const std::string& name) const {
        const auto found = kinds.find(name);
        return found == kinds.end() ? TFieldType::ftUnknown : found->second;
    }
};

// The second row has an empty date and "N/A" as a timestamp; the proposals below are still
// expected from the first row's values.
const TSampleRows kRows = {{"Ann", "05/06/2020", "2020-05-06 10:11:12.000123"},
                           {"Bob", "", "N/A"}};

TEST(DateFormatMatcherTest, TheBaseProposesNothing) {
    TDateFormatMatcher matcher;
    EXPECT_EQ(matcher.DateParser(), nullptr);
    EXPECT_FALSE(matcher.DetectsDates());
    EXPECT_FALSE(matcher.IsDateColumn("Born"));
    EXPECT_EQ(matcher.DetectForColumn(1, kRows), "");
    EXPECT_EQ(ProposeFormat(matcher, "Born", 1, kRows), "");
    EXPECT_TRUE(FormatNamesOf(matcher).empty());
}

TEST(DateFormatMatcherTest, ProposesFormatsForTheDateColumnsOfATable) {
    TFakeTable table;
    TTableDateFormatMatcher matcher(table);
    EXPECT_EQ(matcher.DateParser(), &table.parser);
    EXPECT_TRUE(matcher.DetectsDates());
    // "born" still counts as the "Born" date column, so column names are matched without regard to
    // letter case.
    EXPECT_TRUE(matcher.IsDateColumn("born"));
    EXPECT_FALSE(matcher.IsDateColumn("Name"));
    EXPECT_FALSE(matcher.IsDateColumn("Missing"));
    // "05/06/2020" fits either month-first or day-first; the matcher is expected to propose
    // month-first.
    EXPECT_EQ(ProposeFormat(matcher, "Born", 1, kRows), "mm/dd/yyyy");
    EXPECT_EQ(ProposeFormat(matcher, "Stamp", 2, kRows), "yyyy-mm-dd hh24:mi:ss.ffffff");
    EXPECT_EQ(ProposeFormat(matcher, "Name", 0, kRows), "");
    EXPECT_EQ(FormatNamesOf(matcher), table.parser.FormatNames());
}

}  // namespace
}  // namespace tessaport
