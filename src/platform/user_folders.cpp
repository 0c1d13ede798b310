/*
 * Finds the per-user folders from the XDG environment variables, the user-dirs.dirs file and the
 * password database, and makes folders on demand. Every getter reads its sources again on each
 * call and falls back to a path under HomeFolder, so the other folders depend on it, and
 * ConfigIniPath depends on AppDataBaseFolder in turn. None of the getters creates anything;
 * MakeUserFolder is the one that writes to the disk.
 */
#include "platform/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "platform/strings.h"

namespace tessaport {

namespace fs = std::filesystem;

namespace {

std::string AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    // A value that is unset, empty or not absolute gives the empty string, which callers treat as
    // unset.
    if (value == nullptr || value[0] != '/') return {};
    return value;
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The XDG_DOCUMENTS_DIR entry of user-dirs.dirs, as xdg-user-dir reads it:
// XDG_DOCUMENTS_DIR="$HOME/Documents" or an absolute path in double quotes.
std::string DocumentsFromUserDirs() {
    std::ifstream in(fs::path(ConfigHomeFolder()) / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string trimmed = Trim(line);
        if (!trimmed.starts_with("XDG_DOCUMENTS_DIR=")) continue;
        std::string_view value = std::string_view(trimmed).substr(std::string_view("XDG_DOCUMENTS_DIR=").size());
        // Only a value in double quotes is accepted; the first matching line decides even when it
        // is refused.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
        value = value.substr(1, value.size() - 2);
        std::string path;
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) ++i;  // shell-style escapes
            path.push_back(value[i]);
        }
        // "$HOME" must be followed by nothing or a slash, so "$HOMEDIR/x" is refused while
        // "$HOME/Documents" becomes HomeFolder() plus "/Documents".
        if (path.starts_with("$HOME")) {
            const std::string rest = path.substr(5);
            if (!rest.empty() && rest.front() != '/') return {};
            path = HomeFolder() + rest;
        }
        if (path.empty() || path.front() != '/') return {};
        return WithoutTrailingSlash(path);
    }
    // A missing or unreadable file, or one with no such line, gives the empty string and the
    // caller falls back.
    return {};
}

}  // namespace

std::string HomeFolder() {
    if (std::string home = AbsoluteEnv("HOME"); !home.empty()) return WithoutTrailingSlash(home);
    // Room for the entry's strings; if getpwuid_r fails, for instance because the entry does not
    // fit, the result is "/".
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr && result->pw_dir[0] == '/') {
        return WithoutTrailingSlash(result->pw_dir);
    }
    return "/";
}

std::string ConfigHomeFolder() {
    if (std::string folder = AbsoluteEnv("XDG_CONFIG_HOME"); !folder.empty()) return WithoutTrailingSlash(folder);
    return (fs::path(HomeFolder()) / ".config").string();
}

std::string AppDataBaseFolder() {
    if (std::string folder = AbsoluteEnv("XDG_DATA_HOME"); !folder.empty()) return WithoutTrailingSlash(folder);
    return (fs::path(HomeFolder()) / ".local" / "share").string();
}

std::string DocumentsFolder() {
    if (std::string folder = AbsoluteEnv("XDG_DOCUMENTS_DIR"); !folder.empty()) return WithoutTrailingSlash(folder);
    if (std::string folder = DocumentsFromUserDirs(); !folder.empty()) return folder;
    return (fs::path(HomeFolder()) / "Documents").string();
}

std::string ConfigIniPath() {
    return (fs::path(AppDataBaseFolder()) / kProductFolderName / "config.ini").string();
}

// Walks the normalized path one component at a time and makes each level with mode 0700, less the
// umask; EEXIST is accepted, so levels already there are kept as they are. The final check gives
// false when the path exists but is not a folder.
bool MakeUserFolder(const std::string& path) {
    if (path.empty()) return false;
    std::error_code error;
    if (fs::is_directory(path, error)) return true;
    const fs::path folder = fs::path(path).lexically_normal();
    fs::path partial;
    for (const fs::path& part : folder) {
        partial /= part;
        // The root and the empty component a trailing slash leaves are skipped, as there is
        // nothing to make for them.
        if (part.empty() || part == "/") continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return fs::is_directory(path, error);
}

}  // namespace tessaport
