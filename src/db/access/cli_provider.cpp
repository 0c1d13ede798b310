#include "db/access/cli_provider.h"

#include <cstdlib>

#include "platform/error.h"
#include "platform/strings.h"

namespace tessaport {

std::vector<std::string> ResolveCliLibrary(std::string_view cliDriverFolder) {
    std::vector<std::string> candidates;
    const std::string folder = Trim(cliDriverFolder);
    if (!folder.empty()) candidates.push_back(folder + "/lib/libdb2.so");
    if (const char* home = std::getenv("IBM_DB_HOME"); home != nullptr && *home != '\0') {
        candidates.push_back(std::string(home) + "/lib/libdb2.so");
    }
    candidates.emplace_back("libdb2.so");
    return candidates;
}

std::string ConnectionTextValue(std::string_view value) {
    const bool risky = value.find_first_of(";{}") != std::string_view::npos ||
                       (!value.empty() && (value.front() == ' ' || value.back() == ' '));
    if (!risky) return std::string(value);
    return "{" + ReplaceAll(value, "}", "}}") + "}";
}

std::string Db2ConnectionText(std::string_view database, std::string_view server, int port, std::string_view user,
                              std::string_view password) {
    if (Trim(database).empty()) throw TError("Database is not specified");
    std::string text = "driver={IBM DB2 ODBC DRIVER};database=" + ConnectionTextValue(database);
    if (!server.empty()) {
        text += ";hostname=" + ConnectionTextValue(server) + ";port=" + std::to_string(port == 0 ? 50000 : port) +
                ";protocol=TCPIP";
    }
    text += ";uid=" + ConnectionTextValue(user) + ";pwd=" + ConnectionTextValue(password);
    return text;
}

std::unique_ptr<TDBConnection> CreateCliConnection() { throw TError("DB2 provider not built yet"); }

}  // namespace tessaport
