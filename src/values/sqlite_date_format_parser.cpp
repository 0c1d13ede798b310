#include "values/sqlite_date_format_parser.h"

#include "values/value_text.h"
#include "platform/strings.h"

namespace tessaport {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int TwoDigits(std::string_view value, size_t at) {
    return (value[at] - '0') * 10 + (value[at + 1] - '0');
}

// "dddd-dd-dd", optionally " dd:dd:dd", optionally "." and 1 to 9 digits,
// a day of the calendar and a time of the clock: SQLite's own date text,
// which a rewrite would give back unchanged.
bool HasSqliteDateShape(std::string_view value) {
    static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
    if (value.size() != 10 && value.size() < 19) return false;
    const size_t fixed = value.size() == 10 ? 10 : 19;
    for (size_t i = 0; i < fixed; ++i) {
        if (kShape[i] == 'd' ? !IsDigit(value[i]) : value[i] != kShape[i]) return false;
    }
    const int year = TwoDigits(value, 0) * 100 + TwoDigits(value, 2);
    const int day = TwoDigits(value, 8);
    if (day < 1 || day > DaysInMonth(year, TwoDigits(value, 5))) return false;
    if (fixed == 19 && (TwoDigits(value, 11) > 23 || TwoDigits(value, 14) > 59 || TwoDigits(value, 17) > 59))
        return false;
    if (value.size() == fixed) return true;
    if (value[fixed] != '.' || value.size() - fixed - 1 > 9 || value.size() == fixed + 1) return false;
    for (size_t i = fixed + 1; i < value.size(); ++i)
        if (!IsDigit(value[i])) return false;
    return true;
}

// The notations whose SQLite text is the value itself when it has the
// shape above: plain ISO dates and time stamps.
bool IsPlainIsoFormat(std::string_view format) {
    static constexpr std::string_view kDate = "yyyy-mm-dd";
    static constexpr std::string_view kStamp = "yyyy-mm-dd hh24:mi:ss";
    if (format == kDate || format == kStamp) return true;
    if (format.size() < kStamp.size() + 2 || format.substr(0, kStamp.size()) != kStamp) return false;
    if (format[kStamp.size()] != '.') return false;
    for (size_t i = kStamp.size() + 1; i < format.size(); ++i)
        if (format[i] != 'f') return false;
    return true;
}

}  // namespace

TSqliteDateFormatParser::TSqliteDateFormatParser() : TSqliteDateFormatParser(SystemLocaleInfo()) {}

TSqliteDateFormatParser::TSqliteDateFormatParser(const TLocaleInfo& locale)
    : TDateFormatParser(TDeferredInit{}, locale) {
    Initialize();
}

void TSqliteDateFormatParser::InitNativeFormats() {
    const TDatePatterns& patterns = TDatePatterns::Instance();
    for (size_t i = 0; i < patterns.Count(); ++i) {
        const std::string& name = patterns.Name(i);
        if (ContainsNoCase(name, "excel")) continue;
        AddNativeFormat(name);
    }
}

void TSqliteDateFormatParser::ConvertKnownFormat() {
    // Blanks around a value (a CHAR column's padding) are no part of the date.
    TrimInPlace(CurrentValue());
    if (EffectiveFormat() == "ISODate") {
        ConvertIsoDate();
        return;
    }
    // Most DB2 sources already read as SQLite's text: skip the rebuild.
    if (IsPlainIsoFormat(EffectiveFormat()) && HasSqliteDateShape(CurrentValue())) {
        SetMatched(true);
        return;
    }
    TranslateLocalWords();
    RebuildFromPattern();
}

void TSqliteDateFormatParser::ConvertIsoDate() {
    // ISODate("2020-05-06T10:11:12.123Z"): the ISO text inside, read in its
    // own notation.
    static constexpr std::string_view kHead = "ISODate(\"";
    std::string& value = CurrentValue();
    TrimInPlace(value);
    if (value.size() < kHead.size() + 2 || !SameText(std::string_view(value).substr(0, kHead.size()), kHead) ||
        !value.ends_with("\")")) {
        SetMatched(false);
        return;
    }
    value.erase(value.size() - 2);
    value.erase(0, kHead.size());
    ConvertAsDetected();
}

void TSqliteDateFormatParser::AfterConvert() { TrimInPlace(CurrentValue()); }

}  // namespace tessaport
