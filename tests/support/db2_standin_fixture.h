#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tessaport {
class TDBConnection;
}

namespace tessaport::test {

// A private instance of the DB2 stand-in (the CLI library and admin tool
// built beside the tests): DB2_STANDIN_HOME points at a fresh temporary
// folder, and the database SAMPLE is built in it with the user db2inst1
// (password db2inst1). Failing steps throw with the tool's output.
class TDb2Standin {
public:
    static constexpr const char* kUser = "db2inst1";
    static constexpr const char* kPassword = "db2inst1";

    // orderRows: rows of BENCH.ORDERS in SAMPLE.
    explicit TDb2Standin(int orderRows = 100);
    ~TDb2Standin();
    TDb2Standin(const TDb2Standin&) = delete;
    TDb2Standin& operator=(const TDb2Standin&) = delete;

    // The instance of this test program, built on first use.
    static TDb2Standin& Shared();

    static std::string LibraryPath();
    static std::string ToolPath();
    std::string Home() const { return home_.Path().string(); }

    // Runs the admin tool on this instance; returns its output.
    std::string Tool(const std::vector<std::string>& arguments) const;
    // A new empty database with the user db2inst1.
    void CreateDatabase(const std::string& name) const;
    // Points a DB2 connection (not connected yet) at a database of this
    // instance through the stand-in library.
    void Configure(TDBConnection& connection, const std::string& database = "SAMPLE",
                   const std::string& user = kUser, const std::string& password = kPassword) const;
    // A connected DB2 connection over the stand-in library.
    std::unique_ptr<TDBConnection> Connect(const std::string& database = "SAMPLE", const std::string& user = kUser,
                                           const std::string& password = kPassword) const;

private:
    TTempDir home_{"db2standin"};
};

}  // namespace tessaport::test
