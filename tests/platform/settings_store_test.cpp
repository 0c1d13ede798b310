/*
 * Tests TFileSettingsStore, which keeps keys with backslash-separated paths and their named values
 * in one file, and UserSettings built on it. Most tests write through one store object and read
 * through a second on the same path, so each expectation covers what actually reached the disk.
 * They fix that any byte string survives the file, that names match without case but keep their
 * first spelling, that enumeration follows creation order, that TSettingsUpdate saves once at
 * Commit, and what a failed save leaves on disk and in memory, with and without a failure handler.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/settings_store.h"
#include "platform/user_folders.h"
#include "support/temp_dir.h"

namespace tessaport {
namespace {

using test::ReadWholeFile;
using test::TTempDir;
using Names = std::vector<std::string>;

constexpr const char* kProductKey = "Software\\Kelmora\\Tessaport";
constexpr const char* kDb2ListKey = "Software\\Kelmora\\DB2List";

TEST(SettingsStore, RoundTripsAnyTextThroughTheFile) {
    TTempDir dir;
    const std::string path = dir.File("sub/settings.ini");
    // The values hold each kind of line break, characters an ini file treats specially, outer
    // blanks, a tab, non-ASCII text and an embedded NUL (hence the explicit length 10); all must
    // come back unchanged.
    const std::vector<std::string> values = {
        "", "plain", "two\nlines\r\nand\rcr", "100% = [x] # y", " padded ", "tab\there", "Zürich ✓",
        std::string("nul\0inside", 10)};
    {
        TFileSettingsStore store(path);
        for (size_t i = 0; i < values.size(); ++i) {
            store.WriteString(kDb2ListKey, "V" + std::to_string(i), values[i]);
        }
        store.WriteString(std::string(kDb2ListKey) + "\\user@host:1:DB", "Save Password", "1");
        // A value name holding '=', brackets and '#' is stored and read back as well.
        store.WriteString(kDb2ListKey, "odd=[name]#", "x");
        store.WriteInteger(kProductKey, "Count", -42);
        store.WriteBool(kProductKey, "Flag", true);
        // A path of separators only is the root key, which holds values too.
        store.WriteString("\\", "AtTheRoot", "r");
    }
    // The saved file may be read and written by its owner only, with no group or other permission
    // bits.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    TFileSettingsStore reread(path);
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(reread.ReadString(kDb2ListKey, "V" + std::to_string(i)), values[i]) << i;
    }
    EXPECT_EQ(reread.ReadString(std::string(kDb2ListKey) + "\\user@host:1:DB", "Save Password"), "1");
    EXPECT_EQ(reread.ReadString(kDb2ListKey, "odd=[name]#"), "x");
    EXPECT_EQ(reread.ReadInteger(kProductKey, "Count"), -42);
    EXPECT_EQ(reread.ReadBool(kProductKey, "Flag"), true);
    // The empty path and the all-separator path "\\" name the same root key.
    EXPECT_EQ(reread.ReadString("", "AtTheRoot"), "r");
    // Without a default a missing value gives an empty optional; with one, the default.
    EXPECT_EQ(reread.ReadString(kProductKey, "Missing"), std::nullopt);
    EXPECT_EQ(reread.ReadString(kProductKey, "Missing", "fallback"), "fallback");
    EXPECT_EQ(reread.ReadInteger("Nowhere", "Count", 7), 7);
}

TEST(SettingsStore, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    TTempDir dir;
    TFileSettingsStore store(dir.File("settings.ini"));
    store.WriteString("Software\\Kelmora\\DB2List", "CLIDriverFolder", "/opt/a");
    // Every name differs in case from the first write, yet this replaces "/opt/a" rather than
    // adding a second value.
    store.WriteString("SOFTWARE\\kelmora\\db2list", "clidriverfolder", "/opt/b");
    EXPECT_EQ(store.ReadString("software\\KELMORA\\Db2List", "CLIDRIVERFOLDER"), "/opt/b");
    // The key keeps the spelling "DB2List" from its first write.
    EXPECT_EQ(store.SubKeyNames("software\\kelmora"), Names{"DB2List"});
    EXPECT_EQ(store.ValueNames(kDb2ListKey), Names{"CLIDriverFolder"});
    // Leading, trailing and doubled separators are ignored when a path is resolved.
    EXPECT_TRUE(store.ValueExists("\\Software\\\\Kelmora\\DB2LIST\\", "CliDriverFolder"));
    // DeleteValue reports whether it removed something: true the first time, false once the value
    // is gone.
    EXPECT_TRUE(store.DeleteValue(kDb2ListKey, "CLIDRIVERFOLDER"));
    EXPECT_FALSE(store.ValueExists(kDb2ListKey, "CLIDriverFolder"));
    EXPECT_FALSE(store.DeleteValue(kDb2ListKey, "CLIDriverFolder"));
}

TEST(SettingsStore, OpeningAKeyCreatesItAndReadingDoesNot) {
    TTempDir dir;
    const std::string path = dir.File("settings.ini");
    TFileSettingsStore store(path);
    // Reading an absent key creates neither the key nor the file.
    EXPECT_FALSE(store.ReadString(kProductKey, "NotShowLaunch").has_value());
    EXPECT_FALSE(store.KeyExists(kProductKey));
    EXPECT_FALSE(std::filesystem::exists(path));

    // OpenKey creates the key and its missing parents and saves them, so the fresh store below
    // sees the empty key.
    store.OpenKey(kDb2ListKey);
    EXPECT_TRUE(store.KeyExists(kDb2ListKey));
    EXPECT_TRUE(store.KeyExists("Software\\Kelmora"));
    EXPECT_TRUE(TFileSettingsStore(path).KeyExists(kDb2ListKey)) << "an empty key is kept on disk";
    EXPECT_TRUE(store.SubKeyNames(kDb2ListKey).empty());
    EXPECT_TRUE(store.ValueNames(kDb2ListKey).empty());
}

TEST(SettingsStore, EnumerationFollowsCreationOrderAcrossReloads) {
    TTempDir dir;
    const std::string path = dir.File("settings.ini");
    // The names are in no sorted order, so the result can only match by creation order; forward
    // slashes are part of a name, not separators.
    const Names entries = {"zeta@h:1:DB", "alpha", "Mid//dle", "LastTime"};
    {
        TFileSettingsStore store(path);
        TSettingsUpdate batch(store);
        for (const auto& name : entries) store.CreateKey(std::string(kDb2ListKey) + "\\" + name);
        store.WriteString(kDb2ListKey, "LastSourceServer", "zeta@h:1:DB");
        store.WriteString(kDb2ListKey, "CLIDriverFolder", "");
        store.WriteString(kDb2ListKey, "LastServer", "alpha");
        // Writing under another case replaces the value in place, so LastSourceServer keeps its
        // first position and spelling in ValueNames.
        store.WriteString(kDb2ListKey, "lastsourceserver", "alpha");  // replaced in place
        EXPECT_FALSE(std::filesystem::exists(path)) << "a batch writes once, at its end";
        batch.Commit();
    }
    TFileSettingsStore store(path);
    EXPECT_EQ(store.SubKeyNames(kDb2ListKey), entries);
    EXPECT_EQ(store.ValueNames(kDb2ListKey), (Names{"LastSourceServer", "CLIDriverFolder", "LastServer"}));

    // DeleteKey matches "ALPHA" without case; recreating "alpha" puts it last, so order follows
    // creation, not the former position.
    EXPECT_TRUE(store.DeleteKey(std::string(kDb2ListKey) + "\\ALPHA"));
    store.CreateKey(std::string(kDb2ListKey) + "\\alpha");
    EXPECT_EQ(TFileSettingsStore(path).SubKeyNames(kDb2ListKey),
              (Names{"zeta@h:1:DB", "Mid//dle", "LastTime", "alpha"}));
    // Deleting a key that does not exist returns false.
    EXPECT_FALSE(store.DeleteKey(std::string(kDb2ListKey) + "\\nothing"));
}

TEST(SettingsStore, SeesChangesAnotherStoreObjectWrote) {
    TTempDir dir;
    TFileSettingsStore first(dir.File("settings.ini"));
    TFileSettingsStore second(dir.File("settings.ini"));
    first.WriteString(kProductKey, "A", "1");
    second.WriteString(kProductKey, "B", "2");
    // Each object must see the other's write, so a read reflects the file as it is now.
    EXPECT_EQ(first.ReadString(kProductKey, "B"), "2");
    EXPECT_EQ(second.ReadString(kProductKey, "A"), "1");
}

TEST(SettingsStore, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    TTempDir dir;
    const std::string path = dir.File("settings.ini");
    TFileSettingsStore store(path);
    store.WriteString(kProductKey, "NotShowLaunch", "0");
    const std::string before = ReadWholeFile(path);

    // A file-size limit makes the write of the new, larger store fail half-way.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, exceeding the size limit makes the write fail with an error instead of
    // ending the process.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // The limit is 16 bytes above the current file, so the new file with its 4096-byte value
    // cannot be written in full.
    small.rlim_cur = before.size() + 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(store.WriteString(kProductKey, "Big", std::string(4096, 'x')), TError);
    // Limit and handler are restored before the checks so the reads below and later tests can
    // write freely.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(ReadWholeFile(path), before);
    // Only settings.ini is left in the folder: the failed attempt left no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "temporary file left";
    // The value whose save failed is gone from memory as well as from disk.
    EXPECT_FALSE(store.ValueExists(kProductKey, "Big")) << "memory matches the disk after a failure";
    EXPECT_EQ(store.ReadString(kProductKey, "NotShowLaunch"), "0");
}

TEST(SettingsStore, AStoreThatCannotBeSavedReportsOnceAndKeepsTheChangesInMemory) {
    TTempDir dir;
    // A regular file where the store's folder should be.
    test::WriteWholeFile(dir.File("config"), "");
    TFileSettingsStore store(dir.File("config/tessaport/settings.ini"));
    // Without a handler the save error is thrown and the change is not kept.
    EXPECT_THROW(store.WriteString(kProductKey, "NotShowLaunch", "-1"), TError) << "no handler: the caller learns";
    EXPECT_FALSE(store.ValueExists(kProductKey, "NotShowLaunch"));

    std::vector<std::string> reports;
    // With a handler, save failures go to it instead of being thrown; two failing writes must give
    // only one report, and both values stay readable from memory.
    store.SetSaveFailureHandler([&](const std::string& message) { reports.push_back(message); });
    store.WriteString(kProductKey, "NotShowLaunch", "-1");
    store.WriteString(kProductKey, "Other", "x");
    ASSERT_EQ(reports.size(), 1u);
    // The report starts with "Settings not saved: " followed by the error text, which begins with
    // "Cannot write " and the path.
    EXPECT_EQ(reports[0].rfind("Settings not saved: Cannot write " + dir.File("config/tessaport/settings.ini"), 0), 0u)
        << reports[0];
    EXPECT_EQ(store.ReadString(kProductKey, "NotShowLaunch"), "-1");
    EXPECT_EQ(store.ReadString(kProductKey, "Other"), "x");
}

TEST(SettingsStore, UserStoreLivesUnderTheConfigHome) {
    // The environment is not changed here, so this writes to the config folder the current
    // environment gives.
    EXPECT_EQ(UserSettingsFilePath(), ConfigHomeFolder() + "/tessaport/settings.ini");
    UserSettings().WriteString(kProductKey, "NotShowLaunch", "-1");
    EXPECT_EQ(TFileSettingsStore(UserSettingsFilePath()).ReadString(kProductKey, "NotShowLaunch"), "-1");
}

}  // namespace
}  // namespace tessaport
