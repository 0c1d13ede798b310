#pragma once

// A crontab command that keeps the table in a private file, as the real one
// keeps it in the spool: "-l" prints it ("no crontab for" when there is
// none), a file name installs that file. Tests never touch the user's
// crontab.

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tessaport::test {

class TFakeCrontab {
public:
    TFakeCrontab() {
        WriteWholeFile(script_, "#!/bin/sh\nstore=\"" + table_ +
                                    "\"\n"
                                    "if [ \"$1\" = -l ]; then\n"
                                    "  [ -f \"$store\" ] || { echo \"no crontab for tester\" >&2; exit 1; }\n"
                                    "  exec cat \"$store\"\n"
                                    "fi\n"
                                    "cat \"$1\" > \"$store\"\n");
        std::filesystem::permissions(script_, std::filesystem::perms::owner_all);
    }

    std::vector<std::string> Command() const { return {script_}; }
    bool HasTable() const { return std::filesystem::exists(table_); }
    // The table as installed; empty when there is none.
    std::string Table() const { return HasTable() ? ReadWholeFile(table_) : std::string(); }
    void SetTable(const std::string& text) const { WriteWholeFile(table_, text); }

private:
    TTempDir dir_{"fake-crontab"};
    std::string table_ = dir_.File("table");
    std::string script_ = dir_.File("crontab");
};

}  // namespace tessaport::test
