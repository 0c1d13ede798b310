// Date format detection and conversion: a value with a format (any text, a
// format name, "Auto Detect", "detect per record") through the generic,
// the SQLite and the DB2 date parser, in the C locale and in a locale whose
// month and day-half words are not ASCII.
#include <array>
#include <memory>

#include "values/date_format_detector.h"
#include "values/date_format_parser.h"
#include "values/date_patterns.h"
#include "values/db2_date_format_parser.h"
#include "values/sqlite_date_format_parser.h"
#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "platform/error.h"

namespace tessaport::fuzz {

namespace {

TLocaleInfo Locale(const char* name, const char* decimal, const char* am, const char* pm,
                   const std::array<std::string, 12>& shortMonths, const std::array<std::string, 12>& longMonths) {
    TLocaleInfo locale;
    locale.name = name;
    locale.decimalSeparator = decimal;
    locale.amWord = am;
    locale.pmWord = pm;
    locale.shortMonthNames = shortMonths;
    locale.longMonthNames = longMonths;
    return locale;
}

// The parsers, made once (building one compiles the pattern table).
std::vector<std::unique_ptr<TDateFormatParser>> MakeParsers() {
    std::vector<std::unique_ptr<TDateFormatParser>> parsers;
    const TLocaleInfo plain =
        Locale("C", ".", "AM", "PM", {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
               {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
                "November", "December"});
    // Month and day-half words that are not ASCII.
    const TLocaleInfo wordy =
        Locale("fuzz", ",", "午前", "午後", {"jan", "fév", "mär", "апр", "mai", "jun", "jul", "aoû", "sep", "okt", "nov", "déc"},
               {"janvier", "février", "märz", "апрель", "mai", "juin", "juillet", "août", "septembre", "oktober",
                "november", "décembre"});
    for (const TLocaleInfo& locale : {plain, wordy}) {
        parsers.push_back(std::make_unique<TDateFormatParser>(locale));
        parsers.push_back(std::make_unique<TSqliteDateFormatParser>(locale));
        parsers.push_back(std::make_unique<TDB2DateFormatParser>(locale));
    }
    return parsers;
}

}  // namespace

// The first byte picks the parser and the format; then the format text up to
// the first line break (when the first byte asks for it), and the value.
int FuzzDateFormat(const uint8_t* data, size_t size) {
    PrepareEnvironment();
    static const std::vector<std::unique_ptr<TDateFormatParser>> parsers = MakeParsers();
    if (size == 0) return 0;
    TDateFormatParser& parser = *parsers[data[0] % parsers.size()];
    std::string_view rest = AsText(data + 1, size - 1);
    std::string format;
    switch ((data[0] / parsers.size()) % 4) {
        case 0: {
            const size_t line = rest.find('\n');
            format = rest.substr(0, line);
            rest = line == std::string_view::npos ? std::string_view() : rest.substr(line + 1);
            break;
        }
        case 1: format = kAutoDetect; break;
        case 2: format = kDetectPerRecord; break;
        default: format = parser.FormatNames().at(rest.size() % parser.FormatNames().size()); break;
    }
    parser.SetTimeZoneFlag((data[0] & 0x80) != 0);
    try {
        const std::string detected = parser.DetectOne(rest);
        parser.Detector().DetectIndex(rest);
        parser.ConvertDate(rest, format);
        parser.ConvertDate(rest, detected);
        parser.DBFormatOf(format);
        parser.MapFormatName(format);
        const TSampleRows samples = {{std::string(rest)}, {std::string(rest.substr(0, rest.size() / 2))}};
        parser.DetectFromSamples(samples, 0);
        parser.DetectFromSamplesRaw(samples, 0);
        parser.DetectFromSamplesStrict(samples, 0);
    } catch (const TError&) {
    }
    return 0;
}

}  // namespace tessaport::fuzz
