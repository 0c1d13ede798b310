/*
 * Starts and drives a throwaway PostgreSQL cluster with the server programs installed under
 * /usr/lib/postgresql. Every external program here runs through RunProgram, which forks, sends the
 * child's stdout and stderr into one pipe, and collects it until the child exits. The constructor
 * makes the folder and runs initdb. It then tries pg_ctl start up to three times on fresh ports
 * and creates the user and database with psql. Stop is shared by the destructor and the
 * constructor's failure path: it stops the server only when started_ is set, then deletes the
 * folder. AsPostgres wraps each command in runuser when the process runs as root.
 */
#include "support/pg_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "support/temp_dir.h"

namespace tessaport::test {

namespace fs = std::filesystem;

// Returns -1 when the pipe or the fork fails, or when the child ends by a signal. An exec failure
// exits with 127, and that is returned as an ordinary status.
int RunProgram(const std::vector<std::string>& argv, std::string& output) {
    output.clear();
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        // The child works from "/", so relative paths in argv do not resolve against the test's
        // working directory; a failing chdir exits with 126.
        if (chdir("/") != 0) _exit(126);
        std::vector<char*> args;
        for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // _exit rather than exit, so the forked child runs none of the parent's atexit handlers or
        // static destructors, such as the one that stops the shared server.
        _exit(127);
    }
    // The parent must close its write end, or read would never see end of file while the pipe
    // still has a writer.
    close(fds[1]);
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(got));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// Binding to port 0 lets the kernel choose a free port, which getsockname reads back. The socket
// is closed before the port is returned, so the port can be taken again before the server binds
// it.
int FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket() failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        throw std::runtime_error("no free loopback port");
    }
    close(fd);
    return ntohs(address.sin_port);
}

// Takes the highest numbered version folder: with 14/bin and 16/bin present, it returns the 16/bin
// path. A missing /usr/lib/postgresql is swallowed by the error_code and ends in the "not found"
// error.
std::string PostgresBin() {
    std::vector<fs::path> found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ignored)) {
        if (fs::exists(entry.path() / "bin" / "initdb")) found.push_back(entry.path() / "bin");
    }
    if (found.empty()) throw std::runtime_error("PostgreSQL server programs not found under /usr/lib/postgresql");
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        return std::stoi(a.parent_path().filename().string()) < std::stoi(b.parent_path().filename().string());
    });
    return found.back().string();
}

void Run(const std::vector<std::string>& argv, const std::string& what) {
    std::string output;
    if (RunProgram(argv, output) != 0) throw std::runtime_error(what + " failed:\n" + output);
}

}  // namespace

// When not root, argv is returned unchanged; as root, the command runs as the postgres user.
std::vector<std::string> TPgServer::AsPostgres(std::vector<std::string> argv) const {
    if (geteuid() != 0) return argv;
    argv.insert(argv.begin(), {"runuser", "-u", "postgres", "--"});
    return argv;
}

TPgServer::TPgServer() {
    bin_ = PostgresBin();
    std::string pattern = (fs::temp_directory_path() / "tessaport-pg-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    try {
        // As root, the folder is handed to postgres, so that commands run through runuser can
        // write into it.
        if (geteuid() == 0) {
            const passwd* postgres = getpwnam("postgres");
            if (postgres == nullptr) throw std::runtime_error("no postgres user");
            if (chown(folder_.c_str(), postgres->pw_uid, postgres->pw_gid) != 0) {
                throw std::runtime_error("chown of " + folder_ + " failed");
            }
        }
        chmod(folder_.c_str(), 0700);
        const std::string data = folder_ + "/data";
        Run(AsPostgres({bin_ + "/initdb", "-D", data, "-U", "postgres", "--auth-local=trust",
                        "--auth-host=scram-sha-256", "--no-sync", "-E", "UTF8", "--locale=C"}),
            "initdb");
        std::string lastError;
        // Each attempt takes a fresh port, in case the previous one was taken after
        // FreeLoopbackPort released it. lastError keeps only the latest attempt's pg_ctl output
        // and server log.
        for (int attempt = 0; attempt < 3 && !started_; ++attempt) {
            port_ = FreeLoopbackPort();
            std::string output;
            // "-k folder_" places the Unix socket in the temporary folder.
            const std::string options = "-p " + std::to_string(port_) + " -k " + folder_ +
                                        " -c listen_addresses=127.0.0.1 -c fsync=off";
            if (RunProgram(AsPostgres({bin_ + "/pg_ctl", "-D", data, "-l", folder_ + "/server.log", "-w", "-t", "60",
                                       "-o", options, "start"}),
                           output) == 0) {
                started_ = true;
            } else {
                std::string log;
                try {
                    // The log may not exist if the server never wrote it, so a failed read leaves
                    // it empty.
                    log = ReadWholeFile(folder_ + "/server.log");
                } catch (const std::exception&) {
                }
                lastError = output + "\n" + log;
            }
        }
        if (!started_) throw std::runtime_error("PostgreSQL did not start:\n" + lastError);
        std::string output;
        // ON_ERROR_STOP makes psql exit non-zero on a failing statement, so Run throws. The
        // password, which holds a space and braces, sits inside single quotes in the SQL.
        Run(AsPostgres({bin_ + "/psql", "-h", folder_, "-p", std::to_string(port_), "-U", "postgres", "-d", "postgres",
                        "-v", "ON_ERROR_STOP=1", "-c",
                        "create user " + user_ + " with password '" + password_ + "'", "-c",
                        "create database " + database_ + " owner " + user_}),
            "creating the test user and database");
    } catch (...) {
        // A throwing constructor skips the destructor, so Stop must run here to shut the server
        // down and remove the folder.
        Stop();
        throw;
    }
}

TPgServer::~TPgServer() { Stop(); }

void TPgServer::Stop() {
    std::string output;
    // An immediate stop, waited for with -w; its result is ignored.
    if (started_) RunProgram(AsPostgres({bin_ + "/pg_ctl", "-D", folder_ + "/data", "-m", "immediate", "-w", "stop"}), output);
    started_ = false;
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
    folder_.clear();
}

std::string TPgServer::Psql(const std::string& sql) const {
    std::string output;
    // -X skips any psqlrc file, and -q -A -t print bare unaligned rows. The "set role" makes the
    // SQL run, and create objects, as the test user.
    const int status = RunProgram(AsPostgres({bin_ + "/psql", "-h", folder_, "-p", std::to_string(port_), "-U",
                                              "postgres", "-d", database_, "-X", "-q", "-A", "-t", "-v",
                                              "ON_ERROR_STOP=1", "-c", "set role " + user_ + ";\n" + sql}),
                                  output);
    if (status != 0) throw std::runtime_error("psql failed: " + output);
    return output;
}

TPgServer& TPgServer::Shared() {
    static std::unique_ptr<TPgServer> server;
    static std::string failure;
    // A failed start is tried only once. Its message is kept, and each later call throws with it.
    if (!server && failure.empty()) {
        try {
            server = std::make_unique<TPgServer>();
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }
    if (!server) throw std::runtime_error("The test PostgreSQL server could not start: " + failure);
    return *server;
}

std::string TPgServer::OdbcDriverPath() {
    std::string output;
    if (RunProgram({"dpkg", "-L", "odbc-postgresql"}, output) != 0) {
        throw std::runtime_error("package odbc-postgresql is not installed: " + output);
    }
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // dpkg -L lists the package's files one per line; the first that ends in /psqlodbcw.so is
        // returned.
        if (line.ends_with("/psqlodbcw.so")) return line;
    }
    throw std::runtime_error("psqlodbcw.so not found in package odbc-postgresql");
}

}  // namespace tessaport::test
