// A first start on a new account and on one whose settings cannot be saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/program_env.h"

namespace tessaport {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Without parameters the program exits with 2 but still creates the .local/share/tessaport folder
// and its parents. .config stays absent because reading settings must not create them.
TEST(FirstStart, WithoutParametersMakesTheFoldersWithTheirParentsAndWritesNoSettings) {
    const test::TProgramEnv env;
    std::string output;
    EXPECT_EQ(env.Run({}, output), 2) << output;
    EXPECT_FALSE(Contains(output, "Cannot create")) << output;
    EXPECT_TRUE(fs::is_directory(env.Home() + "/.local/share/tessaport"));
    EXPECT_FALSE(fs::exists(env.Home() + "/.config")) << "reading a setting must not write it";
}

// A full sample session on an empty home converts 18 records in 4 tables without warnings. It
// creates the Documents folder for bad rows and the settings file for recent sessions.
TEST(FirstStart, WithParametersRunsTheSessionOnAnEmptyHome) {
    const test::TProgramEnv env;
    std::string output;
    EXPECT_EQ(env.Run(env.SessionParams(), output), 0) << output << ReadWholeFile(env.LogFile());
    const std::string log = ReadWholeFile(env.LogFile());
    EXPECT_TRUE(Contains(log, "] Total Convert Records: 18\r\n")) << log;
    EXPECT_TRUE(Contains(log, "] Succeeded 4 tables\r\n")) << log;
    EXPECT_FALSE(Contains(log, "[warn]")) << log;
    EXPECT_TRUE(fs::is_directory(env.Home() + "/Documents/Tessaport")) << "the bad-row folder";
    EXPECT_TRUE(fs::exists(env.Home() + "/.config/tessaport/settings.ini")) << "the recent sessions";
}

// A regular file at .config makes saving settings fail. A start without parameters still exits
// with 2, and the session run logs a warning that names the settings file, then converts
// everything.
TEST(FirstStart, SettingsThatCannotBeSavedAreAWarningAndTheRunGoesOn) {
    const test::TProgramEnv env;
    // A regular file where the config folder should be: nothing under it can
    // be made, even by root.
    test::WriteWholeFile(env.Home() + "/.config", "");
    std::string output;
    EXPECT_EQ(env.Run({}, output), 2) << output;
    EXPECT_EQ(env.Run(env.SessionParams(), output), 0) << output << ReadWholeFile(env.LogFile());
    const std::string log = ReadWholeFile(env.LogFile());
    EXPECT_TRUE(Contains(log, "] [warn]\tSettings not saved: Cannot write " + env.Home() +
                                  "/.config/tessaport/settings.ini: "))
        << log;
    EXPECT_TRUE(Contains(log, "] Total Convert Records: 18\r\n")) << log;
    EXPECT_TRUE(Contains(log, "] Succeeded 4 tables\r\n")) << log;
}

}  // namespace
}  // namespace tessaport
