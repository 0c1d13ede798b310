#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tessaport {

class TConvertSession;
class TConvertSessionFormMapper;
class TSessionManager;

// Saves the wizard's session from its pages and loads a session file onto
// them. Holds neither the session nor the mapper.
class TConvertSessionSaveLoadAgent {
public:
    TConvertSessionSaveLoadAgent(TConvertSessionFormMapper& mapper, TSessionManager& manager)
        : mapper_(mapper), manager_(manager) {}

    void SetSession(TConvertSession* session) { session_ = session; }

    // May the wizard close? The pages' values go into the session; a
    // changed session is offered for saving. False when the user cancels,
    // or wants to save and the pages do not validate or the save dialog is
    // left without saving.
    bool CanClose();
    // Validates the pages, copies them into the session and shows the save
    // dialog; true when the session file exists afterwards.
    bool SaveSession();
    // Loads the file into the session, then shows its values on the pages.
    void LoadSession(const std::string& fileName);
    // The same in two steps: a new session read from the file, which reads
    // the databases and touches neither the session nor the pages (so it
    // may run on a worker), then, on the window's thread, the session
    // becomes it and the pages show it.
    std::unique_ptr<TConvertSession> ReadSession(const std::string& fileName) const;
    void ShowLoaded(TConvertSession& loaded, const std::string& fileName);

    // Loading replaces the session's options objects: whoever holds them
    // must take the new ones before the pages are filled.
    std::function<void()> OnOptionsReplaced;

private:
    // The session's options as a session file holds them.
    std::string OptionsText() const;
    // True while the session holds what the pages made of the loaded file.
    bool UnchangedSinceLoad() const;

    TConvertSessionFormMapper& mapper_;
    TSessionManager& manager_;
    TConvertSession* session_ = nullptr;
    // The loaded file and its options as the pages showed them; a file
    // without some keys differs from it only in what the pages fill in.
    std::string loadedFile_;
    std::string loadedText_;
};

}  // namespace tessaport
