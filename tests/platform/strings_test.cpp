/*
 * Small checks of Trim, ParseInt, ParseBool and the name=value list TNameValueList.
 */
#include <gtest/gtest.h>

#include "platform/name_value_list.h"
#include "platform/strings.h"

namespace tessaport {
namespace {

TEST(Strings, TrimRemovesBlanksAndControlCharacters) {
    EXPECT_EQ(Trim(" \t x y \r\n"), "x y");
    EXPECT_EQ(Trim(""), "");
}

TEST(Strings, ParsesIntegersAndFlags) {
    EXPECT_EQ(ParseInt(" 42 "), 42);
    EXPECT_EQ(ParseInt("-7"), -7);
    EXPECT_FALSE(ParseInt("4x").has_value());
    EXPECT_FALSE(ParseInt("").has_value());
    // "-1" and "True" are true, "0" false, and other words such as "yes" give no value.
    EXPECT_EQ(ParseBool("-1"), true);
    EXPECT_EQ(ParseBool("True"), true);
    EXPECT_EQ(ParseBool("0"), false);
    EXPECT_FALSE(ParseBool("yes").has_value());
}

TEST(NameValueList, LooksUpNamesWithoutCaseAndFirstOccurrenceWins) {
    // "noequals" stays an entry without a name, only the first '=' splits "x=1=2", and both lookup
    // and Set hit the first of the two names that differ only in case, so Count stays 4.
    auto list = TNameValueList::FromTexts({"Session=a.uld", "SESSION=b.uld", "noequals", "x=1=2"});
    EXPECT_EQ(list.Value("session"), "a.uld");
    EXPECT_EQ(list.Value("X"), "1=2");
    EXPECT_FALSE(list.Contains("noequals"));
    list.Set("session", "c.uld");
    EXPECT_EQ(list.Value("Session"), "c.uld");
    EXPECT_EQ(list.Count(), 4u);
}

}  // namespace
}  // namespace tessaport
