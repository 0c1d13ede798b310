#pragma once

#include <string>
#include <string_view>

namespace tessaport {

// Allocation-free text steps of value conversion: they work on views or
// rewrite a text in place, so a caller that reuses its buffer pays nothing
// per value. Blanks are the blank and the control characters; letter case is
// ASCII.

// The view without leading and trailing blanks.
std::string_view TrimmedView(std::string_view text);
void TrimInPlace(std::string& text);
void UpperCaseInPlace(std::string& text);
void LowerCaseInPlace(std::string& text);

// When the text is at least two characters long and begins and ends with the
// quote character, the outer quotes are removed and every doubled quote
// inside becomes a single one.
void UnquoteInPlace(std::string& text, char quote);

// Replaces the first occurrence of `from` (case-sensitive, not empty) at or
// after `start`; returns whether one was found.
bool ReplaceFirstInPlace(std::string& text, std::string_view from, std::string_view to, size_t start = 0);

// Whether `from` occurs in the text, case-sensitive; an empty `from` never does.
bool ContainsWord(std::string_view text, std::string_view word);

// Whether `part` occurs in the text, ASCII letters compared without regard
// to case.
bool ContainsNoCase(std::string_view text, std::string_view part);

}  // namespace tessaport
