// Replays, through the fuzz targets' entry functions, every input a fuzzer
// once failed on (fuzz/regressions/<target>) and the seed corpus
// (fuzz/corpus/<target>). A target aborts on a broken promise, and the
// failing input is named first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <vector>

#include "fuzz_targets.h"
#include "support/temp_dir.h"

namespace tessaport {

namespace fuzz {
void PrintTo(const TFuzzTarget& target, std::ostream* out) { *out << target.name; }
}  // namespace fuzz

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsOf(const std::string& folder) {
    std::vector<fs::path> files;
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzReplay : public testing::TestWithParam<fuzz::TFuzzTarget> {};

TEST_P(FuzzReplay, KeptInputsAndSeedsRunCleanly) {
    const fuzz::TFuzzTarget& target = GetParam();
    const std::string root = std::string(TESSAPORT_SOURCE_DIR) + "/fuzz/";
    size_t count = 0;
    for (const char* kind : {"regressions/", "corpus/"}) {
        for (const fs::path& file : InputsOf(root + kind + target.name)) {
            std::cerr << "[ replay   ] " << file.string() << std::endl;
            const std::string bytes = test::ReadWholeFile(file.string());
            EXPECT_EQ(target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0) << file;
            ++count;
        }
    }
    EXPECT_GT(count, 0u) << "no inputs for " << target.name;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(fuzz::FuzzTargets()),
                         [](const testing::TestParamInfo<fuzz::TFuzzTarget>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace tessaport
