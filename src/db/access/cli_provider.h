#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/access/db_access.h"

namespace tessaport {

// A connection of the provider "DB2" over the DB2 CLI (the ODBC C API) of a
// library loaded at run time and called directly, without a driver manager.
// Any CLI/ODBC driver library works. The library is chosen by the provider
// option "CLILibrary" (one path), else by "CLIDriverFolder" (see
// ResolveCliLibrary), else by the default candidates of ResolveCliLibrary("").
std::unique_ptr<TDBConnection> CreateCliConnection();

// The CLI library paths to try, in order: <cliDriverFolder>/lib/libdb2.so when
// the folder is given, $IBM_DB_HOME/lib/libdb2.so when that variable is set,
// then "libdb2.so" on the library search path, then the embedded stand-in
// beside the program (<program folder>/db2cli/lib/libdb2.so).
std::vector<std::string> ResolveCliLibrary(std::string_view cliDriverFolder);

// The port of a TCP/IP connection that names none: the CLI's default.
inline constexpr int kDb2DefaultPort = 50000;

// The library of a CLI driver folder: <folder>/lib/libdb2.so.
std::string CliLibraryInFolder(std::string_view cliDriverFolder);
// Loads the library of a CLI driver folder alone (none of the fallbacks of
// ResolveCliLibrary) and returns its path; fails naming the path tried and
// why it did not load.
std::string LoadCliLibraryInFolder(std::string_view cliDriverFolder);

// The CLI libraries loaded so far in this process, by path (the about box
// names the one in use).
std::vector<std::string> LoadedCliLibraries();

// The connection text: "driver={IBM DB2 ODBC DRIVER}", then ";database=" +
// database + ";hostname=" + server + ";port=" + port (kDb2DefaultPort when 0)
// + ";protocol=TCPIP" when a server is given, else ";dsn=" + database (a
// catalogued alias) + ";database=" + database, then ";uid=" + user + ";pwd=" + password. Fails with
// "Database is not specified" for an empty database and refuses a password
// holding ";".
std::string Db2ConnectionText(std::string_view database, std::string_view server, int port,
                              std::string_view user, std::string_view password);
// A connection-text value: as it is, or in braces with "}" doubled when it
// holds ";", "{" or "}" (or starts or ends with a blank), so that a value can
// never add keys.
std::string ConnectionTextValue(std::string_view value);
// Additional connection keywords, "Key=Value;Key=Value" (a value in braces,
// "}" doubled, may hold ";"), as the text to append to the connection text:
// ";Key=" + ConnectionTextValue(value) per keyword, so that a value never adds
// a key. A key holds only letters, digits, "_", "-" and "."; anything else
// fails with "Invalid connection keyword: <item>".
std::string ConnectionKeywordsText(std::string_view keywords);

}  // namespace tessaport
