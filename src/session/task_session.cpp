/*
 * Keeps a session's file name, kind setting and recent-file list. IsModified reloads the named
 * file into an empty copy from CreateEmptyCopy and compares the two with Equals; a session with no
 * file, or a file that cannot be read, counts as modified.
 */
#include "session/task_session.h"

#include "log/log.h"
#include "session/session_file.h"

namespace tessaport {

TTaskSession::TTaskSession() : recentFiles_(std::make_unique<TRecentFileList>("")) {}

TTaskSession::~TTaskSession() = default;

void TTaskSession::ApplyFileSetting(const TSessionFileSetting& setting) {
    setting_ = setting;
    // A fresh list under the new key replaces the old one, and names added before this call are
    // not carried over.
    recentFiles_ = std::make_unique<TRecentFileList>(setting.recentListKey);
}

std::string TTaskSession::GetSection() const {
    return setting_.section.empty() ? std::string("Convert") : setting_.section;
}

void TTaskSession::SaveToFile(const std::string& fileName) {
    fileName_ = fileName;
    BackupSessionFile(fileName);  // a failed backup is ignored
    recentFiles_->Add(fileName);
}

void TTaskSession::LoadFromFile(const std::string& fileName) {
    fileName_ = fileName;
    recentFiles_->Add(fileName);
}

bool TTaskSession::IsModified() const {
    if (fileName_.empty()) return true;
    const std::unique_ptr<TTaskSession> copy = CreateEmptyCopy();
    try {
        copy->LoadOptions(fileName_);
    } catch (const std::exception& error) {
        TLog::GetGlobalLogger().Debug("TTaskSession.IsModified: " + std::string(error.what()));
        return true;
    }
    return !copy->Equals(*this);
}

std::string TTaskSession::GetCaption() const {
    return fileName_.empty() ? GetDescription() : fileName_;
}

}  // namespace tessaport
