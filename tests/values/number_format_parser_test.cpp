/*
 * Tests TNumberFormatParser, which works out a text's number notation and rewrites it as a plain
 * number. The notations are plain, Dutch-style comma decimals, dollar amounts, upper-case
 * hexadecimal, booleans and NumberLong/NumberInt wrappers. The parser's decimal separator settles
 * "1,250", which fits both decimal notations. Normalize's target "DB" always writes a full stop,
 * while "SQL" writes the parser's separator. Read takes a column's notation as a hint and falls
 * back to the single other notation that reads the value.
 */
#include <gtest/gtest.h>

#include <string>

#include "values/number_format_parser.h"

namespace tessaport {
namespace {

using enum TNumberFormat;

struct TNumberCase {
    const char* value;
    TNumberFormat format;
    const char* normalized;
};

// Detection is checked first, and then normalization in the notation that was detected, not the
// one expected. Names are compared so that a failure prints readable notations.
void ExpectNumbers(const TNumberFormatParser& parser, std::string_view target, const std::vector<TNumberCase>& cases) {
    for (const TNumberCase& c : cases) {
        const TNumberFormat detected = parser.DetectFormat(c.value);
        EXPECT_EQ(NumberFormatName(detected), std::string(NumberFormatName(c.format))) << c.value;
        EXPECT_EQ(parser.Normalize(c.value, detected, target), c.normalized)
            << c.value << " as " << NumberFormatName(detected) << " for " << target;
    }
}

// A text is read in a notation only when it is well formed in it: nothing
// is scaled by a power of ten or read in another base.
TEST(NumberFormatParserTest, DetectsAndNormalizesForTheDatabaseWithAFullStopLocale) {
    // With a full-stop separator, "1,250" is read with a thousands comma (1250). "1,2345" cannot
    // be thousands grouping, so it is a decimal. Irregular groupings such as "1,23,456" fit no
    // notation and come back unchanged.
    const TNumberFormatParser parser('.');
    ExpectNumbers(parser, "DB",
                  {
                      {"12-", nfNethedland, "-12"},
                      {"1.234,56-", nfNethedland, "-1234.56"},
                      {"1.234,56", nfNethedland, "1234.56"},
                      {"1.234.567", nfNethedland, "1234567"},
                      {"1,5", nfNethedland, "1.5"},
                      {"0,125", nfNethedland, "0.125"},
                      {"1,250", nfNormal, "1250"},  // both decimal notations: the locale's
                      {"1.250", nfNormal, "1.250"},
                      {"2,468,024", nfNormal, "2468024"},
                      {"1,234.56", nfNormal, "1234.56"},
                      {"$1200.50", nfDollar, "1200.50"},
                      {" $7 ", nfDollar, "7"},
                      {"$1,200.50", nfDollar, "1200.50"},
                      {"FF", nfHex, "255"},
                      {"1E", nfHex, "30"},
                      {"1E5", nfNormal, "1e5"},  // scientific, not hexadecimal
                      {"-2.5e-3", nfNormal, "-2.5e-3"},
                      {"+5", nfNormal, "5"},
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
                      {"'1,5'", nfNethedland, "1.5"},
                      {"\"12\"", nfNormal, "12"},
                      // No number in any notation: given back bare.
                      {"'abc'", nfNormal, "abc"},
                      {"'it''s'", nfNormal, "it's"},
                      {"", nfNormal, ""},
                      {"ff", nfNormal, "ff"},  // lower-case letters are not hexadecimal
                      {"1,2345", nfNethedland, "1.2345"},
                      {"1,23,456", nfNormal, "1,23,456"},
                      {"1,234,5", nfNormal, "1,234,5"},
                      {"0,125.5", nfNormal, "0,125.5"},
                  });
}

TEST(NumberFormatParserTest, ACommaLocaleReadsThreeDigitsAfterACommaAsDecimals) {
    // The same ambiguous "1,250" now reads as 1.250, and "1.250" as 1250. Texts fitting only one
    // notation read as before.
    const TNumberFormatParser parser(',');
    ExpectNumbers(parser, "DB",
                  {
                      {"1,250", nfNethedland, "1.250"},
                      {"1.250", nfNethedland, "1250"},
                      {"0,125", nfNethedland, "0.125"},
                      {"2,468,024", nfNormal, "2468024"},
                      {"1.5", nfNormal, "1.5"},
                      {"1,234.56", nfNormal, "1234.56"},
                  });
}

TEST(NumberFormatParserTest, NormalizesLiteralsInTheLocaleForm) {
    // For "SQL" the decimal point is written in the parser's own separator: "1.5" becomes "1,5".
    const TNumberFormatParser comma(',');
    ExpectNumbers(comma, "SQL",
                  {
                      {"1.234,56", nfNethedland, "1234,56"},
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
    // Any separator is used for "SQL", even '/': 1234.5 becomes "1234/5". "DB" still writes a full
    // stop.
    EXPECT_EQ(other.Normalize("1,234.5", nfNormal, "SQL"), "1234/5");
    EXPECT_EQ(other.Normalize("1,234.5", nfNormal, "DB"), "1234.5");
    const TNumberFormatParser blank(' ');
    // A blank separator is not written; the full stop stays.
    EXPECT_EQ(blank.Normalize("1234.5", nfNormal, "SQL"), "1234.5");
}

// A column's notation is a hint: a value well formed in it is read in it,
// any other in the one notation that reads it; a value no notation reads,
// or two read differently while the hint reads it in neither, is not read.
TEST(NumberFormatParserTest, ReadsLaterValuesInTheColumnsNotationOnlyWhenWellFormedInIt) {
    const TNumberFormatParser parser('.');
    // hint is the column's notation, used is what Read reports, and text is what it appends.
    const struct {
        TNumberFormat hint;
        const char* value;
        TNumberFormat used;
        const char* text;
    } cases[] = {
        {nfNormal, "1.250", nfNormal, "1.250"},
        {nfNethedland, "1.250", nfNethedland, "1250"},
        {nfNethedland, "2.5", nfNormal, "2.5"},
        {nfNethedland, "1,234.56", nfNormal, "1234.56"},
        {nfNethedland, "100", nfNethedland, "100"},
        {nfNormal, "1,5", nfNethedland, "1.5"},
        {nfNormal, "1,250", nfNormal, "1250"},
        {nfNormal, "12-", nfNethedland, "-12"},
        {nfNormal, "$1,200.50", nfDollar, "1200.50"},
        {nfNormal, "FF", nfHex, "255"},
        {nfNormal, "yes", nfBoolean, "1"},
        {nfHex, "FF", nfHex, "255"},
        {nfHex, "1E5", nfNormal, "1e5"},
        {nfHex, "10", nfNormal, "10"},  // a decimal number is never hexadecimal
        {nfHex, "1234.5", nfNormal, "1234.5"},
        {nfHex, "1,234.56", nfNormal, "1234.56"},
        {nfBoolean, "100", nfNormal, "100"},
        {nfDollar, "1,234.56", nfNormal, "1234.56"},
        {nfHex, "1,250", nfUndefined, ""},  // 1250 or 1.250: nothing to choose
        {nfBoolean, "1.250", nfUndefined, ""},
        {nfNormal, "abc", nfUndefined, ""},
        {nfNormal, "1.2.3", nfUndefined, ""},
        {nfHex, "1FFFFFFFFFFFFFFFF", nfUndefined, ""},  // beyond 64 bits
    };
    for (const auto& c : cases) {
        // Read appends to out rather than replacing it. The leading "x" shows that a value that is
        // not read appends nothing.
        std::string out = "x";
        EXPECT_EQ(NumberFormatName(parser.Read(c.value, c.hint, out)), std::string(NumberFormatName(c.used)))
            << c.value << " with " << NumberFormatName(c.hint);
        EXPECT_EQ(out, "x" + std::string(c.text)) << c.value << " with " << NumberFormatName(c.hint);
    }
    // Readings lists each notation's reading of a text and is empty when none reads it.
    EXPECT_EQ(parser.Readings("1,250"), "1250 in nfNormal, 1.250 in nfNethedland");
    EXPECT_EQ(parser.Readings("abc"), "");
}

TEST(NumberFormatParserTest, WritesHexadecimalValuesAsExactIntegers) {
    const TNumberFormatParser parser('.');
    // Hexadecimal is read as a 64-bit two's-complement integer, so sixteen F's give -1. Leading
    // zeros beyond sixteen digits are allowed while the value still fits.
    EXPECT_EQ(parser.Normalize("7FFFFFFFFFFFFFFF", nfHex, "DB"), "9223372036854775807");
    EXPECT_EQ(parser.Normalize("FFFFFFFFFFFFFFFF", nfHex, "DB"), "-1");
    EXPECT_EQ(parser.Normalize("0000000000000000FF", nfHex, "DB"), "255");
}

TEST(NumberFormatParserTest, NamesItsNotations) {
    EXPECT_STREQ(NumberFormatName(nfUndefined), "nfUndefined");
    EXPECT_STREQ(NumberFormatName(nfNethedland), "nfNethedland");
    EXPECT_STREQ(NumberFormatName(nfNumberLong), "nfNumberLong");
    EXPECT_STREQ(NumberFormatName(nfNormal), "nfNormal");
    // A parser built from the C locale's info uses a full stop.
    EXPECT_EQ(TNumberFormatParser(LocaleInfoFor("C")).DecimalSeparator(), '.');
}

}  // namespace
}  // namespace tessaport
