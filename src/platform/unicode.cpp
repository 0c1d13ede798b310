/*
 * Converts between the UTF-8 held in memory, UTF-16 code units and Latin-1 bytes, and counts or
 * cuts UTF-8 by code point. DecodeUtf8 is the UTF-8 reader shared by Utf8ToUtf16 and
 * AppendUtf16Bytes, and AppendUtf8 the writer behind Utf16ToUtf8 and Latin1ToUtf8; both put U+FFFD
 * in place of anything invalid instead of failing. Utf8Length and Utf8Prefix only tell lead bytes
 * from continuation bytes and do not validate.
 */
#include "platform/unicode.h"

#include <cstdint>

namespace tessaport {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Continuation bytes have the bit pattern 10xxxxxx, that is 0x80 to 0xBF.
bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes one code point at `pos`, advancing it; U+FFFD (one byte consumed)
// for anything malformed, overlong or out of range.
char32_t DecodeUtf8(std::string_view text, size_t& pos) {
    // pos must be below text.size(); each caller checks this before calling.
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // The lead byte's high bits give the sequence length and its low bits the top of the value;
    // minimum is the smallest value that needs that length, used below to reject overlong forms.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        // A stray continuation byte or a lead of 0xF8 and above starts no valid sequence.
        ++pos;
        return kReplacement;
    }
    // A sequence cut off at the end consumes only its lead byte, so any continuation bytes after
    // it are each read, and replaced, in turn.
    if (pos + length > text.size()) {
        ++pos;
        return kReplacement;
    }
    for (size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (!IsContinuation(byte)) {
            ++pos;
            return kReplacement;
        }
        value = (value << 6) | (byte & 0x3F);
    }
    // C0 80 decodes to 0, below the minimum 0x80, so it is overlong; ED A0 80 gives 0xD800, a
    // surrogate; F4 90 80 80 gives 0x110000, above the Unicode range. Each becomes U+FFFD and
    // consumes one byte.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += length;
    return value;
}

}  // namespace

// Surrogates and values above 0x10FFFF are written as U+FFFD. For U+00E9, below 0x800, the bytes
// are 0xC0 | (0xE9 >> 6) = 0xC3 and 0x80 | (0xE9 & 0x3F) = 0xA9.
void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) codePoint = kReplacement;
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const char32_t cp = DecodeUtf8(text, pos);
        // Code points above U+FFFF become a surrogate pair: for U+1F600, v is 0xF600, the high
        // unit 0xD800 + 0x3D = 0xD83D and the low unit 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

void AppendUtf16Bytes(std::string& out, std::string_view text, bool littleEndian) {
    // Written through a pointer into room made once: a script file passes
    // here in blocks of a megabyte.
    const size_t start = out.size();
    out.resize(start + text.size() * 2);  // no UTF-8 byte gives more than two
    char* at = out.data() + start;
    const auto put = [&at, littleEndian](char32_t unit) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>((unit >> 8) & 0xFF);
        *at++ = littleEndian ? low : high;
        *at++ = littleEndian ? high : low;
    };
    size_t pos = 0;
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        // ASCII bytes skip DecodeUtf8 and give the same unit it would return.
        if (byte < 0x80) {
            put(byte);
            ++pos;
            continue;
        }
        const char32_t cp = DecodeUtf8(text, pos);
        if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            put(0xD800 + (v >> 10));
            put(0xDC00 + (v & 0x3FF));
        } else {
            put(cp);
        }
    }
    // Shrinks to the bytes actually written: a three-byte sequence, for example, writes only two.
    out.resize(static_cast<size_t>(at - out.data()));
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // Only a high surrogate directly followed by a low one is joined: D83D DE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            AppendUtf8(out, cp);
            ++i;
        } else {
            AppendUtf8(out, unit);  // an unpaired surrogate becomes U+FFFD
        }
    }
    return out;
}

// Each byte is its own code point, so ASCII stays one byte and 0x80 to 0xFF become two.
std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) AppendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

// Counts lead bytes, so each invalid lead byte counts as one code point while stray continuation
// bytes count as none.
size_t Utf8Length(std::string_view text) {
    size_t count = 0;
    for (const char c : text) {
        if (!IsContinuation(static_cast<unsigned char>(c))) ++count;
    }
    return count;
}

// Stops at the lead byte that would begin code point count + 1, so a sequence is kept whole. For
// "aé" (61 C3 A9) and count 1, the lead at index 1 is reached with seen at 1 and "a" is returned;
// a text of count code points or fewer comes back whole.
std::string_view Utf8Prefix(std::string_view text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsContinuation(static_cast<unsigned char>(text[i]))) {
            if (seen == count) return text.substr(0, i);
            ++seen;
        }
    }
    return text;
}

}  // namespace tessaport
