#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaport {

// Text helpers with the conventions used throughout: ASCII case folding for
// names, blanks and control characters trimmed, "-1"/"0" flags.

std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
std::string LowerCase(std::string_view text);
std::string UpperCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);
bool StartsWithText(std::string_view text, std::string_view prefix);
bool EndsWithText(std::string_view text, std::string_view suffix);
bool ContainsText(std::string_view text, std::string_view part);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
std::vector<std::string> Split(std::string_view text, char separator);
std::string Join(const std::vector<std::string>& parts, std::string_view separator);

// Whole-string integer parse (after trimming); nullopt when not an integer.
std::optional<int64_t> ParseInt(std::string_view text);
int64_t StrToIntDef(std::string_view text, int64_t fallback);
// "-1", "1", "True" and any non-zero integer are true; "0" and "False" false.
std::optional<bool> ParseBool(std::string_view text);
bool StrToBoolDef(std::string_view text, bool fallback);
// The flag texts of name=value lists: "-1" for true, "0" for false.
const char* BoolToFlag(bool value);

// Case-insensitive ordering, for maps keyed by names.
struct TTextLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return CompareText(a, b) < 0; }
};

}  // namespace tessaport
