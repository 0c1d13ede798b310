/*
 * Converts string lists to and from comma-delimited text: one writer that quotes items only where
 * needed, and two readers. One reader also splits at blanks; the other splits at commas only.
 * "Blank" means any byte at or below space, so control characters count too.
 */
#include "session/delimited_text.h"

namespace tessaport {

namespace {

bool IsBlank(char c) {
    // The cast keeps bytes of 0x80 and above from reading as negative and counting as blank.
    return static_cast<unsigned char>(c) <= ' ';
}

bool NeedsQuotes(const std::string& item) {
    // An empty item is quoted so it is written as "" instead of vanishing between two commas.
    if (item.empty()) return true;
    for (char c : item) {
        if (IsBlank(c) || c == ',' || c == '"') return true;
    }
    return false;
}

}  // namespace

std::string ToDelimitedText(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += ',';
        const std::string& item = items[i];
        if (!NeedsQuotes(item)) {
            text += item;
            continue;
        }
        text += '"';
        for (char c : item) {
            // Doubling the quote turns a"b into "a""b", which both readers turn back into a"b.
            if (c == '"') text += '"';
            text += c;
        }
        text += '"';
    }
    return text;
}

std::vector<std::string> FromDelimitedText(std::string_view text) {
    std::vector<std::string> items;
    size_t pos = 0;
    const size_t n = text.size();
    auto skipBlanks = [&] {
        while (pos < n && IsBlank(text[pos])) ++pos;
    };
    skipBlanks();
    while (pos < n) {
        std::string item;
        // A quoted part ends at a lone quote. An unterminated quote takes the rest of the text.
        // Unquoted characters right after the closing quote join the same item, so "a"b gives ab.
        // Outside quotes, a b,c gives a, b and c.
        if (text[pos] == '"') {
            ++pos;
            while (pos < n) {
                if (text[pos] == '"') {
                    if (pos + 1 < n && text[pos + 1] == '"') {
                        item += '"';
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                item += text[pos++];
            }
        }
        while (pos < n && text[pos] != ',' && !IsBlank(text[pos])) item += text[pos++];
        items.push_back(item);
        skipBlanks();
        // A trailing comma, even one followed only by blanks, adds a final empty item: "a," gives
        // a and an empty item.
        if (pos < n && text[pos] == ',') {
            ++pos;
            skipBlanks();
            if (pos >= n) items.emplace_back();
        }
    }
    return items;
}

std::vector<std::string> FromCommaText(std::string_view text) {
    std::vector<std::string> items;
    // Only empty text gives no items. A single "," gives two empty items.
    if (text.empty()) return items;
    std::string item;
    bool quoted = false;
    for (size_t pos = 0; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '"') {
            // Outside quotes a quote only toggles quoting, so a"b,c"d is one item, ab,cd.
            if (quoted && pos + 1 < text.size() && text[pos + 1] == '"') {
                item += '"';
                ++pos;
            } else {
                quoted = !quoted;
            }
        } else if (c == ',' && !quoted) {
            items.push_back(std::move(item));
            item.clear();
        } else {
            item += c;
        }
    }
    // The last item is always pushed, even when empty.
    items.push_back(std::move(item));
    return items;
}

}  // namespace tessaport
