#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "convert/convert_global_store.h"
#include "db/db_global_store.h"
#include "platform/object.h"

namespace tessaport {

class TDBConvertObjectFactory;
class TDBLogonOption;
class TDBObjectFactory;
class TLogonBatchFileCreator;
class TFileLogAppender;
class TSessionObjectFactory;

// The application object: one per process, created by TTessaport::GetInstance.
class TApp : public TObject {
public:
    ~TApp() override;
    TApp(const TApp&) = delete;
    TApp& operator=(const TApp&) = delete;

    // The singleton; raises "TApp not create." when there is none.
    static TApp& GetInstance();
    static bool HasInstance();
    static bool IsWindowMode();
    // An error that escaped a window event handler: logged at error level
    // (so it reaches exception.log), shown in window mode, tally cleared.
    static void HandleException(const std::string& message);

    virtual bool IsCommandLineMode() const { return !args_.empty(); }
    // Runs the process's work and returns its exit status.
    virtual int Run();
    // The exit status of a run from the command line: 0 done, 1 failed,
    // kExitDifferences when a verification found a difference.
    static constexpr int kExitDifferences = 3;
    virtual int RunCommandLine() { return 1; }
    virtual int RunWindow() = 0;
    virtual std::string GetSystemInfo() const;

    const std::string& ApplicationName() const { return appName_; }
    const std::vector<std::string>& Args() const { return args_; }

protected:
    TApp(const std::string& programPath, std::vector<std::string> args);
    static void SetInstance(std::unique_ptr<TApp> app);
    static TApp* Instance();

private:
    void OpenAppLog();
    void CloseAppLog();

    bool windowMode_ = false;
    std::unique_ptr<TFileLogAppender> appLogAppender_;
    std::string appName_;
    std::vector<std::string> args_;
};

class TConvertApp : public TApp {
public:
    ~TConvertApp() override;
    static TConvertApp& GetInstance();
    // Frees the singleton once the run is over.
    static void FreeInstance();

    virtual bool ReadsDatesAsText() const { return false; }
    TSessionObjectFactory* GetSessionObjectFactory() const { return sessionObjectFactory_.get(); }
    // The Create Batch File dialogs' opener, given the two logons' options.
    TLogonBatchFileCreator* GetBatchFileCreator() const { return batchFileCreator_.get(); }
    // The connection options of the source and target logons; null when
    // there is no such database.
    virtual TDBLogonOption* GetSourceLogonOption() const { return nullptr; }
    virtual TDBLogonOption* GetTargetLogonOption() const { return nullptr; }

protected:
    TConvertApp(const std::string& programPath, std::vector<std::string> args);
    // Builds the owned objects; kept out of the constructor because it calls
    // virtual operations of the final class.
    void Initialize();
    virtual std::unique_ptr<TSessionObjectFactory> CreateSessionObjectFactory() = 0;
    virtual void CreateDBObjects() = 0;
    virtual void FreeDBObjects() = 0;
    // Freed before the logons whose options it holds.
    void FreeBatchFileCreator();

private:
    std::unique_ptr<TSessionObjectFactory> sessionObjectFactory_;
    std::unique_ptr<TLogonBatchFileCreator> batchFileCreator_;
};

class TDBConvertApp : public TConvertApp {
public:
    ~TDBConvertApp() override;
    static TDBConvertApp& GetInstance();

    int RunCommandLine() override;
    std::string GetSystemInfo() const override;
    virtual std::string GetSourceDBKind() const { return "DB2"; }
    virtual std::string GetTargetDBKind() const { return "Sqlite"; }
    std::string GetSourceDBInfo() const;
    std::string GetTargetDBInfo() const;
    TDBLogonOption* GetSourceLogonOption() const override;
    TDBLogonOption* GetTargetLogonOption() const override;

    TDBObjectFactory* SourceDBObjectFactory() const { return sourceFactory_.get(); }
    TDBObjectFactory* TargetDBObjectFactory() const { return targetFactory_.get(); }
    TDBConvertObjectFactory* SourceConvertObjectFactory() const { return sourceConvertFactory_.get(); }
    TDBConvertObjectFactory* TargetConvertObjectFactory() const { return targetConvertFactory_.get(); }

protected:
    TDBConvertApp(const std::string& programPath, std::vector<std::string> args);
    void CreateDBObjects() override;
    void FreeDBObjects() override;

private:
    std::string sourceKind_;
    std::string targetKind_;
    std::unique_ptr<TDBObjectFactory> sourceFactory_;
    std::unique_ptr<TDBObjectFactory> targetFactory_;
    std::unique_ptr<TDBConvertObjectFactory> sourceConvertFactory_;
    std::unique_ptr<TDBConvertObjectFactory> targetConvertFactory_;
};

class TDBToDB : public TDBConvertApp {
public:
    // Runs the main window and returns the exit status. The window front end
    // installs it; a program built without one has none.
    using TWindowRunner = std::function<int(TDBToDB&)>;
    static void SetWindowRunner(TWindowRunner runner);
    // True when a display is there to show a window on (X11, Wayland, or a
    // Qt platform chosen by the environment).
    static bool HasDisplay();

    int RunWindow() override;
    bool ReadsDatesAsText() const override { return true; }

protected:
    using TDBConvertApp::TDBConvertApp;
    std::unique_ptr<TSessionObjectFactory> CreateSessionObjectFactory() override;
};

class TTessaport final : public TDBToDB {
    // Only GetInstance constructs the application object.
    struct TPassKey {
        explicit TPassKey() = default;
    };

public:
    TTessaport(TPassKey, const std::string& programPath, std::vector<std::string> args)
        : TDBToDB(programPath, std::move(args)) {}

    // Creates the singleton on first call (with the process's arguments),
    // then returns it.
    static TTessaport& GetInstance(const std::string& programPath = "tessaport",
                                   const std::vector<std::string>& args = {});
};

// The program file's name without directory and without the first ".exe".
std::string ApplicationNameOf(const std::string& programPath);

}  // namespace tessaport
