#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TStartTaskDlg;
}

namespace tessaport {

// "Start a task": the four conversions as large links, and the recently used
// session files of each kind. Choosing anything closes the dialog first and
// then runs the choice.
class TStartTaskDlg : public QDialog {
    Q_OBJECT
public:
    // kind: the session kind (TableToTable, QueryToTable, TableSetToTableSet,
    // TableSetToTable); sessionFile: empty for a new conversion, "?" to ask
    // for a file, else the file to open.
    using TTaskRunner = std::function<void(const std::string& kind, const std::string& sessionFile)>;

    TStartTaskDlg(TTaskRunner runner, QWidget* parent = nullptr);
    ~TStartTaskDlg() override;

    // Runs what was chosen, once the dialog has closed.
    void RunChoice();

    // The recent sessions offered for a kind, most recent first.
    static std::vector<std::string> RecentSessions(const std::string& kind);

private:
    void Choose(const std::string& kind, const std::string& sessionFile);

    std::unique_ptr<Ui::TStartTaskDlg> ui_;
    TTaskRunner runner_;
    std::string chosenKind_;
    std::string chosenFile_;
};

// Opens the start dialog, automatically at most once per run.
class TDialogFactory {
public:
    explicit TDialogFactory(TStartTaskDlg::TTaskRunner runner) : runner_(std::move(runner)) {}
    void ShowStartDialog(QWidget* parent);
    // Only when the start-dialog setting says to show it and it has not been
    // shown automatically in this run.
    void ShowStartDialogOnce(QWidget* parent);
    bool ShownOnce() const { return shown_; }

private:
    TStartTaskDlg::TTaskRunner runner_;
    bool shown_ = false;
};

}  // namespace tessaport
