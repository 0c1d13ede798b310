/*
 * Decides whether a session must be saved and shows the save dialog. QueryNeedSave skips blank
 * sessions and compares the session with its file, through ReadDatabases when the wizard sets it
 * and on the calling thread otherwise. It asks Yes/No/Cancel only when the two differ.
 * SaveSessionAs runs TSessionSaveDlg and, for the batch outcome, passes the saved file name to the
 * batch file creator. Both methods parent their dialogs on the set window, else on the active one.
 */
#include "wizard/session_manager.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>
#include <filesystem>
#include <string>

#include "batch/batch_file_creator.h"
#include "log/log.h"
#include "session/task_session.h"
#include "wizard/session_save_dlg.h"
#include "workspace/qt_text.h"

namespace tessaport {

QWidget* TSessionManager::Parent() const {
    return parent_ != nullptr ? parent_ : QApplication::activeWindow();
}

// A blank session is discarded without any comparison or question.
TSessionManager::TSaveAnswer TSessionManager::QueryNeedSave(TTaskSession& session) {
    if (session.IsBlank()) return TSaveAnswer::Discard;
    // A comparison that could not be made (stopped, the database busy)
    // leaves the session changed: the user is asked rather than the changes
    // lost.
    bool modified = true;
    try {
        const auto compare = [&session, &modified] { modified = session.IsModified(); };
        if (ReadDatabases)
            ReadDatabases(compare);
        else
            compare();
    } catch (const std::exception& error) {
        TLog::GetGlobalLogger().Debug(std::string("TSessionManager.QueryNeedSave: ") + error.what());
    }
    if (!modified) return TSaveAnswer::Discard;
    const QString text = ToQt("Save changed session now?\n" + session.GetCaption());
    // Yes is the default button, so pressing Enter saves.
    switch (QMessageBox::question(Parent(), QStringLiteral("Tessaport"), text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
        case QMessageBox::Yes:
            return TSaveAnswer::Save;
        case QMessageBox::No:
            return TSaveAnswer::Discard;
        // Any answer other than Yes or No, Cancel included, keeps the user where they are.
        default:
            return TSaveAnswer::Cancel;
    }
}

bool TSessionManager::SaveSessionAs(TTaskSession& session) {
    TSessionSaveDlg dialog(session, Parent());
    dialog.exec();
    // The batch dialog opens only after a real save and only when a creator was given.
    if (dialog.Outcome() == TSessionSaveDlg::TOutcome::SavedForBatch && creator_ != nullptr)
        creator_->ShowBatchDialogFor(session.FileName());
    std::error_code error;
    // The result rests on the file on disk, not on the dialog's outcome: a cancelled dialog still
    // returns true when the session already had an existing file. The error_code form of exists
    // does not throw, and an error reads as false.
    return !session.FileName().empty() && std::filesystem::exists(session.FileName(), error);
}

}  // namespace tessaport
