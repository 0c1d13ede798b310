/*
 * Wraps the PCRE2 8-bit API in two parts. TRegex compiles its pattern once in the constructor,
 * tries JIT compilation, and records the capture count. TRegexMatch owns match data sized for a
 * fixed number of groups. Search checks that the match has enough room, runs pcre2_match, and
 * stores the subject view and the result count in the match. Group, Start and End then read the
 * offset vector against that stored view, so the searched text must stay alive while they are
 * used.
 */
#include "values/pcre_regex.h"

#include "platform/error.h"

namespace tessaport {

namespace {

std::string ErrorText(int code) {
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, sizeof buffer);
    // A negative length means the code is unknown or the buffer is too small, so the bare number
    // is reported instead.
    if (length < 0) return "error " + std::to_string(code);
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
}

}  // namespace

TRegex::TRegex(std::string pattern, uint32_t options) : pattern_(std::move(pattern)) {
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    // The length is passed explicitly, so the pattern need not be NUL-terminated and may contain
    // NULs. The unique_ptr takes ownership and frees the code through TCodeFree.
    code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_.data()), pattern_.size(), options,
                              &errorCode, &errorOffset, nullptr));
    if (!code_) {
        throw TError("Invalid regular expression \"" + pattern_ + "\" at offset " + std::to_string(errorOffset) +
                     ": " + ErrorText(errorCode));
    }
    // Without JIT support (or when it fails) the interpreter is used.
    jit_ = pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE) == 0;
    // Search compares this count against the room in each TRegexMatch.
    pcre2_pattern_info(code_.get(), PCRE2_INFO_CAPTURECOUNT, &captureCount_);
}

bool TRegex::Search(std::string_view subject, TRegexMatch& match, size_t start) const {
    match.subject_ = subject;
    match.count_ = 0;
    // pairs_ includes group 0. A pattern with 2 groups needs TRegexMatch(2), which gives 3 pairs.
    // With enough pairs, pcre2_match never returns 0 ("ovector too small").
    if (match.pairs_ < captureCount_ + 1) {
        throw TError("Match state too small for \"" + pattern_ + "\"");
    }
    const int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, 0,
                               match.data_.get(), nullptr);
    // count_ is already 0 here, so Group, Start and End of a failed search give empty results or
    // 0.
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc < 0) throw TError("Regular expression \"" + pattern_ + "\" failed: " + ErrorText(rc));
    // A positive rc is 1 plus the highest group that was set. Groups above it are treated as unset
    // by IsSet.
    match.count_ = rc;
    return true;
}

TRegexMatch::TRegexMatch(uint32_t captureGroups)
    : data_(pcre2_match_data_create(captureGroups + 1, nullptr)), pairs_(captureGroups + 1) {
    if (!data_) throw TError("Out of memory for regular expression match data");
}

bool TRegexMatch::IsSet(int index) const {
    // Indexes at or above count_ were not written by the last search, so their ovector entries are
    // never read.
    if (index < 0 || index >= count_) return false;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_.get());
    return ovector[2 * index] != PCRE2_UNSET;
}

std::string_view TRegexMatch::Group(int index) const {
    if (!IsSet(index)) return {};
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_.get());
    // The offsets index the subject passed to Search, so subject_ must still refer to that text.
    return subject_.substr(ovector[2 * index], ovector[2 * index + 1] - ovector[2 * index]);
}

size_t TRegexMatch::Start() const { return count_ > 0 ? pcre2_get_ovector_pointer(data_.get())[0] : 0; }

size_t TRegexMatch::End() const { return count_ > 0 ? pcre2_get_ovector_pointer(data_.get())[1] : 0; }

}  // namespace tessaport
