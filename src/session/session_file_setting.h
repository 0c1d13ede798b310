#pragma once

#include <string>

namespace tessaport {

// Where the sessions of one kind are kept: the recent-file list, the file
// dialog's filter, the default extension and the section of the options.
struct TSessionFileSetting {
    // Sub-key, below "Software\Kelmora\Tessaport\", of the recent files.
    std::string recentListKey;
    // File-dialog filter: description, "|", pattern.
    std::string filter;
    // Without the dot.
    std::string defaultExtension;
    std::string section;

    bool operator==(const TSessionFileSetting&) const = default;
};

}  // namespace tessaport
