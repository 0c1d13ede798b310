#pragma once

#include <filesystem>
#include <string>

namespace tessaport::test {

// A fresh directory under the system's temporary folder, removed with its
// contents when the object goes.
class TTempDir {
public:
    explicit TTempDir(const std::string& tag = "t");
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& content);

}  // namespace tessaport::test
