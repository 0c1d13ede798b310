/*
 * Creates, backs up and rewrites session files with POSIX calls. A writer copies the current file
 * to a temporary file beside it and lets the caller edit that copy through a profile-file object.
 * On Commit the copy is renamed over the original, and dropping the writer without Commit unlinks
 * the copy.
 */
#include "session/session_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>

#include "platform/error.h"
#include "platform/text_file.h"

namespace tessaport {

void EnsureSessionFile(const std::string& fileName) {
    // O_EXCL makes creation fail when the file already exists, so an existing file's content and
    // mode are left alone. O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    if (errno == EEXIST) return;
    throw TError("Cannot write " + fileName + ": " + std::strerror(errno));
}

TSessionFileWriter::TSessionFileWriter(const std::string& fileName) : fileName_(fileName) {
    std::string bytes;
    mode_t mode = 0600;
    struct stat info {};
    if (::stat(fileName.c_str(), &info) == 0) {
        bytes = ReadFileBytes(fileName);
        // Only the permission bits are kept, and they are given to the copy further down.
        mode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        throw TError("Cannot read " + fileName + ": " + std::strerror(errno));
    }
    std::string pattern = fileName + ".XXXXXX";
    // mkstemp replaces the six X's with a unique name and creates the file there. The copy sits in
    // the same folder, so the later rename stays on one file system.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw TError("Cannot write " + fileName + ": " + std::strerror(errno));
    tempName_ = pattern;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is retried. A zero or failed write stops the loop, and the size
        // check below then fails.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool written = done == bytes.size() && ::fchmod(fd, mode) == 0;
    // errno is saved before close can change it.
    const int error = errno;
    ::close(fd);
    if (!written) {
        ::unlink(tempName_.c_str());
        throw TError("Cannot write " + fileName + ": " + std::strerror(error));
    }
    try {
        // The profile object works on the copy only. BeginUpdate starts the batch that Commit ends
        // with EndUpdate.
        file_ = std::make_unique<TIniFile>(tempName_, TIniFile::kSessionValueLimit);
        file_->BeginUpdate();
    } catch (...) {
        ::unlink(tempName_.c_str());
        throw;
    }
}

TSessionFileWriter::~TSessionFileWriter() {
    if (committed_) return;
    // Dropped unsaved: the copy goes, the file itself was never touched.
    file_.reset();
    ::unlink(tempName_.c_str());
}

void TSessionFileWriter::Commit() {
    // A second Commit does nothing.
    if (committed_) return;
    file_->EndUpdate();
    // file_ is released before the rename, so File() must not be called after Commit.
    file_.reset();
    if (std::rename(tempName_.c_str(), fileName_.c_str()) != 0) {
        const int error = errno;
        ::unlink(tempName_.c_str());
        // committed_ is set even on failure, so the destructor does not unlink the copy a second
        // time.
        committed_ = true;
        throw TError("Cannot write " + fileName_ + ": " + std::strerror(error));
    }
    committed_ = true;
}

bool BackupSessionFile(const std::string& fileName) {
    std::error_code error;
    // A missing path, a folder or a failed status check gives false without throwing.
    if (!std::filesystem::is_regular_file(fileName, error)) return false;
    try {
        // Through a temporary file and a rename, so an older backup is never
        // left half replaced; the backup is private like the session file.
        WriteFileAtomically(fileName + ".bak", ReadFileBytes(fileName), 0600);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string SessionKeyErrorText(const TIniFile& file, const std::string& section, const std::string& key,
                                const std::string& problem) {
    return "Session file \"" + file.FileName() + "\", section [" + section + "], key " + key + ": " + problem;
}

}  // namespace tessaport
