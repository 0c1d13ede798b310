#include "values/sqlite_date_format_parser.h"

#include "values/value_text.h"

namespace tessaport {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// "dddd-dd-dd", optionally " dd:dd:dd", optionally "." and 1 to 9 digits:
// SQLite's own date text, which a rewrite would give back unchanged.
bool HasSqliteDateShape(std::string_view value) {
    static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd";
    if (value.size() != 10 && value.size() < 19) return false;
    const size_t fixed = value.size() == 10 ? 10 : 19;
    for (size_t i = 0; i < fixed; ++i) {
        if (kShape[i] == 'd' ? !IsDigit(value[i]) : value[i] != kShape[i]) return false;
    }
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
        if (ContainsNoCase(name, "excel") || name == "yyyymm") continue;
        AddNativeFormat(name);
    }
}

void TSqliteDateFormatParser::ConvertKnownFormat() {
    if (EffectiveFormat() == "ISODate") return;
    // Most DB2 sources already read as SQLite's text: skip the rebuild.
    if (IsPlainIsoFormat(EffectiveFormat()) && HasSqliteDateShape(CurrentValue())) return;
    TranslateLocalWords();
    RebuildFromPattern();
}

void TSqliteDateFormatParser::AfterConvert() { TrimInPlace(CurrentValue()); }

}  // namespace tessaport
