#pragma once

#include <string>
#include <string_view>

namespace tessaport {

// The statement parameter name of a column: every ASCII character other
// than a letter, a digit or "_" becomes "_" (line breaks are removed, and
// the text is cut before a "/"), then "p_" + the first 26 characters + "_0"
// (at most 30 characters; UTF-8 characters are counted whole).
std::string ParamNameOf(std::string_view columnName);

}  // namespace tessaport
