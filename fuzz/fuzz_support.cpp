/*
 * Keeps one scratch folder per process for the fuzz targets. It is made on first use through a
 * function-local static, with HOME and the XDG folders pointed into it, and removed by that
 * static's destructor at exit. PrepareEnvironment forces the creation, while ScratchPath and
 * WriteScratchFile name and fill files inside it. AsText and SplitInput view the raw input without
 * copying it, FuzzCheck aborts with a printable message, and FuzzTargets pairs each of the ten
 * targets with its name.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "fuzz_targets.h"
#include "platform/error.h"

namespace tessaport::fuzz {

namespace {

class TScratchFolder {
public:
    TScratchFolder() {
        // Memory-backed when the machine has it: the targets write files for
        // every input, and the writers sync them to disk.
        std::error_code error;
        // /dev/shm is used only when it is a writable directory; the error_code overload keeps
        // is_directory from throwing, and otherwise the system temporary folder is used.
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0
                ? std::filesystem::path("/dev/shm")
                : std::filesystem::temp_directory_path();
        std::string pattern = (base / "tessaport-fuzz-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX inside pattern's buffer, so afterwards pattern names the
        // folder it made.
        if (mkdtemp(pattern.data()) == nullptr) throw TError("Can not create the fuzz folder " + pattern);
        path_ = pattern;
        for (const char* sub : {"config", "data", "Documents"}) std::filesystem::create_directories(path_ / sub);
        // Overwrite flag 1 replaces any values already set, so code that reads these later finds
        // the scratch folder.
        setenv("HOME", path_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (path_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (path_ / "data").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (path_ / "Documents").c_str(), 1);
    }
    ~TScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the same folder again in its own destructor.
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

TScratchFolder& Scratch() {
    // Made on the first call and destroyed at normal program exit, which removes the folder.
    static TScratchFolder folder;
    return folder;
}

}  // namespace

void PrepareEnvironment() { Scratch(); }

// Goes through Scratch(), so it also creates the folder when no PrepareEnvironment call came
// first.
std::string ScratchPath(std::string_view name) { return (Scratch().Path() / name).string(); }

void WriteScratchFile(const std::string& path, std::string_view content) {
    // trunc drops the previous input's bytes from a reused file; a failed open or write leaves the
    // stream failed, and that throws below.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw TError("Can not write the fuzz input " + path);
}

std::string_view AsText(const uint8_t* data, size_t size) {
    // An empty input gives an empty view without reading data.
    return size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data), size);
}

// Parts view text, so they are valid only while its storage is; "a,,b," split at ',' gives "a",
// "", "b", "", and empty text gives one empty part.
std::vector<std::string_view> SplitInput(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t from = 0;
    while (true) {
        const size_t at = text.find(separator, from);
        if (at == std::string_view::npos) break;
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    parts.push_back(text.substr(from));
    return parts;
}

void FuzzCheck(bool condition, std::string_view what, std::string_view detail) {
    if (condition) return;
    // Control bytes of the detail shown as \xHH, so the whole text is seen.
    std::string shown;
    for (const char c : detail) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes below 0x20 and 0x7F print as \xHH (a newline as \x0A); all others, including 0x80
        // and up, pass through unchanged.
        if (byte >= 0x20 && byte != 0x7F) {
            shown += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
            shown += escaped;
        }
    }
    // %.*s is needed because a string_view need not end in a NUL.
    std::fprintf(stderr, "FUZZ CHECK FAILED: %.*s\n%s\n", static_cast<int>(what.size()), what.data(), shown.c_str());
    std::abort();
}

const std::vector<TFuzzTarget>& FuzzTargets() {
    static const std::vector<TFuzzTarget> targets = {
        {"session_file", FuzzSessionFile},   {"ini_file", FuzzIniFile},
        {"settings_store", FuzzSettingsStore}, {"delimited_lists", FuzzDelimitedLists},
        {"date_format", FuzzDateFormat},     {"number_format", FuzzNumberFormat},
        {"sql_literal", FuzzSqlLiteral},     {"command_line", FuzzCommandLine},
        {"known_hosts", FuzzKnownHosts},     {"standin_sql", FuzzStandinSql},
    };
    return targets;
}

}  // namespace tessaport::fuzz
