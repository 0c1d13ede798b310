#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/locale_info.h"

namespace tessaport {

// Makes the locale's month words and day-half (AM/PM) words of date values
// readable for the date patterns: local short month names become the
// English abbreviations, local day-half words become "AM" and "PM". The
// word lists are fixed when the translator is created. All tests and
// replacements are case-sensitive; an empty local word never matches.
class TDateLocaleTranslator {
public:
    // The user's locale (SystemLocaleInfo).
    TDateLocaleTranslator();
    explicit TDateLocaleTranslator(const TLocaleInfo& locale);

    bool HasLocalAmPm(std::string_view value) const;
    // The first occurrence of the local AM word becomes "AM", then the first
    // of the local PM word "PM".
    std::string TranslateAmPm(std::string_view value) const;
    void TranslateAmPmInPlace(std::string& value) const;

    bool HasLocalMonth(std::string_view value) const;
    // For each month from January to December in turn, the first occurrence
    // of the local short name becomes the English abbreviation ("jan" ...).
    std::string TranslateMonths(std::string_view value) const;
    void TranslateMonthsInPlace(std::string& value) const;

    // The month number ("1" to "12") of a month word: the word translated and
    // lower-cased, then for each month in turn the first occurrence of its
    // English abbreviation replaced by the number. A local full month name, or
    // an English one or its abbreviation followed by further letters of the
    // name ("January", "Sept"), gives the number alone. A word holding no
    // abbreviation comes back lower-cased.
    std::string MonthNumber(std::string_view word) const;
    // The same, appended to `out` (the hot path of date conversion).
    void AppendMonthNumber(std::string_view word, std::string& out) const;

    const std::array<std::string, 2>& AmPmWords() const { return amPm_; }
    const std::array<std::string, 12>& LocalMonths() const { return localMonths_; }
    static const std::array<std::string_view, 12>& EnglishMonths();

private:
    std::array<std::string, 2> amPm_;
    std::array<std::string, 12> localMonths_;
    std::array<std::string, 12> localLongMonths_;
    mutable std::string scratch_;
};

}  // namespace tessaport
