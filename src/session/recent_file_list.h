#pragma once

#include <string>
#include <vector>

namespace tessaport {

class TSettingsStore;

// The product's key in the settings store.
inline constexpr const char* kProductSettingsKey = "Software\\Kelmora\\Tessaport";

// A list of recently used files in the settings store, under the product key
// followed by a sub-key: at most 10 names, most recent first. Each name is a
// value "File1" .. "File10" of the key.
class TRecentFileList {
public:
    static constexpr size_t kMaxCount = 10;

    // subKey: below the product key; empty means the product key itself.
    explicit TRecentFileList(std::string subKey, TSettingsStore* store = nullptr);

    const std::string& KeyPath() const { return keyPath_; }
    // The names, most recent first.
    std::vector<std::string> Items() const;
    // Puts the name in front; a name already present (same spelling) moves
    // there; the list is cut to kMaxCount.
    void Add(const std::string& fileName);
    void Remove(const std::string& fileName);

private:
    void Store(const std::vector<std::string>& items);
    TSettingsStore& Settings() const;

    std::string keyPath_;
    TSettingsStore* store_;
};

}  // namespace tessaport
