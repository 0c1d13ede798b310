#pragma once

#include <functional>

class QWidget;

namespace tessaport {

class TBatchFileCreator;
class TTaskSession;

// Asks to save changed sessions and saves them through the save dialog;
// "Save && Make Batch File" then opens the Create Batch File dialog for the
// session file just saved.
class TSessionManager {
public:
    // creator: may be null (no batch files then); not owned.
    explicit TSessionManager(TBatchFileCreator* creator) : creator_(creator) {}
    virtual ~TSessionManager() = default;

    enum class TSaveAnswer { Save, Discard, Cancel };
    // Save when the session holds something, differs from its file, and
    // the user wants it saved now; Cancel when the user wants to stay;
    // Discard otherwise.
    virtual TSaveAnswer QueryNeedSave(TTaskSession& session);
    // The save dialog; true when the session file exists afterwards.
    virtual bool SaveSessionAs(TTaskSession& session);

    // The window the manager's dialogs belong to; the active window when
    // none is set.
    void SetParentWindow(QWidget* parent) { parent_ = parent; }

    // Whether a session differs from its file is found by reading the file
    // again, which reads the databases (each source item's sample): the
    // wizard has that done off the window's thread. Runs the read here
    // when not set.
    std::function<void(const std::function<void()>& read)> ReadDatabases;

private:
    QWidget* Parent() const;

    TBatchFileCreator* creator_;
    QWidget* parent_ = nullptr;
};

}  // namespace tessaport
