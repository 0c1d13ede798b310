#include "values/db2_date_format_parser.h"

#include "values/value_text.h"
#include "platform/strings.h"

namespace tessaport {

namespace {

// A time-zone offset at the end of a value, such as +05:30 or -0800.
const TRegex& TimeZoneOffset() {
    static const TRegex regex(R"([+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)");
    return regex;
}

// Cuts the value before the first occurrence of `suffix` when it ends with it.
void CutTrailingWord(std::string& value, std::string_view suffix) {
    if (value.size() >= suffix.size() && value.compare(value.size() - suffix.size(), suffix.size(), suffix) == 0) {
        value.erase(value.find(suffix));
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void ReplaceAllInPlace(std::string& text, std::string_view from, std::string_view to) {
    size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

}  // namespace

TDB2DateFormatParser::TDB2DateFormatParser() : TDB2DateFormatParser(SystemLocaleInfo()) {}

TDB2DateFormatParser::TDB2DateFormatParser(const TLocaleInfo& locale) : TDateFormatParser(TDeferredInit{}, locale) {
    Initialize();
}

std::string TDB2DateFormatParser::MapFormatName(std::string_view formatName) const {
    // Every run of n letters "f" becomes "FF" + n (runs longer than 12 in
    // pieces of 12), then the whole text is upper-cased.
    std::string result;
    result.reserve(formatName.size() + 4);
    size_t i = 0;
    while (i < formatName.size()) {
        if (formatName[i] != 'f') {
            result += formatName[i++];
            continue;
        }
        size_t run = 0;
        while (i < formatName.size() && formatName[i] == 'f') ++run, ++i;
        for (; run >= 12; run -= 12) result += "FF12";
        if (run > 0) result += "FF" + std::to_string(run);
    }
    UpperCaseInPlace(result);
    return result;
}

void TDB2DateFormatParser::AfterConvert() {
    TranslateLocalWords();
    std::string& value = CurrentValue();
    const std::string_view format = EffectiveFormat();
    const bool isoDate = format.find("ISODate") != std::string_view::npos;
    if (isoDate) {
        // The text inside ISODate("..."); the wrapper may be written in any letter case.
        std::string upper = value;
        UpperCaseInPlace(upper);
        const size_t open = upper.find("ISODATE(\"");
        const size_t start = open == std::string::npos ? open : open + 9;
        const size_t close = start == std::string::npos ? start : value.find("\")", start);
        value = close == std::string::npos ? std::string() : value.substr(start, close - start);
    }
    if (isoDate || format.find("TZR") != std::string_view::npos) {
        static thread_local TRegexMatch match(TimeZoneOffset().CaptureCount());
        if (TimeZoneOffset().Search(value, match)) {
            const std::string offset(match.Group(0));
            if (!offset.empty()) value.erase(value.find(offset), offset.size());
        }
        CutTrailingWord(value, "GMT");
        CutTrailingWord(value, "UTC");
    }
    // The letter between date and time ("2020-05-06T10:11:12"); a "T" of a
    // word (such as "UTC" or "Tue") is left alone.
    for (size_t t = value.find('T'); t != std::string::npos; t = value.find('T', t + 1)) {
        if (t > 0 && t + 1 < value.size() && IsDigit(value[t - 1]) && IsDigit(value[t + 1])) {
            value[t] = ' ';
            break;
        }
    }
}

std::string TDB2DateFormatParser::DBFormatOf(std::string_view format) const {
    // The column formats that are not notations are handed on as they are.
    if (SameText(format, kAutoDetect) || SameText(format, kDetectPerRecord)) return std::string(format);
    std::string result = ContainsNoCase(format, "ISODATE") ? MapFormatName("yyyy-mm-ddThh24:mi:ss.fffTZR")
                                                          : MapFormatName(format);
    ReplaceAllInPlace(result, UpperCase(kExcelDateTime), "YYYY-MM-DD HH24:MI:SS");
    ReplaceAllInPlace(result, UpperCase(kExcelDate), "YYYY-MM-DD");
    ReplaceAllInPlace(result, UpperCase(kExcelTime), "HH24:MI:SS");
    ReplaceAllInPlace(result, " TZR", "");
    ReplaceAllInPlace(result, "TZR", "");
    if (const size_t t = result.find('T'); t != std::string::npos) result[t] = ' ';
    return result;
}

}  // namespace tessaport
