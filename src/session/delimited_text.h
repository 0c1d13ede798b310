#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaport {

// Comma-delimited lists as session files keep them: items separated by
// commas; an item that is empty or holds a blank, a comma, a double quote or
// a control character is enclosed in double quotes with its double quotes
// doubled.
std::string ToDelimitedText(const std::vector<std::string>& items);
// Reads such a list back; blanks outside double quotes also separate items.
std::vector<std::string> FromDelimitedText(std::string_view text);
// Reads such a list back where only commas separate items: quoted parts
// lose their quotes (doubled ones become one), and blanks outside quotes
// belong to the item, as in older files that wrote items with blanks
// unquoted.
std::vector<std::string> FromCommaText(std::string_view text);

}  // namespace tessaport
