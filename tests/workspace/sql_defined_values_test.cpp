// Substitution variables of the SQL window, without any window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workspace/sql/defined_values_parser.h"

namespace tessaport {
namespace {

struct TSubstituteCase {
    const char* name;
    const char* sql;
    const char* expected;
};

class SqlDefinedValuesTest : public testing::TestWithParam<TSubstituteCase> {};

// Each case hands the same text to CollectDefines and then to Substitute, so the DEFINE line stays
// in the output unchanged and only the && references after it are replaced.
TEST_P(SqlDefinedValuesTest, Substitutes) {
    TDefinedValuesParser parser;
    parser.CollectDefines(GetParam().sql);
    EXPECT_EQ(parser.Substitute(GetParam().sql), GetParam().expected);
}

// The lambda names each instance after its case's name field, so every name must be unique and
// usable as a test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlDefinedValuesTest,
    testing::Values(
        TSubstituteCase{"BlanksAroundEquals", "DEFINE tab = employees\nselect * from &&tab",
                        "DEFINE tab = employees\nselect * from employees"},
        TSubstituteCase{"NameIgnoresCase", "DEFINE tab=employees\nselect * from &&TAB",
                        "DEFINE tab=employees\nselect * from employees"},
        TSubstituteCase{"UnknownNameStays", "DEFINE tab=employees\nselect &&col from &&tab",
                        "DEFINE tab=employees\nselect &&col from employees"},
        TSubstituteCase{"NoDefinitionsNoChange", "select &&col from t", "select &&col from t"},
        TSubstituteCase{"QuotedValueKeepsBlanks", "DEFINE who=\"a b\"\nselect '&&who'",
                        "DEFINE who=\"a b\"\nselect 'a b'"},
        TSubstituteCase{"SeveralOnOneLine", "DEFINE a=1 b=2\r\nselect &&a + &&b", "DEFINE a=1 b=2\r\nselect 1 + 2"}),
    [](const testing::TestParamInfo<TSubstituteCase>& param) { return std::string(param.param.name); });

TEST(SqlDefinedValuesParserTest, CollectsWordsAfterDefine) {
    TDefinedValuesParser parser;
    // The expected words show how the text after DEFINE is split: blanks around = are joined, so
    // "a = 1" becomes "a=1"; the empty quotes "" add nothing; and y"z" glues its quoted part on,
    // giving "yz".
    parser.CollectDefines("-- setup\nDEFINE a = 1 \"\"b=x y\"z\"\nselect 1");
    EXPECT_EQ(parser.Defines(), (std::vector<std::string>{"a=1", "b=x", "yz"}));
}

TEST(SqlDefinedValuesParserTest, ReferencesLeftOnceInOrder) {
    // A name read twice is listed once, in the order first seen, and a bare && with no name adds
    // nothing; ReplaceReference replaces every occurrence.
    EXPECT_EQ(TDefinedValuesParser::References("select &&b, &&a, &&b, && from t"),
              (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(TDefinedValuesParser::ReplaceReference("x &&b &&b", "b", "7"), "x 7 7");
}

}  // namespace
}  // namespace tessaport
