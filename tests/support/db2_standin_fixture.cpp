#include "support/db2_standin_fixture.h"

#include <cstdlib>
#include <stdexcept>

#include "db/access/db_access.h"
#include "support/pg_server.h"

namespace tessaport::test {

TDb2Standin::TDb2Standin(int orderRows) {
    setenv("DB2_STANDIN_HOME", Home().c_str(), 1);
    Tool({"create-sample", "--rows", std::to_string(orderRows)});
}

TDb2Standin::~TDb2Standin() = default;

TDb2Standin& TDb2Standin::Shared() {
    // A function-local static, built on the first call with the default 100 order rows and
    // destroyed at program exit.
    static TDb2Standin instance;
    return instance;
}

std::string TDb2Standin::LibraryPath() {
    return std::string(TESSAPORT_BINARY_DIR) + "/db2cli/lib/libdb2.so";
}

std::string TDb2Standin::ToolPath() {
    return std::string(TESSAPORT_BINARY_DIR) + "/db2cli/bin/db2standin";
}

std::string TDb2Standin::Tool(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{ToolPath()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The tool and the library find the instance through the environment.
    setenv("DB2_STANDIN_HOME", Home().c_str(), 1);
    std::string output;
    if (RunProgram(argv, output) != 0) {
        // Only the first argument, the subcommand, goes into the message: "db2standin
        // create-database failed:" followed by the tool's output.
        throw std::runtime_error("db2standin " + (arguments.empty() ? std::string() : arguments.front()) +
                                 " failed:\n" + output);
    }
    return output;
}

void TDb2Standin::CreateDatabase(const std::string& name) const {
    Tool({"create-database", name});
    // Uses kUser and kPassword, so Connect's defaults can log into a database made here.
    Tool({"add-user", name, kUser, kPassword});
}

void TDb2Standin::Configure(TDBConnection& connection, const std::string& database, const std::string& user,
                            const std::string& password) const {
    setenv("DB2_STANDIN_HOME", Home().c_str(), 1);
    connection.SetOption("CLILibrary", LibraryPath());
    connection.SetDatabase(database);
    connection.SetUserName(user);
    connection.SetPassword(password);
}

std::unique_ptr<TDBConnection> TDb2Standin::Connect(const std::string& database, const std::string& user,
                                                    const std::string& password) const {
    std::unique_ptr<TDBConnection> connection = CreateConnection("DB2");
    Configure(*connection, database, user, password);
    connection->Connect();
    return connection;
}

}  // namespace tessaport::test
