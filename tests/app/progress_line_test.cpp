// The progress line of a command-line run: on a terminal (a pseudo-terminal
// that `script` provides) and without one.
#include <gtest/gtest.h>

#include <string>

#include "app/program_env.h"

namespace tessaport {
namespace {

using test::ReadWholeFile;

std::string ShellQuoted(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) {
        std::string quoted = "'";
        for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += (line.empty() ? "" : " ") + quoted + "'";
    }
    return line;
}

TEST(ProgressLine, OnATerminalTheRunShowsOneLineThatItClearsAndTheLogNeverSees) {
    const test::TProgramEnv env;
    const std::string screen = env.File("screen.txt");
    std::string output;
    ASSERT_EQ(test::RunProgram({"script", "-qec", ShellQuoted(env.Command(env.SessionParams())), screen}, output), 0)
        << output << ReadWholeFile(env.LogFile());
    const std::string shown = ReadWholeFile(screen);
    // The first table's line is drawn at once; every drawing replaces the
    // line, and the last one clears it.
    EXPECT_NE(shown.find("\rCUSTOMERS (1 of 4)  0 of 6 rows\x1b[K"), std::string::npos) << shown;
    const size_t cleared = shown.rfind("\r\x1b[K");
    ASSERT_NE(cleared, std::string::npos) << shown;
    EXPECT_EQ(shown.find(" rows", cleared), std::string::npos) << "nothing drawn after the clearing: " << shown;

    const std::string log = ReadWholeFile(env.LogFile());
    EXPECT_NE(log.find("] Total Convert Records: 18\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("(1 of 4)"), std::string::npos) << log;
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
}

TEST(ProgressLine, WithoutATerminalNothingIsPrinted) {
    const test::TProgramEnv env;
    std::string output;
    EXPECT_EQ(env.Run(env.SessionParams(), output), 0) << ReadWholeFile(env.LogFile());
    EXPECT_EQ(output, "");
    EXPECT_NE(ReadWholeFile(env.LogFile()).find("] Total Convert Records: 18\r\n"), std::string::npos);
}

}  // namespace
}  // namespace tessaport
