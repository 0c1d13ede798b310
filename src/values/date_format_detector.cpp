/*
 * Detection prepares a value into a reused scratch buffer and searches the shared pattern table in
 * order. The first index that matches wins, and Detect turns it into that pattern's name or the
 * shared "Cannot Detect" text.
 */
#include "values/date_format_detector.h"

#include "values/value_text.h"

namespace tessaport {

// A function-local static, so callers can keep the reference Detect returns after the call ends.
const std::string& CannotDetectText() {
    static const std::string text(kCannotDetect);
    return text;
}

TDateFormatDetector::TDateFormatDetector()
    : patterns_(TDatePatterns::Instance()), match_(patterns_.MaxCaptureCount()) {
    scratch_.reserve(64);
}

void TDateFormatDetector::Prepare(std::string_view value) {
    scratch_.assign(TrimmedView(value));
    UpperCaseInPlace(scratch_);
    UnquoteInPlace(scratch_, '"');
    UnquoteInPlace(scratch_, '\'');
}

bool TDateFormatDetector::Matches(size_t index, std::string_view value) {
    Prepare(value);
    return patterns_.Regex(index).Search(scratch_, match_);
}

int TDateFormatDetector::DetectIndex(std::string_view value) {
    Prepare(value);
    for (size_t i = 0; i < patterns_.Count(); ++i) {
        if (patterns_.Regex(i).Search(scratch_, match_)) return static_cast<int>(i);
    }
    return -1;
}

const std::string& TDateFormatDetector::Detect(std::string_view value) {
    const int index = DetectIndex(value);
    return index < 0 ? CannotDetectText() : patterns_.Name(static_cast<size_t>(index));
}

}  // namespace tessaport
