#pragma once

#include <memory>
#include <string>

#include "platform/ini_file.h"

namespace tessaport {

// Session files are profile files whose values are cut at
// TIniFile::kSessionValueLimit characters when read. They may hold stored
// passwords in their logon sections, so a new one is readable by its owner
// only.

// Creates the file empty with mode 0600 when it does not exist (its folder
// must exist); an existing file is left as it is.
void EnsureSessionFile(const std::string& fileName);

// One batched write of a session file. The changes go to a private copy of
// the file in the same folder, which Commit renames over the file; a new
// file gets mode 0600, an existing one keeps its mode. When the writer goes
// without Commit (an error on the way), the copy is removed and the file
// keeps what it held.
class TSessionFileWriter {
public:
    explicit TSessionFileWriter(const std::string& fileName);
    ~TSessionFileWriter();
    TSessionFileWriter(const TSessionFileWriter&) = delete;
    TSessionFileWriter& operator=(const TSessionFileWriter&) = delete;

    TIniFile& File() { return *file_; }
    void Commit();

private:
    std::string fileName_;
    std::string tempName_;
    std::unique_ptr<TIniFile> file_;
    bool committed_ = false;
};

// Copies the file to the file name followed by ".bak", replacing an older
// backup; true when the copy was made.
bool BackupSessionFile(const std::string& fileName);

// The error of a value that cannot be read:
// "Session file "<file>", section [<section>], key <key>: <problem>".
std::string SessionKeyErrorText(const TIniFile& file, const std::string& section, const std::string& key,
                                const std::string& problem);

}  // namespace tessaport
