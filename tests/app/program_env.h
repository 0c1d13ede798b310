// The program started as a user starts it: a home folder of its own, no XDG
// variables, the DB2 stand-in's SAMPLE as the source, and the sample Tables
// To Tables session of the demo.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/db2_standin_fixture.h"
#include "support/pg_server.h"
#include "support/temp_dir.h"

namespace tessaport::test {

class TProgramEnv {
public:
    TProgramEnv() { std::filesystem::create_directories(Home()); }

    // A fresh, empty home folder.
    std::string Home() const { return dir_.File("home"); }
    std::string File(const std::string& name) const { return dir_.File(name); }
    static std::string Program() { return std::string(TESSAPORT_BINARY_DIR) + "/tessaport"; }

    // The command that runs the program with the given parameters in an
    // environment that holds only HOME, PATH and the stand-in's instance.
    std::vector<std::string> Command(const std::vector<std::string>& params) const {
        std::vector<std::string> command = {"env", "-i", "HOME=" + Home(), "PATH=/usr/bin:/bin",
                                            "DB2_STANDIN_HOME=" + TDb2Standin::Shared().Home(), Program()};
        command.insert(command.end(), params.begin(), params.end());
        return command;
    }
    // Runs it; stdout and stderr go to output.
    int Run(const std::vector<std::string>& params, std::string& output) const {
        return RunProgram(Command(params), output);
    }

    // The parameters of a run of the sample session into out.db, logging to
    // run.log.
    std::vector<std::string> SessionParams() const {
        return {"db2_server=SAMPLE", "db2_username=db2inst1", "db2_password=db2inst1", "db2_hostname=127.0.0.1",
                "db2_port=50000", "db2_protocol=TCPIP", "sqlite_database=" + File("out.db"),
                "session=" + std::string(TESSAPORT_SOURCE_DIR) + "/demo/sample.ula", "logfile=" + LogFile()};
    }
    std::string LogFile() const { return File("run.log"); }

private:
    TTempDir dir_{"program"};
};

}  // namespace tessaport::test
