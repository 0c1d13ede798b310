// What the fuzz targets share: a private folder for the files they read,
// the per-user folders pointed into it, input splitting and the check that
// turns a broken promise into a crash the fuzzer reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaport::fuzz {

// Called first by every target. The first call makes a private temporary
// folder (removed at exit) and points HOME and the XDG folders into it, so
// no input reaches the real user's files.
void PrepareEnvironment();
// A path inside the private folder.
std::string ScratchPath(std::string_view name);
void WriteScratchFile(const std::string& path, std::string_view content);

std::string_view AsText(const uint8_t* data, size_t size);
// The input cut at every separator byte; always at least one part.
std::vector<std::string_view> SplitInput(std::string_view text, char separator);

// Aborts with the message when the condition is false; libFuzzer reports
// the abort as a crash and keeps the input.
void FuzzCheck(bool condition, std::string_view what, std::string_view detail = {});

}  // namespace tessaport::fuzz
