#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace Ui {
class TBatchFileDialog;
}

namespace tessaport {

class TConvertApp;
class TLogonBatchFileCreateDlg;
struct TCronSchedule;

// "Create Batch File": the window of the core's batch-file dialog, with the
// schedule its "Create && Schedule Task" writes into the user's crontab.
class TBatchFileDialog : public QDialog {
    Q_OBJECT
public:
    // Opens a batch file just made; the desktop's handler of the file unless
    // set.
    using TFileViewer = std::function<void(const std::string& file)>;
    static void SetFileViewer(TFileViewer viewer);

    // crontabCommand: the crontab program and any leading arguments.
    TBatchFileDialog(TLogonBatchFileCreateDlg& logic, QWidget* parent = nullptr,
                     std::vector<std::string> crontabCommand = {"crontab"});
    ~TBatchFileDialog() override;

    // The schedule the controls describe; fails with a message when days
    // are asked for but none are given.
    TCronSchedule Schedule() const;

    // "OK": checks, writes the batch file, says so and opens it.
    void OkClicked();
    // "Create && Schedule Task": the same checks and files, then the crontab
    // line for the schedule.
    void ScheduleClicked();

private:
    void Tell(const std::string& message);
    void ScheduleChanged();
    void Browse(QWidget* field, bool save, const QString& filter, const QString& suffix);

    std::unique_ptr<Ui::TBatchFileDialog> ui_;
    TLogonBatchFileCreateDlg& logic_;
    std::vector<std::string> crontabCommand_;
};

// Makes the core's Create Batch File dialog show as a window.
void InstallBatchFileDialog();
// Tools > Create Batch File: the dialog of the application's batch-file
// creator, with empty fields.
void ShowBatchFileDialog(TConvertApp& app, QWidget* parent);

}  // namespace tessaport
