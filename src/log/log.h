#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tessaport {

enum class TLogLevel : unsigned char { Debug = 0, Info = 1, Warn = 2, Error = 3, Fatal = 4 };

// The tag put in front of every logged message, e.g. "[info]\t".
const char* LogLevelTag(TLogLevel level);

// Loggers and appenders may be called from any thread: the window's and
// the workers that run statements and conversions.
class TLogAppender {
public:
    virtual ~TLogAppender() = default;
    // Receives the tagged message.
    virtual void Append(const std::string& text) = 0;

    TLogLevel Threshold() const { return threshold_.load(std::memory_order_relaxed); }
    void SetThreshold(TLogLevel level) { threshold_.store(level, std::memory_order_relaxed); }

private:
    std::atomic<TLogLevel> threshold_ = TLogLevel::Debug;
};

// Appends each message as one time-stamped line to a file; an empty file name
// writes nothing.
class TFileLogAppender : public TLogAppender {
public:
    explicit TFileLogAppender(std::string fileName) : fileName_(std::move(fileName)) {}
    void Append(const std::string& text) override;
    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
};

// Keeps messages in memory, optionally capped to MaxSize characters. Capped,
// the text lives in a ring of MaxSize characters, so a message costs the same
// however full the log is.
class TMemoryLogAppender : public TLogAppender {
public:
    void Append(const std::string& text) override;
    // All kept lines, each followed by CR LF. Once more than MaxSize characters
    // were appended, the text is "......" followed by the newest MaxSize - 6
    // characters (the marker usually cuts into an older line).
    std::string GetText() const;
    void Clear();

    int MaxSize() const;
    // Keeps the newest text that fits the new size.
    void SetMaxSize(int maxSize);

private:
    // The callers hold the lock.
    void Put(std::string_view text);
    // The kept characters in order, without the marker.
    std::string Ordered() const;
    void ClearLocked();

    mutable std::mutex mutex_;
    std::string buffer_;
    size_t oldest_ = 0;        // where the ring's oldest character is, once full
    bool overflowed_ = false;  // more than MaxSize characters were appended
    int maxSize_ = 0;
};

// A named logger. It does not own its appenders: whoever attaches one
// detaches and frees it.
class TLogger {
public:
    explicit TLogger(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    void AddAppender(TLogAppender* appender);
    void RemoveAppender(TLogAppender* appender);

    void Log(TLogLevel level, const std::string& text);
    void Debug(const std::string& text) { Log(TLogLevel::Debug, text); }
    void Info(const std::string& text) { Log(TLogLevel::Info, text); }
    void Error(const std::string& text) { Log(TLogLevel::Error, text); }

    // Whether a message at this level would reach any appender; callers on hot
    // paths test it before building a message.
    bool IsEnabled(TLogLevel level) const;

private:
    std::string name_;
    // Held while a message is handed to the appenders, so that an appender
    // detached by one thread is no longer in use by another afterwards.
    mutable std::mutex mutex_;
    std::vector<TLogAppender*> appenders_;
};

// The registry of loggers; names are compared without regard to case.
class TLog {
public:
    static TLogger& GetLogger(std::string_view name);
    static TLogger& GetGlobalLogger();
};

// The in-memory debug log, attached to the global logger for the whole
// process once Install has run.
class TDebugHelper {
public:
    static constexpr int kMaxSize = 524288;
    static void Install();
    static std::string GetLog();
    static void ClearLog();
};

// The error tally of window mode.
class TExceptionStat {
public:
    static constexpr int kMaxSize = 1024;
    static void Open();
    static void Close();
    static bool HasErrors();
    // Shows the message (through the error-message hook) when errors were
    // tallied, then clears the tally.
    static void ReportErrors(const std::string& message);
    static void Clear();
    // The first error tallied since the last Clear (without its time).
    static std::string FirstError();
};

// Shows an error message to the user; the window front end replaces the
// default, which writes to standard error.
using TErrorMessageHook = void (*)(const std::string& message, const std::string& details);
void SetErrorMessageHook(TErrorMessageHook hook);
void ShowErrorMessage(const std::string& message);

// The current local time as "yyyy-mm-dd hh:mm:ss:zzz".
std::string LogTimeStamp();

// Appends "[" + time stamp + "] " + text + CR LF to the file under one
// process-wide lock. An empty file name does nothing; an I/O failure raises.
void AppendLineToFile(const std::string& fileName, std::string_view text);

// While one is held, the lines appended to its file go through one open
// handle instead of an open and a close each (a run writes a few lines per
// table). Every line is still flushed as it is written. Holds nest.
class TAppendFileHold {
public:
    explicit TAppendFileHold(std::string fileName);
    ~TAppendFileHold();
    TAppendFileHold(const TAppendFileHold&) = delete;
    TAppendFileHold& operator=(const TAppendFileHold&) = delete;

private:
    std::string fileName_;
};

// The per-user application-data folder + "/" + name + "/", creating the last
// level when missing; raises "Cannot create \"<folder>\"" when that fails.
std::string GetAppDataFolder(const std::string& name);
std::string GetExceptionLogFile(const std::string& name);

}  // namespace tessaport
