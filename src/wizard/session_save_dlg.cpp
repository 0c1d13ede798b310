/*
 * Lets the user choose the file a session is saved in, then saves it. OK and "Save && Make Batch
 * File" both go through Save. Save first has CheckFileName complete the typed name (the product
 * folder under Documents for a bare name, the default extension when there is none) and test that
 * a missing file can be created, and only then calls the session's SaveToFile. Only a save that
 * succeeds records the outcome and accepts the dialog. Every refusal shows a message and puts the
 * focus back on the name box. Browse offers a Qt save dialog built from the session's filter.
 */
#include "wizard/session_save_dlg.h"

#include <QFileDialog>
#include <QMessageBox>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

#include "platform/strings.h"
#include "platform/user_folders.h"
#include "session/task_session.h"
#include "ui_session_save_dlg.h"
#include "workspace/qt_text.h"

namespace tessaport {

namespace {

// "Description(*.ext)|*.ext" as Qt takes it: the description, which ends
// with its patterns in brackets.
QString QtFilter(const std::string& filter) {
    // Example: "Session (*.ses)|*.ses" keeps "Session (*.ses)", "Session|*.ses" becomes "Session
    // (*.ses)", and a text without a bar is passed on as it stands.
    const size_t bar = filter.find('|');
    if (bar == std::string::npos) return ToQt(filter);
    const std::string description = filter.substr(0, bar);
    if (description.find('(') != std::string::npos) return ToQt(description);
    return ToQt(description + " (" + filter.substr(bar + 1) + ")");
}

}  // namespace

TSessionSaveDlg::TSessionSaveDlg(TTaskSession& session, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TSessionSaveDlg>()), session_(session) {
    ui_->setupUi(this);
    // Line breaks in the caption become two spaces, so the label stays on one line.
    ui_->lblSession->setText(ToQt("Save Session (" + ReplaceAll(session.GetCaption(), "\r\n", "  ") + ")"));
    ui_->edtFileName->setText(ToQt(session.FileName()));
    // A name without a folder goes here; the box says so.
    const QString folder = ToQt(DocumentsFolder() + "/" + kProductFolderName + "/");
    ui_->edtFileName->setPlaceholderText(folder);
    ui_->edtFileName->setToolTip(tr("A name without a folder is saved in %1").arg(folder));
    connect(ui_->btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(ui_->btnSaveBatch, &QPushButton::clicked, this, [this] { btnSaveAndBatchClick(); });
    connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->btnBrowse, &QToolButton::clicked, this, [this] { Browse(); });
}

TSessionSaveDlg::~TSessionSaveDlg() = default;

void TSessionSaveDlg::btnOKClick() {
    Save(TOutcome::Saved);
}

void TSessionSaveDlg::btnSaveAndBatchClick() {
    Save(TOutcome::SavedForBatch);
}

void TSessionSaveDlg::Save(TOutcome outcome) {
    if (!CheckFileName()) return;
    try {
        // This reads the box, which CheckFileName has just rewritten with the completed name, so
        // the completed name is the one saved.
        session_.SaveToFile(FromQt(ui_->edtFileName->text()));
    } catch (const std::exception& error) {
        Refuse(error.what());
        return;
    }
    // The outcome is set only here. A failed save leaves the dialog open with Cancelled, which is
    // also what closing it reports.
    outcome_ = outcome;
    accept();
}

void TSessionSaveDlg::Refuse(const std::string& message) {
    QMessageBox::information(this, windowTitle(), ToQt(message));
    ui_->edtFileName->setFocus();
}

bool TSessionSaveDlg::CheckFileName() {
    std::string name = Trim(FromQt(ui_->edtFileName->text()));
    if (name.empty()) {
        Refuse("Please choose or enter a session file.");
        return false;
    }
    std::filesystem::path path(name);
    if (!path.has_parent_path()) {
        const std::string folder = DocumentsFolder() + "/" + kProductFolderName;
        // The documents folder itself may be missing on a new account.
        MakeUserFolder(folder);
        // Only a bare name is moved and has its spaces changed: "my session" becomes
        // <Documents>/<product folder>/my_session.
        path = std::filesystem::path(folder) / ReplaceAll(name, " ", "_");
    }
    // "my_session" gains "." plus the default extension. A name that already has an extension
    // keeps it, and an empty default adds nothing, so no bare trailing dot appears.
    if (!path.has_extension() && !session_.GetDefaultExtension().empty())
        path += "." + session_.GetDefaultExtension();
    name = path.string();
    // The box shows the trimmed, completed name. Save reads it back from here, so this write is
    // what makes the completion take effect.
    ui_->edtFileName->setText(ToQt(name));
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        // Only whether the file can be made is tried here: a placeholder
        // left for the save would be backed up by it as a stray ".bak".
        std::FILE* file = std::fopen(name.c_str(), "wb");
        // Writing two bytes proves the file can be written, not just opened.
        if (file == nullptr || std::fputs("\r\n", file) < 0) {
            // The reason is read before fclose, which could change errno.
            const std::string reason = std::strerror(errno);
            if (file != nullptr) std::fclose(file);
            Refuse("Can not create Session file \"" + name + "\": " + reason + ", please select another file.");
            return false;
        }
        std::fclose(file);
        // A failure to remove the test file is ignored, because the error_code overload does not
        // throw.
        std::filesystem::remove(path, error);
    }
    return true;
}

void TSessionSaveDlg::Browse() {
    // The file dialog starts from whatever name is currently in the box.
    QFileDialog dialog(this, windowTitle(), ui_->edtFileName->text());
    dialog.setObjectName("dlgSaveSession");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QtFilter(session_.GetFilter()));
    // The default suffix is appended when the name typed in the file dialog has none.
    dialog.setDefaultSuffix(ToQt(session_.GetDefaultExtension()));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        ui_->edtFileName->setText(dialog.selectedFiles().first());
}

}  // namespace tessaport
