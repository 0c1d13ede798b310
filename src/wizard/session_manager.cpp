#include "wizard/session_manager.h"

#include <QApplication>
#include <QMessageBox>

#include <filesystem>

#include "batch/batch_file_creator.h"
#include "session/task_session.h"
#include "wizard/session_save_dlg.h"
#include "workspace/qt_text.h"

namespace tessaport {

QWidget* TSessionManager::Parent() const {
    return parent_ != nullptr ? parent_ : QApplication::activeWindow();
}

TSessionManager::TSaveAnswer TSessionManager::QueryNeedSave(TTaskSession& session) {
    if (session.IsBlank() || !session.IsModified()) return TSaveAnswer::Discard;
    const QString text = ToQt("Save changed session now?\n" + session.GetCaption());
    switch (QMessageBox::question(Parent(), QStringLiteral("Tessaport"), text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
        case QMessageBox::Yes:
            return TSaveAnswer::Save;
        case QMessageBox::No:
            return TSaveAnswer::Discard;
        default:
            return TSaveAnswer::Cancel;
    }
}

bool TSessionManager::SaveSessionAs(TTaskSession& session) {
    TSessionSaveDlg dialog(session, Parent());
    dialog.exec();
    if (dialog.Outcome() == TSessionSaveDlg::TOutcome::SavedForBatch && creator_ != nullptr)
        creator_->ShowBatchDialogFor(session.FileName());
    std::error_code error;
    return !session.FileName().empty() && std::filesystem::exists(session.FileName(), error);
}

}  // namespace tessaport
