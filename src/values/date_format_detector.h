#pragma once

#include <string>
#include <string_view>

#include "values/date_patterns.h"
#include "values/pcre_regex.h"

namespace tessaport {

// Names the notation of one date or time value: the format name of the first
// of the 88 patterns that matches the trimmed, upper-cased and unquoted
// value. Detection reuses its buffers, so a detector is used by one thread.
class TDateFormatDetector {
public:
    TDateFormatDetector();

    // The format name, or "Cannot Detect".
    const std::string& Detect(std::string_view value);
    // The index of the matching pattern in the table, or -1.
    int DetectIndex(std::string_view value);
    // Whether the pattern of the table at `index` matches the value,
    // prepared as for detection.
    bool Matches(size_t index, std::string_view value);

    const TDatePatterns& Patterns() const { return patterns_; }

private:
    void Prepare(std::string_view value);

    const TDatePatterns& patterns_;
    TRegexMatch match_;
    std::string scratch_;
};

// "Cannot Detect" as a text that lives as long as the process.
const std::string& CannotDetectText();

}  // namespace tessaport
