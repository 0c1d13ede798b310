#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaport {

// An ordered list of name=value entries, looked up by name without regard to
// letter case. It keeps insertion order, and a name may in principle occur
// more than once (the first occurrence wins on lookup), as with program
// arguments.
class TNameValueList {
public:
    struct Entry {
        std::string name;
        std::string value;
    };

    TNameValueList() = default;
    TNameValueList(std::initializer_list<std::pair<std::string, std::string>> entries);

    // Splits each text at its first "=" (a text without "=" becomes an entry
    // with an empty name and the whole text as value, so it is never found).
    static TNameValueList FromTexts(const std::vector<std::string>& texts);

    size_t Count() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    const Entry& At(size_t index) const { return entries_.at(index); }
    const std::vector<Entry>& Entries() const { return entries_; }

    // Index of the first entry with that name, or -1.
    int IndexOf(std::string_view name) const;
    bool Contains(std::string_view name) const { return IndexOf(name) >= 0; }
    // The value of the first entry with that name; empty when missing.
    std::string Value(std::string_view name) const;
    // Replaces the first entry's value, or appends a new entry.
    void Set(std::string_view name, std::string_view value);
    void Add(std::string_view name, std::string_view value);
    void Remove(std::string_view name);
    void Clear() { entries_.clear(); }

    // "name=value" lines joined by the separator.
    std::string ToText(std::string_view separator = "\r\n") const;

    bool operator==(const TNameValueList& other) const;

private:
    std::vector<Entry> entries_;
};

}  // namespace tessaport
