#pragma once

#include <memory>
#include <string>

class QWidget;
class QsciScintilla;

namespace tessaport {

class TSqlMruList;

// The file behind an SQL window's editor: opening and saving it, the offer
// to save changed SQL on closing, and the list of recent SQL files.
class TSqlFileKeeper {
public:
    TSqlFileKeeper(QWidget& window, QsciScintilla& editor);
    ~TSqlFileKeeper();
    TSqlFileKeeper(const TSqlFileKeeper&) = delete;
    TSqlFileKeeper& operator=(const TSqlFileKeeper&) = delete;

    // Puts the text in the editor as the program's, not the user's.
    void SetText(const std::string& text);
    void Load(const std::string& path);
    // The open dialog, then Load; the file joins the recent list.
    void LoadChosen();
    // The save dialog, then Save, with a message when saved.
    void SaveChosen();
    // Offers to save SQL the user changed; false when the user cancels or
    // the save does not happen.
    bool AskToSave();

private:
    // Writes the editor's text; false (the user told why) when it cannot.
    bool Save(const std::string& path);

    QWidget& window_;
    QsciScintilla& editor_;
    std::unique_ptr<TSqlMruList> mruList_;
    // The file the SQL was loaded from or last saved to.
    std::string filePath_;
};

// The open or save dialog for SQL files; empty when cancelled.
std::string ChooseSqlFile(QWidget* parent, bool forSaving);

}  // namespace tessaport
