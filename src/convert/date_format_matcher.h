#pragma once

#include <concepts>
#include <functional>
#include <string>
#include <vector>

#include "values/date_format_parser.h"
#include "db/field_type.h"

namespace tessaport {

// Proposes date formats for the columns of a destination (the field-map
// page). The base proposes nothing.
class TDateFormatMatcher {
public:
    virtual ~TDateFormatMatcher() = default;

    // The date parser whose detector is used; none in the base.
    virtual TDateFormatParser* DateParser() { return nullptr; }
    // The parser's DetectFromSamples for the column; empty without a parser.
    virtual std::string DetectForColumn(size_t columnIndex, const TSampleRows& rows);
    virtual bool DetectsDates() const { return false; }
    virtual bool IsDateColumn(const std::string& /*columnName*/) const { return false; }
};

// The matcher of a destination table description, seen through two
// questions: its current date parser and the field kind of a column. The
// description is not owned and must outlive the matcher.
class TTableDateFormatMatcher : public TDateFormatMatcher {
public:
    using TParserSource = std::function<TDateFormatParser*()>;
    using TFieldKindSource = std::function<TFieldType(const std::string& columnName)>;

    TTableDateFormatMatcher(TParserSource parser, TFieldKindSource fieldKind);

    // Any table description with DateParser() (a reference) and
    // FieldKind(column name).
    template <class TTable>
        requires requires(TTable& table, const std::string& name) {
            { table.DateParser() } -> std::convertible_to<TDateFormatParser&>;
            { table.FieldKind(name) } -> std::convertible_to<TFieldType>;
        }
    explicit TTableDateFormatMatcher(TTable& table)
        : TTableDateFormatMatcher([&table] { return &table.DateParser(); },
                                  [&table](const std::string& name) { return table.FieldKind(name); }) {}

    TDateFormatParser* DateParser() override { return parser_(); }
    bool DetectsDates() const override { return true; }
    // True for a column of a date kind.
    bool IsDateColumn(const std::string& columnName) const override;

private:
    TParserSource parser_;
    TFieldKindSource fieldKind_;
};

// The format proposed for a column: empty unless the matcher detects dates,
// the column is a date column and there is a parser; then DetectForColumn.
std::string ProposeFormat(TDateFormatMatcher& matcher, const std::string& columnName, size_t columnIndex,
                          const TSampleRows& rows);
// The parser's format names, or an empty list without a parser.
std::vector<std::string> FormatNamesOf(TDateFormatMatcher& matcher);

}  // namespace tessaport
