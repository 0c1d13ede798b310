/*
 * Keeps the per-user settings as an in-memory tree of TKey nodes that mirrors one text file. Every
 * public call takes the recursive mutex and first runs ReloadIfChanged, so edits other processes
 * make to the file are picked up while there are no unsaved changes. Each change runs Changed,
 * which marks the tree dirty and saves at once unless a batch is open. Save serializes the whole
 * tree and rewrites the file atomically. A failed save is passed to the base class's handler when
 * one is set and raised otherwise. The typed helpers and TSettingsUpdate work only through the
 * virtual ReadString, WriteString, BeginUpdate and EndUpdate.
 */
#include "platform/settings_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/error.h"
#include "platform/strings.h"
#include "platform/text_file.h"
#include "platform/user_folders.h"

namespace tessaport {

namespace fs = std::filesystem;

// One node of the tree. Values and subkeys stay in creation order, and names are matched with
// SameText.
struct TFileSettingsStore::TKey {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::unique_ptr<TKey>> subkeys;

    TKey* Child(std::string_view childName) {
        for (auto& key : subkeys) {
            if (SameText(key->name, childName)) return key.get();
        }
        return nullptr;
    }
    // An existing child keeps the spelling it was created with; only a new child takes childName
    // as given.
    TKey& ChildOrNew(std::string_view childName) {
        if (TKey* key = Child(childName)) return *key;
        subkeys.push_back(std::make_unique<TKey>());
        subkeys.back()->name = std::string(childName);
        return *subkeys.back();
    }
    std::pair<std::string, std::string>* Value(std::string_view valueName) {
        for (auto& entry : values) {
            if (SameText(entry.first, valueName)) return &entry;
        }
        return nullptr;
    }
};

namespace {

// Empty parts are dropped, so "\\A\\\\B" gives {"A", "B"}, and an empty path gives no parts, which
// stands for the root.
std::vector<std::string> SplitKeyPath(std::string_view keyPath) {
    std::vector<std::string> parts;
    for (std::string& part : Split(keyPath, '\\')) {
        if (!part.empty()) parts.push_back(std::move(part));
    }
    return parts;
}

// Each affected byte becomes "%" plus two upper-case hex digits: a line feed (0x0A) becomes "%0A".
// In names, "=" is escaped too, so the first "=" on a line always ends the name, and "[" and "#"
// are escaped so that a value line cannot read as a header or a comment.
std::string Escape(std::string_view text, bool isName) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '%' ||
            (isName && (c == '=' || c == '[' || c == ']' || c == '#'))) {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A "%" without two hex digits after it is kept literally. Lower-case digits are accepted
        // even though Escape writes upper case.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace

// ---- TSettingsStore typed helpers ----

std::optional<int64_t> TSettingsStore::ReadInteger(std::string_view keyPath, std::string_view valueName) {
    const auto text = ReadString(keyPath, valueName);
    // When ParseInt cannot read the text, the value counts as missing, so the overload with a
    // fallback returns that fallback.
    return text ? ParseInt(*text) : std::nullopt;
}

int64_t TSettingsStore::ReadInteger(std::string_view keyPath, std::string_view valueName, int64_t fallback) {
    return ReadInteger(keyPath, valueName).value_or(fallback);
}

void TSettingsStore::WriteInteger(std::string_view keyPath, std::string_view valueName, int64_t value) {
    WriteString(keyPath, valueName, std::to_string(value));
}

std::optional<bool> TSettingsStore::ReadBool(std::string_view keyPath, std::string_view valueName) {
    const auto text = ReadString(keyPath, valueName);
    return text ? ParseBool(*text) : std::nullopt;
}

bool TSettingsStore::ReadBool(std::string_view keyPath, std::string_view valueName, bool fallback) {
    return ReadBool(keyPath, valueName).value_or(fallback);
}

void TSettingsStore::WriteBool(std::string_view keyPath, std::string_view valueName, bool value) {
    WriteString(keyPath, valueName, value ? "1" : "0");
}

std::string TSettingsStore::ReadString(std::string_view keyPath, std::string_view valueName,
                                       std::string_view fallback) {
    auto value = ReadString(keyPath, valueName);
    return value ? std::move(*value) : std::string(fallback);
}

// Returns true whenever a handler is set, even when the message matches the last one reported and
// is therefore not passed on again.
bool TSettingsStore::ReportSaveFailure(const std::string& message) {
    if (!saveFailureHandler_) return false;
    if (message != lastReportedFailure_) {
        lastReportedFailure_ = message;
        saveFailureHandler_(message);
    }
    return true;
}

// ---- TSettingsUpdate ----

TSettingsUpdate::TSettingsUpdate(TSettingsStore& store) : store_(&store) { store_->BeginUpdate(); }

TSettingsUpdate::~TSettingsUpdate() {
    // store_ is null after Commit, so EndUpdate never runs twice for one BeginUpdate.
    if (store_ == nullptr) return;
    try {
        store_->EndUpdate();
    } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor must not raise; Commit reports
    }
}

void TSettingsUpdate::Commit() {
    // store_ is cleared before EndUpdate runs, so the destructor skips it even when EndUpdate
    // throws here.
    TSettingsStore* store = std::exchange(store_, nullptr);
    if (store) store->EndUpdate();
}

// ---- TFileSettingsStore ----

TFileSettingsStore::TFileSettingsStore(std::string filePath)
    : filePath_(std::move(filePath)), root_(std::make_unique<TKey>()) {
    // A missing file gives an empty tree with a stamp whose exists flag is false.
    Load();
}

TFileSettingsStore::~TFileSettingsStore() {
    // Writes changes still pending from an open batch, or from a failed save that a handler took.
    if (!dirty_) return;
    try {
        Save();
    } catch (...) {  // NOLINT(bugprone-empty-catch): nothing to report to from a destructor
    }
}

// A file that cannot be stat'ed gives the default stamp. The inode is part of the stamp because an
// atomic replace gives the file a new inode even when its size and mtime stay the same.
TFileSettingsStore::TFileStamp TFileSettingsStore::Stamp() const {
    struct stat info {};
    TFileStamp stamp;
    if (::stat(filePath_.c_str(), &info) != 0) return stamp;
    stamp.exists = true;
    stamp.size = info.st_size;
    stamp.mtimeNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.inode = static_cast<int64_t>(info.st_ino);
    return stamp;
}

// Builds a new tree and replaces root_ and stamp_ only at the end, so if reading throws the
// current tree stays as it was.
void TFileSettingsStore::Load() {
    auto root = std::make_unique<TKey>();
    const TFileStamp stamp = Stamp();
    if (stamp.exists) {
        TKey* current = nullptr;
        for (const std::string& line : SplitLines(ReadTextFile(filePath_))) {
            if (line.empty() || line.front() == '#') continue;
            if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
                current = root.get();
                for (const std::string& part : SplitKeyPath(line.substr(1, line.size() - 2))) {
                    // A repeated header reaches the existing key through ChildOrNew, so its lines
                    // merge into that key; "[]" selects the root.
                    current = &current->ChildOrNew(Unescape(part));
                }
                continue;
            }
            const size_t equals = line.find('=');
            // Value lines before the first header, and lines without "=", are skipped.
            if (current == nullptr || equals == std::string::npos) continue;
            const std::string name = Unescape(line.substr(0, equals));
            const std::string value = Unescape(line.substr(equals + 1));
            // When a name occurs twice under one key, the last line wins.
            if (auto* existing = current->Value(name)) {
                existing->second = value;
            } else {
                current->values.emplace_back(name, value);
            }
        }
    }
    root_ = std::move(root);
    stamp_ = stamp;
}

void TFileSettingsStore::ReloadIfChanged() {
    // A dirty tree is not reloaded, because that would throw away unsaved changes; during a batch,
    // reloading is left off so the batch sees one consistent tree.
    if (updateDepth_ > 0 || dirty_) return;
    if (Stamp() != stamp_) Load();
}

// Writes the keys depth first, in preorder, using an explicit stack. Subkeys are pushed in reverse
// so that they pop in creation order: with root subkeys A (holding B) and C, the headers come out
// as A, A\B, C. Each path part is escaped on its own and the parts are joined with "\\".
std::string TFileSettingsStore::Serialize() const {
    std::string text = "# Tessaport user settings. Names and values are %XX-escaped.\n";
    const auto appendValues = [&text](const TKey& key) {
        for (const auto& [name, value] : key.values) {
            text += Escape(name, true) + "=" + Escape(value, false) + "\n";
        }
    };
    // The root key's own values, under the header of the empty path.
    if (!root_->values.empty()) text += "[]\n";
    appendValues(*root_);
    std::vector<std::pair<std::string, const TKey*>> pending;
    for (auto it = root_->subkeys.rbegin(); it != root_->subkeys.rend(); ++it) {
        pending.emplace_back(Escape((*it)->name, true), it->get());
    }
    while (!pending.empty()) {
        auto [path, key] = std::move(pending.back());
        pending.pop_back();
        // A key with subkeys but no values is implied by its subkeys' lines.
        if (!key->values.empty() || key->subkeys.empty()) text += "[" + path + "]\n";
        appendValues(*key);
        for (auto it = key->subkeys.rbegin(); it != key->subkeys.rend(); ++it) {
            pending.emplace_back(path + "\\" + Escape((*it)->name, true), it->get());
        }
    }
    return text;
}

void TFileSettingsStore::Save() {
    const fs::path folder = fs::path(filePath_).parent_path();
    // Creates the parent folder before the write.
    if (!folder.empty()) MakeUserFolder(folder.string());
    try {
        WriteFileAtomically(filePath_, Serialize(), 0600);
    } catch (const TError& error) {
        // Reported: the change lives on in memory and is saved with the next
        // change that can be saved.
        if (ReportSaveFailure(std::string("Settings not saved: ") + error.what())) return;
        // Raised: keep memory equal to what is on disk.
        dirty_ = false;
        Load();
        throw;
    }
    SaveSucceeded();
    dirty_ = false;
    // Records the stamp of the file just written, so ReloadIfChanged does not reload it as an
    // outside change.
    stamp_ = Stamp();
}

void TFileSettingsStore::Changed() {
    dirty_ = true;
    if (updateDepth_ == 0) Save();
}

// An empty path returns the root. Returns null as soon as one part is missing, without creating
// anything.
TFileSettingsStore::TKey* TFileSettingsStore::Find(std::string_view keyPath) {
    TKey* key = root_.get();
    for (const std::string& part : SplitKeyPath(keyPath)) {
        key = key->Child(part);
        if (key == nullptr) return nullptr;
    }
    return key;
}

TFileSettingsStore::TKey& TFileSettingsStore::Create(std::string_view keyPath) {
    TKey* key = root_.get();
    bool created = false;
    for (const std::string& part : SplitKeyPath(keyPath)) {
        TKey* child = key->Child(part);
        if (child == nullptr) {
            child = &key->ChildOrNew(part);
            created = true;
        }
        key = child;
    }
    // dirty_ is set only when a key was actually added; CreateKey relies on this to skip saving
    // when nothing changed.
    if (created) dirty_ = true;
    return *key;
}

std::optional<std::string> TFileSettingsStore::ReadString(std::string_view keyPath, std::string_view valueName) {
    std::lock_guard lock(mutex_);
    ReloadIfChanged();
    TKey* key = Find(keyPath);
    if (key == nullptr) return std::nullopt;
    auto* entry = key->Value(valueName);
    if (entry == nullptr) return std::nullopt;
    return entry->second;
}

void TFileSettingsStore::WriteString(std::string_view keyPath, std::string_view valueName, std::string_view value) {
    std::lock_guard lock(mutex_);
    ReloadIfChanged();
    TKey& key = Create(keyPath);
    if (auto* entry = key.Value(valueName)) {
        // An unchanged value writes nothing, unless earlier changes are still pending; then
        // Changed runs so they are saved.
        if (entry->second == value && !dirty_) return;
        entry->second = std::string(value);
    } else {
        key.values.emplace_back(std::string(valueName), std::string(value));
    }
    Changed();
}

bool TFileSettingsStore::ValueExists(std::string_view keyPath, std::string_view valueName) {
    std::lock_guard lock(mutex_);
    ReloadIfChanged();
    TKey* key = Find(keyPath);
    return key != nullptr && key->Value(valueName) != nullptr;
}

bool TFileSettingsStore::DeleteValue(std::string_view keyPath, std::string_view valueName) {
    std::lock_guard lock(mutex_);
    ReloadIfChanged();
    TKey* key = Find(keyPath);
    if (key == nullptr) return false;
    const auto it = std::find_if(key->values.begin(), key->values.end(),
                                 [&](const auto& entry) { return SameText(entry.first, valueName); });
    if (it == key->values.end()) return false;
    key->values.erase(it);
    Changed();
    return true;
}

bool TFileSettingsStore::KeyExists(std::string_view keyPath) {
    std::lock_guard lock(mutex_);
    ReloadIfChanged();
    return Find(keyPath) != nullptr;
}

void TFileSettingsStore::CreateKey(std::string_view keyPath) {
    std::lock_guard lock(mutex_);
    ReloadIfChanged();
    Create(keyPath);
    // Saves only when Create added a key or an earlier change is still unsaved.
    if (dirty_) Changed();
}

bool TFileSettingsStore::DeleteKey(std::string_view keyPath) {
    std::lock_guard lock(mutex_);
    ReloadIfChanged();
    const std::vector<std::string> parts = SplitKeyPath(keyPath);
    if (parts.empty()) return false;  // the root is not a key
    TKey* parent = root_.get();
    // Walks to the parent of the last part; a missing parent means there is nothing to delete.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        parent = parent->Child(parts[i]);
        if (parent == nullptr) return false;
    }
    const auto it = std::find_if(parent->subkeys.begin(), parent->subkeys.end(),
                                 [&](const auto& key) { return SameText(key->name, parts.back()); });
    if (it == parent->subkeys.end()) return false;
    parent->subkeys.erase(it);
    Changed();
    return true;
}

std::vector<std::string> TFileSettingsStore::SubKeyNames(std::string_view keyPath) {
    std::lock_guard lock(mutex_);
    ReloadIfChanged();
    std::vector<std::string> names;
    if (TKey* key = Find(keyPath)) {
        for (const auto& child : key->subkeys) names.push_back(child->name);
    }
    return names;
}

std::vector<std::string> TFileSettingsStore::ValueNames(std::string_view keyPath) {
    std::lock_guard lock(mutex_);
    ReloadIfChanged();
    std::vector<std::string> names;
    if (TKey* key = Find(keyPath)) {
        for (const auto& entry : key->values) names.push_back(entry.first);
    }
    return names;
}

void TFileSettingsStore::BeginUpdate() {
    std::lock_guard lock(mutex_);
    ReloadIfChanged();
    // The reload happens before the depth is raised, so the batch starts from the file's current
    // content.
    ++updateDepth_;
}

void TFileSettingsStore::EndUpdate() {
    std::lock_guard lock(mutex_);
    // An EndUpdate without a matching BeginUpdate is ignored. Only the outermost EndUpdate saves,
    // and only when something changed.
    if (updateDepth_ == 0) return;
    if (--updateDepth_ == 0 && dirty_) Save();
}

std::string UserSettingsFilePath() {
    // ConfigHomeFolder()/tessaport/settings.ini.
    return (fs::path(ConfigHomeFolder()) / "tessaport" / "settings.ini").string();
}

TSettingsStore& UserSettings() {
    // A function-local static is built on the first call, and its destructor at process exit
    // writes any changes still pending.
    static TFileSettingsStore store(UserSettingsFilePath());
    return store;
}

}  // namespace tessaport
