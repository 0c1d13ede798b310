/*
 * Reads and writes whole files and converts their text between the UTF-8 held in memory and the
 * encodings a byte-order mark selects. Reading runs ReadFileBytes, then DecodeText, then
 * SplitLines when lines are wanted; DecodeText can report the encoding it found so a caller may
 * hand it back to EncodeText when writing. WriteFileAtomically writes to a uniquely named
 * temporary file beside the target, flushes it to disk and renames it over the target, and every
 * write failure is raised as TError through FailWrite.
 */
#include "platform/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/error.h"
#include "platform/unicode.h"

namespace tessaport {

namespace fs = std::filesystem;

namespace {

bool HasPrefix(std::string_view bytes, std::string_view mark) { return bytes.substr(0, mark.size()) == mark; }

// Pairs bytes into code units in the given byte order; an odd final byte is dropped by the i + 1
// bound. Bytes 41 00 read little-endian give unit 0x0041, and surrogate pairs are joined later by
// Utf16ToUtf8.
std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0));
    }
    return Utf16ToUtf8(units);
}

std::string EncodeUtf16(std::string_view text, bool bigEndian) {
    const std::u16string units = Utf8ToUtf16(text);
    std::string bytes;
    bytes.reserve(units.size() * 2 + 2);
    const auto put = [&](char16_t unit) {
        const char hi = static_cast<char>(unit >> 8);
        const char lo = static_cast<char>(unit & 0xFF);
        bytes.push_back(bigEndian ? hi : lo);
        bytes.push_back(bigEndian ? lo : hi);
    };
    // The mark 0xFEFF comes out in the chosen order, FF FE for little-endian and FE FF for
    // big-endian, the same marks DecodeText looks for.
    put(0xFEFF);
    for (const char16_t unit : units) put(unit);
    return bytes;
}

std::string ErrnoText(int error) { return std::strerror(error); }

// Every write error goes through here, so all share the form "Cannot write <path>: <reason>".
[[noreturn]] void FailWrite(const std::string& path, const std::string& reason) {
    throw TError("Cannot write " + path + ": " + reason);
}

// Closes a descriptor when it goes out of scope.
class TFileDescriptor {
public:
    // Owns one descriptor; copying is deleted so that only one object closes it.
    explicit TFileDescriptor(int fd) : fd_(fd) {}
    ~TFileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int Get() const { return fd_; }
    // Closes now and reports the result.
    int Close() {
        const int result = ::close(fd_);
        // Set to -1 even when close fails, so the destructor does not close the same number again.
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

}  // namespace

std::string DecodeText(std::string_view bytes, TTextEncoding* detected) {
    TTextEncoding encoding = TTextEncoding::System;
    std::string text;
    if (HasPrefix(bytes, "\xEF\xBB\xBF")) {
        encoding = TTextEncoding::Utf8Bom;
        text.assign(bytes.substr(3));
    } else if (HasPrefix(bytes, "\xFF\xFE")) {
        encoding = TTextEncoding::Utf16LE;
        text = DecodeUtf16(bytes.substr(2), false);
    } else if (HasPrefix(bytes, "\xFE\xFF")) {
        encoding = TTextEncoding::Utf16BE;
        text = DecodeUtf16(bytes.substr(2), true);
    } else {
        text.assign(bytes);
    }
    // detected is optional; a null pointer skips the report.
    if (detected) *detected = encoding;
    return text;
}

// System, and any value outside the four enumerators, leaves the switch and returns the text
// unchanged, with no mark.
std::string EncodeText(std::string_view text, TTextEncoding encoding) {
    switch (encoding) {
        case TTextEncoding::Utf8Bom:
            return "\xEF\xBB\xBF" + std::string(text);
        case TTextEncoding::Utf16LE:
            return EncodeUtf16(text, false);
        case TTextEncoding::Utf16BE:
            return EncodeUtf16(text, true);
        case TTextEncoding::System:
            break;
    }
    return std::string(text);
}

// Each CR or LF ends a line, and a CR directly followed by LF counts as one break by skipping the
// LF. "a\r\n\nb" gives "a", "" and "b"; "a\n" gives only "a"; an empty text gives no lines.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string ReadFileBytes(const std::string& path) {
    std::error_code ec;
    // A directory is refused up front with the EISDIR message; the error_code overload of
    // is_directory does not throw, so a missing path fails at the open below instead.
    if (fs::is_directory(path, ec)) throw TError("Cannot read " + path + ": " + ErrnoText(EISDIR));
    std::ifstream in(path, std::ios::binary);
    if (!in) throw TError("Cannot read " + path + ": " + ErrnoText(errno));
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) throw TError("Cannot read " + path + ": " + ErrnoText(errno));
    // Moving out of the string stream hands over its buffer instead of copying the file contents.
    return std::move(buffer).str();
}

std::string ReadTextFile(const std::string& path, TTextEncoding* detected) {
    return DecodeText(ReadFileBytes(path), detected);
}

std::vector<std::string> ReadTextFileLines(const std::string& path) { return SplitLines(ReadTextFile(path)); }

void WriteTextFile(const std::string& path, std::string_view text) { WriteFileAtomically(path, text); }

void WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t newFileMode) {
    if (path.empty()) FailWrite(path, "empty file name");
    fs::path target = path;
    std::error_code ec;
    // A symbolic link is resolved so the rename replaces the file it points to rather than the
    // link itself; if resolving fails, the link path is used as given.
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target = resolved;
    }
    // The temporary file goes in the target's own folder so the rename stays within one file
    // system and replaces the target in one step; a bare file name uses the current folder.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

    struct stat old {};
    // The stat tells whether the target exists and gives its mode; a directory is refused before
    // anything is created.
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode)) FailWrite(path, ErrnoText(EISDIR));

    // Names join the process id with a process-wide counter, so threads of one process draw
    // different names. O_EXCL makes an existing name fail with EEXIST, which tries the next
    // number, while any other error stops at once; after 100 collisions the write gives up.
    static std::atomic<unsigned> counter{0};
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder / ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()) + "_" +
                         std::to_string(counter++));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, newFileMode);
        if (fd < 0 && errno != EEXIST) FailWrite(path, ErrnoText(errno));
    }
    if (fd < 0) FailWrite(path, "cannot create a temporary file");
    TFileDescriptor file(fd);

    // The errno text is taken before close and unlink, which can change errno, and the partial
    // temporary file is removed before the error is raised.
    const auto failAndRemove = [&](int error) {
        const std::string reason = ErrnoText(error);
        file.Close();
        ::unlink(temp.c_str());
        FailWrite(path, reason);
    };
    // An existing file's permission bits, including the setuid, setgid and sticky bits within
    // 07777, are copied to the temporary file so the replacement keeps them; a new file keeps the
    // mode open gave it.
    if (existed && ::fchmod(file.Get(), old.st_mode & 07777) != 0) failAndRemove(errno);
    size_t written = 0;
    // write may accept fewer bytes than asked, so the loop resumes from the count written, and a
    // call interrupted by a signal is retried.
    while (written < bytes.size()) {
        const ssize_t n = ::write(file.Get(), bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            failAndRemove(errno);
        }
        written += static_cast<size_t>(n);
    }
    // The data is flushed before the rename, so after a crash the target holds either the old
    // contents or the complete new ones.
    if (::fsync(file.Get()) != 0) failAndRemove(errno);
    // close can report a delayed write error, so it is checked like the writes; errno is saved
    // before unlink can change it.
    if (file.Close() != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        FailWrite(path, ErrnoText(error));
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        FailWrite(path, ErrnoText(error));
    }
    // Make the rename itself durable.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced is not an error here, since the file has already
    // been replaced.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

}  // namespace tessaport
