#pragma once

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "batch/crontab_schedule.h"

class QProcess;

namespace Ui {
class TScheduledTasksForm;
}

namespace tessaport {

// "Scheduled Tasks": the program's crontab lines with their schedules in
// words, with Remove and Run Now.
class TScheduledTasksForm : public QDialog {
    Q_OBJECT
public:
    // crontabCommand: the crontab program and any leading arguments.
    explicit TScheduledTasksForm(QWidget* parent = nullptr, std::vector<std::string> crontabCommand = {"crontab"});
    ~TScheduledTasksForm() override;

    // Reads the crontab again; a crontab that cannot be read is said in the
    // status line.
    void Refresh();
    const std::vector<TCronEntry>& Entries() const { return entries_; }
    // Removes the selected line from the crontab.
    void RemoveSelected();
    // Starts the selected batch file now, in its own folder; the process
    // (owned by the form) or null when nothing is selected.
    QProcess* RunSelected();

private:
    const TCronEntry* Selected() const;
    void SelectionChanged();

    std::unique_ptr<Ui::TScheduledTasksForm> ui_;
    TCrontab crontab_;
    std::vector<TCronEntry> entries_;
};

}  // namespace tessaport
