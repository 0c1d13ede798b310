#pragma once

#include <string>

#include "session/recent_file_list.h"

namespace tessaport {

// The SQL files an SQL window opened or saved, most recent first. The
// program only writes this list.
class TSqlMruList {
public:
    static constexpr const char* kSubKey = "SqlFileList";

    TSqlMruList() : list_(kSubKey) {}
    void AddFile(const std::string& path) { list_.Add(path); }
    const TRecentFileList& List() const { return list_; }

private:
    TRecentFileList list_;
};

}  // namespace tessaport
