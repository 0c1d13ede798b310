#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "values/pcre_regex.h"

namespace tessaport {

// The date-format vocabulary: 88 notations, each a format name and the
// regular expression that recognises it, in the order in which detection
// tries them (the first match wins, so the order settles ambiguous values).
inline constexpr size_t kDatePatternCount = 88;

struct TDatePatternText {
    std::string_view name;
    std::string_view pattern;
};

const std::array<TDatePatternText, kDatePatternCount>& DatePatternTexts();

// The answer of detection when no pattern matches.
inline constexpr std::string_view kCannotDetect = "Cannot Detect";
// The answer of the raw sample detection when nothing was detected.
inline constexpr std::string_view kCannotDetectUpper = "CANNOT DETECT";
// The column formats that are not notations.
inline constexpr std::string_view kAutoDetect = "Auto Detect";
inline constexpr std::string_view kDetectPerRecord = "detect per record";
// The notation every default falls back to.
inline constexpr std::string_view kDefaultDateFormat = "yyyy-mm-dd hh24:mi:ss";
// The spreadsheet serial-number notations.
inline constexpr std::string_view kExcelDateTime = "Excel DateTime";
inline constexpr std::string_view kExcelDate = "Excel Date";
inline constexpr std::string_view kExcelTime = "Excel Time";

// The 88 patterns compiled once for the whole process (immutable, so every
// detector and parser shares them; each user keeps its own TRegexMatch).
class TDatePatterns {
public:
    static const TDatePatterns& Instance();

    size_t Count() const { return names_.size(); }
    const std::string& Name(size_t index) const { return names_.at(index); }
    const TRegex& Regex(size_t index) const { return regexes_.at(index); }
    const std::string& PatternText(size_t index) const { return regexes_.at(index).Pattern(); }
    // The largest number of capture groups of any pattern: a TRegexMatch of
    // this size serves every pattern.
    uint32_t MaxCaptureCount() const { return maxCaptureCount_; }
    // The index of a format name (any letter case), or -1.
    int IndexOf(std::string_view name) const;

private:
    TDatePatterns();
    std::vector<std::string> names_;
    std::vector<TRegex> regexes_;
    uint32_t maxCaptureCount_ = 0;
};

}  // namespace tessaport
