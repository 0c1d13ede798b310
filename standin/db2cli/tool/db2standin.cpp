// db2standin: administers the instance folder of the DB2 stand-in.
//
//   db2standin create-database NAME
//   db2standin drop-database NAME
//   db2standin add-user DB USER PASSWORD
//   db2standin set-version DB VERSIONNUMBER
//   db2standin sql DB USER PASSWORD [FILE]
//   db2standin create-sample [--rows N]
//   db2standin create-orders [--rows N] [DB]

#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "convert.hpp"
#include "instance.hpp"
#include "sample.hpp"
#include "session.hpp"
#include "sqltext.hpp"
#include "text.hpp"

using namespace db2standin;

namespace {

// Prints the command summary to standard error and returns 2, which main passes on for an unknown
// command or a wrong argument count. The default row count and the instance folder shown are read
// when it runs.
int usage() {
  std::cerr << "usage:\n"
               "  db2standin create-database NAME\n"
               "  db2standin drop-database NAME\n"
               "  db2standin add-user DB USER PASSWORD\n"
               "  db2standin catalog-database DB AS ALIAS      (the database reached by another alias)\n"
               "  db2standin uncatalog-database ALIAS\n"
               "  db2standin set-version DB VERSIONNUMBER      (e.g. 11050800; one starting with 6 presents DB2 6)\n"
               "  db2standin sql DB USER PASSWORD [FILE]       (statements ended by \";\", from FILE or stdin)\n"
               "  db2standin create-sample [--rows N]          (recreates SAMPLE; BENCH.ORDERS gets N rows, default "
            << kDefaultOrderRows
            << ")\n"
               "  db2standin create-orders [--rows N] [DB]     (rebuilds only BENCH.ORDERS, default database SAMPLE)\n"
               "The instance folder is $DB2_STANDIN_HOME, else "
            << instanceHome().string() << "\n";
  return 2;
}

// Accepts only a whole decimal number that is not negative, so "12x" and "-5" both throw a
// runtime_error. main also uses it for the set-version number, and the error text then still names
// --rows.
long long parseRows(const std::string& s) {
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (!end || *end || v < 0) throw std::runtime_error("--rows needs a number of rows, not \"" + s + "\"");
  return v;
}

// Prints a result set in the manner of the DB2 command line: names, dashes, rows.
void printRows(Session& session, Session::Prepared& p, bool hasRow) {
  sqlite3_stmt* st = p.stmt.get();
  auto cols = session.describe(st, hasRow);
  Scratch scratch;
  std::vector<std::string> header;
  for (auto& c : cols) header.push_back(c.name);
  std::cout << '\n';
  for (std::size_t i = 0; i < header.size(); ++i) std::cout << (i ? " | " : "") << header[i];
  std::cout << '\n';
  // Each dash run is as long as its column name only. Values are not padded, so columns line up
  // only through the " | " separators.
  for (std::size_t i = 0; i < header.size(); ++i) std::cout << (i ? "-+-" : "") << std::string(header[i].size(), '-');
  std::cout << '\n';
  long long rows = 0;
  std::vector<char> buf(1 << 16);
  while (hasRow) {
    for (std::size_t i = 0; i < cols.size(); ++i) {
      if (i) std::cout << " | ";
      std::string value;
      // A fresh PieceState for each column lets getValue carry on a long value where the previous
      // call stopped.
      PieceState piece;
      SQLLEN ind = 0;
      // Any return other than SQL_SUCCESS, SQL_NO_DATA or SQL_ERROR appends the piece just
      // received and asks again. This lets a value longer than the 64 KiB buffer print whole.
      // SQL_NULL_DATA prints as a single dash.
      for (;;) {
        Outcome o = getValue(st, static_cast<int>(i), cols[i], SQL_C_CHAR, buf.data(), static_cast<SQLLEN>(buf.size()), &ind,
                             piece, scratch);
        if (o.rc == SQL_NO_DATA || o.rc == SQL_ERROR) break;
        if (ind == SQL_NULL_DATA) {
          value.assign(1, '-');
          break;
        }
        // The piece is taken up to its terminating zero, as SQL_C_CHAR output ends with one.
        value.append(buf.data(), std::strlen(buf.data()));
        if (o.rc == SQL_SUCCESS) break;
      }
      std::cout << value;
    }
    std::cout << '\n';
    ++rows;
    // step fetches the next row. When there is none the loop ends and the record count is printed.
    hasRow = session.step(st);
  }
  std::cout << "\n  " << rows << " record(s) selected.\n\n";
}

// Runs the statements of the input in order on one connection. Those with result columns print as
// tables and the others print the DB2 success message. The first DbError prints the failing
// statement and its message and returns 4; statements before it have already run.
int runSql(const std::string& db, const std::string& user, const std::string& password, std::istream& in) {
  auto session = Session::connect(instanceHome(), db, user, password);
  std::stringstream text;
  // The whole stream is read before splitting, so a statement ended by ";" may span several lines.
  text << in.rdbuf();
  for (const auto& statement : splitStatements(text.str())) {
    try {
      auto p = session->prepare(statement);
      bool row = session->execute(p);
      // The column count is asked only when prepare produced a statement; otherwise the success
      // message is printed.
      if (p.stmt && sqlite3_column_count(p.stmt.get()) > 0) {
        printRows(*session, p, row);
      } else {
        std::cout << "DB20000I  The SQL command completed successfully.\n";
      }
    } catch (const DbError& e) {
      std::cerr << statement << "\n" << e.message() << "\n";
      return 4;
    }
  }
  return 0;
}

}  // namespace

// Exit status is 0 on success and 2 for usage errors. It is 4 for a DbError and 1 for any other
// exception or an unreadable SQL file; the sql command returns runSql's own status.
int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  if (a.empty()) return usage();
  const std::string cmd = a[0];
  try {
    const auto home = instanceHome();
    if (cmd == "create-database" && a.size() == 2) {
      createDatabase(home, a[1]);
      std::cout << "DB20000I  The CREATE DATABASE command completed successfully.\n";
    } else if (cmd == "drop-database" && a.size() == 2) {
      dropDatabase(home, a[1]);
      std::cout << "DB20000I  The DROP DATABASE command completed successfully.\n";
    } else if (cmd == "add-user" && a.size() == 4) {
      addUser(home, a[1], a[2], a[3]);
      std::cout << "DB20000I  The user was added.\n";
    } else if (cmd == "catalog-database" && a.size() == 4 && upper(a[2]) == "AS") {
      catalogDatabase(home, a[1], a[3]);
      std::cout << "DB20000I  The CATALOG DATABASE command completed successfully.\n";
    } else if (cmd == "uncatalog-database" && a.size() == 2) {
      uncatalogDatabase(home, a[1]);
      std::cout << "DB20000I  The UNCATALOG DATABASE command completed successfully.\n";
    } else if (cmd == "set-version" && a.size() == 3) {
      setVersion(home, a[1], parseRows(a[2]));
      std::cout << "DB20000I  The version was set.\n";
    } else if (cmd == "sql" && (a.size() == 4 || a.size() == 5)) {
      if (a.size() == 5) {
        std::ifstream f(a[4]);
        if (!f) {
          std::cerr << "cannot read " << a[4] << "\n";
          return 1;
        }
        return runSql(a[1], a[2], a[3], f);
      }
      return runSql(a[1], a[2], a[3], std::cin);
    } else if (cmd == "create-sample" || cmd == "create-orders") {
      long long rows = kDefaultOrderRows;
      std::string db = "SAMPLE";
      // --rows takes the next argument, and a bare argument counts as a database name only for
      // create-orders. Anything else, including a trailing --rows with no value, prints usage. A
      // later --rows or name replaces an earlier one.
      for (std::size_t i = 1; i < a.size(); ++i) {
        if (a[i] == "--rows" && i + 1 < a.size()) rows = parseRows(a[++i]);
        else if (cmd == "create-orders" && a[i].rfind("--", 0) != 0) db = a[i];
        else return usage();
      }
      // The timing covers only the build, not argument parsing.
      auto t0 = std::chrono::steady_clock::now();
      if (cmd == "create-sample") createSample(home, rows);
      else createOrders(home, db, rows);
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
      std::cout << "DB20000I  " << (cmd == "create-sample" ? "SAMPLE" : db) << " built with " << rows
                << " rows in BENCH.ORDERS (" << ms << " ms) in " << home.string() << ".\n";
    } else {
      return usage();
    }
  } catch (const DbError& e) {
    std::cerr << e.message() << "\n";
    return 4;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
