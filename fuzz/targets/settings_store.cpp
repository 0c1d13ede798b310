// The settings store file: any file reads; every value read reads the same
// from a new store file it is copied into, after that file is read again.
#include <functional>

#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "platform/error.h"
#include "platform/settings_store.h"

namespace tessaport::fuzz {

namespace {

// Calls visit(keyPath) for the key and every key below it.
void WalkKeys(TSettingsStore& store, const std::string& path, int depth,
              const std::function<void(const std::string&)>& visit) {
    visit(path);
    // The depth check follows the visit, so with the root at depth 0, keys down to depth 33 are
    // visited, but nothing below them is.
    if (depth > 32) return;
    // Child paths start with a backslash even under the root, e.g. "" plus "A" gives "\A".
    for (const std::string& name : store.SubKeyNames(path)) WalkKeys(store, path + "\\" + name, depth + 1, visit);
}

}  // namespace

int FuzzSettingsStore(const uint8_t* data, size_t size) {
    PrepareEnvironment();
    const std::string source = ScratchPath("settings.ini");
    const std::string copy = ScratchPath("settings-copy.ini");
    WriteScratchFile(source, AsText(data, size));
    // Removing the copy makes the fresh store start empty rather than from an earlier run's file.
    std::remove(copy.c_str());
    try {
        TFileSettingsStore store(source);
        {
            // The inner block ends fresh and batch before reread opens the same file.
            TFileSettingsStore fresh(copy);
            TSettingsUpdate batch(fresh);
            WalkKeys(store, "", 0, [&](const std::string& path) {
                store.KeyExists(path);
                for (const std::string& name : store.ValueNames(path)) {
                    const auto value = store.ReadString(path, name);
                    FuzzCheck(value.has_value(), "a listed value does not read", path + "/" + name);
                    // The integer and boolean reads are discarded; the copy keeps only the string
                    // form.
                    store.ReadInteger(path, name);
                    store.ReadBool(path, name);
                    fresh.WriteString(path, name, *value);
                }
            });
            batch.Commit();
        }
        TFileSettingsStore reread(copy);
        // Walks the source store, so every source value must read the same from the reread copy.
        WalkKeys(store, "", 0, [&](const std::string& path) {
            for (const std::string& name : store.ValueNames(path))
                FuzzCheck(reread.ReadString(path, name) == store.ReadString(path, name),
                          "a value reads differently from a copy of the store", path + "/" + name);
        });
        const auto keys = store.SubKeyNames("");
        if (!keys.empty()) {
            // With a single top-level key, front and back are the same key, so the write lands
            // under the key just deleted.
            store.DeleteKey(keys.front());
            store.WriteString(keys.back() + "\\x", "v", "w");
        }
    } catch (const TError&) {
    }
    // Any TError from reading, writing or committing ends the run without failing a check.
    return 0;
}

}  // namespace tessaport::fuzz
