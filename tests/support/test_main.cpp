// Shared main of every test program: before any test runs, every per-user
// folder (home, XDG config, data and documents) points into a fresh private
// temporary directory, so no test reads or writes the real user's files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    static tessaport::test::TTempDir home("home");
    const fs::path root = home.Path();
    fs::create_directories(root / "config");
    fs::create_directories(root / "data");
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (root / "Documents").c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
