#include "values/param_name.h"

namespace tessaport {

std::string ParamNameOf(std::string_view columnName) {
    std::string name;
    name.reserve(columnName.size());
    for (const char c : columnName) {
        if (c == '\n' || c == '\r') continue;
        if (c == '/') break;
        // Any other ASCII sign (";", ",", "=", a tab, ...) would end the
        // parameter reference early, so only letters, digits, "_" and
        // non-ASCII characters stay.
        const auto u = static_cast<unsigned char>(c);
        const bool keep = u >= 0x80 || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                          (c >= 'A' && c <= 'Z');
        name += keep ? c : '_';
    }
    std::string result = "p_" + name;
    // Cut to 28 characters; a character of several UTF-8 bytes is never split.
    size_t characters = 0;
    for (size_t i = 0; i < result.size(); ++i) {
        if ((static_cast<unsigned char>(result[i]) & 0xC0) == 0x80) continue;
        if (++characters > 28) {
            result.resize(i);
            break;
        }
    }
    return result + "_0";
}

}  // namespace tessaport
