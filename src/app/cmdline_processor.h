#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/name_value_list.h"

namespace tessaport {

class TDBObjectFactory;
class TDBConvertObjectFactory;
class TFileLogAppender;
class TLogger;
class TProgressMonitor;
class TSessionObjectFactory;

// Runs the program's work when it is started with name=value parameters: the
// "cmdline" log, then what the parameters ask for.
class TCmdLineProcessor {
public:
    explicit TCmdLineProcessor(std::vector<std::string> args);
    virtual ~TCmdLineProcessor();
    TCmdLineProcessor(const TCmdLineProcessor&) = delete;
    TCmdLineProcessor& operator=(const TCmdLineProcessor&) = delete;

    void SetSessionObjectFactory(TSessionObjectFactory* factory) { sessionObjectFactory_ = factory; }

    // True when the run did everything that was asked of it.
    bool Execute();
    // True when a verification found that a target differs from its source.
    virtual bool FoundDifferences() const { return false; }

    const TNameValueList& Params() const { return params_; }
    // Trimmed value of a parameter; empty when missing.
    std::string Param(const std::string& name) const;
    const std::string& LogFile() const { return logFile_; }

protected:
    virtual bool DoExecute() { return false; }
    TLogger& Logger() { return *logger_; }
    TSessionObjectFactory* SessionObjectFactory() const { return sessionObjectFactory_; }

private:
    bool ParseParams();

    std::vector<std::string> args_;
    TNameValueList params_;
    std::string logFile_;
    TSessionObjectFactory* sessionObjectFactory_ = nullptr;
    TLogger* logger_;
    std::unique_ptr<TFileLogAppender> logAppender_;
    std::function<void(const std::string&)> previousSettingsHandler_;
    bool settingsHandlerSet_ = false;
};

class TDBConvertCmdLineProcessor : public TCmdLineProcessor {
public:
    explicit TDBConvertCmdLineProcessor(std::vector<std::string> args);
    ~TDBConvertCmdLineProcessor() override;

    void SetSourceDBObjectFactory(TDBObjectFactory* factory) { sourceFactory_ = factory; }
    void SetTargetDBObjectFactory(TDBObjectFactory* factory) { targetFactory_ = factory; }
    void SetSourceConvertObjectFactory(TDBConvertObjectFactory* factory) { sourceConvertFactory_ = factory; }
    void SetTargetConvertObjectFactory(TDBConvertObjectFactory* factory) { targetConvertFactory_ = factory; }

    bool FoundDifferences() const override { return foundDifferences_; }

protected:
    bool DoExecute() override;

private:
    bool ReadVerifyMode();
    bool LogonDatabases();
    bool LogonDatabase(TDBObjectFactory* factory, bool hasDBParams, const std::string& section,
                       const std::string& failure);
    bool HasDBParams() const;
    bool SessionHasSection(const std::string& section) const;
    bool RunWorkspace();
    bool RunSessionFile();
    bool RunSqlFile();
    bool CreateBatchFile();
    void WarnUnknownParams();

    std::string batchFile_;
    std::string workspaceFile_;
    std::string sessionFile_;
    std::string sqlFile_;
    std::string sqlTarget_;
    TDBObjectFactory* sourceFactory_ = nullptr;
    TDBObjectFactory* targetFactory_ = nullptr;
    TDBConvertObjectFactory* sourceConvertFactory_ = nullptr;
    TDBConvertObjectFactory* targetConvertFactory_ = nullptr;
    // The progress line, only when standard error is a terminal.
    std::unique_ptr<TProgressMonitor> progress_;
    bool foundDifferences_ = false;
};

// Runs one session file from the command line.
class TConvertSessionCmdHandler {
public:
    // progress: the display the run also drives; may be null; not owned.
    explicit TConvertSessionCmdHandler(TSessionObjectFactory* factory, TProgressMonitor* progress = nullptr)
        : factory_(factory), progress_(progress) {}
    bool RunSession(const std::string& sessionFile, const std::string& logFile);

private:
    TSessionObjectFactory* factory_;
    TProgressMonitor* progress_;
};

// The progress line of a command-line run on standard error, or null when
// standard error is not a terminal (cron, a pipe, a file).
std::unique_ptr<TProgressMonitor> NewTerminalProgressLine();

// Every parameter name the program reads, for the usage text and the check
// for misspelt names.
const std::vector<std::string>& KnownParameterNames();
std::string UsageText(const std::string& programName);

}  // namespace tessaport
