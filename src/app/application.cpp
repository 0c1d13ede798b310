/*
 * Holds the process's single application object and runs its work. TApp keeps the singleton,
 * program name and arguments; Run takes the command-line path when there are arguments and
 * otherwise the window path, which adds an error-level log file for the run.
 * TConvertApp::Initialize builds the session factory, then the database objects through the final
 * class's CreateDBObjects, then the batch file creator, and publishes them in the global stores.
 * TDBConvertApp makes the source and target factories from their kind names, and every destructor
 * clears those global pointers before freeing the objects. TTessaport::GetInstance creates,
 * publishes and then initializes the object, and withdraws it if initializing fails.
 */
#include "app/application.h"

#include <sys/utsname.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "app/cmdline_processor.h"
#include "log/log.h"
#include "batch/batch_file_creator.h"
#include "convert/outputers.h"
#include "convert/session_executor.h"
#include "db/access/db_access.h"
#include "db/db_logon.h"
#include "convert/db_convert_object_factory.h"
#include "db/db_object_factory.h"
#include "platform/error.h"
#include "platform/locale_info.h"
#include "platform/strings.h"
#include "session/session_object_factory.h"

namespace tessaport {


namespace {

// The owning pointer lives in a function-local static; SetInstance replaces it, which destroys any
// previous application object.
std::unique_ptr<TApp>& Singleton() {
    static std::unique_ptr<TApp> app;
    return app;
}

// Combines PRETTY_NAME from /etc/os-release with the uname kernel line, e.g. PRETTY_NAME="Foo" and
// a kernel "Linux R x86_64" give "Foo (Linux R x86_64)".
std::string OperatingSystemDescription() {
    std::string name;
    std::ifstream release("/etc/os-release");
    // The loop reads to the end of the file, so the last PRETTY_NAME line wins; a missing file
    // leaves name empty.
    for (std::string line; std::getline(release, line);) {
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            name = line.substr(12);
            // Quotes are stripped only when both the first and last characters are quotes.
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
        }
    }
    utsname system{};
    if (uname(&system) == 0) {
        const std::string kernel = std::string(system.sysname) + " " + system.release + " " + system.machine;
        name = name.empty() ? kernel : name + " (" + kernel + ")";
    }
    // Falls back to the fixed text only when both os-release and uname gave nothing.
    return name.empty() ? "Unknown operating system" : name;
}

}  // namespace

std::string ApplicationNameOf(const std::string& programPath) {
    const size_t slash = programPath.find_last_of('/');
    std::string name = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
    // Finds the first ".exe" anywhere in the name, not only at its end: "a.exe.b" becomes "a.b"
    // and "/opt/app.exe" becomes "app".
    const size_t exe = name.find(".exe");
    if (exe != std::string::npos) name.erase(exe, 4);
    return name;
}

// ---- TApp

TApp::TApp(const std::string& programPath, std::vector<std::string> args)
    : appName_(ApplicationNameOf(programPath)), args_(std::move(args)) {}

// CloseAppLog returns at once when no log was opened, so the call is harmless after Run has
// already closed it.
TApp::~TApp() {
    CloseAppLog();
}

TApp* TApp::Instance() {
    return Singleton().get();
}

void TApp::SetInstance(std::unique_ptr<TApp> app) {
    Singleton() = std::move(app);
}

bool TApp::HasInstance() {
    return Instance() != nullptr;
}

TApp& TApp::GetInstance() {
    if (Instance() == nullptr) throw TError("TApp not create.");
    return *Instance();
}

// False when there is no application object yet.
bool TApp::IsWindowMode() {
    return Instance() != nullptr && Instance()->windowMode_;
}

void TApp::HandleException(const std::string& message) {
    TLog::GetGlobalLogger().Error(message);
    if (IsWindowMode()) ShowErrorMessage(message);
    // The exception tally is cleared after each handled error.
    TExceptionStat::Clear();
}

// With the default IsCommandLineMode, any argument selects the command line.
int TApp::Run() {
    TLog::GetGlobalLogger().Debug("Start " + appName_);
    if (IsCommandLineMode()) {
        try {
            return RunCommandLine();
        } catch (const std::exception& error) {
            TLog::GetGlobalLogger().Debug(error.what());
            return 1;
        }
    }
    // Both the member and the global flag are set before the window runs, so IsWindowMode and the
    // global store agree.
    windowMode_ = true;
    UConvertGlobalStore::windowMode = true;
    OpenAppLog();
    const int status = RunWindow();
    // If RunWindow throws, this call is skipped, but the destructor still closes the log.
    CloseAppLog();
    return status;
}

void TApp::OpenAppLog() {
    appLogAppender_ = std::make_unique<TFileLogAppender>(GetExceptionLogFile(appName_));
    // Only error-level messages reach the exception log file.
    appLogAppender_->SetThreshold(TLogLevel::Error);
    TLog::GetGlobalLogger().AddAppender(appLogAppender_.get());
    TExceptionStat::Open();
}

void TApp::CloseAppLog() {
    if (!appLogAppender_) return;
    TLog::GetGlobalLogger().RemoveAppender(appLogAppender_.get());
    appLogAppender_.reset();
    TExceptionStat::Close();
}

std::string TApp::GetSystemInfo() const {
    const std::string language = [] {
        // A null locale argument only queries the current message locale; "C" stands in when it
        // reports none.
        const char* name = std::setlocale(LC_MESSAGES, nullptr);
        return std::string(name != nullptr ? name : "C");
    }();
    return OperatingSystemDescription() + "\r\n" + "System Language: " + language + "\r\n" +
           "System Decimal Separator: " + SystemLocaleInfo().decimalSeparator;
}

// ---- TConvertApp

TConvertApp::TConvertApp(const std::string& programPath, std::vector<std::string> args)
    : TApp(programPath, std::move(args)) {}

// The batch file creator takes the logon options that CreateDBObjects has just made, so it must
// come after it.
void TConvertApp::Initialize() {
    sessionObjectFactory_ = CreateSessionObjectFactory();
    CreateDBObjects();
    batchFileCreator_ = std::make_unique<TLogonBatchFileCreator>(GetSourceLogonOption(), GetTargetLogonOption());
    UConvertGlobalStore::sessionObjectFactory = sessionObjectFactory_.get();
    UConvertGlobalStore::readsDatesAsText = ReadsDatesAsText();
}

void TConvertApp::FreeBatchFileCreator() {
    batchFileCreator_.reset();
}

// The global pointer is cleared before the factory is reset, so it never points at a freed
// factory.
TConvertApp::~TConvertApp() {
    batchFileCreator_.reset();
    UConvertGlobalStore::sessionObjectFactory = nullptr;
    sessionObjectFactory_.reset();
}

TConvertApp& TConvertApp::GetInstance() {
    // The cast yields null both when there is no instance and when the instance is of another
    // class.
    auto* app = dynamic_cast<TConvertApp*>(Instance());
    if (app == nullptr) throw TError("TConvertApp not create.");
    return *app;
}

void TConvertApp::FreeInstance() {
    SetInstance(nullptr);
}

// ---- TDBConvertApp

TDBConvertApp::TDBConvertApp(const std::string& programPath, std::vector<std::string> args)
    : TConvertApp(programPath, std::move(args)) {}

TDBConvertApp::~TDBConvertApp() {
    FreeDBObjects();
}

TDBConvertApp& TDBConvertApp::GetInstance() {
    auto* app = dynamic_cast<TDBConvertApp*>(Instance());
    if (app == nullptr) throw TError("TDBConvertApp not create.");
    return *app;
}

// An empty kind leaves that database factory null; both convert factories are still made but get a
// connection only when their database factory exists.
void TDBConvertApp::CreateDBObjects() {
    sourceKind_ = GetSourceDBKind();
    targetKind_ = GetTargetDBKind();
    if (!sourceKind_.empty()) sourceFactory_ = std::make_unique<TDBObjectFactory>(sourceKind_);
    if (!targetKind_.empty()) targetFactory_ = std::make_unique<TDBObjectFactory>(targetKind_);
    // The names the user knows the databases by, in messages such as "The
    // Target database is busy: ...".
    if (sourceFactory_ && sourceFactory_->GetLogon().HasConnection()) sourceFactory_->GetConnection().SetLabel("Source");
    if (targetFactory_ && targetFactory_->GetLogon().HasConnection()) targetFactory_->GetConnection().SetLabel("Target");
    sourceConvertFactory_ = std::make_unique<TDBConvertObjectFactory>();
    targetConvertFactory_ = std::make_unique<TDBConvertObjectFactory>();
    if (sourceFactory_) sourceConvertFactory_->SetConnection(&sourceFactory_->GetConnection());
    if (targetFactory_) targetConvertFactory_->SetConnection(&targetFactory_->GetConnection());
    UDBGlobalStore::sourceFactory = sourceFactory_.get();
    UDBGlobalStore::targetFactory = targetFactory_.get();
    UDBConvertGlobalStore::sourceFactory = sourceConvertFactory_.get();
    UDBConvertGlobalStore::targetFactory = targetConvertFactory_.get();
}

void TDBConvertApp::FreeDBObjects() {
    // The batch file creator goes first because it holds the logons' options; the globals are
    // cleared before the objects they point to are freed.
    FreeBatchFileCreator();
    UDBGlobalStore::sourceFactory = nullptr;
    UDBGlobalStore::targetFactory = nullptr;
    UDBConvertGlobalStore::sourceFactory = nullptr;
    UDBConvertGlobalStore::targetFactory = nullptr;
    sourceFactory_.reset();
    targetFactory_.reset();
    sourceConvertFactory_.reset();
    targetConvertFactory_.reset();
}

int TDBConvertApp::RunCommandLine() {
    TDBConvertCmdLineProcessor processor(Args());
    processor.SetSourceDBObjectFactory(sourceFactory_.get());
    processor.SetTargetDBObjectFactory(targetFactory_.get());
    processor.SetSourceConvertObjectFactory(sourceConvertFactory_.get());
    processor.SetTargetConvertObjectFactory(targetConvertFactory_.get());
    processor.SetSessionObjectFactory(GetSessionObjectFactory());
    const bool done = processor.Execute();
    // Differences are checked first, so a run that found them returns 3 even when Execute reported
    // failure.
    if (processor.FoundDifferences()) return kExitDifferences;
    return done ? 0 : 1;
}

std::string TDBConvertApp::GetSystemInfo() const {
    return TApp::GetSystemInfo();
}

TDBLogonOption* TDBConvertApp::GetSourceLogonOption() const {
    return sourceFactory_ ? &sourceFactory_->GetLogon().GetLogonOption() : nullptr;
}

TDBLogonOption* TDBConvertApp::GetTargetLogonOption() const {
    return targetFactory_ ? &targetFactory_->GetLogon().GetLogonOption() : nullptr;
}

namespace {

std::string DBInfoOf(TDBObjectFactory* factory) {
    // Gives an empty string for a missing or unconnected database.
    if (factory == nullptr || !factory->GetConnection().Connected()) return {};
    return "DB Type: " + factory->GetDBType() + "\r\nVersion: " + factory->GetConnection().ServerVersion();
}

}  // namespace

std::string TDBConvertApp::GetSourceDBInfo() const {
    return DBInfoOf(sourceFactory_.get());
}

std::string TDBConvertApp::GetTargetDBInfo() const {
    return DBInfoOf(targetFactory_.get());
}

// ---- TDBToDB

namespace {

TDBToDB::TWindowRunner& WindowRunner() {
    static TDBToDB::TWindowRunner runner;
    return runner;
}

bool EnvironmentSet(const char* name) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return value != nullptr && *value != '\0';
}

}  // namespace

void TDBToDB::SetWindowRunner(TWindowRunner runner) {
    WindowRunner() = std::move(runner);
}

bool TDBToDB::HasDisplay() {
    return EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY") || EnvironmentSet("QT_QPA_PLATFORM");
}

// Both refusals print the usage text and return 2.
int TDBToDB::RunWindow() {
    // Without a display the toolkit would abort the process; say how to run
    // unattended instead.
    if (!WindowRunner()) {
        std::cerr << UsageText(ApplicationName()) << std::endl
                  << "This build has no window; give parameters to run unattended." << std::endl;
        return 2;
    }
    if (!HasDisplay()) {
        std::cerr << UsageText(ApplicationName()) << std::endl
                  << "No display to open the window on; give parameters to run unattended." << std::endl;
        return 2;
    }
    return WindowRunner()(*this);
}

std::unique_ptr<TSessionObjectFactory> TDBToDB::CreateSessionObjectFactory() {
    auto factory = std::make_unique<TDBToDBSessionObjectFactory>();
    // The executor creator ignores its string argument and makes the same executor each time.
    factory->SetExecutorCreator([](const std::string&) { return std::make_unique<TConvertSessionExecutor>(); });
    factory->SetLogOutputerCreator([](const std::string&, const std::string& logFile) {
        auto outputer = std::make_unique<TLogConvertOutputer>();
        outputer->SetLogFile(logFile);
        return outputer;
    });
    return factory;
}

// ---- TTessaport

TTessaport& TTessaport::GetInstance(const std::string& programPath, const std::vector<std::string>& args) {
    if (Instance() == nullptr) {
        auto app = std::make_unique<TTessaport>(TPassKey{}, programPath, args);
        // Published before the owned objects are built, so they can reach it.
        TTessaport* raw = app.get();
        // Published before Initialize, so the objects it builds can reach the application through
        // Instance.
        SetInstance(std::move(app));
        try {
            raw->Initialize();
        } catch (...) {
            // Clearing the singleton destroys the partly built object before rethrowing, so a
            // later call starts again.
            SetInstance(nullptr);
            throw;
        }
    }
    // Later calls ignore their arguments; an existing instance of another class raises an error.
    auto* app = dynamic_cast<TTessaport*>(Instance());
    if (app == nullptr) throw TError("TTessaport not create.");
    return *app;
}

}  // namespace tessaport
