/*
 * Rewrites the locale's month and day-half words in date values into the English forms the date
 * patterns expect. The constructor copies the day-half words and the short and long month names
 * from a TLocaleInfo, and later calls only read them. AppendMonthNumber chains month translation,
 * lower-casing, a full-name lookup and an abbreviation-to-number pass. It does this work in the
 * mutable scratch_ buffer, so every call on one instance writes the same string, even through a
 * const reference.
 */
#include "values/date_locale_translator.h"

#include "values/value_text.h"
#include "platform/strings.h"

namespace tessaport {

namespace {

// Lower-case three-letter abbreviations: TranslateMonthsInPlace writes these, and
// AppendMonthNumber searches the lower-cased text for them.
constexpr std::array<std::string_view, 12> kEnglishMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                             "jul", "aug", "sep", "oct", "nov", "dec"};
constexpr std::array<std::string_view, 12> kEnglishLongMonths = {
    "january", "february", "march", "april", "may", "june",
    "july", "august", "september", "october", "november", "december"};

// The month (0-11) a whole word names in full or as a longer abbreviation, or -1.
int FullMonthIndex(std::string_view lowerWord, const std::array<std::string, 12>& localLong) {
    // Local long names come first and must match the whole word; empty names are skipped.
    for (size_t i = 0; i < 12; ++i) {
        if (!localLong[i].empty() && SameText(lowerWord, localLong[i])) return static_cast<int>(i);
    }
    for (size_t i = 0; i < 12; ++i) {
        const std::string_view full = kEnglishLongMonths[i];
        // An English word counts only when it is longer than its abbreviation and is a prefix of
        // the full name. "sept" (4 letters, a prefix of "september") gives 8, while "sep" or "may"
        // (3 letters) gives -1 and is left to the abbreviation pass.
        if (lowerWord.size() > kEnglishMonths[i].size() && full.substr(0, lowerWord.size()) == lowerWord) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

TDateLocaleTranslator::TDateLocaleTranslator() : TDateLocaleTranslator(SystemLocaleInfo()) {}

TDateLocaleTranslator::TDateLocaleTranslator(const TLocaleInfo& locale)
    : amPm_{locale.amWord, locale.pmWord},
      localMonths_(locale.shortMonthNames),
      localLongMonths_(locale.longMonthNames) {
    // Room for typical month words, so repeated calls rarely reallocate.
    scratch_.reserve(32);
}

const std::array<std::string_view, 12>& TDateLocaleTranslator::EnglishMonths() { return kEnglishMonths; }

bool TDateLocaleTranslator::HasLocalAmPm(std::string_view value) const {
    return ContainsWord(value, amPm_[0]) || ContainsWord(value, amPm_[1]);
}

void TDateLocaleTranslator::TranslateAmPmInPlace(std::string& value) const {
    // Day-half words are replaced only at their first occurrence, AM before PM.
    ReplaceFirstInPlace(value, amPm_[0], "AM");
    ReplaceFirstInPlace(value, amPm_[1], "PM");
}

std::string TDateLocaleTranslator::TranslateAmPm(std::string_view value) const {
    std::string result(value);
    TranslateAmPmInPlace(result);
    return result;
}

bool TDateLocaleTranslator::HasLocalMonth(std::string_view value) const {
    for (const std::string& month : localMonths_) {
        if (ContainsWord(value, month)) return true;
    }
    return false;
}

void TDateLocaleTranslator::TranslateMonthsInPlace(std::string& value) const {
    // Months are replaced in calendar order, each only at its first occurrence.
    for (size_t i = 0; i < 12; ++i) ReplaceFirstInPlace(value, localMonths_[i], kEnglishMonths[i]);
}

std::string TDateLocaleTranslator::TranslateMonths(std::string_view value) const {
    std::string result(value);
    TranslateMonthsInPlace(result);
    return result;
}

// With no local match, "Sept" becomes "sept", FullMonthIndex gives 8 and "9" is appended. "12-jan"
// is no full name, so its "jan" becomes "1" and "12-1" is appended.
void TDateLocaleTranslator::AppendMonthNumber(std::string_view word, std::string& out) const {
    const std::string_view trimmed = TrimmedView(word);
    int full = -1;
    for (size_t i = 0; i < 12 && full < 0; ++i) {
        // The trimmed original, before translation and lower-casing, is compared exactly with the
        // local long names.
        if (!localLongMonths_[i].empty() && trimmed == localLongMonths_[i]) full = static_cast<int>(i);
    }
    scratch_.assign(word);
    TranslateMonthsInPlace(scratch_);
    LowerCaseInPlace(scratch_);
    if (full < 0) full = FullMonthIndex(TrimmedView(scratch_), localLongMonths_);
    if (full >= 0) {
        out.append(std::to_string(full + 1));
        return;
    }
    char number[3];
    for (size_t i = 0; i < 12; ++i) {
        const size_t at = scratch_.find(kEnglishMonths[i]);
        if (at == std::string::npos) continue;
        // October to December take two characters: i = 9 gives '1','0' and i = 11 gives '1','2'.
        // Below 9, only number[0] ('1' + i) is used.
        const size_t length = i + 1 < 10 ? 1 : 2;
        number[0] = i + 1 < 10 ? static_cast<char>('1' + i) : '1';
        number[1] = static_cast<char>('0' + (i + 1) % 10);
        // Digits never contain the letters being searched for, so a later month cannot match
        // inside a number already inserted.
        scratch_.replace(at, kEnglishMonths[i].size(), length == 1 ? std::string_view(number, 1)
                                                                   : std::string_view(number, 2));
    }
    // When no abbreviation is found, the translated, lower-cased word is appended unchanged.
    out.append(scratch_);
}

std::string TDateLocaleTranslator::MonthNumber(std::string_view word) const {
    std::string result;
    AppendMonthNumber(word, result);
    return result;
}

}  // namespace tessaport
