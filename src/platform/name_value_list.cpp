/*
 * Keeps name=value entries in a vector in insertion order. Lookups scan from the front and compare
 * names with SameText, so only the first entry with a given name is ever found, replaced or
 * removed. FromTexts and the initializer-list constructor both build the list through Add, which
 * never merges duplicates.
 */
#include "platform/name_value_list.h"

#include "platform/strings.h"

namespace tessaport {

TNameValueList::TNameValueList(std::initializer_list<std::pair<std::string, std::string>> entries) {
    for (const auto& [name, value] : entries) Add(name, value);
}

// Only the first "=" splits, so "a=b=c" gives name "a" and value "b=c".
TNameValueList TNameValueList::FromTexts(const std::vector<std::string>& texts) {
    TNameValueList list;
    for (const std::string& text : texts) {
        const size_t eq = text.find('=');
        if (eq == std::string::npos)
            list.Add("", text);
        else
            list.Add(text.substr(0, eq), text.substr(eq + 1));
    }
    return list;
}

int TNameValueList::IndexOf(std::string_view name) const {
    // An empty name matches nothing, so entries added with an empty name cannot be found, set or
    // removed by name.
    if (name.empty()) return -1;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (SameText(entries_[i].name, name)) return static_cast<int>(i);
    return -1;
}

std::string TNameValueList::Value(std::string_view name) const {
    const int index = IndexOf(name);
    return index < 0 ? std::string() : entries_[static_cast<size_t>(index)].value;
}

// Only the first matching entry changes; later duplicates keep their old values.
void TNameValueList::Set(std::string_view name, std::string_view value) {
    const int index = IndexOf(name);
    if (index < 0)
        Add(name, value);
    else
        entries_[static_cast<size_t>(index)].value = std::string(value);
}

void TNameValueList::Add(std::string_view name, std::string_view value) {
    entries_.push_back(Entry{std::string(name), std::string(value)});
}

void TNameValueList::Remove(std::string_view name) {
    const int index = IndexOf(name);
    // Removes only the first match; a duplicate further on becomes the one that lookups find.
    if (index >= 0) entries_.erase(entries_.begin() + index);
}

std::string TNameValueList::ToText(std::string_view separator) const {
    std::string out;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (i > 0) out.append(separator);
        // An entry with an empty name comes out as "=value", which FromTexts reads back with an
        // empty name.
        out.append(entries_[i].name).append("=").append(entries_[i].value);
    }
    return out;
}

// Order matters and duplicates count. Names are compared with SameText and values byte for byte,
// so {"A","1"} equals {"a","1"} but not {"a","1 "}.
bool TNameValueList::operator==(const TNameValueList& other) const {
    if (entries_.size() != other.entries_.size()) return false;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!SameText(entries_[i].name, other.entries_[i].name) || entries_[i].value != other.entries_[i].value)
            return false;
    return true;
}

}  // namespace tessaport
