/*
 * Lists the entries TCrontab reads from the crontab, with each schedule in words and its batch
 * file, and offers Remove and Run Now on the selected entry. Refresh rebuilds entries_ and the
 * tree together, so that a row's index is the index of its entry; Selected relies on this. Remove
 * asks first, then removes the entry by batch file and schedule and reads the crontab again. Run
 * starts the batch file as a process owned by the application and reports its outcome in the
 * status line. Refresh runs at construction, so the list is filled as soon as the window exists.
 */
#include "workspace/batch/scheduled_tasks_form.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>

#include "ui_scheduled_tasks_form.h"
#include "workspace/qt_text.h"

namespace tessaport {

TScheduledTasksForm::TScheduledTasksForm(QWidget* parent, std::vector<std::string> crontabCommand)
    : QDialog(parent), ui_(std::make_unique<Ui::TScheduledTasksForm>()), crontab_(std::move(crontabCommand)) {
    ui_->setupUi(this);
    ui_->lvTasks->header()->setStretchLastSection(true);
    connect(ui_->lvTasks, &QTreeWidget::itemSelectionChanged, this, &TScheduledTasksForm::SelectionChanged);
    connect(ui_->btnRefresh, &QPushButton::clicked, this, &TScheduledTasksForm::Refresh);
    connect(ui_->btnRemove, &QPushButton::clicked, this, &TScheduledTasksForm::RemoveSelected);
    connect(ui_->btnRunNow, &QPushButton::clicked, this, &TScheduledTasksForm::RunSelected);
    connect(ui_->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    Refresh();
}

TScheduledTasksForm::~TScheduledTasksForm() = default;

void TScheduledTasksForm::Refresh() {
    // Both are cleared first, so if List throws, the list stays empty instead of keeping stale
    // rows.
    ui_->lvTasks->clear();
    entries_.clear();
    try {
        entries_ = crontab_.List();
        // The status line is empty when entries are listed and holds a message when there are
        // none.
        ui_->lblStatus->setText(entries_.empty() ? tr("No batch file is scheduled.") : QString());
    } catch (const std::exception& error) {
        ui_->lblStatus->setText(ToQt(error.what()));
    }
    // Rows are added in the order of entries_, which keeps row index equal to entry index.
    for (const TCronEntry& entry : entries_) {
        auto* item = new QTreeWidgetItem(ui_->lvTasks);
        item->setText(0, ToQt(entry.schedule.Describe()));
        item->setText(1, ToQt(entry.batchFile));
        // The tooltip carries the crontab line itself, in addition to the words in column 0.
        item->setToolTip(1, ToQt(entry.line));
    }
    ui_->lvTasks->resizeColumnToContents(0);
    if (!entries_.empty()) ui_->lvTasks->setCurrentItem(ui_->lvTasks->topLevelItem(0));
    // Called directly so Remove and Run Now are disabled when no row is current, since an empty
    // list emits no selection signal.
    SelectionChanged();
}

const TCronEntry* TScheduledTasksForm::Selected() const {
    const QTreeWidgetItem* item = ui_->lvTasks->currentItem();
    // A missing item gives row -1, and the bounds check turns it, or any row beyond entries_, into
    // null.
    const int row = item == nullptr ? -1 : ui_->lvTasks->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
    return row >= 0 && row < static_cast<int>(entries_.size()) ? &entries_[static_cast<size_t>(row)] : nullptr;
}

void TScheduledTasksForm::SelectionChanged() {
    const bool any = Selected() != nullptr;
    ui_->btnRemove->setEnabled(any);
    ui_->btnRunNow->setEnabled(any);
}

void TScheduledTasksForm::RemoveSelected() {
    const TCronEntry* entry = Selected();
    if (entry == nullptr) return;
    const QTreeWidgetItem* item = ui_->lvTasks->currentItem();
    // The schedule words from column 0 go into the question, so the user can tell apart entries
    // that share a batch file.
    const QString when = item != nullptr ? item->text(0) : QString();
    const QString question =
        tr("Remove the scheduled task \"%1\" (%2)?").arg(ToQt(entry->batchFile), when);
    if (QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
        QMessageBox::Yes)
        return;
    try {
        // Removal is by batch file and schedule together, so another line for the same file with a
        // different schedule is kept.
        crontab_.Remove(entry->batchFile, entry->schedule);
    } catch (const std::exception& error) {
        QMessageBox::warning(this, windowTitle(), ToQt(error.what()));
    }
    // Refresh runs even after a failure, so the list shows the crontab as it is now.
    Refresh();
}

QProcess* TScheduledTasksForm::RunSelected() {
    const TCronEntry* entry = Selected();
    if (entry == nullptr) return nullptr;
    // Owned by the application, so a run goes on when the window closes.
    auto* process = new QProcess(qApp);
    const QString file = ToQt(entry->batchFile);
    // The batch file runs in its own folder, so relative paths inside it resolve there.
    process->setWorkingDirectory(QFileInfo(file).absolutePath());
    process->setProgram(file);
    connect(process, &QProcess::errorOccurred, this, [this, process, file](QProcess::ProcessError error) {
        // Only a failure to start is shown; other process errors leave the status line alone.
        if (error == QProcess::FailedToStart)
            ui_->lblStatus->setText(tr("Can not run %1: %2").arg(file, process->errorString()));
    });
    // Deletion is queued through the event loop when the process finishes, rather than done inside
    // the signal.
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // With the form as context, this update is dropped if the form is gone when the process ends,
    // while the process itself runs on.
    connect(process, &QProcess::finished, this, [this, file](int exitCode) {
        ui_->lblStatus->setText(tr("%1 finished with exit code %2.").arg(file).arg(exitCode));
    });
    process->start();
    ui_->lblStatus->setText(tr("Running %1 ...").arg(file));
    return process;
}

}  // namespace tessaport
