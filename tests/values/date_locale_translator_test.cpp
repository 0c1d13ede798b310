/*
 * Tests how locale AM, PM and month words are recognised and turned into English forms, both in
 * TDateLocaleTranslator directly and inside TSqliteDateFormatParser. Each locale starts from the C
 * locale with only those words replaced.
 */
#include <gtest/gtest.h>

#include "values/date_locale_translator.h"
#include "values/sqlite_date_format_parser.h"

namespace tessaport {
namespace {

TLocaleInfo GermanLocale() {
    TLocaleInfo locale = LocaleInfoFor("C");
    locale.amWord = "vorm.";
    locale.pmWord = "nachm.";
    locale.shortMonthNames = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    locale.longMonthNames = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                             "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    return locale;
}

TLocaleInfo ChineseLocale() {
    TLocaleInfo locale = LocaleInfoFor("C");
    locale.amWord = "上午";
    locale.pmWord = "下午";
    // Only the short month names change; the long names stay those of the C locale.
    locale.shortMonthNames = {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"};
    return locale;
}

TEST(DateLocaleTranslatorTest, TranslatesLocalWordsCaseSensitively) {
    const TDateLocaleTranslator german(GermanLocale());
    // Matching is case-sensitive: nachm. is found but NACHM. is not.
    EXPECT_TRUE(german.HasLocalAmPm("01:02 nachm."));
    EXPECT_FALSE(german.HasLocalAmPm("01:02 NACHM."));
    EXPECT_EQ(german.TranslateAmPm("vorm. vorm. nachm."), "AM vorm. PM");  // first occurrences only
    EXPECT_TRUE(german.HasLocalMonth("06 Dez 2020"));
    EXPECT_FALSE(german.HasLocalMonth("06 dez 2020"));
    // Local months become lowercase English abbreviations, so Mär becomes mar and Okt becomes oct.
    EXPECT_EQ(german.TranslateMonths("06 Mär 2020 - Okt"), "06 mar 2020 - oct");
    EXPECT_EQ(german.TranslateMonths("no month"), "no month");
}

TEST(DateLocaleTranslatorTest, GivesMonthNumbers) {
    const TDateLocaleTranslator english(LocaleInfoFor("C"));
    const TDateLocaleTranslator german(GermanLocale());
    const std::tuple<const TDateLocaleTranslator*, const char*, const char*> cases[] = {
        {&english, "Jan", "1"},   {&english, "JAN", "1"},     {&english, "dec", "12"},
        {&english, "Oct", "10"},  {&english, "January", "1"}, {&english, "Sept", "9"},
        {&english, "Xyz", "xyz"}, {&english, "", ""},         {&german, "Mär", "3"},
        {&german, "Okt", "10"},   {&german, "Dezember", "12"}, {&german, "März", "3"},
    };
    // English names match in any case and Sept is accepted; an unknown word comes back lowercased,
    // and an empty word stays empty.
    for (const auto& [translator, word, number] : cases) EXPECT_EQ(translator->MonthNumber(word), number) << word;
}

TEST(DateLocaleTranslatorTest, EmptyLocalWordsNeverMatch) {
    TLocaleInfo locale = LocaleInfoFor("C");
    locale.amWord.clear();
    locale.pmWord.clear();
    const TDateLocaleTranslator translator(locale);
    // With empty AM and PM words nothing counts as local, not even the English AM.
    EXPECT_FALSE(translator.HasLocalAmPm("10:11 AM"));
    EXPECT_EQ(translator.TranslateAmPm("10:11"), "10:11");
}

TEST(DateLocaleTranslatorTest, TheParserReadsLocalWordsOfTheLocale) {
    TSqliteDateFormatParser german(GermanLocale());
    EXPECT_EQ(german.ConvertDate("06 Mai 2020", "dd mon yyyy"), "2020-05-06");
    EXPECT_EQ(german.ConvertDate("06 Okt 2020", "dd mon yyyy"), "2020-10-06");
    EXPECT_EQ(german.ConvertDate("06-Dez-20", "detect per record"), "2020-12-06");
    // nachm. turns hour 01 into 13, while vorm. turns hour 12 into 00.
    EXPECT_EQ(german.ConvertDate("05/06/20 01:02:03 nachm.", "mm/dd/yy hh:mi:ss AM"), "2020-05-06 13:02:03");
    EXPECT_EQ(german.ConvertDate("05/06/20 12:02:03 vorm.", "mm/dd/yy hh:mi:ss AM"), "2020-05-06 00:02:03");

    TSqliteDateFormatParser chinese(ChineseLocale());
    EXPECT_EQ(chinese.ConvertDate("05/06/2020 01:02:03 下午", "mm/dd/yyyy hh:mi:ss AM"), "2020-05-06 13:02:03");
    // The parser's detector recognises the local PM word and gives the same name an English value
    // would get.
    EXPECT_EQ(chinese.Detector().Detect("05/06/2020 01:02:03 下午"), "mm/dd/yyyy hh:mi:ss AM");
}

TEST(DateLocaleTranslatorTest, CachesFormatsWithLocalWordsUntilReset) {
    TSqliteDateFormatParser parser(GermanLocale());
    parser.ConvertDate("06 Mai 2020", "dd mon yyyy");
    parser.ConvertDate("05/06/20 01:02:03 nachm.", "mm/dd/yy hh:mi:ss AM");
    parser.ConvertDate("2020-05-06", "yyyy-mm-dd");
    // The yyyy-mm-dd value, which has no local word, adds nothing to either cache.
    EXPECT_EQ(parser.MonthCache(), std::vector<std::string>{"dd mon yyyy"});
    EXPECT_EQ(parser.AmPmCache(), std::vector<std::string>{"mm/dd/yy hh:mi:ss AM"});
    // A cached format still converts values without local words.
    EXPECT_EQ(parser.ConvertDate("06 may 2020", "dd mon yyyy"), "2020-05-06");
    parser.ResetCaches();
    EXPECT_TRUE(parser.MonthCache().empty());
    parser.ConvertDate("06 Mai 2020", "dd mon yyyy");
    EXPECT_FALSE(parser.MonthCache().empty());
    // DetectOne empties both caches, as ResetCaches does.
    parser.DetectOne("06 Mai 2020");
    EXPECT_TRUE(parser.MonthCache().empty());
    EXPECT_TRUE(parser.AmPmCache().empty());
}

}  // namespace
}  // namespace tessaport
