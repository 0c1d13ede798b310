#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaport {

// The per-user hierarchical settings store. A key path is a list of key
// names separated by "\" (empty parts are ignored, so a leading or doubled
// separator does no harm); each key holds string values and subkeys. Key and
// value names are compared without regard to letter case and keep the case
// they were first written with; subkeys and values are listed in the order
// they were first created. Reading never creates anything; opening a key
// (`OpenKey`, `CreateKey`) and writing a value create every missing key on
// the path.
class TSettingsStore {
public:
    virtual ~TSettingsStore() = default;

    virtual std::optional<std::string> ReadString(std::string_view keyPath, std::string_view valueName) = 0;
    virtual void WriteString(std::string_view keyPath, std::string_view valueName, std::string_view value) = 0;
    virtual bool ValueExists(std::string_view keyPath, std::string_view valueName) = 0;
    // True when the value existed.
    virtual bool DeleteValue(std::string_view keyPath, std::string_view valueName) = 0;

    virtual bool KeyExists(std::string_view keyPath) = 0;
    // Opens a key, creating it (and its parents) when missing.
    virtual void CreateKey(std::string_view keyPath) = 0;
    void OpenKey(std::string_view keyPath) { CreateKey(keyPath); }
    // Deletes a key with all its subkeys and values; true when it existed.
    virtual bool DeleteKey(std::string_view keyPath) = 0;

    // Names of a key's subkeys / values, in creation order; empty for a
    // missing key.
    virtual std::vector<std::string> SubKeyNames(std::string_view keyPath) = 0;
    virtual std::vector<std::string> ValueNames(std::string_view keyPath) = 0;

    // Batching: between BeginUpdate and the matching EndUpdate, changes are
    // kept in memory and written once by EndUpdate. Calls may nest.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;

    // Where a store that cannot be saved is reported. Without a handler a
    // failed save raises its error (and the change is dropped); with one the
    // handler gets the message, no error is raised and the change stays in
    // memory for the rest of the process, so a run is never stopped by
    // settings it merely wanted to remember. The same message is reported
    // once until a save succeeds again.
    using TSaveFailureHandler = std::function<void(const std::string& message)>;
    void SetSaveFailureHandler(TSaveFailureHandler handler) { saveFailureHandler_ = std::move(handler); }
    const TSaveFailureHandler& SaveFailureHandler() const { return saveFailureHandler_; }

    // Typed helpers over string values. Integers are written in decimal;
    // booleans as "1"/"0" and read by the usual rule ("True"/"False" in any
    // case, any non-zero integer true). An unreadable value counts as missing.
    std::optional<int64_t> ReadInteger(std::string_view keyPath, std::string_view valueName);
    int64_t ReadInteger(std::string_view keyPath, std::string_view valueName, int64_t fallback);
    void WriteInteger(std::string_view keyPath, std::string_view valueName, int64_t value);
    std::optional<bool> ReadBool(std::string_view keyPath, std::string_view valueName);
    bool ReadBool(std::string_view keyPath, std::string_view valueName, bool fallback);
    void WriteBool(std::string_view keyPath, std::string_view valueName, bool value);
    std::string ReadString(std::string_view keyPath, std::string_view valueName, std::string_view fallback);

protected:
    // True when a handler took the failure (see SetSaveFailureHandler).
    bool ReportSaveFailure(const std::string& message);
    void SaveSucceeded() { lastReportedFailure_.clear(); }

private:
    TSaveFailureHandler saveFailureHandler_;
    std::string lastReportedFailure_;
};

// Runs BeginUpdate now and EndUpdate when it goes out of scope (unless the
// scope is left by an exception, in which case the pending changes are
// still written when possible, without raising).
class TSettingsUpdate {
public:
    explicit TSettingsUpdate(TSettingsStore& store);
    ~TSettingsUpdate();
    TSettingsUpdate(const TSettingsUpdate&) = delete;
    TSettingsUpdate& operator=(const TSettingsUpdate&) = delete;
    // Ends the batch now, raising a write failure.
    void Commit();

private:
    TSettingsStore* store_;
};

// The store kept in one text file. The whole store is read when the object
// is created and again whenever the file changed on disk since; every change
// (outside a batch) rewrites the file atomically, readable by the owner only.
// File format, one line each:
//   [key path]          a key (its full path)
//   name=value          a value of the key above
//   # ...               a comment
// Names and values are escaped with "%XX" for "%", control characters and,
// in names, "=", "[", "]" and "#"; so any text round-trips, line breaks
// included.
class TFileSettingsStore : public TSettingsStore {
public:
    explicit TFileSettingsStore(std::string filePath);
    ~TFileSettingsStore() override;

    const std::string& FilePath() const { return filePath_; }

    std::optional<std::string> ReadString(std::string_view keyPath, std::string_view valueName) override;
    using TSettingsStore::ReadString;
    void WriteString(std::string_view keyPath, std::string_view valueName, std::string_view value) override;
    bool ValueExists(std::string_view keyPath, std::string_view valueName) override;
    bool DeleteValue(std::string_view keyPath, std::string_view valueName) override;
    bool KeyExists(std::string_view keyPath) override;
    void CreateKey(std::string_view keyPath) override;
    bool DeleteKey(std::string_view keyPath) override;
    std::vector<std::string> SubKeyNames(std::string_view keyPath) override;
    std::vector<std::string> ValueNames(std::string_view keyPath) override;
    void BeginUpdate() override;
    void EndUpdate() override;

private:
    struct TKey;
    struct TFileStamp {
        bool exists = false;
        int64_t size = 0, mtimeNs = 0, inode = 0;
        bool operator==(const TFileStamp&) const = default;
    };

    TKey* Find(std::string_view keyPath);
    TKey& Create(std::string_view keyPath);
    void Load();
    void ReloadIfChanged();
    void Changed();
    void Save();
    std::string Serialize() const;
    TFileStamp Stamp() const;

    std::string filePath_;
    std::unique_ptr<TKey> root_;
    TFileStamp stamp_;
    int updateDepth_ = 0;
    bool dirty_ = false;
    std::recursive_mutex mutex_;
};

// The user's own store: $XDG_CONFIG_HOME/tessaport/settings.ini.
std::string UserSettingsFilePath();
// The process-wide store on UserSettingsFilePath(), created on first use.
TSettingsStore& UserSettings();

}  // namespace tessaport
