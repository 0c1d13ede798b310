/*
 * Date format parser for SQLite targets. Its native formats are every known date pattern except
 * those whose name contains "excel" and "yyyymm". Any known format other than ISODate is rewritten
 * with local words translated, and each converted value is trimmed.
 */
#include "convert/sqlite_date_format_parser.h"

#include "convert/value_text.h"

namespace tessaport {

TSqliteDateFormatParser::TSqliteDateFormatParser() : TSqliteDateFormatParser(SystemLocaleInfo()) {}

TSqliteDateFormatParser::TSqliteDateFormatParser(const TLocaleInfo& locale)
    : TDateFormatParser(TDeferredInit{}, locale) {
    // Initialize runs here, after the base is fully built, so its virtual calls reach this class's
    // overrides; the deferred-init tag keeps the base constructor from running it.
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
    // ISODate is left exactly as given.
    if (EffectiveFormat() == "ISODate") return;
    TranslateLocalWords();
    RebuildFromPattern();
}

void TSqliteDateFormatParser::AfterConvert() { TrimInPlace(CurrentValue()); }

}  // namespace tessaport
