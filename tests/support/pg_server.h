#pragma once

#include <string>
#include <vector>

namespace tessaport::test {

// Runs a program with arguments (no shell), stdout and stderr captured
// together; returns the exit status (-1 when it could not run).
int RunProgram(const std::vector<std::string>& argv, std::string& output);

// A private PostgreSQL server for tests: a fresh cluster in a temporary
// folder owned by the postgres user, listening on 127.0.0.1 at a free port
// (the socket in that folder too), with a login user with a password and a
// database of its own. Stopped and removed on destruction. When it cannot
// start, the constructor throws with the server's log: the tests then fail.
class TPgServer {
public:
    TPgServer();
    ~TPgServer();
    TPgServer(const TPgServer&) = delete;
    TPgServer& operator=(const TPgServer&) = delete;

    // The server of this test program, started on first use and stopped when
    // the program ends; a failed start fails every later call as well.
    static TPgServer& Shared();

    std::string Host() const { return "127.0.0.1"; }
    int Port() const { return port_; }
    const std::string& User() const { return user_; }
    const std::string& Password() const { return password_; }
    const std::string& Database() const { return database_; }

    // Runs SQL as the superuser in the test database; throws on failure.
    std::string Psql(const std::string& sql) const;

    // PostgreSQL's ODBC driver library (psqlodbcw.so), found via dpkg.
    static std::string OdbcDriverPath();

private:
    std::vector<std::string> AsPostgres(std::vector<std::string> argv) const;
    void Stop();

    std::string folder_;
    std::string bin_;
    int port_ = 0;
    bool started_ = false;
    std::string user_ = "tessa";
    std::string password_ = "pa}ss w{rd";
    std::string database_ = "tessadb";
};

}  // namespace tessaport::test
