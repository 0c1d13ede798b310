/*
 * Runs a private sshd for tests as a child process that listens only on 127.0.0.1. Start prepares
 * the test user, the host key, an authorized-keys file and a configuration inside the object's
 * temporary folder. It then forks and execs sshd in the foreground, with its output appended to
 * sshd.log, and polls until the port answers with an SSH greeting. The port and host key stay with
 * the object, so Stop followed by Start comes back on the same port. pid_ is the only record of a
 * running server: it is positive while sshd runs and -1 otherwise.
 */
#include "support/sshd_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tessaport::test {

namespace {

// Absolute path, because execl does not search PATH.
constexpr const char* kSshdPath = "/usr/sbin/sshd";

// Wraps text in single quotes for /bin/sh, where nothing inside is special; each embedded quote
// closes the string, adds an escaped quote and reopens it, so it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// The ids of the processes whose parent is pid (sshd's per-connection
// processes leave its process group, so they are found this way).
std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::vector<pid_t> children;
    std::error_code error;
    // If /proc cannot be opened, error is set and the loop is empty, so the result is no children
    // rather than an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Only all-digit entries are processes; entries such as self are skipped.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // A process may end between listing and reading, leaving an unreadable stat that is
        // skipped.
        if (!std::getline(stat, line)) {
            continue;
        }
        // "pid (comm) state ppid ...": comm may hold blanks, so start after ')'.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        // After ')' the fields are state then parent id, so state is read only to step past it.
        rest >> state >> parent;
        if (parent == pid) {
            children.push_back(static_cast<pid_t>(std::stoi(name)));
        }
    }
    return children;
}

// Waits for the process to end, up to the time-out; true when it ended.
bool WaitForExit(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        int status = 0;
        const pid_t rc = ::waitpid(pid, &status, WNOHANG);
        // ECHILD means there is no such child left to wait for, which counts as ended so the
        // caller does not sit out the time-out.
        if (rc == pid || (rc < 0 && errno == ECHILD)) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Connects to 127.0.0.1:port and reads the SSH greeting; true when one came.
bool Greets(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool greeted = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        pollfd in{fd, POLLIN, 0};
        char buffer[8] = {};
        // Waits up to 2 seconds; an SSH server sends its identification line first, so the four
        // bytes SSH- show that sshd itself accepted, not merely that the port was open.
        if (::poll(&in, 1, 2000) > 0 && ::recv(fd, buffer, sizeof buffer, 0) >= 4) {
            greeted = std::string(buffer, 4) == "SSH-";
        }
    }
    ::close(fd);
    return greeted;
}

}  // namespace

// A status of -1 (nothing ran) or an end by signal both become -1; otherwise the shell's exit code
// is returned.
int RunCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Binding to port 0 lets the kernel pick an unused port, which getsockname reads back; the socket
// is closed before returning so sshd can bind that port.
int FindFreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error("socket failed");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot find a free loopback port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

TSshdServer::TSshdServer(std::string user, std::string password)
    : user_(std::move(user)), password_(std::move(password)) {}

// Ends sshd when the object goes, including the static one from Shared at program exit.
TSshdServer::~TSshdServer() {
    Stop();
}

std::string TSshdServer::HostKeyPath() const {
    return dir_.File("ssh_host_ed25519_key");
}

std::string TSshdServer::HostPublicKey() const {
    std::string line = ReadWholeFile(HostKeyPath() + ".pub");
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    return line;
}

std::string TSshdServer::Log() const {
    std::error_code error;
    // Before the first Start no log exists, and ReadWholeFile throws on an unreadable file, so an
    // empty string is returned instead.
    if (!std::filesystem::exists(dir_.File("sshd.log"), error)) {
        return {};
    }
    return ReadWholeFile(dir_.File("sshd.log"));
}

void TSshdServer::AuthorizeKey(const std::string& publicKeyLine) {
    const std::string file = dir_.File("authorized_keys");
    // Appends, so earlier keys stay and a key given twice is written twice; checking the stream
    // after the write catches both a failed open and a failed write.
    std::ofstream out(file, std::ios::app);
    out << publicKeyLine << '\n';
    if (!out) {
        throw std::runtime_error("cannot write " + file);
    }
}

void TSshdServer::EnsureUser() const {
    // useradd runs only when id -u reports no such user. The password is set on every call, so a
    // user left from an earlier run still gets this object's password.
    if (RunCommand("id -u " + Quote(user_) + " >/dev/null 2>&1") != 0 &&
        RunCommand("useradd --create-home --shell /bin/sh " + Quote(user_)) != 0) {
        throw std::runtime_error("cannot create the SSH test user " + user_ +
                                 " (the tests must run as root)");
    }
    if (RunCommand("echo " + Quote(user_ + ":" + password_) + " | chpasswd") != 0) {
        throw std::runtime_error("cannot set the password of the SSH test user " + user_);
    }
}

void TSshdServer::GenerateHostKey() const {
    std::error_code error;
    // Old files are removed first so ssh-keygen writes a fresh pair instead of meeting an existing
    // file; errors are ignored because the files may be absent.
    std::filesystem::remove(HostKeyPath(), error);
    std::filesystem::remove(HostKeyPath() + ".pub", error);
    if (RunCommand("ssh-keygen -q -t ed25519 -N '' -C tessaport-test-host -f " +
                   Quote(HostKeyPath())) != 0) {
        throw std::runtime_error("ssh-keygen failed to make the test host key");
    }
}

// Reads port_, so Start picks the port before calling this; the file is rewritten on every Start.
void TSshdServer::WriteConfig() const {
    std::ostringstream config;
    // StrictModes no keeps sshd from rejecting files over folder ownership; the high MaxStartups
    // and MaxSessions let many parallel test connections through.
    config << "ListenAddress 127.0.0.1:" << port_ << "\n"
           << "HostKey " << HostKeyPath() << "\n"
           << "PidFile " << dir_.File("sshd.pid") << "\n"
           << "AuthorizedKeysFile " << dir_.File("authorized_keys") << "\n"
           << "UsePAM no\n"
           << "PasswordAuthentication yes\n"
           << "KbdInteractiveAuthentication no\n"
           << "PubkeyAuthentication yes\n"
           << "PermitRootLogin no\n"
           << "AllowUsers " << user_ << "\n"
           << "AllowTcpForwarding yes\n"
           << "PermitOpen any\n"
           << "GatewayPorts no\n"
           << "X11Forwarding no\n"
           << "PrintMotd no\n"
           << "StrictModes no\n"
           << "MaxStartups 100\n"
           << "MaxSessions 100\n"
           << "MaxAuthTries 10\n"
           << "LogLevel VERBOSE\n";
    WriteWholeFile(dir_.File("sshd_config"), config.str());
}

void TSshdServer::Start() {
    // A second Start while running does nothing, which Shared relies on.
    if (IsRunning()) {
        return;
    }
    EnsureUser();
    std::error_code error;
    // An existing host key is kept, so the server's identity survives Stop and Start.
    if (!std::filesystem::exists(HostKeyPath(), error)) {
        GenerateHostKey();
    }
    if (!std::filesystem::exists(dir_.File("authorized_keys"), error)) {
        WriteWholeFile(dir_.File("authorized_keys"), "");
    }
    // sshd reads the authorized keys as the test user.
    namespace fs = std::filesystem;
    // mkdtemp makes the folder private to its owner; these modes let the test user traverse it and
    // read authorized_keys.
    fs::permissions(dir_.Path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    fs::permissions(dir_.File("authorized_keys"), fs::perms::owner_read | fs::perms::owner_write |
                                                      fs::perms::group_read | fs::perms::others_read);
    // The privilege-separation folder sshd insists on.
    std::filesystem::create_directories("/run/sshd", error);
    // Chosen once, then reused on every later Start.
    if (port_ == 0) {
        port_ = FindFreeLoopbackPort();
    }
    WriteConfig();

    const std::string config = dir_.File("sshd_config");
    const std::string log = dir_.File("sshd.log");
    // Opened before fork because the child may make only async-signal-safe calls; O_CLOEXEC closes
    // these originals at exec, while the dup2 copies, which lack the flag, stay open in sshd.
    const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (logFd < 0 || nullFd < 0) {
        throw std::runtime_error("cannot open the sshd log " + log);
    }
    // Taken before fork so the child can tell whether it was already orphaned.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    // -D keeps sshd in the foreground so pid_ is sshd itself and waitpid can reap it; -e sends its
    // log to stderr, which points at sshd.log.
    if (pid == 0) {
        // Child: only async-signal-safe calls until exec.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent ended before prctl took effect, no death signal would ever come, so the
        // child exits instead.
        if (::getppid() != parent) {
            ::_exit(127);
        }
        ::dup2(nullFd, STDIN_FILENO);
        ::dup2(logFd, STDOUT_FILENO);
        ::dup2(logFd, STDERR_FILENO);
        ::execl(kSshdPath, kSshdPath, "-D", "-e", "-f", config.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(logFd);
    ::close(nullFd);
    // Both descriptors are already closed, so the throw leaks neither; the parent then also sets
    // the child's group, so a group kill works even before the child has set it.
    if (pid < 0) {
        throw std::runtime_error("cannot start sshd: fork failed");
    }
    ::setpgid(pid, pid);
    pid_ = pid;
    WaitUntilReady();
}

void TSshdServer::WaitUntilReady() {
    // Each round first reaps an sshd that already exited, then probes the port; one probe can take
    // 2 seconds, so the deadline is checked only between rounds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // The process was reaped, so its id must not be signalled later.
            pid_ = -1;
            throw std::runtime_error("sshd ended at start:\n" + Log());
        }
        if (Greets(port_)) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Ends the running but silent sshd before reporting.
    Stop();
    throw std::runtime_error("sshd did not answer on 127.0.0.1:" + std::to_string(port_) +
                             " within 15 seconds:\n" + Log());
}

void TSshdServer::Stop() {
    if (pid_ <= 0) {
        return;
    }
    const pid_t pid = pid_;
    // Cleared first, so a second Stop, as from the destructor, returns at once.
    pid_ = -1;
    // Children are listed while sshd still lives; once it exits they are reparented and no longer
    // show its id as parent.
    for (const pid_t child : ChildrenOf(pid)) {
        ::kill(child, SIGTERM);
    }
    ::kill(-pid, SIGTERM);
    // Five seconds for a clean exit after SIGTERM, then SIGKILL to the group and one more wait.
    if (!WaitForExit(pid, std::chrono::seconds(5))) {
        ::kill(-pid, SIGKILL);
        WaitForExit(pid, std::chrono::seconds(5));
    }
}

// Start finds the new key file and does not generate another; the port is kept.
void TSshdServer::RestartWithNewHostKey() {
    Stop();
    GenerateHostKey();
    Start();
}

// The static is built on the first call and destroyed at program exit, which stops sshd; Start
// runs on every call but returns at once while the server runs.
TSshdServer& TSshdServer::Shared() {
    static TSshdServer server;
    server.Start();
    return server;
}

}  // namespace tessaport::test
