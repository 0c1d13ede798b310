/*
 * Keeps a most-recent-first list of file names as numbered values under one settings key. The list
 * is read fresh on each call, and every change rewrites all kMaxCount value slots.
 */
#include "session/recent_file_list.h"

#include <algorithm>

#include "platform/settings_store.h"

namespace tessaport {

namespace {

std::string ValueName(size_t index) {
    // Index 0 gives "File1" and index 9 gives "File10".
    return "File" + std::to_string(index + 1);
}

}  // namespace

TRecentFileList::TRecentFileList(std::string subKey, TSettingsStore* store)
    : keyPath_(subKey.empty() ? std::string(kProductSettingsKey) : std::string(kProductSettingsKey) + "\\" + subKey),
      store_(store) {}

TSettingsStore& TRecentFileList::Settings() const {
    // Without a store passed to the constructor, the user settings are used.
    return store_ != nullptr ? *store_ : UserSettings();
}

std::vector<std::string> TRecentFileList::Items() const {
    std::vector<std::string> items;
    for (size_t i = 0; i < kMaxCount; ++i) {
        const auto value = Settings().ReadString(keyPath_, ValueName(i));
        // Missing and empty values are skipped and later duplicates are dropped, so gaps in the
        // numbering close up on the next store.
        if (!value || value->empty()) continue;
        if (std::find(items.begin(), items.end(), *value) == items.end()) items.push_back(*value);
    }
    return items;
}

void TRecentFileList::Add(const std::string& fileName) {
    if (fileName.empty()) return;
    std::vector<std::string> items = Items();
    // The name is removed before it is inserted, so only one copy is kept: adding B to A,B,C gives
    // B,A,C.
    items.erase(std::remove(items.begin(), items.end(), fileName), items.end());
    items.insert(items.begin(), fileName);
    if (items.size() > kMaxCount) items.resize(kMaxCount);
    Store(items);
}

void TRecentFileList::Remove(const std::string& fileName) {
    std::vector<std::string> items = Items();
    items.erase(std::remove(items.begin(), items.end(), fileName), items.end());
    Store(items);
}

void TRecentFileList::Store(const std::vector<std::string>& items) {
    TSettingsStore& settings = Settings();
    // Slots past the list's end are deleted so that no old name comes back. All writes go through
    // one update object that is committed after the loop.
    TSettingsUpdate update(settings);
    for (size_t i = 0; i < kMaxCount; ++i) {
        if (i < items.size())
            settings.WriteString(keyPath_, ValueName(i), items[i]);
        else
            settings.DeleteValue(keyPath_, ValueName(i));
    }
    update.Commit();
}

}  // namespace tessaport
