/*
 * Ties an SQL window's editor to a file on disk. Loading and saving move the editor's whole text
 * as raw bytes, and filePath_ remembers the last file so that AskToSave can save without a dialog.
 * Saves and dialog-chosen loads add the path to the recent-files list. The editor's modified flag
 * is cleared whenever text is loaded or saved, and AskToSave goes by that flag.
 */
#include "workspace/sql/sql_file_keeper.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>

#include <Qsci/qsciscintilla.h>

#include <fstream>
#include <sstream>

#include "workspace/qt_text.h"
#include "workspace/sql/sql_mru_list.h"

namespace tessaport {

TSqlFileKeeper::TSqlFileKeeper(QWidget& window, QsciScintilla& editor)
    : window_(window), editor_(editor), mruList_(std::make_unique<TSqlMruList>()) {}

TSqlFileKeeper::~TSqlFileKeeper() = default;

void TSqlFileKeeper::SetText(const std::string& text) {
    editor_.setText(ToQt(text));
    // Text put in by the program (a file, a table's query) is not the user's.
    editor_.setModified(false);
}

void TSqlFileKeeper::Load(const std::string& path) {
    // Read in binary mode, with no line-ending conversion; Load alone does not touch the recent
    // list.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    SetText(text.str());
    filePath_ = path;
}

void TSqlFileKeeper::LoadChosen() {
    const std::string path = ChooseSqlFile(&window_, false);
    if (path.empty()) return;
    Load(path);
    mruList_->AddFile(path);
}

void TSqlFileKeeper::SaveChosen() {
    // An empty editor offers nothing to save.
    if (editor_.text().isEmpty()) return;
    const std::string path = ChooseSqlFile(&window_, true);
    if (path.empty() || !Save(path)) return;
    QMessageBox::information(&window_, QObject::tr("Tessaport"), ToQt("Sql File \"" + path + "\" Saved"));
}

bool TSqlFileKeeper::AskToSave() {
    // Unchanged or blank text closes without asking.
    if (!editor_.isModified() || editor_.text().trimmed().isEmpty()) return true;
    // The parent's title names the tab the form sits in; a form in its own window uses its own
    // title.
    const QString caption =
        window_.parentWidget() != nullptr ? window_.parentWidget()->windowTitle() : window_.windowTitle();
    const auto answer = QMessageBox::question(&window_, QObject::tr("Tessaport"),
                                              QObject::tr("Save the changed SQL of \"%1\"?").arg(caption),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                              QMessageBox::Yes);
    // Escape counts as Cancel.
    if (answer == QMessageBox::Cancel || answer == QMessageBox::Escape) return false;
    if (answer == QMessageBox::Yes) {
        // A file loaded or saved before is overwritten without a dialog; otherwise the save dialog
        // asks for a path.
        const std::string path = filePath_.empty() ? ChooseSqlFile(&window_, true) : filePath_;
        if (path.empty() || !Save(path)) return false;
    }
    // Answering No also clears the flag, so a second close does not ask again.
    editor_.setModified(false);
    return true;
}

bool TSqlFileKeeper::Save(const std::string& path) {
    {
        // The stream is scoped so it is closed before the recent list and the path are updated.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << FromQt(editor_.text());
        if (!file) {
            QMessageBox::critical(&window_, QObject::tr("Tessaport"), ToQt("Cannot write " + path));
            return false;
        }
    }
    mruList_->AddFile(path);
    filePath_ = path;
    editor_.setModified(false);
    return true;
}

// Cancelling or selecting nothing returns an empty string, which the callers here treat as no
// file; the default suffix adds .sql to a name typed without one.
std::string ChooseSqlFile(QWidget* parent, bool forSaving) {
    QFileDialog dialog(parent);
    dialog.setObjectName(forSaving ? "dlgSaveSql" : "dlgOpenSql");
    if (forSaving)
        dialog.setAcceptMode(QFileDialog::AcceptSave);
    else
        dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("sql");
    dialog.setNameFilter(QStringLiteral("Sql file (*.sql)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return FromQt(dialog.selectedFiles().first());
}

}  // namespace tessaport
