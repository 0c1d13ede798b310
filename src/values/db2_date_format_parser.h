#pragma once

#include "values/date_format_parser.h"

namespace tessaport {

// The date parser of a DB2 database: format names in DB2's notation
// ("YYYY-MM-DD HH24:MI:SS.FF6"), values handed on with local words
// translated and time-zone offsets removed, and the format argument of
// DB2's text-to-date conversion.
class TDB2DateFormatParser : public TDateFormatParser {
public:
    TDB2DateFormatParser();
    explicit TDB2DateFormatParser(const TLocaleInfo& locale);

    void AfterConvert() override;
    std::string MapFormatName(std::string_view formatName) const override;
    std::string DBFormatOf(std::string_view format) const override;
};

}  // namespace tessaport
