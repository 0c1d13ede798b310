/*
 * Provides ASCII-only text helpers that either return narrowed views or edit a string in place,
 * shrinking it without reallocating.
 */
#include "values/value_text.h"

namespace tessaport {

namespace {

// The unsigned comparison keeps UTF-8 bytes of 0x80 and above from counting as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

std::string_view TrimmedView(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

void TrimInPlace(std::string& text) {
    size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1])) --end;
    size_t start = 0;
    while (start < end && IsBlank(text[start])) ++start;
    // The end is erased first so that start stays valid. For an all-blank text both are 0, and the
    // text ends up empty.
    text.erase(end);
    text.erase(0, start);
}

void UpperCaseInPlace(std::string& text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
}

void LowerCaseInPlace(std::string& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
}

void UnquoteInPlace(std::string& text, char quote) {
    if (text.size() < 2 || text.front() != quote || text.back() != quote) return;
    size_t out = 0;
    const size_t end = text.size() - 1;
    for (size_t in = 1; in < end; ++in) {
        text[out++] = text[in];
        // out never gets ahead of in, so the copy works in place. With quote "'", 'a''b' becomes
        // a'b. A single inner quote is kept.
        if (text[in] == quote && in + 1 < end && text[in + 1] == quote) ++in;
    }
    text.resize(out);
}

bool ReplaceFirstInPlace(std::string& text, std::string_view from, std::string_view to, size_t start) {
    // An empty `from` reports no match, instead of inserting `to` at `start`.
    if (from.empty()) return false;
    const size_t at = text.find(from, start);
    if (at == std::string::npos) return false;
    text.replace(at, from.size(), to);
    return true;
}

bool ContainsWord(std::string_view text, std::string_view word) {
    return !word.empty() && text.find(word) != std::string_view::npos;
}

// An empty part gives true, unlike ContainsWord, because j == 0 == part.size() on the first pass.
// Non-ASCII bytes must match exactly.
bool ContainsNoCase(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) return false;
    const auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    for (size_t i = 0; i + part.size() <= text.size(); ++i) {
        size_t j = 0;
        while (j < part.size() && fold(text[i + j]) == fold(part[j])) ++j;
        if (j == part.size()) return true;
    }
    return false;
}

}  // namespace tessaport
