/*
 * Applies the session save dialog's file-name rules and builds its label and question texts from a
 * session's caption and modified state. PrepareSessionFileName either returns a file name that can
 * be saved to or throws a TError whose text is meant for the user.
 */
#include "session/session_save_rules.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "platform/error.h"
#include "platform/strings.h"
#include "platform/user_folders.h"
#include "session/task_session.h"

namespace tessaport {

std::string PrepareSessionFileName(const std::string& entered, const std::string& defaultExtension) {
    std::string name = Trim(entered);
    if (name.empty()) throw TError("Please choose or enter a session file.");
    std::filesystem::path path(name);
    // A bare name such as "my session" is placed in the product folder of the user's documents as
    // "my_session". A name that already has a folder keeps its blanks.
    if (!path.has_parent_path()) {
        const std::filesystem::path folder = std::filesystem::path(DocumentsFolder()) / kProductFolderName;
        MakeUserFolder(folder.string());  // a failure shows when the file is created
        path = folder / ReplaceAll(name, " ", "_");
    }
    // The extension is added after the folder step, so "my session" becomes "my_session." plus the
    // default extension.
    if (!path.has_extension()) path += "." + defaultExtension;
    name = path.string();
    std::error_code error;
    // If the existence check itself fails, it reports false and creation is attempted. O_EXCL then
    // makes open fail rather than overwrite a file that is really there.
    if (!std::filesystem::exists(path, error)) {
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        bool created = fd >= 0;
        // errno is read straight after the call it describes, before close or other calls can
        // change it.
        int reason = errno;
        if (created) {
            created = ::write(fd, "\n", 1) == 1;
            reason = errno;
            ::close(fd);
        }
        if (!created) {
            throw TError("Can not create Session file \"" + name + "\": " + std::strerror(reason) +
                         ", please select another file.");
        }
    }
    return name;
}

std::string SessionSaveLabel(const TTaskSession& session) {
    return "Save Session (" + ReplaceAll(session.GetCaption(), "\r\n", "  ") + ")";
}

bool SessionNeedsSave(const TTaskSession& session) {
    return !session.IsBlank() && session.IsModified();
}

std::string SaveQuestionText(const TTaskSession& session) {
    return "Save changed session now?\r\n" + session.GetCaption();
}

}  // namespace tessaport
