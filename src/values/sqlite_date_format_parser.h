#pragma once

#include "values/date_format_parser.h"

namespace tessaport {

// The date parser of an SQLite destination: rewrites a value of any known
// notation (all but the spreadsheet ones and "yyyymm") into SQLite's date
// text "yyyy-mm-dd hh:mi:ss.f", keeping every part as written and dropping
// time-zone decorations; every result is trimmed.
class TSqliteDateFormatParser : public TDateFormatParser {
public:
    TSqliteDateFormatParser();
    explicit TSqliteDateFormatParser(const TLocaleInfo& locale);

    void InitNativeFormats() override;
    void ConvertKnownFormat() override;
    void AfterConvert() override;
};

}  // namespace tessaport
