#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>

class QToolButton;

namespace Ui {
class TMainForm;
}

namespace tessaport {

class TDBConvertFormManager;
class TDBFacade;
class TDBObjectView;
class TDBToDB;
class TDBToDBLogonForm;
class TDialogFactory;
class TSqlForm;
class TWorkspace;

// The main window: both object trees on the left, the child windows under
// their tab strip on the right, and the commands that open everything else.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(TDBToDB& app, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Runs a conversion wizard of a session kind on a new session (empty
    // file name) or on a session file, and returns when it has ended. The
    // wizard library installs it; without one the window says the wizards
    // are missing.
    using TWizardRunner =
        std::function<void(TMainForm& form, const std::string& kind, const std::string& sessionFile)>;
    static void SetWizardRunner(TWizardRunner runner);
    // Verifies an earlier run of a session file and returns when it has
    // ended; installed by the wizard library like the wizards.
    using TSessionVerifier = std::function<void(TMainForm& form, const std::string& sessionFile)>;
    static void SetSessionVerifier(TSessionVerifier verifier);

    TDBToDB& App() { return app_; }

    TDBToDBLogonForm& LogonForm() { return *logonForm_; }
    TDialogFactory& DialogFactory() { return *dialogFactory_; }
    TDBConvertFormManager& FormManager() { return *formManager_; }
    TDBObjectView& SourceView() { return *sourceView_; }
    TDBObjectView& TargetView() { return *targetView_; }
    bool LoggedOn() const { return loggedOn_; }

    void actLogonExecute();
    void actLogoffExecute();
    void ShowStartDialog();
    // The wizard and session commands by session kind (TableToTable,
    // QueryToTable, TableSetToTableSet, TableSetToTable); a file opens the
    // saved session. An empty kind offers session files of every kind.
    void RunWizard(const std::string& kind, const std::string& sessionFile = {});
    void OpenSessionCommand(const std::string& kind);
    // Chooses a session file of any kind and verifies its last run.
    void VerifySessionCommand();
    void VerifySession(const std::string& sessionFile);
    // An SQL window on the source (target) database running the text.
    TSqlForm* ViewSourceData(const std::string& sql);
    TSqlForm* ViewTargetData(const std::string& sql);

protected:
    void showEvent(QShowEvent* event) override;
    // Unsaved SQL in the child windows is offered for saving first; then
    // what runs on both databases is stopped and waited for, without
    // freezing, before the child windows close.
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildToolbar();
    // Shortcuts and keys that have no menu item of their own.
    void BuildKeyboard();
    void ConnectCommands();
    void SetLoggedOnState(bool loggedOn);
    void UpdateWindowCommands();
    void ViewData(TDBObjectView& view, const std::string& side);
    void OpenHelpTopic(const std::string& topic);
    // "Source <kind>:" or "Target <kind>:", the start of an SQL window's tab.
    std::string SqlPrefix(const std::string& side) const;
    // Asks whoever runs a statement on either database to stop and waits for
    // it; false when the user gave up waiting.
    bool StopAllAndWait();

    std::unique_ptr<Ui::TMainForm> ui_;
    TDBToDB& app_;
    std::unique_ptr<TDBToDBLogonForm> logonForm_;
    std::unique_ptr<TDialogFactory> dialogFactory_;
    std::unique_ptr<TDBFacade> sourceFacade_;
    std::unique_ptr<TDBFacade> targetFacade_;
    std::unique_ptr<TDBConvertFormManager> formManager_;
    std::unique_ptr<TWorkspace> workspace_;
    std::unique_ptr<TDBObjectView> sourceView_;
    std::unique_ptr<TDBObjectView> targetView_;
    QToolButton* btnLogon_ = nullptr;
    QToolButton* btnLogoff_ = nullptr;
    QToolButton* btnExport_ = nullptr;
    QToolButton* btnQuery_ = nullptr;
    QToolButton* btnSession_ = nullptr;
    QToolButton* btnTaskList_ = nullptr;
    QAction* actOpenAnySession_ = nullptr;
    bool loggedOn_ = false;
    bool shownOnce_ = false;
};

// Holds the form manager for the window's lifetime.
class TWorkspace {
public:
    explicit TWorkspace(TDBConvertFormManager& manager) : manager_(manager) {}
    TDBConvertFormManager& FormManager() const { return manager_; }

private:
    TDBConvertFormManager& manager_;
};

}  // namespace tessaport
