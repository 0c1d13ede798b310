#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "values/date_format_detector.h"
#include "values/date_locale_translator.h"
#include "values/pcre_regex.h"
#include "platform/locale_info.h"
#include "platform/object.h"
#include "platform/strings.h"

namespace tessaport {

// Sample rows read from a source: per row, the value texts of the columns.
using TSampleRows = std::vector<std::vector<std::string>>;

// The days of a month of the proleptic Gregorian calendar; 0 for no month.
int DaysInMonth(int year, int month);

// The meaning of a capture group of a date pattern, from its building block.
enum class TDateGroupRole : unsigned char {
    None,  // the AM/PM word, "(GMT)", "(UTC)" and other pieces without a role
    Year4,
    Year2,
    MonthDigits,
    MonthDigits2,
    MonthWord,
    Day,
    Day2,
    Hour,
    Minute,
    Second,
    Fraction3,
    Fraction6,
    Fraction7,
    Fraction9,
    OneDigit,  // "(\d)": a fraction when it follows the seconds
};

// Rewrites date values into the text a destination database understands,
// according to a column's date format: a format name of the detection table,
// its database spelling, "Auto Detect" or "detect per record". It owns the
// format detector and offers the detection operations on sample rows.
//
// This class is the generic parser (for a table description without a
// database kind): it converts spreadsheet serial numbers and otherwise
// leaves values as they are. TSqliteDateFormatParser and
// TDB2DateFormatParser add the database rules. A parser keeps scratch state
// per conversion and is used by one thread.
class TDateFormatParser : public TObject {
public:
    // The user's locale (month and AM/PM words).
    TDateFormatParser();
    explicit TDateFormatParser(const TLocaleInfo& locale);
    ~TDateFormatParser() override;
    TDateFormatParser(const TDateFormatParser&) = delete;
    TDateFormatParser& operator=(const TDateFormatParser&) = delete;

    // Fills the native formats (the formats ConvertKnownFormat rewrites).
    virtual void InitNativeFormats();
    // Rewrites CurrentValue() for EffectiveFormat(), a native format.
    virtual void ConvertKnownFormat();
    // The last step of every conversion.
    virtual void AfterConvert();
    // A format name in the database's spelling.
    virtual std::string MapFormatName(std::string_view formatName) const;
    // The mapped format of one value, the default format when none fits.
    virtual std::string DetectMapped(std::string_view value);
    // A format in the database's notation for a text-to-date conversion.
    virtual std::string DBFormatOf(std::string_view format) const;

    // Converts one value with a column's format into SQLite's date text
    // ("2020-01-06 07:08:09.5", "2020-01", "07:08:09"); the empty value gives
    // the empty text, a value the format does not read comes back as it is
    // (see LastValueMatched). Raises TError only for a spreadsheet serial
    // number beyond the last day of year 9999. The text lives in the parser
    // until its next conversion.
    const std::string& ConvertDate(std::string_view value, std::string_view format);
    // Whether the last ConvertDate read its value in the format (the empty
    // value counts as read).
    bool LastValueMatched() const { return matched_; }

    // Empties the caches of formats whose values hold local month or AM/PM words.
    void ResetCaches();
    // "Auto Detect" followed by every mapped format name in table order.
    const std::vector<std::string>& FormatNames() const { return formatNames_; }
    // MapFormatName("yyyy-mm-dd hh24:mi:ss").
    std::string DefaultFormat() const;

    // Detection (the caches are emptied first); "Cannot Detect" when no
    // pattern matches.
    const std::string& DetectOne(std::string_view value);
    // The mapped format of the last sample of the column that is neither empty
    // nor "N/A"; the default format when there is none or it is not detected.
    std::string DetectFromSamples(const TSampleRows& rows, size_t column);
    // The unmapped format of the last non-empty sample of the column, or
    // "CANNOT DETECT".
    std::string DetectFromSamplesRaw(const TSampleRows& rows, size_t column);
    // The unmapped format of the first notation, in table order, that fits
    // every non-empty sample of the column, or "CANNOT DETECT" (also when
    // the column has no non-empty sample or lies beyond the first row).
    std::string DetectFromSamplesStrict(const TSampleRows& rows, size_t column);

    void SetTimeZoneFlag(bool value) { timeZoneFlag_ = value; }
    bool TimeZoneFlag() const { return timeZoneFlag_; }

    TDateFormatDetector& Detector() { return *detector_; }
    const TDateLocaleTranslator& Translator() const { return *translator_; }
    // The format names that are converted natively, in table order.
    const std::vector<std::string>& NativeFormats() const { return nativeFormats_; }
    // The format names the caches hold, in table order.
    std::vector<std::string> MonthCache() const;
    std::vector<std::string> AmPmCache() const;

    // The building blocks of the detection patterns: pattern piece and role name.
    static const std::vector<std::pair<std::string_view, std::string_view>>& BuildingBlocks();
    // The roles of the capture groups of a pattern of the table.
    const std::vector<TDateGroupRole>& GroupRoles(size_t patternIndex) const { return groupRoles_.at(patternIndex); }

protected:
    struct TDeferredInit {};
    // For subclasses: nothing is filled until the subclass constructor calls
    // Initialize, so that the subclass's MapFormatName and InitNativeFormats
    // are the ones used.
    TDateFormatParser(TDeferredInit, const TLocaleInfo& locale);
    void Initialize();

    // Scratch state of the running ConvertDate.
    std::string_view EffectiveFormat() const { return effectiveFormat_; }
    // The table index of the effective format, or -1 when it is none of the names.
    int EffectiveIndex() const { return effectiveIndex_; }
    std::string& CurrentValue() { return current_; }

    void AddNativeFormat(std::string_view formatName);
    // The AM/PM word step and the month word step of a conversion.
    void TranslateLocalWords();
    // Matches the current value with the effective format's pattern and
    // rebuilds it from the captured parts as "yyyy-mm-dd hh:mi:ss.f", every
    // field zero-padded and a two-digit year read as C's %y does; a value
    // that does not match (or whose month word names no month) stays as it
    // is, and LastValueMatched is false.
    void RebuildFromPattern();
    // Detects the notation of the current value (the text inside a wrapper)
    // and converts it in that notation.
    void ConvertAsDetected();
    void SetMatched(bool matched) { matched_ = matched; }

private:
    void ResolveEffectiveFormat(std::string_view value, std::string_view format);
    bool CacheHolds(const std::vector<char>& cache) const;

    const TDatePatterns& patterns_;
    std::unique_ptr<TDateFormatDetector> detector_;
    std::unique_ptr<TDateLocaleTranslator> translator_;
    std::vector<std::vector<TDateGroupRole>> groupRoles_;
    std::map<std::string, size_t, TTextLess> indexByName_;
    std::map<std::string, size_t, TTextLess> indexByDBText_;
    std::vector<std::string> dbTexts_;
    std::vector<std::string> nativeFormats_;
    std::vector<char> isNative_;
    std::vector<char> monthCache_;
    std::vector<char> amPmCache_;
    std::vector<std::string> formatNames_;
    bool timeZoneFlag_ = false;
    bool matched_ = true;

    // The last formats resolved to a table index (a column's format is the
    // same for all its values): the format as given, its index, and whether
    // the effective format is the table's name at that index.
    struct TResolvedFormat {
        std::string format;
        int index = -1;
        bool tableName = false;
    };
    std::array<TResolvedFormat, 8> resolved_;
    size_t resolvedCount_ = 0;
    size_t resolvedNext_ = 0;

    std::string_view effectiveFormat_;
    int effectiveIndex_ = -1;
    // Whether some format is named by the empty text.
    bool emptyFormatNamed_ = false;
    std::string current_;
    std::string build_;
    std::string month_;
    TRegexMatch match_;
};

}  // namespace tessaport
