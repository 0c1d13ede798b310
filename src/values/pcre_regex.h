#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The PCRE2 8-bit API; the code unit width must be fixed before the header.
#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 8
#endif
#include <pcre2.h>

namespace tessaport {

class TRegexMatch;

// One Perl-compatible regular expression, compiled once (with the JIT
// compiler where the library has one) and matched any number of times. A
// compiled expression is immutable and may be shared; the per-match state
// lives in a TRegexMatch.
class TRegex {
public:
    // Raises TError with PCRE2's message when the pattern does not compile.
    explicit TRegex(std::string pattern, uint32_t options = 0);

    const std::string& Pattern() const { return pattern_; }
    // The number of capture groups of the pattern.
    uint32_t CaptureCount() const { return captureCount_; }
    bool IsJitCompiled() const { return jit_; }

    // Searches the subject from the given offset; the match state (groups) is
    // left in `match`, which must have room for this pattern's groups.
    bool Search(std::string_view subject, TRegexMatch& match, size_t start = 0) const;

private:
    struct TCodeFree {
        void operator()(pcre2_code* code) const { pcre2_code_free(code); }
    };
    std::string pattern_;
    std::unique_ptr<pcre2_code, TCodeFree> code_;
    uint32_t captureCount_ = 0;
    bool jit_ = false;
};

// The reusable result of TRegex::Search: allocated once with room for a
// number of capture groups, then filled by every search without allocating.
class TRegexMatch {
public:
    explicit TRegexMatch(uint32_t captureGroups);

    // 1 + the number of the highest group that took part in the last
    // successful search (0 after a failed one).
    int Count() const { return count_; }
    // Group 0 is the whole match; an unset or missing group is empty.
    std::string_view Group(int index) const;
    bool IsSet(int index) const;
    // The offsets of group 0 in the subject.
    size_t Start() const;
    size_t End() const;

private:
    friend class TRegex;
    struct TMatchDataFree {
        void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
    };
    std::unique_ptr<pcre2_match_data, TMatchDataFree> data_;
    uint32_t pairs_ = 0;
    std::string_view subject_;
    int count_ = 0;
};

}  // namespace tessaport
