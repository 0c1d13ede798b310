/*
 * Shows the core's batch-file logic (TLogonBatchFileCreateDlg) as a Qt window. The labels and the
 * three file fields come from that logic. The schedule controls are turned into a cron schedule
 * and described again each time they change. OK passes the three paths to the logic and opens the
 * batch file it writes. "Create && Schedule Task" first checks the schedule, then lets the logic
 * write the files and the crontab line through a TCrontab built from the stored command.
 * InstallBatchFileDialog registers the presenter the core calls. ShowBatchFileDialog sets the
 * shared presenter parent only for the length of one ShowBatchDialog call, so the window opens
 * over the caller's window.
 */
#include "workspace/batch/batch_file_dialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include "app/application.h"
#include "batch/batch_file_creator.h"
#include "batch/crontab_schedule.h"
#include "platform/error.h"
#include "platform/strings.h"
#include "ui_batch_file_dialog.h"
#include "workspace/qt_text.h"

namespace tessaport {

namespace {

// One viewer is shared by every dialog in the process, and SetFileViewer replaces it for all later
// OK clicks; the default hands the file to the desktop through a local-file URL.
TBatchFileDialog::TFileViewer& Viewer() {
    static TBatchFileDialog::TFileViewer viewer = [](const std::string& file) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(ToQt(file)));
    };
    return viewer;
}

// The window a dialog of the core opens over.
QPointer<QWidget>& PresenterParent() {
    // A QPointer becomes null when its widget is destroyed, so the presenter falls back to the
    // active window rather than using a deleted parent.
    static QPointer<QWidget> parent;
    return parent;
}

// "Description (*.ext)|*.ext" as Qt takes it: the description alone.
QString QtFilter(const char* filter) {
    // When there is no '|', find returns npos and substr keeps the whole text, so a filter without
    // a pattern part is passed through unchanged.
    const std::string text = filter;
    return ToQt(text.substr(0, text.find('|')));
}

// These values are compared with cbbScheduleDays' current index, so the combo's entries must stay
// in this order: every day, weekdays, month days.
enum TScheduleDays { sdEveryDay, sdWeekdays, sdMonthDays };

}  // namespace

// Moved into the shared static, so it affects dialogs that already exist as well as new ones.
void TBatchFileDialog::SetFileViewer(TFileViewer viewer) {
    Viewer() = std::move(viewer);
}

TBatchFileDialog::TBatchFileDialog(TLogonBatchFileCreateDlg& logic, QWidget* parent,
                                   std::vector<std::string> crontabCommand)
    : QDialog(parent),
      ui_(std::make_unique<Ui::TBatchFileDialog>()),
      logic_(logic),
      crontabCommand_(std::move(crontabCommand)) {
    ui_->setupUi(this);
    setWindowTitle(QString::fromLatin1(TLogonBatchFileCreateDlg::kCaption));
    ui_->lblSourceDB->setText(ToQt(logic_.SourceDBLabel()));
    ui_->lblSourceParams->setText(ToQt(logic_.SourceParamsLabel()));
    ui_->lblTargetDB->setText(ToQt(logic_.TargetDBLabel()));
    ui_->lblTargetParams->setText(ToQt(logic_.TargetParamsLabel()));
    // A label the logic left empty is hidden so it takes no room.
    for (QLabel* label : {ui_->lblSourceDB, ui_->lblSourceParams, ui_->lblTargetDB, ui_->lblTargetParams})
        label->setVisible(!label->text().isEmpty());
    // The connections group stays visible while either database label has text; it is hidden only
    // when both are empty.
    ui_->grpConnections->setVisible(!logic_.SourceDBLabel().empty() || !logic_.TargetDBLabel().empty());
    ui_->edtSessionFile->setText(ToQt(logic_.Options().SessionFile));
    ui_->edtLogFile->setText(ToQt(logic_.Options().LogFile));
    ui_->edtBatchFile->setText(ToQt(logic_.Options().BatchFile));

    connect(ui_->btnSessionFile, &QToolButton::clicked, this, [this] {
        // The session file is opened rather than saved, so the browser only accepts an existing
        // file and adds no suffix.
        Browse(ui_->edtSessionFile, false, tr("Session Files (*.uld *.ulq *.ula *.uls)"), {});
    });
    connect(ui_->btnLogFile, &QToolButton::clicked, this,
            [this] { Browse(ui_->edtLogFile, true, tr("Log Files (*.log)"), QStringLiteral("log")); });
    connect(ui_->btnBatchFile, &QToolButton::clicked, this, [this] {
        Browse(ui_->edtBatchFile, true, QtFilter(TLogonBatchFileCreateDlg::kBatchFileFilter),
               QString::fromLatin1(TLogonBatchFileCreateDlg::kBatchFileExtension));
    });
    // Every schedule control feeds ScheduleChanged, so the description under the controls always
    // matches what they show.
    connect(ui_->cbbScheduleDays, &QComboBox::currentIndexChanged, this, &TBatchFileDialog::ScheduleChanged);
    connect(ui_->tmeScheduleTime, &QTimeEdit::timeChanged, this, &TBatchFileDialog::ScheduleChanged);
    connect(ui_->edtMonthDays, &QLineEdit::textChanged, this, &TBatchFileDialog::ScheduleChanged);
    // Every checkbox inside the weekday panel is connected, whatever its name.
    for (QCheckBox* day : ui_->wdgWeekdays->findChildren<QCheckBox*>())
        connect(day, &QCheckBox::toggled, this, &TBatchFileDialog::ScheduleChanged);
    connect(ui_->btnOK, &QPushButton::clicked, this, &TBatchFileDialog::OkClicked);
    connect(ui_->btnSchedule, &QPushButton::clicked, this, &TBatchFileDialog::ScheduleClicked);
    connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Run once so the visible panels and the description match the controls' starting values
    // before any signal fires.
    ScheduleChanged();
}

TBatchFileDialog::~TBatchFileDialog() = default;

TCronSchedule TBatchFileDialog::Schedule() const {
    const QTime time = ui_->tmeScheduleTime->time();
    switch (ui_->cbbScheduleDays->currentIndex()) {
        // Each ticked box adds its index, for example Monday and Friday give {1, 5}.
        case sdWeekdays: {
            // Cron counts the days of the week from Sunday (0).
            const QCheckBox* days[] = {ui_->chkSunday,   ui_->chkMonday, ui_->chkTuesday, ui_->chkWednesday,
                                       ui_->chkThursday, ui_->chkFriday, ui_->chkSaturday};
            std::vector<int> chosen;
            for (int day = 0; day < 7; ++day)
                if (days[day]->isChecked()) chosen.push_back(day);
            // Without a day an "on weekdays" schedule could never run, so it is refused with a
            // message.
            if (chosen.empty()) throw TError("Please choose the days of the week to run on.");
            return TCronSchedule::OnWeekdays(time.hour(), time.minute(), std::move(chosen));
        }
        case sdMonthDays: {
            std::vector<int> chosen;
            // Commas, semicolons and whitespace all separate days, and empty pieces are dropped:
            // "1, 15;28" gives {1, 15, 28}.
            const QStringList parts =
                ui_->edtMonthDays->text().split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
            for (const QString& part : parts) {
                bool number = false;
                const int day = part.toInt(&number);
                // One piece that is not a number stops the parse, for example "1, x"; the range of
                // each day is not checked here but by the caller's Check.
                if (!number) throw TError("Please enter the days of the month as numbers, such as 1, 15.");
                chosen.push_back(day);
            }
            if (chosen.empty()) throw TError("Please enter the days of the month to run on, such as 1, 15.");
            return TCronSchedule::OnMonthDays(time.hour(), time.minute(), std::move(chosen));
        }
        // Any other index, including -1 when the combo has no selection, means every day.
        default:
            return TCronSchedule::EveryDay(time.hour(), time.minute());
    }
}

void TBatchFileDialog::ScheduleChanged() {
    const int days = ui_->cbbScheduleDays->currentIndex();
    // Only the panel for the chosen mode is shown.
    ui_->wdgWeekdays->setVisible(days == sdWeekdays);
    ui_->wdgMonthDays->setVisible(days == sdMonthDays);
    // A schedule that cannot be built or fails Check shows its message in place of the
    // description, so typing never opens a message box.
    try {
        const TCronSchedule schedule = Schedule();
        schedule.Check();
        ui_->lblScheduleWords->setText(ToQt(schedule.Describe()));
    } catch (const std::exception& error) {
        ui_->lblScheduleWords->setText(ToQt(error.what()));
    }
}

void TBatchFileDialog::Browse(QWidget* field, bool save, const QString& filter, const QString& suffix) {
    // Every caller passes a QLineEdit, which the cast relies on.
    auto* edit = static_cast<QLineEdit*>(field);
    QFileDialog dialog(this, QString(), edit->text(), filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
    // Cancel, or a dialog that returns no file, leaves the field as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edit->setText(dialog.selectedFiles().constFirst());
}

void TBatchFileDialog::Tell(const std::string& message) {
    QMessageBox::information(this, windowTitle(), ToQt(message));
}

void TBatchFileDialog::OkClicked() {
    try {
        // When Ok returns false the logic's message is shown and the dialog stays open for the
        // user to correct the fields.
        if (!logic_.Ok(FromQt(ui_->edtSessionFile->text()), FromQt(ui_->edtLogFile->text()),
                       FromQt(ui_->edtBatchFile->text()))) {
            Tell(logic_.Message());
            return;
        }
    } catch (const std::exception& error) {
        TApp::HandleException(error.what());
        return;
    }
    Tell(logic_.Message());
    // Opens the path stored in the logic's options after Ok, which can differ from the text typed
    // in the field.
    Viewer()(logic_.Options().BatchFile);
    accept();
}

void TBatchFileDialog::ScheduleClicked() {
    TCronSchedule schedule;
    try {
        // The schedule is built and checked before any file is written, so a bad schedule stops
        // the whole action and writes nothing.
        schedule = Schedule();
        schedule.Check();
    } catch (const std::exception& error) {
        Tell(error.what());
        return;
    }
    try {
        // Built from the command given at construction, so a different crontab program can be
        // supplied.
        TCrontab crontab(crontabCommand_);
        if (!logic_.CreateAndSchedule(FromQt(ui_->edtSessionFile->text()), FromQt(ui_->edtLogFile->text()),
                                      FromQt(ui_->edtBatchFile->text()), schedule, crontab)) {
            Tell(logic_.Message());
            return;
        }
    } catch (const std::exception& error) {
        TApp::HandleException(error.what());
        return;
    }
    Tell(logic_.Message() + "\nScheduled: " + schedule.Describe() + ".");
    accept();
}

void InstallBatchFileDialog() {
    // The presenter reports true only when the user accepted the dialog; Cancel and closing the
    // window report false.
    TLogonBatchFileCreateDlg::SetPresenter([](TLogonBatchFileCreateDlg& logic) {
        QWidget* parent = PresenterParent() ? PresenterParent().data() : QApplication::activeWindow();
        TBatchFileDialog dialog(logic, parent);
        return dialog.exec() == QDialog::Accepted;
    });
}

void ShowBatchFileDialog(TConvertApp& app, QWidget* parent) {
    TLogonBatchFileCreator* creator = app.GetBatchFileCreator();
    if (creator == nullptr) return;
    // Set only for the length of this call and then cleared, so a presenter call from elsewhere
    // opens over the active window.
    PresenterParent() = parent;
    creator->ShowBatchDialog();
    PresenterParent() = nullptr;
}

}  // namespace tessaport
