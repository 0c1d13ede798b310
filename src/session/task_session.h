#pragma once

#include <memory>
#include <string>

#include "platform/object.h"
#include "session/recent_file_list.h"
#include "session/session_file_setting.h"

namespace tessaport {

// A session that lives in a session file: its file name, the kind's file
// setting and the recent-file list of its kind.
class TTaskSession : public TObject {
public:
    TTaskSession();
    ~TTaskSession() override;
    TTaskSession(const TTaskSession&) = delete;
    TTaskSession& operator=(const TTaskSession&) = delete;

    // ---- virtual operations, in slot order
    // Remembers the file name, keeps the old file as ".bak", adds the name
    // to the recent files.
    virtual void SaveToFile(const std::string& fileName);
    // Remembers the file name and adds it to the recent files.
    virtual void LoadFromFile(const std::string& fileName);
    virtual bool Equals(const TTaskSession& other) const = 0;
    // Writes the options alone: no backup, no recent-file entry.
    virtual void WriteOptions(const std::string& fileName) = 0;
    virtual bool IsBlank() const = 0;
    virtual std::unique_ptr<TTaskSession> CreateEmptyCopy() const = 0;
    virtual std::string GetDescription() const = 0;

    // Recent-list key, filter, default extension and section of the kind.
    void ApplyFileSetting(const TSessionFileSetting& setting);
    const TSessionFileSetting& FileSetting() const { return setting_; }
    // True when there is no file, or the file holds other settings than the
    // session (a file that cannot be read counts as different).
    bool IsModified() const;
    // The file name, else the description.
    std::string GetCaption() const;

    const std::string& FileName() const { return fileName_; }
    const std::string& GetFilter() const { return setting_.filter; }
    const std::string& GetDefaultExtension() const { return setting_.defaultExtension; }
    // The section of the options; "Convert" when the setting has none.
    std::string GetSection() const;
    TRecentFileList& RecentFiles() { return *recentFiles_; }

protected:
    // Loads the options of the file into this session, which must not be in
    // use elsewhere yet (a copy or a session being opened).
    virtual void LoadOptions(const std::string& fileName) = 0;
    void SetFileName(const std::string& fileName) { fileName_ = fileName; }

private:
    std::unique_ptr<TRecentFileList> recentFiles_;
    TSessionFileSetting setting_;
    std::string fileName_;
};

}  // namespace tessaport
