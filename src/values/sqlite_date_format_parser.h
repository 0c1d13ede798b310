#pragma once

#include "values/date_format_parser.h"

namespace tessaport {

// The date parser of an SQLite destination: rewrites a value of any known
// notation (all but the spreadsheet ones, which the base converts) into
// SQLite's date text "yyyy-mm-dd hh:mi:ss.f" (month-only notations
// "yyyy-mm"), every field zero-padded, every fraction digit kept, time-zone
// decorations dropped; every result is trimmed.
class TSqliteDateFormatParser : public TDateFormatParser {
public:
    TSqliteDateFormatParser();
    explicit TSqliteDateFormatParser(const TLocaleInfo& locale);

    void InitNativeFormats() override;
    void ConvertKnownFormat() override;
    void AfterConvert() override;

private:
    void ConvertIsoDate();
};

}  // namespace tessaport
