/*
 * Routes date-format proposals for destination columns to a date parser. ProposeFormat checks
 * three things in turn: that the matcher detects dates, that the column is of a date kind and that
 * a parser exists. Only then does DetectForColumn hand the sample rows and the column index to the
 * parser. TTableDateFormatMatcher answers all three through two callbacks on a table description.
 */
#include "convert/date_format_matcher.h"

namespace tessaport {

std::string TDateFormatMatcher::DetectForColumn(size_t columnIndex, const TSampleRows& rows) {
    TDateFormatParser* parser = DateParser();
    return parser == nullptr ? std::string() : parser->DetectFromSamples(rows, columnIndex);
}

TTableDateFormatMatcher::TTableDateFormatMatcher(TParserSource parser, TFieldKindSource fieldKind)
    : parser_(std::move(parser)), fieldKind_(std::move(fieldKind)) {}

bool TTableDateFormatMatcher::IsDateColumn(const std::string& columnName) const {
    return IsDateTimeKind(fieldKind_(columnName));
}

std::string ProposeFormat(TDateFormatMatcher& matcher, const std::string& columnName, size_t columnIndex,
                          const TSampleRows& rows) {
    if (!matcher.DetectsDates() || !matcher.IsDateColumn(columnName) || matcher.DateParser() == nullptr) return {};
    return matcher.DetectForColumn(columnIndex, rows);
}

std::vector<std::string> FormatNamesOf(TDateFormatMatcher& matcher) {
    TDateFormatParser* parser = matcher.DateParser();
    return parser == nullptr ? std::vector<std::string>() : parser->FormatNames();
}

}  // namespace tessaport
