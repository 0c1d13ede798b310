#pragma once

#include <string>
#include <string_view>

namespace tessaport {

// The statement parameter name of a column: blanks and the characters
// . - : " \ ? | ` ~ ! @ # $ % ^ & * ( ) [ ] < > ' become "_", line breaks
// are removed, the text is cut before a "/", then "p_" + the first 26
// characters + "_0" (at most 30 characters; UTF-8 characters are counted
// whole).
std::string ParamNameOf(std::string_view columnName);

}  // namespace tessaport
