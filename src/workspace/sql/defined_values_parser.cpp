/*
 * Collects the DEFINE lines of SQL text into two parallel vectors, each definition word and the
 * value after its "=", and then replaces "&&name" references with those values. CollectDefines has
 * to run before Substitute, which returns the text unchanged when nothing was collected;
 * References and ReplaceReference are the static steps Substitute uses. DEFINE itself is found
 * case-sensitively, while names are looked up without regard to ASCII case.
 */
#include "workspace/sql/defined_values_parser.h"

#include <algorithm>
#include <cctype>

namespace tessaport {

namespace {

// A reference name ends at the first byte not accepted here, e.g. "&&tab.col" gives the name
// "tab".
bool IsNameChar(char c) {
    // "[\d|\w]": digits, letters, underscore and the bar; any byte of a
    // UTF-8 sequence counts as a letter.
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) != 0 || c == '_' || c == '|' || u >= 0x80;
}

// Only ASCII letters fold through std::tolower; every other byte must match exactly.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The search resumes after the inserted text, so a replacement is never rescanned; an empty
// pattern would never advance, hence the early return.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::vector<std::string> TDefinedValuesParser::SplitWords(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && static_cast<unsigned char>(line[i]) <= ' ') ++i;
        if (i >= line.size()) break;
        // A word that starts with an empty quoted pair skips the pair.
        if (line.substr(i, 2) == "\"\"") {
            i += 2;
            // When a blank or the end follows the pair, no empty word is added for it.
            if (i >= line.size() || static_cast<unsigned char>(line[i]) <= ' ') continue;
        }
        std::string word;
        bool quoted = false;
        for (; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"') {
                quoted = !quoted;
                continue;
            }
            if (!quoted && static_cast<unsigned char>(c) <= ' ') break;
            word.push_back(c);
        }
        words.push_back(std::move(word));
    }
    return words;
}

void TDefinedValuesParser::CollectDefines(std::string_view sql) {
    defines_.clear();
    values_.clear();
    size_t start = 0;
    // Using <= also visits the last line when the text has no final line break.
    while (start <= sql.size()) {
        size_t end = sql.find('\n', start);
        if (end == std::string_view::npos) end = sql.size();
        std::string_view line = sql.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // "DEFINE.*" matches once per line, from its first DEFINE to the end.
        if (const size_t at = line.find("DEFINE"); at != std::string_view::npos) {
            std::string text(line.substr(at));
            // E.g. "DEFINE a = 1 b=2" becomes "DEFINE a=1 b=2", giving definitions "a=1" and "b=2"
            // with values "1" and "2"; word 0, the one starting with DEFINE, is skipped.
            ReplaceAll(text, " =", "=");
            ReplaceAll(text, "= ", "=");
            const std::vector<std::string> words = SplitWords(text);
            for (size_t w = 1; w < words.size(); ++w) {
                defines_.push_back(words[w]);
                const size_t eq = words[w].find('=');
                values_.push_back(eq == std::string::npos ? std::string() : words[w].substr(eq + 1));
            }
        }
        start = end + 1;
    }
}

// The first matching definition wins, so an earlier DEFINE of a name hides a later one; a word
// without "=" never matches.
const std::string* TDefinedValuesParser::ValueOf(std::string_view name) const {
    for (size_t i = 0; i < defines_.size(); ++i) {
        const size_t eq = defines_[i].find('=');
        if (eq != std::string::npos && SameName(std::string_view(defines_[i]).substr(0, eq), name)) return &values_[i];
    }
    return nullptr;
}

std::vector<std::string> TDefinedValuesParser::References(std::string_view text) {
    std::vector<std::string> names;
    for (size_t at = text.find("&&"); at != std::string_view::npos; at = text.find("&&", at + 2)) {
        size_t end = at + 2;
        while (end < text.size() && IsNameChar(text[end])) ++end;
        if (end == at + 2) continue;
        std::string name(text.substr(at + 2, end - at - 2));
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
        // The next search begins at end, past the name just read.
        at = end - 2;
    }
    return names;
}

std::string TDefinedValuesParser::ReplaceReference(std::string text, std::string_view name, std::string_view value) {
    ReplaceAll(text, "&&" + std::string(name), value);
    return text;
}

// E.g. with "Tab=emp" defined, "from &&TAB" becomes "from emp": ValueOf matches case-insensitively
// and ReplaceReference uses the name as written in the text. Undefined references stay as they
// are.
std::string TDefinedValuesParser::Substitute(std::string text) const {
    if (defines_.empty()) return text;
    for (const std::string& name : References(text)) {
        if (const std::string* value = ValueOf(name)) text = ReplaceReference(std::move(text), name, *value);
    }
    return text;
}

}  // namespace tessaport
