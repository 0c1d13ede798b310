/*
 * ASCII-only text helpers over string_view: trimming, case folding, case-insensitive comparison
 * and matching, splitting and joining, and parsing of integers and flags. Every case-insensitive
 * function folds through LowerChar, so only A to Z and a to z differ by case, and bytes above
 * 0x7F, such as UTF-8 sequences, compare as they are. The parsers build on each other: ParseInt
 * trims first, ParseBool falls back to ParseInt, and the ...Def functions turn an empty optional
 * into the caller's default.
 */
#include "platform/strings.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tessaport {

namespace {

// Any byte from 0x00 to 0x20 counts as blank, so tab, CR, LF and NUL are trimmed alike; the
// unsigned cast keeps bytes 0x80 and above, negative as a signed char, from counting as blanks.
bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// Folds only ASCII capitals and does not depend on the locale, so multi-byte UTF-8 text passes
// through unchanged.
char LowerChar(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char UpperChar(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string TrimLeft(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && IsBlankOrControl(text[start])) ++start;
    return std::string(text.substr(start));
}

std::string TrimRight(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && IsBlankOrControl(text[end - 1])) --end;
    return std::string(text.substr(0, end));
}

std::string Trim(std::string_view text) {
    size_t start = 0;
    size_t end = text.size();
    while (start < end && IsBlankOrControl(text[start])) ++start;
    while (end > start && IsBlankOrControl(text[end - 1])) --end;
    return std::string(text.substr(start, end - start));
}

std::string LowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), LowerChar);
    return out;
}

std::string UpperCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), UpperChar);
    return out;
}

// Compares lowered bytes as unsigned values, then by length. For "Zebra" against "apple", 'z'
// (0x7A) is above 'a' (0x61) and the result is 1, where a plain byte comparison would put 'Z'
// first; "abc" against "ABCD" gives -1 from the lengths alone.
int CompareText(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(LowerChar(a[i]));
        const auto cb = static_cast<unsigned char>(LowerChar(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) {
    // The length check is a shortcut only; CompareText already returns non-zero for texts of
    // different lengths.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

bool StartsWithText(std::string_view text, std::string_view prefix) {
    // An empty prefix matches any text, and so does an empty suffix in EndsWithText.
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

bool EndsWithText(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

bool ContainsText(std::string_view text, std::string_view part) {
    // Both texts are lowered into copies before a plain find; an empty part is found at position 0
    // and so matches any text.
    return LowerCase(text).find(LowerCase(part)) != std::string::npos;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty from would match at every position without advancing, so the text is returned
    // unchanged.
    if (from.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (true) {
        const size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(to);
        // The search resumes after the match, so replaced text is never rescanned: "aaaa" with
        // from "aa" and to "b" gives "bb", and "aaa" with from "a" and to "aa" gives "aaaaaa".
        pos = hit + from.size();
    }
    out.append(text.substr(pos));
    return out;
}

// Always yields one more part than there are separators: "" gives one empty part, "a,,b" gives
// "a", "" and "b", and a trailing separator adds an empty last part.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t pos = 0;
    while (true) {
        const size_t hit = text.find(separator, pos);
        if (hit == std::string_view::npos) {
            parts.emplace_back(text.substr(pos));
            return parts;
        }
        parts.emplace_back(text.substr(pos, hit - pos));
        pos = hit + 1;
    }
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The separator goes only between parts, so an empty vector gives "" and a single part is
        // returned as it is.
        if (i > 0) out.append(separator);
        out.append(parts[i]);
    }
    return out;
}

std::optional<int64_t> ParseInt(std::string_view text) {
    const std::string trimmed = Trim(text);
    std::string_view digits = trimmed;
    // from_chars takes a minus sign but not a plus, so one leading plus is dropped here.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole remaining text must be consumed: " 42 " gives 42, "12a" stops at 'a' and gives
    // nullopt, and a value beyond int64_t reports out of range and gives nullopt.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

int64_t StrToIntDef(std::string_view text, int64_t fallback) {
    return ParseInt(text).value_or(fallback);
}

std::optional<bool> ParseBool(std::string_view text) {
    const std::string trimmed = Trim(text);
    // Matched case-insensitively, so "TRUE" and "False" count; "yes" is neither a word nor an
    // integer and gives nullopt.
    if (SameText(trimmed, "true")) return true;
    if (SameText(trimmed, "false")) return false;
    // Any integer counts, so "-1" and "2" are true and "0" is false.
    if (const auto number = ParseInt(trimmed)) return *number != 0;
    return std::nullopt;
}

bool StrToBoolDef(std::string_view text, bool fallback) {
    return ParseBool(text).value_or(fallback);
}

const char* BoolToFlag(bool value) {
    // Returns string literals, which live for the whole program, so the pointer stays valid and
    // the caller must not free it.
    return value ? "-1" : "0";
}

}  // namespace tessaport
