/*
 * Tracks whether the session differs from its file by comparing the options text as a session file
 * would hold it. ShowLoaded fills the pages, copies them back and records that text. CanClose
 * copies the pages again and asks the manager about saving only when the text or the file name has
 * changed. CanClose and SaveSession both validate before the save dialog.
 */
#include "wizard/framework/session_save_load_agent.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <stdlib.h>
#include <unistd.h>

#include "log/log.h"
#include "platform/error.h"
#include "session/convert_session.h"
#include "wizard/framework/data_convert_controller.h"
#include "wizard/session_manager.h"

namespace tessaport {

bool TConvertSessionSaveLoadAgent::CanClose() {
    if (session_ == nullptr) return true;
    try {
        // The pages go in first, so the comparison and any save see what the user sees now.
        mapper_.SaveAll();
        if (UnchangedSinceLoad()) return true;
        // Only Save falls through to validation and the save dialog.
        switch (manager_.QueryNeedSave(*session_)) {
            case TSessionManager::TSaveAnswer::Discard:
                return true;
            case TSessionManager::TSaveAnswer::Cancel:
                return false;
            case TSessionManager::TSaveAnswer::Save:
                break;
        }
        if (!mapper_.ValidateAll()) return false;
        // A save dialog left without saving keeps the wizard open.
        return manager_.SaveSessionAs(*session_);
    } catch (const std::exception& error) {
        // Nothing may keep the user from leaving the wizard.
        TLog::GetGlobalLogger().Error(std::string("TConvertSessionSaveLoadAgent.CanClose: ") + error.what());
    }
    // Reached only after a logged failure, so a failing session never blocks closing.
    return true;
}

bool TConvertSessionSaveLoadAgent::SaveSession() {
    // Validation comes before the copy, so values that fail validation are not written into the
    // session.
    if (session_ == nullptr || !mapper_.ValidateAll()) return false;
    mapper_.SaveAll();
    return manager_.SaveSessionAs(*session_);
}

void TConvertSessionSaveLoadAgent::LoadSession(const std::string& fileName) {
    if (session_ == nullptr) throw TError("No session to load " + fileName + " into");
    ShowLoaded(*session_->LoadedCopy(fileName), fileName);
}

std::unique_ptr<TConvertSession> TConvertSessionSaveLoadAgent::ReadSession(const std::string& fileName) const {
    if (session_ == nullptr) throw TError("No session to load " + fileName + " into");
    return session_->LoadedCopy(fileName);
}

void TConvertSessionSaveLoadAgent::ShowLoaded(TConvertSession& loaded, const std::string& fileName) {
    session_->TakeLoaded(loaded, fileName);
    if (OnOptionsReplaced) OnOptionsReplaced();
    mapper_.LoadAll();
    // Cleared first: if the write-back or OptionsText throws, loadedFile_ stays empty and the
    // session counts as changed.
    loadedFile_.clear();
    // Saving right after loading takes in the values the pages fill in for keys the file lacks, so
    // those values do not count as a user change.
    mapper_.SaveAll();
    loadedText_ = OptionsText();
    loadedFile_ = fileName;
}

bool TConvertSessionSaveLoadAgent::UnchangedSinceLoad() const {
    // An empty loadedFile_ means nothing was loaded, or the load did not finish. A save under
    // another file name also counts as changed.
    return !loadedFile_.empty() && session_->FileName() == loadedFile_ && OptionsText() == loadedText_;
}

// The options as a session file holds them. The file is made by mkstemp
// (a new name, readable by this user only), never a guessable name in the
// shared temporary folder.
std::string TConvertSessionSaveLoadAgent::OptionsText() const {
    std::string name = (std::filesystem::temp_directory_path() / "tessaport-options-XXXXXX").string();
    // mkstemp rewrites the XXXXXX in place, so a writable string buffer is passed. The descriptor
    // is closed because the session writes by file name.
    const int fd = mkstemp(name.data());
    if (fd < 0) throw TError("Can not create a temporary file in " + std::filesystem::temp_directory_path().string());
    close(fd);
    std::string text;
    try {
        session_->WriteOptions(name);
        std::ostringstream read;
        read << std::ifstream(name, std::ios::binary).rdbuf();
        text = read.str();
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(name, ignored);
        throw;
    }
    std::error_code ignored;
    std::filesystem::remove(name, ignored);
    return text;
}

}  // namespace tessaport
