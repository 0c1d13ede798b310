#include "batch/batch_options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "db/options/db_logon_option.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/strings.h"
#include "platform/text_file.h"

namespace tessaport {

namespace fs = std::filesystem;

namespace {

constexpr mode_t kSessionFileMode = 0600;
constexpr mode_t kBatchFileMode = 0700;

std::string AbsolutePath(const std::string& path) {
    return fs::absolute(fs::path(path)).lexically_normal().string();
}

// Whether two names reach one file (through links or "..", whether or not
// it exists yet).
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    if (fs::equivalent(a, b, error)) return true;
    const fs::path left = fs::weakly_canonical(fs::absolute(a), error);
    if (error) return false;
    const fs::path right = fs::weakly_canonical(fs::absolute(b), error);
    return !error && left == right;
}

[[noreturn]] void FailMode(const std::string& path, int error) {
    throw TError("Cannot make " + path + " private to its owner: " + std::strerror(error));
}

// The session file will hold a recoverable password: it exists and is
// readable by its owner only before anything is written into it. A missing
// file is created empty with that mode; an existing one keeps its contents.
void MakeSessionFilePrivate(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kSessionFileMode);
    if (fd >= 0) {
        const bool done = ::fchmod(fd, kSessionFileMode) == 0;
        const int error = errno;
        ::close(fd);
        if (!done) FailMode(path, error);
        return;
    }
    if (errno != EEXIST) throw TError("Cannot write " + path + ": " + std::strerror(errno));
    if (::chmod(path.c_str(), kSessionFileMode) != 0) FailMode(path, errno);
}

}  // namespace

// ---- TBatchOptions

TBatchOptions::TBatchOptions() : programPath_(RunningProgramPath()) {}

TBatchOptions::~TBatchOptions() = default;

bool TBatchOptions::ValidateBatch() {
    Message.clear();
    if (SessionFile.empty())
        Message = "Please enter sessoin file name.";
    else if (LogFile.empty())
        Message = "Please enter log file name.";
    else if (BatchFile.empty())
        Message = "Please enter batch file name.";
    else if (SameFile(BatchFile, SessionFile) || SameFile(BatchFile, LogFile))
        Message = "The batch file must be another file than the session file and the log file.";
    return Message.empty();
}

std::string TBatchOptions::BatchFileText() const {
    std::string text = "#!/bin/sh\n" + ShellQuote(programPath_) + "  " +
                       ShellQuote(ParameterName + "=" + AbsolutePath(SessionFile)) + " " +
                       ShellQuote("logfile=" + AbsolutePath(LogFile));
    for (const std::string& argument : MoreArguments) text += " " + ShellQuote(argument);
    return text + "\n";
}

void TBatchOptions::WriteBatchFile() const {
    WriteFileAtomically(BatchFile, BatchFileText(), kBatchFileMode);
    // An existing file keeps its bits through the rewrite; the umask may
    // have taken some from a new one.
    if (::chmod(BatchFile.c_str(), kBatchFileMode) != 0) FailMode(BatchFile, errno);
}

// ---- TLogonBatchOptions

TLogonBatchOptions::TLogonBatchOptions(TDBLogonOption* sourceOptions, TDBLogonOption* targetOptions)
    : sourceOptions_(sourceOptions), targetOptions_(targetOptions) {}

bool TLogonBatchOptions::ValidateBatch() {
    Message.clear();
    for (TDBLogonOption* options : {sourceOptions_, targetOptions_}) {
        if (options == nullptr) continue;
        if (!options->Validate()) {
            Message = options->ErrorMessage;
            return false;
        }
        // The session file will hold the passwords whether or not the user
        // chose to save them.
        Message = options->PasswordStoreProblem(false);
        if (!Message.empty()) return false;
    }
    return TBatchOptions::ValidateBatch();
}

void TLogonBatchOptions::CreateBatchFile() {
    if (sourceOptions_ != nullptr || targetOptions_ != nullptr) {
        MakeSessionFilePrivate(SessionFile);
        // Both sections in one atomic write; the passwords are written
        // whether or not the user chose to save them, so the run can log on.
        TIniFile file(SessionFile);
        TIniUpdate batch(file);
        if (sourceOptions_ != nullptr) sourceOptions_->SaveToIni(file, "SourceDB");
        if (targetOptions_ != nullptr) targetOptions_->SaveToIni(file, "TargetDB");
        batch.Commit();
    }
    WriteBatchFile();
}

// ---- helpers

std::string ShellQuote(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

std::string RunningProgramPath() {
    std::error_code error;
    std::string path = fs::read_symlink("/proc/self/exe", error).string();
    if (error) throw TError("Cannot find the program file: " + error.message());
    // A program file replaced while running is shown with this mark.
    static constexpr std::string_view kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() && path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
    return CommandLineProgramOf(path);
}

std::string CommandLineProgramOf(const std::string& programPath) {
    // The window runs as a program of its own beside the command-line one;
    // what it writes into scripts runs unattended, so it names the latter.
    const fs::path program(programPath);
    if (program.filename() != "tessaport-window") return programPath;
    const fs::path commandLine = program.parent_path() / "tessaport";
    std::error_code error;
    return fs::is_regular_file(commandLine, error) ? commandLine.string() : programPath;
}

std::string MaskPassword(const std::string& optionText) {
    static constexpr std::string_view kWord = "password=\"";
    static constexpr std::string_view kMask = "******";
    const std::string lower = LowerCase(optionText);
    std::string result;
    size_t from = 0;
    for (;;) {
        const size_t at = lower.find(kWord, from);
        if (at == std::string::npos) break;
        const size_t valueStart = at + kWord.size();
        const size_t close = optionText.find('"', valueStart);
        result += optionText.substr(from, valueStart - from);
        result += kMask;
        result += '"';
        if (close == std::string::npos) return result;
        from = close + 1;
    }
    result += optionText.substr(from);
    return result;
}

TBatchFileNames BatchFileNamesFor(const std::string& sessionFile) {
    const fs::path path(sessionFile);
    const auto withExtension = [&](const char* extension) {
        fs::path name = path;
        return name.replace_extension(extension).string();
    };
    return {sessionFile, withExtension(".log"), withExtension(".sh")};
}

}  // namespace tessaport
