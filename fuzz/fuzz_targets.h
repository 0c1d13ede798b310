// The fuzz targets: one plain entry function per parser, shared by the
// libFuzzer programs (one per target) and the test that replays the inputs
// the fuzzers once failed on. Each takes any bytes, returns 0, and aborts
// (through FuzzCheck) when a parser breaks one of its own promises; errors
// the parsers raise for bad input are the expected outcome, not a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaport::fuzz {

int FuzzSessionFile(const uint8_t* data, size_t size);
int FuzzIniFile(const uint8_t* data, size_t size);
int FuzzSettingsStore(const uint8_t* data, size_t size);
int FuzzDelimitedLists(const uint8_t* data, size_t size);
int FuzzDateFormat(const uint8_t* data, size_t size);
int FuzzNumberFormat(const uint8_t* data, size_t size);
int FuzzSqlLiteral(const uint8_t* data, size_t size);
int FuzzCommandLine(const uint8_t* data, size_t size);
int FuzzKnownHosts(const uint8_t* data, size_t size);
int FuzzStandinSql(const uint8_t* data, size_t size);

struct TFuzzTarget {
    const char* name;  // also the folder name of its corpus, dictionary and regression inputs
    int (*run)(const uint8_t* data, size_t size);
};

const std::vector<TFuzzTarget>& FuzzTargets();

}  // namespace tessaport::fuzz
