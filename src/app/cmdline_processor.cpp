/*
 * Turns name=value command-line arguments into an unattended run. Execute parses them into a
 * parameter list, attaches a file log appender and a settings-save failure handler, then calls the
 * virtual DoExecute inside a handler that logs any exception. The DB-convert subclass warns about
 * unknown names, reads the verify mode and logs on source then target. It then runs exactly one
 * job, in this priority: batch file, workspace, session file, then one of the SQL-file parameters.
 * sessionFile_ is shared state: the logons read its ini sections, and RunWorkspace overwrites it
 * before each RunSessionFile. The destructor removes the appender and restores the earlier
 * settings handler.
 */
#include "app/cmdline_processor.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>

#include "log/log.h"
#include "batch/batch_options.h"
#include "convert/text_progress_monitor.h"
#include "db/db_logon.h"
#include "db/db_object_factory.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/settings_store.h"
#include "platform/strings.h"
#include "platform/text_file.h"
#include "session/session_object_factory.h"

namespace tessaport {

namespace {

// True only for a non-empty path that names an existing entry other than a directory. The
// error_code overloads make a filesystem error read as "does not exist" instead of throwing.
bool FileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error) && !std::filesystem::is_directory(path, error);
}

// Any name holding "database" or "server" switches both logons to the
// command line.
bool IsDatabaseParamName(const std::string& name) {
    // For example, db2_server, sqlite_database, the short forms server and database, and an
    // unlisted name such as old_server all match.
    return ContainsText(name, "database") || ContainsText(name, "server");
}

// A log file that cannot be written cannot report its own failure.
bool CanAppendTo(const std::string& fileName, std::string& reason) {
    // Append mode never truncates an existing log and creates a missing one. The file is closed at
    // once because only the ability to open it is being tested. errno is read straight after fopen
    // fails, before another call can change it.
    FILE* file = std::fopen(fileName.c_str(), "ab");
    if (file == nullptr) {
        reason = std::strerror(errno);
        return false;
    }
    std::fclose(file);
    return true;
}

}  // namespace

// Only the "cmdline" logger is looked up here. The appender and the settings handler are attached
// in ParseParams, so constructing a processor changes no shared state.
TCmdLineProcessor::TCmdLineProcessor(std::vector<std::string> args)
    : args_(std::move(args)), logger_(&TLog::GetLogger("cmdline")) {}

// The handler is restored only when ParseParams installed it, so a run that stopped on empty
// arguments leaves the store's handler alone. The appender is removed in the body, before
// logAppender_ is destroyed, so the logger is not left holding a pointer to a destroyed appender.
TCmdLineProcessor::~TCmdLineProcessor() {
    if (settingsHandlerSet_) UserSettings().SetSaveFailureHandler(std::move(previousSettingsHandler_));
    if (logAppender_) logger_->RemoveAppender(logAppender_.get());
}

// Values are already trimmed when a named parameter is added. Trimming here also covers values
// stored under the empty name.
std::string TCmdLineProcessor::Param(const std::string& name) const {
    return Trim(params_.Value(name));
}

// Each argument is split at its first '='. For example, "db2_connect_keywords=A=1;B=2" gives that
// name with the value "A=1;B=2". Names keep their spaces and values are trimmed. An argument
// without '=' is stored under the empty name, and WarnUnknownParams later reports it as nameless.
bool TCmdLineProcessor::ParseParams() {
    for (const std::string& arg : args_) {
        const size_t eq = arg.find('=');
        if (eq == std::string::npos)
            params_.Add("", arg);
        else
            params_.Add(arg.substr(0, eq), Trim(arg.substr(eq + 1)));
    }
    logFile_ = Param("logfile");
    // The appender is attached before the writability check. When the check fails, the destructor
    // still finds it to remove.
    logAppender_ = std::make_unique<TFileLogAppender>(logFile_);
    logAppender_->SetThreshold(TLogLevel::Info);
    logger_->AddAppender(logAppender_.get());
    // Settings the run wants to remember (such as the recent sessions) must
    // not stop it when they cannot be saved; the log says so.
    previousSettingsHandler_ = UserSettings().SaveFailureHandler();
    UserSettings().SetSaveFailureHandler(
        [logger = logger_](const std::string& message) { logger->Log(TLogLevel::Warn, message); });
    settingsHandlerSet_ = true;
    // With no logfile parameter there is nothing to test, and the run goes on.
    if (logFile_.empty()) return true;
    std::string reason;
    if (CanAppendTo(logFile_, reason)) return true;
    // This goes to standard error because the log is the thing that cannot be written.
    std::cerr << "Cannot write log file \"" << logFile_ << "\": " << reason << std::endl;
    return false;
}

bool TCmdLineProcessor::Execute() {
    // With no arguments nothing is parsed or hooked, and the result is false.
    if (args_.empty()) return false;
    if (!ParseParams()) return false;
    try {
        return DoExecute();
    } catch (const std::exception& error) {
        // If logging the error throws as well, both messages go to standard error, so neither is
        // silently lost.
        try {
            logger_->Error(error.what());
        } catch (const std::exception& logError) {
            std::cerr << error.what() << std::endl << logError.what() << std::endl;
        }
        return false;
    }
}

// isatty returns 1 only for a terminal, so output to cron, a pipe or a file gets no progress line.
// The writer loops because write may take only part of the text. It retries on EINTR and gives up
// quietly on any other error or a zero-byte write.
std::unique_ptr<TProgressMonitor> NewTerminalProgressLine() {
    if (::isatty(STDERR_FILENO) != 1) return nullptr;
    auto line = std::make_unique<TTextProgressMonitor>([](std::string_view text) {
        while (!text.empty()) {
            const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return;  // a progress line is not worth failing a run for
            text.remove_prefix(static_cast<size_t>(written));
        }
    });
    winsize size{};
    // For example, a 120-column terminal gives SetWidth(120). If the ioctl fails, the monitor
    // keeps its own default width.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0) line->SetWidth(size.ws_col);
    return line;
}

TDBConvertCmdLineProcessor::TDBConvertCmdLineProcessor(std::vector<std::string> args)
    : TCmdLineProcessor(std::move(args)) {}

// The progress line, if any, is cleared with it.
TDBConvertCmdLineProcessor::~TDBConvertCmdLineProcessor() = default;

bool TDBConvertCmdLineProcessor::DoExecute() {
    // The progress line is made first so that every session run below can draw on it.
    progress_ = NewTerminalProgressLine();
    WarnUnknownParams();
    // The session is read before the logons because LogonDatabase falls back to this file's
    // [SourceDB] and [TargetDB] sections. For a workspace, the logons therefore come from
    // session=, not from the listed files.
    sessionFile_ = Param("session");
    if (!ReadVerifyMode()) return false;
    // Logons happen before every job, batch file and SQL files included. Any of them therefore
    // needs both logons to succeed.
    if (!LogonDatabases()) return false;
    batchFile_ = Param("batchfile");
    // The first job given wins. For example, batchfile=run.sh session=s.uld writes the script and
    // does not run the session.
    if (!batchFile_.empty()) return CreateBatchFile();
    workspaceFile_ = Param("workspace");
    if (!workspaceFile_.empty()) return RunWorkspace();
    if (!sessionFile_.empty()) return RunSessionFile();
    // Checked in this order, and only the first non-empty one runs. "check" (the sql parameter)
    // lets RunSqlFile use the source, or the target when there is no source factory.
    static const std::pair<const char*, const char*> kSqlParams[] = {
        {"source_sql", "source"}, {"dest_sql", "dest"}, {"sql", "check"}};
    for (const auto& [name, target] : kSqlParams) {
        sqlFile_ = Param(name);
        if (sqlFile_.empty()) continue;
        sqlTarget_ = target;
        return RunSqlFile();
    }
    Logger().Error("Nothing to run: give a batchfile, session, workspace, source_sql, dest_sql or sql parameter.");
    return false;
}

// verify=1 runs each session and then verifies it, verify=only verifies an
// earlier run without writing, verify=0 never verifies; without the
// parameter each session's own "Verify" option decides.
bool TDBConvertCmdLineProcessor::ReadVerifyMode() {
    // Without a session factory there is nothing to configure, and returning true lets SQL-file
    // runs go on.
    if (SessionObjectFactory() == nullptr) return true;
    const std::string value = LowerCase(Param("verify"));
    // The mode is set even without the parameter, so AsSession replaces any mode the factory held
    // before.
    TVerifyMode mode = TVerifyMode::AsSession;
    // Matching is on the lowered text. For example, verify=ONLY gives Only, verify=1 gives
    // AfterRun and verify=0 gives Off. Any value ParseBool cannot read stops the run.
    if (value == "only") {
        mode = TVerifyMode::Only;
    } else if (!value.empty()) {
        const std::optional<bool> flag = ParseBool(value);
        if (!flag) {
            Logger().Error("Invalid value of verify: " + value + " (1, 0 or only)");
            return false;
        }
        mode = *flag ? TVerifyMode::AfterRun : TVerifyMode::Off;
    }
    SessionObjectFactory()->SetVerifyMode(mode);
    return true;
}

// Only warns and never fails the run. For example, the misspelt "sesion=x.uld" is reported, and
// the run goes on with no session.
void TDBConvertCmdLineProcessor::WarnUnknownParams() {
    const auto& known = KnownParameterNames();
    for (const auto& entry : Params().Entries()) {
        if (entry.name.empty()) {
            Logger().Log(TLogLevel::Warn, "Ignored parameter without a name: " + entry.value);
            continue;
        }
        // Names are compared with SameText against every known name.
        const bool isKnown = std::any_of(known.begin(), known.end(),
                                         [&](const std::string& name) { return SameText(name, entry.name); });
        // Database and server names pass even when not listed, because the logons read them.
        if (!isKnown && !IsDatabaseParamName(entry.name))
            Logger().Log(TLogLevel::Warn, "Unknown parameter: " + entry.name);
    }
}

// One such name switches both logons to parameters. For example, sqlite_database=out.db alone
// makes the DB2 logon come from parameters too, not from the session file.
bool TDBConvertCmdLineProcessor::HasDBParams() const {
    return std::any_of(Params().Entries().begin(), Params().Entries().end(),
                       [](const TNameValueList::Entry& entry) { return IsDatabaseParamName(entry.name); });
}

bool TDBConvertCmdLineProcessor::SessionHasSection(const std::string& section) const {
    // With no session file, or a missing one, there is no ini fallback, and LogonDatabase reports
    // the failure message.
    if (sessionFile_.empty() || !FileExists(sessionFile_)) return false;
    return TIniFile(sessionFile_).SectionExists(section);
}

// A null factory counts as a failed logon. Parameters take priority over the session's ini
// section. Success needs both the login call's result and IsConnected.
bool TDBConvertCmdLineProcessor::LogonDatabase(TDBObjectFactory* factory, bool hasDBParams,
                                               const std::string& section, const std::string& failure) {
    if (factory == nullptr) {
        Logger().Error(failure);
        return false;
    }
    TDBLogon& logon = factory->GetLogon();
    // Routes the logon's messages into the cmdline log.
    logon.SetLogger(&Logger());
    if (hasDBParams) return logon.LoginFromCmd(Params()) && logon.IsConnected();
    if (SessionHasSection(section)) return logon.LoginFromIni(sessionFile_, section) && logon.IsConnected();
    Logger().Error(failure);
    return false;
}

bool TDBConvertCmdLineProcessor::LogonDatabases() {
    const bool hasDBParams = HasDBParams();
    try {
        // The source is logged on first, and the target is not attempted when the source fails.
        if (!LogonDatabase(sourceFactory_, hasDBParams, "SourceDB",
                           "Can not logon Source DB, no cmd params, no ini values."))
            return false;
        return LogonDatabase(targetFactory_, hasDBParams, "TargetDB",
                             "Can not logon Target DB, no cmd params, no ini values.");
    } catch (const std::exception& error) {
        // A logon that throws is logged and ends the run here, rather than in Execute's handler.
        Logger().Error(error.what());
        return false;
    }
}

bool TDBConvertCmdLineProcessor::RunWorkspace() {
    if (!FileExists(workspaceFile_)) {
        Logger().Error("workspace file: " + workspaceFile_ + " not exists.");
        return false;
    }
    Logger().Info(workspaceFile_);
    bool allDone = true;
    // Each line replaces sessionFile_. A blank line fails FileExists, is logged and marks the
    // workspace as failed.
    for (const std::string& line : ReadTextFileLines(workspaceFile_)) {
        sessionFile_ = line;
        try {
            // RunSessionFile is called before the && so every listed session runs even after a
            // failure. Swapping the operands would skip the rest.
            allDone = RunSessionFile() && allDone;
        } catch (const std::exception& error) {
            // One failing session never stops the workspace.
            Logger().Error(error.what());
            allDone = false;
        }
    }
    return allDone;
}

bool TDBConvertCmdLineProcessor::RunSessionFile() {
    if (!FileExists(sessionFile_)) {
        Logger().Error("session file: " + sessionFile_ + " not exists.");
        return false;
    }
    Logger().Info(sessionFile_);
    // The session factory must recognise the file as a session. Existence alone is not enough.
    if (SessionObjectFactory() == nullptr || !SessionObjectFactory()->IsSessionFile(sessionFile_)) {
        Logger().Error("invalid session file: " + sessionFile_);
        return false;
    }
    const bool done =
        TConvertSessionCmdHandler(SessionObjectFactory(), progress_.get()).RunSession(sessionFile_, LogFile());
    // Once set, the flag is never cleared, so one differing session in a workspace is enough to
    // report differences.
    if (SessionObjectFactory()->LastRunDiffered()) foundDifferences_ = true;
    return done;
}

bool TDBConvertCmdLineProcessor::RunSqlFile() {
    TDBObjectFactory* factory = nullptr;
    // source_sql maps to "source", dest_sql to "dest", and sql to "check". "check" prefers the
    // source factory and falls back to the target factory.
    if (sqlTarget_ == "source")
        factory = sourceFactory_;
    else if (sqlTarget_ == "dest")
        factory = targetFactory_;
    else
        factory = sourceFactory_ != nullptr ? sourceFactory_ : targetFactory_;
    if (factory == nullptr) {
        Logger().Error("can not execute sql file, check your parameter sql/source_sql/dest_sql.");
        return false;
    }
    Logger().Info("start execute sql.");
    bool done = true;
    try {
        // A missing file is thrown inside the try, so it is logged with the same "exception: "
        // prefix as a failing script.
        if (!FileExists(sqlFile_)) throw TError("SQL file " + sqlFile_ + " not exists.");
        const std::string text = ReadTextFile(sqlFile_);
        // The whole script text goes into the log before it runs.
        Logger().Info(text);
        done = factory->ExecuteSqlScript(text);
    } catch (const std::exception& error) {
        Logger().Error(std::string("exception: ") + error.what());
        done = false;
    }
    // The end line is logged whether or not the script succeeded.
    Logger().Info("end execute sql.");
    return done;
}

// What the Create Batch File dialog does, for a machine without a window:
// the logons just made prove the parameters; their options go into the
// session file and the script runs it later.
bool TDBConvertCmdLineProcessor::CreateBatchFile() {
    // The session file is optional here and is checked only when given. Whether an empty one is
    // accepted is left to ValidateBatch.
    if (!sessionFile_.empty() && !FileExists(sessionFile_)) {
        Logger().Error("session file: " + sessionFile_ + " not exists.");
        return false;
    }
    if (!sessionFile_.empty() &&
        (SessionObjectFactory() == nullptr || !SessionObjectFactory()->IsSessionFile(sessionFile_))) {
        Logger().Error("invalid session file: " + sessionFile_);
        return false;
    }
    // The options come from the logons just made, so the script repeats parameters that were
    // proven to connect.
    TLogonBatchOptions options(sourceFactory_ != nullptr ? &sourceFactory_->GetLogon().GetLogonOption() : nullptr,
                               targetFactory_ != nullptr ? &targetFactory_->GetLogon().GetLogonOption() : nullptr);
    options.SessionFile = sessionFile_;
    options.LogFile = LogFile();
    options.BatchFile = batchFile_;
    // The scheduled run verifies as this command line asked.
    const std::string verify = Param("verify");
    // For example, verify=ONLY becomes the argument "verify=only" in the script.
    if (!verify.empty()) options.MoreArguments.push_back("verify=" + LowerCase(verify));
    if (!options.ValidateBatch()) {
        Logger().Error(options.Message);
        // Without a log file the message would reach no one.
        if (LogFile().empty()) std::cerr << options.Message << std::endl;
        return false;
    }
    // The result is not checked. A write error leaves as an exception to Execute's handler.
    options.CreateBatchFile();
    Logger().Info("File " + batchFile_ + " Created.");
    return true;
}

bool TConvertSessionCmdHandler::RunSession(const std::string& sessionFile, const std::string& logFile) {
    // progress_ may be null, in which case the run draws no progress.
    return factory_->RunSession(sessionFile, logFile, progress_);
}

const std::vector<std::string>& KnownParameterNames() {
    // Built once, on first call. Order does not matter because lookups compare each name with
    // SameText. "password" serves as the short form for both databases.
    static const std::vector<std::string> names = {
        "batchfile",
        "logfile",      "session",       "workspace",    "source_sql",      "dest_sql",      "sql",
        "verify",
        "db2_username", "username",      "db2_password", "password",        "db2_server",    "server",
        "db2_protocol", "protocol",      "db2_hostname", "hostname",        "db2_port",      "port",
        "db2_unicode",  "db2_connect_keywords", "sqlite_password", "sqlite_database", "database", "sqlite_unicode"};
    return names;
}

std::string UsageText(const std::string& programName) {
    // The listed order of "What to run" matches DoExecute's dispatch. The sql line matches
    // RunSqlFile's source-first choice.
    return "Usage: " + programName + " name=value ...\n"
           "Copies data from an IBM DB2 database into an SQLite file. With no parameters the\n"
           "window opens; with parameters the program runs unattended and writes only its log.\n"
           "\n"
           "What to run (the first given wins):\n"
           "  batchfile=FILE        log on, then write the logons into the session file's\n"
           "                        [SourceDB] and [TargetDB] sections and FILE, a shell\n"
           "                        script that runs session= with logfile= (and\n"
           "                        verify=, when given) unattended (for cron); the\n"
           "                        session is not run now\n"
           "  workspace=FILE        run every session file listed in FILE, one per line\n"
           "  session=FILE          run one session file (.uld, .ulq, .ula, .uls); without\n"
           "                        database parameters its [SourceDB] and [TargetDB]\n"
           "                        sections supply both logons\n"
           "  source_sql=FILE       run the SQL statements of FILE against the DB2 source\n"
           "  dest_sql=FILE         run the SQL statements of FILE against the SQLite target\n"
           "  sql=FILE              run the SQL statements of FILE against the DB2 source\n"
           "  logfile=FILE          append the run log to FILE (nothing is logged without it)\n"
           "  verify=1              after each table, compare the target with the source:\n"
           "                        row counts, and per column counts, sums, lengths,\n"
           "                        minimum and maximum computed by each database\n"
           "  verify=only           verify an earlier run of session= without writing\n"
           "  verify=0              do not verify, even when the session's Verify option\n"
           "                        is set (without verify= the session decides)\n"
           "\n"
           "DB2 source logon (any parameter naming a server or database switches both logons\n"
           "to parameters):\n"
           "  db2_server=NAME       database name or catalogued alias (short: server)\n"
           "  db2_username=USER     user (short: username)\n"
           "  db2_password=TEXT     password (short: password)\n"
           "  db2_hostname=HOST     host of a TCP/IP connection (short: hostname)\n"
           "  db2_port=PORT         TCP port; default 50000 (short: port)\n"
           "  db2_protocol=NAME     TCPIP, or Standard for a local or catalogued database;\n"
           "                        default TCPIP when a host is given (short: protocol)\n"
           "  db2_unicode=BOOL      use Unicode\n"
           "  db2_connect_keywords=KEY=VALUE;...\n"
           "                        more keywords for the CLI driver's connection text\n"
           "                        (a value in braces may hold \";\")\n"
           "\n"
           "SQLite target logon:\n"
           "  sqlite_database=FILE  SQLite file; a missing file is created (short: database)\n"
           "  sqlite_password=TEXT  password of the file (short: password)\n"
           "  sqlite_unicode=BOOL   use Unicode\n"
           "\n"
           "Other:\n"
           "  --help, -h            show this text\n"
           "  --version             show the version\n"
           "\n"
           "Exit status: 0 when everything asked for was done, 1 when anything failed (the log\n"
           "says what), 2 for a start without parameters while no window is available, 3\n"
           "when a verification found a target table that differs from its source.\n";
}

}  // namespace tessaport
