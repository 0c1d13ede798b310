#include <gtest/gtest.h>

#include <string>

#include "values/number_format_parser.h"
#include "platform/error.h"

namespace tessaport {
namespace {

using enum TNumberFormat;

struct TNumberCase {
    const char* value;
    TNumberFormat format;
    const char* normalized;
};

void ExpectNumbers(const TNumberFormatParser& parser, std::string_view target, const std::vector<TNumberCase>& cases) {
    for (const TNumberCase& c : cases) {
        const TNumberFormat detected = parser.DetectFormat(c.value);
        EXPECT_EQ(NumberFormatName(detected), std::string(NumberFormatName(c.format))) << c.value;
        EXPECT_EQ(parser.Normalize(c.value, detected, target), c.normalized)
            << c.value << " as " << NumberFormatName(detected) << " for " << target;
    }
}

TEST(NumberFormatParserTest, DetectsAndNormalizesForTheDatabaseWithAFullStopLocale) {
    const TNumberFormatParser parser('.');
    ExpectNumbers(parser, "DB",
                  {
                      {"12-", nfNethedland, "-12"},
                      {"1.234,56-", nfNethedland, "-1234.56"},
                      {"1.234,56", nfNethedland, "1234.56"},
                      {"1,5", nfNethedland, "1.5"},
                      {"0,125", nfNethedland, "0.125"},
                      {"1,250", nfNormal, "1250"},
                      {"2,468,024", nfNormal, "2468024"},
                      {"1,234.56", nfNethedland, "1.23456"},
                      {"$1200.50", nfDollar, "1200.50"},
                      {" $7 ", nfDollar, "7"},
                      {"$1,200.50", nfNethedland, "$1.20050"},
                      {"FF", nfHex, "255"},
                      {"1E5", nfHex, "485"},
                      {"100", nfNormal, "100"},
                      {"-3.25", nfNormal, "-3.25"},
                      {"是", nfBoolean, "1"},
                      {"否", nfBoolean, "0"},
                      {"n", nfBoolean, "0"},
                      {" TRUE ", nfBoolean, "1"},
                      {"Yes", nfBoolean, "1"},
                      {"NumberLong(42)", nfNumberLong, "42"},
                      {"NumberInt(7", nfNumberInt, "7"},
                      {" NumberInt(8) ", nfNumberInt, "8"},
                      {"'abc'", nfNormal, "abc"},
                      {"'it''s'", nfNormal, "it's"},
                      {"\"12\"", nfNormal, "12"},
                      {"", nfNormal, ""},
                      {"ff", nfNormal, "ff"},  // lower-case letters are not hexadecimal
                  });
}

TEST(NumberFormatParserTest, ACommaLocaleReadsThreeDigitsAfterACommaAsDecimals) {
    const TNumberFormatParser parser(',');
    ExpectNumbers(parser, "DB",
                  {
                      {"1,250", nfNethedland, "1.250"},
                      {"0,125", nfNethedland, "0.125"},
                      {"2,468,024", nfNormal, "2468024"},
                      {"1.5", nfNormal, "1.5"},
                  });
}

TEST(NumberFormatParserTest, NormalizesLiteralsInTheLocaleForm) {
    const TNumberFormatParser comma(',');
    ExpectNumbers(comma, "SQL",
                  {
                      {"1.234,56", nfNethedland, "1.234,56"},  // already in the locale form
                      {"1.5", nfNormal, "1,5"},
                      {"FF", nfHex, "255"},
                      {"'2.5'", nfNormal, "2,5"},
                  });
    const TNumberFormatParser point('.');
    ExpectNumbers(point, "SQL",
                  {
                      {"1.234,56", nfNethedland, "1234.56"},
                      {"2,468,024.5", nfNormal, "2468024.5"},
                      {"true", nfBoolean, "1"},
                  });
    const TNumberFormatParser other('/');
    EXPECT_EQ(other.Normalize("1,234.5", nfNormal, "SQL"), "1234/5");
    EXPECT_EQ(other.Normalize("1,234.5", nfNormal, "DB"), "1234.5");
    const TNumberFormatParser blank(' ');
    EXPECT_EQ(blank.Normalize("1234.5", nfNormal, "SQL"), "1234.5");
}

TEST(NumberFormatParserTest, WritesHexadecimalValuesAsExactIntegers) {
    const TNumberFormatParser parser('.');
    EXPECT_EQ(parser.Normalize("7FFFFFFFFFFFFFFF", nfHex, "DB"), "9223372036854775807");
    EXPECT_EQ(parser.Normalize("FFFFFFFFFFFFFFFF", nfHex, "DB"), "-1");
    EXPECT_EQ(parser.Normalize("0000000000000000FF", nfHex, "DB"), "255");
    EXPECT_THROW(parser.Normalize("1FFFFFFFFFFFFFFFF", nfHex, "DB"), TError);
}

TEST(NumberFormatParserTest, NamesItsNotations) {
    EXPECT_STREQ(NumberFormatName(nfUndefined), "nfUndefined");
    EXPECT_STREQ(NumberFormatName(nfNethedland), "nfNethedland");
    EXPECT_STREQ(NumberFormatName(nfNumberLong), "nfNumberLong");
    EXPECT_STREQ(NumberFormatName(nfNormal), "nfNormal");
    EXPECT_EQ(TNumberFormatParser(LocaleInfoFor("C")).DecimalSeparator(), '.');
}

}  // namespace
}  // namespace tessaport
