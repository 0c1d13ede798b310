// The program verifies a run from the command line: verify=1 runs the
// sample session and proves every table; verify=only checks a target that
// was changed afterwards without writing to it, and exits with status 3.
#include <gtest/gtest.h>

#include <string>

#include "app/program_env.h"

namespace tessaport {
namespace {

using test::ReadWholeFile;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Takes the list by value and returns the copy with one more parameter, so every run below starts
// again from the unchanged SessionParams.
std::vector<std::string> With(std::vector<std::string> params, const std::string& extra) {
    params.push_back(extra);
    return params;
}

TEST(VerifyRun, VerifiesAfterTheRunAndAloneAndExitsWithThreeOnADifference) {
    const test::TProgramEnv env;
    std::string output;
    // verify=1 converts and then verifies in the same run. On failure the program's output and its
    // log are both printed, so a bad exit shows its cause.
    ASSERT_EQ(env.Run(With(env.SessionParams(), "verify=1"), output), 0) << output << ReadWholeFile(env.LogFile());
    std::string log = ReadWholeFile(env.LogFile());
    EXPECT_TRUE(Contains(log, "] Verified PRODUCTS: 4 rows, 6 columns match\r\n")) << log;
    EXPECT_TRUE(Contains(log, "] Verification: 4 match, 0 differ, 0 not verified\r\n")) << log;

    const std::string target = env.File("out.db");
    // Deleting one row leaves the target with 3 of the source's 4 PRODUCTS rows, which is the
    // difference verify=only must report below.
    ASSERT_EQ(test::RunProgram({"sqlite3", target, "delete from PRODUCTS where rowid = 2"}, output), 0) << output;
    std::string before;
    ASSERT_EQ(test::RunProgram({"sqlite3", target, ".dump"}, before), 0);
    // Removing the log means the checks below can only match lines from this run, not from the
    // verify=1 run.
    std::filesystem::remove(env.LogFile());
    EXPECT_EQ(env.Run(With(env.SessionParams(), "verify=only"), output), 3) << output << ReadWholeFile(env.LogFile());
    log = ReadWholeFile(env.LogFile());
    EXPECT_TRUE(Contains(log, "] Verify PRODUCTS found differences: 4 rows in the source, 3 in the target")) << log;
    EXPECT_TRUE(Contains(log, "] Verification: 3 match, 1 differ, 0 not verified\r\n")) << log;
    // No "Start Convert" line shows that verify=only skips the conversion and only compares.
    EXPECT_FALSE(Contains(log, "Start Convert")) << log;
    std::string after;
    ASSERT_EQ(test::RunProgram({"sqlite3", target, ".dump"}, after), 0);
    EXPECT_EQ(after, before) << "verify=only wrote to the target";

    // A value that is not 1, 0 or only exits with 1, which keeps it apart from 3, the exit for a
    // found difference.
    EXPECT_EQ(env.Run(With(env.SessionParams(), "verify=maybe"), output), 1);
    EXPECT_TRUE(Contains(ReadWholeFile(env.LogFile()), "Invalid value of verify: maybe (1, 0 or only)"));
    ASSERT_EQ(env.Run({"--help"}, output), 0);
    EXPECT_TRUE(Contains(output, "  verify=only ")) << output;
    EXPECT_TRUE(Contains(output, "3\nwhen a verification found a target table that differs")) << output;
}

}  // namespace
}  // namespace tessaport
