/*
 * Logging for the program: named loggers kept in a registry pass each message, prefixed with a
 * level tag, to every appender whose threshold it reaches. File appends share one lock and open
 * and close the file for each line unless a TAppendFileHold for that name is alive, in which case
 * the file stays open until the last hold ends. TMemoryLogAppender keeps a size-capped ring of
 * recent text; the debug log, installed once on the global logger, and the error tally are both
 * such appenders. TExceptionStat opens the tally at Error level, remembers the first error, and
 * reports through a replaceable hook that also receives the debug log.
 */
#include "log/log.h"

#include <sys/time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/error.h"
#include "platform/strings.h"
#include "platform/user_folders.h"

namespace tessaport {

const char* LogLevelTag(TLogLevel level) {
    switch (level) {
        case TLogLevel::Info: return "[info]\t";
        case TLogLevel::Warn: return "[warn]\t";
        case TLogLevel::Error: return "[error]\t";
        case TLogLevel::Fatal: return "[fatal]\t";
        // Debug and any level not listed share the debug tag.
        default: return "[debug]\t";
    }
}

std::string LogTimeStamp() {
    timeval now{};
    gettimeofday(&now, nullptr);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char buffer[80];
    // Milliseconds come from tv_usec, joined to the seconds by a colon rather than a dot.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d:%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(now.tv_usec / 1000));
    return buffer;
}

namespace {

// One lock guards every file write and the table of held files.
std::mutex& FileAppendLock() {
    static std::mutex lock;
    return lock;
}

// The files held open, with their number of holds; under FileAppendLock.
struct THeldFile {
    FILE* file = nullptr;
    int holds = 0;
};

std::map<std::string, THeldFile>& HeldFiles() {
    static std::map<std::string, THeldFile> files;
    return files;
}

}  // namespace

TAppendFileHold::TAppendFileHold(std::string fileName) : fileName_(std::move(fileName)) {
    if (fileName_.empty()) return;
    std::lock_guard<std::mutex> guard(FileAppendLock());
    // operator[] creates the entry with no file; the first append to this name opens it.
    ++HeldFiles()[fileName_].holds;
}

TAppendFileHold::~TAppendFileHold() {
    if (fileName_.empty()) return;
    std::lock_guard<std::mutex> guard(FileAppendLock());
    auto& files = HeldFiles();
    const auto found = files.find(fileName_);
    // Earlier holders only decrement; the last one closes the file and forgets the name.
    if (found == files.end() || --found->second.holds > 0) return;
    if (found->second.file != nullptr) std::fclose(found->second.file);
    files.erase(found);
}

void AppendLineToFile(const std::string& fileName, std::string_view text) {
    if (fileName.empty()) return;
    std::string line;
    line.reserve(text.size() + 32);
    // The line is built before locking, so formatting does not hold up other writers.
    line.append("[").append(LogTimeStamp()).append("] ").append(text).append("\r\n");

    std::lock_guard<std::mutex> guard(FileAppendLock());
    auto& held = HeldFiles();
    const auto found = held.find(fileName);
    FILE* file = found != held.end() ? found->second.file : nullptr;
    if (file == nullptr) {
        // Append in binary mode, so the "\r\n" endings reach the file unchanged.
        file = std::fopen(fileName.c_str(), "ab");
        if (file == nullptr)
            throw TError("Cannot open log file \"" + fileName + "\": " + std::strerror(errno));
        // The handle is kept only while the name is held; otherwise it is closed below.
        if (found != held.end()) found->second.file = file;
    }
    const size_t written = std::fwrite(line.data(), 1, line.size(), file);
    const bool failed = written != line.size() || std::fflush(file) != 0;
    // errno is saved right away, because fclose below may overwrite it.
    const int error = errno;
    if (found == held.end() || failed) {
        std::fclose(file);
        // A failed handle is not kept: the next line opens the file anew.
        if (found != held.end()) found->second.file = nullptr;
    }
    // The file is already closed or forgotten when this throws.
    if (failed) throw TError("Cannot write log file \"" + fileName + "\": " + std::strerror(error));
}

void TFileLogAppender::Append(const std::string& text) {
    AppendLineToFile(fileName_, text);
}

namespace {

// Stands at the start of the text in place of characters lost to the cap.
constexpr std::string_view kCutMarker = "......";

}  // namespace

void TMemoryLogAppender::Append(const std::string& text) {
    // The time stamp is taken before locking, to keep the locked part short.
    const std::string stamp = LogTimeStamp();
    const std::lock_guard guard(mutex_);
    Put(stamp);
    Put("\t");
    Put(text);
    Put("\r\n");
}

void TMemoryLogAppender::Put(std::string_view text) {
    // A size of zero or less means no cap: everything is kept.
    if (maxSize_ <= 0) {
        buffer_.append(text);
        return;
    }
    const size_t capacity = static_cast<size_t>(maxSize_);
    if (buffer_.size() < capacity) {
        // Fill phase: text is appended until the buffer reaches its cap, and the rest goes to the
        // ring below.
        const size_t fits = std::min(capacity - buffer_.size(), text.size());
        buffer_.append(text.substr(0, fits));
        text.remove_prefix(fits);
        if (text.empty()) return;
    }
    overflowed_ = true;
    // Text at least as long as the cap replaces everything. Example: cap 10, text of 15
    // characters: its last 10 remain, with the oldest at 0.
    if (text.size() >= capacity) {
        buffer_.assign(text.substr(text.size() - capacity));
        oldest_ = 0;
        return;
    }
    // Overwrites from the oldest position, wrapping to the front. Example: cap 10, oldest_ 8, text
    // "abcd": "ab" goes to 8 and 9, "cd" to 0 and 1, and oldest_ becomes 2.
    const size_t first = std::min(text.size(), capacity - oldest_);
    std::memcpy(buffer_.data() + oldest_, text.data(), first);
    std::memcpy(buffer_.data(), text.data() + first, text.size() - first);
    oldest_ = (oldest_ + text.size()) % capacity;
}

std::string TMemoryLogAppender::Ordered() const {
    std::string text;
    text.reserve(buffer_.size());
    // Oldest first: from oldest_ to the end, then the front; before any overflow oldest_ is 0 and
    // this is the buffer as is.
    text.append(buffer_, oldest_, std::string::npos).append(buffer_, 0, oldest_);
    return text;
}

std::string TMemoryLogAppender::GetText() const {
    const std::lock_guard guard(mutex_);
    if (!overflowed_) return buffer_;
    // The marker takes the place of the oldest characters, so the text stays the buffer's size.
    // Example: 100 characters give the marker plus the newest 94.
    const size_t keep = buffer_.size() > kCutMarker.size() ? buffer_.size() - kCutMarker.size() : 0;
    std::string text;
    text.reserve(kCutMarker.size() + keep);
    text.append(kCutMarker);
    const std::string ordered = Ordered();
    text.append(ordered, ordered.size() - keep, keep);
    return text;
}

void TMemoryLogAppender::Clear() {
    const std::lock_guard guard(mutex_);
    ClearLocked();
}

void TMemoryLogAppender::ClearLocked() {
    buffer_.clear();
    oldest_ = 0;
    overflowed_ = false;
}

int TMemoryLogAppender::MaxSize() const {
    const std::lock_guard guard(mutex_);
    return maxSize_;
}

void TMemoryLogAppender::SetMaxSize(int maxSize) {
    const std::lock_guard guard(mutex_);
    // The content is re-put under the new cap, so a smaller cap keeps the newest text; an earlier
    // overflow stays flagged unless the new size removes the cap.
    std::string ordered = Ordered();
    const bool overflowed = overflowed_;
    ClearLocked();
    maxSize_ = maxSize;
    overflowed_ = overflowed;
    Put(ordered);
    if (maxSize_ <= 0) overflowed_ = false;
}

void TLogger::AddAppender(TLogAppender* appender) {
    const std::lock_guard guard(mutex_);
    // Appenders are held by pointer, not owned, and must be removed before they are destroyed.
    appenders_.push_back(appender);
}

void TLogger::RemoveAppender(TLogAppender* appender) {
    const std::lock_guard guard(mutex_);
    std::erase(appenders_, appender);
}

bool TLogger::IsEnabled(TLogLevel level) const {
    const std::lock_guard guard(mutex_);
    for (const TLogAppender* appender : appenders_)
        if (level >= appender->Threshold()) return true;
    return false;
}

void TLogger::Log(TLogLevel level, const std::string& text) {
    const std::lock_guard guard(mutex_);
    std::string tagged;
    for (TLogAppender* appender : appenders_) {
        if (level < appender->Threshold()) continue;
        // The tag is built once, and only when some appender takes the message. Appenders run
        // under this logger's mutex, so one that logs to the same logger from Append would lock it
        // twice.
        if (tagged.empty()) tagged = std::string(LogLevelTag(level)) + text;
        appender->Append(tagged);
    }
}

namespace {

std::map<std::string, std::unique_ptr<TLogger>, TTextLess>& LoggerRegistry() {
    static std::map<std::string, std::unique_ptr<TLogger>, TTextLess> registry;
    return registry;
}

std::mutex& LoggerRegistryLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

// Loggers are never removed, so a reference handed out stays valid.
TLogger& TLog::GetLogger(std::string_view name) {
    const std::lock_guard guard(LoggerRegistryLock());
    auto& registry = LoggerRegistry();
    auto found = registry.find(name);
    // A logger is created on first request and lives for the rest of the process.
    if (found == registry.end())
        found = registry.emplace(std::string(name), std::make_unique<TLogger>(std::string(name))).first;
    return *found->second;
}

TLogger& TLog::GetGlobalLogger() {
    return GetLogger("Global");
}

namespace {

TMemoryLogAppender& DebugLog() {
    static TMemoryLogAppender* log = [] {
        static TMemoryLogAppender appender;
        // The cap is set once, before the appender is first used.
        appender.SetMaxSize(TDebugHelper::kMaxSize);
        return &appender;
    }();
    return *log;
}

// The first error since the last clear; written by whichever thread logs it,
// read by the window's error dialog.
std::mutex& FirstErrorLock() {
    static std::mutex lock;
    return lock;
}

std::string& FirstErrorText() {
    static std::string text;
    return text;
}

// The newest errors, and the first one since the last clear, which a
// capped tally may have dropped.
class TErrorTally : public TMemoryLogAppender {
public:
    void Append(const std::string& text) override {
        {
            const std::lock_guard guard(FirstErrorLock());
            // Kept without its level tag: the text after the first tab. Only the first error since
            // the last clear is stored.
            if (FirstErrorText().empty()) FirstErrorText() = text.substr(text.find('\t') + 1);
        }
        // The ring itself keeps the tagged text.
        TMemoryLogAppender::Append(text);
    }
};

// The tally is opened and closed by the window's thread and read by the
// threads that report a run's errors; it is freed only once the logger no
// longer hands it messages.
std::unique_ptr<TMemoryLogAppender>& ErrorTally() {
    static std::unique_ptr<TMemoryLogAppender> tally;
    return tally;
}

std::mutex& ErrorTallyLock() {
    static std::mutex lock;
    return lock;
}

void DefaultErrorMessage(const std::string& message, const std::string&) {
    // The default hook prints the message to standard error and ignores the debug log.
    std::cerr << message << std::endl;
}

std::atomic<TErrorMessageHook>& ErrorMessageHook() {
    // Atomic, so the hook can be swapped while other threads show errors.
    static std::atomic<TErrorMessageHook> hook = DefaultErrorMessage;
    return hook;
}

}  // namespace

void TDebugHelper::Install() {
    static std::once_flag installed;
    // call_once keeps repeated installs from adding the debug log twice.
    std::call_once(installed, [] { TLog::GetGlobalLogger().AddAppender(&DebugLog()); });
}

std::string TDebugHelper::GetLog() {
    return DebugLog().GetText();
}

void TDebugHelper::ClearLog() {
    DebugLog().Clear();
}

void TExceptionStat::Open() {
    const std::lock_guard guard(ErrorTallyLock());
    // A second Open keeps the current tally and its errors.
    if (ErrorTally()) return;
    ErrorTally() = std::make_unique<TErrorTally>();
    // Messages below Error never reach the tally.
    ErrorTally()->SetThreshold(TLogLevel::Error);
    ErrorTally()->SetMaxSize(kMaxSize);
    TLog::GetGlobalLogger().AddAppender(ErrorTally().get());
}

void TExceptionStat::Close() {
    const std::lock_guard guard(ErrorTallyLock());
    if (!ErrorTally()) return;
    // Removed from the logger before it is freed, so no message reaches a destroyed tally.
    TLog::GetGlobalLogger().RemoveAppender(ErrorTally().get());
    ErrorTally().reset();
    FirstErrorText().clear();
}

bool TExceptionStat::HasErrors() {
    const std::lock_guard guard(ErrorTallyLock());
    // Errors count as present while the tally holds any text.
    return ErrorTally() && !ErrorTally()->GetText().empty();
}

void TExceptionStat::ReportErrors(const std::string& message) {
    if (!HasErrors()) return;
    // The first error says the cause (a refused row's database message);
    // the ones after it are mostly its consequences.
    const std::string first = FirstError();
    ShowErrorMessage(first.empty() ? message : message + "\n\n" + first);
    // Cleared after showing, so the next report covers only later errors.
    Clear();
}

void TExceptionStat::Clear() {
    const std::lock_guard guard(ErrorTallyLock());
    if (ErrorTally()) ErrorTally()->Clear();
    const std::lock_guard firstGuard(FirstErrorLock());
    FirstErrorText().clear();
}

std::string TExceptionStat::FirstError() {
    const std::lock_guard guard(FirstErrorLock());
    return FirstErrorText();
}

void SetErrorMessageHook(TErrorMessageHook hook) {
    // A null hook brings back the default.
    ErrorMessageHook().store(hook ? hook : DefaultErrorMessage);
}

void ShowErrorMessage(const std::string& message) {
    // The hook gets the debug log's current text alongside the message.
    ErrorMessageHook().load()(message, TDebugHelper::GetLog());
}

std::string GetAppDataFolder(const std::string& name) {
    std::string folder = AppDataBaseFolder();
    // Adds a separator only when the base lacks one; an empty base leaves a relative path.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    folder += name;
    // The folder must exist before it is used; failure throws rather than returning a path.
    if (!MakeUserFolder(folder)) throw TError("Cannot create \"" + folder + "\"");
    return folder + "/";
}

std::string GetExceptionLogFile(const std::string& name) {
    // The log file lies directly inside the named app-data folder.
    return GetAppDataFolder(name) + "exception.log";
}

}  // namespace tessaport
