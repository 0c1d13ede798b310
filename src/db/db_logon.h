#pragma once

#include <memory>
#include <string>

#include "platform/name_value_list.h"

namespace tessaport {

class TDBConnection;
class TDBLogonOption;
class TLogger;
class TSSHConnection;

// Everything kept for one of the two databases: its connection, SSH tunnel
// and connection options. Created unconnected with its factory; connected
// from a logon section, from the command line or from the logon dialog.
class TDBLogon {
public:
    explicit TDBLogon(std::string kind);
    virtual ~TDBLogon();
    TDBLogon(const TDBLogon&) = delete;
    TDBLogon& operator=(const TDBLogon&) = delete;

    const std::string& Kind() const { return kind_; }
    TDBConnection& GetConnection() { return *connection_; }
    bool HasConnection() const { return connection_ != nullptr; }
    TDBLogonOption& GetLogonOption() { return *options_; }
    TSSHConnection& GetTunnel() { return *tunnel_; }

    // Logon from a logon section of an INI file (a session file's "SourceDB"
    // or "TargetDB").
    virtual bool LoginFromIni(const std::string& fileName, const std::string& section);
    // Logon from the command-line parameters.
    virtual bool LoginFromCmd(const TNameValueList& params);
    // Proves the connection alive, reconnecting when it is not. A connection
    // whose lease someone else holds is in use, so alive.
    virtual bool EnsureConnected();
    // A new connection to the same database with the same settings (through
    // the tunnel when there is one), connected: a worker that must not share
    // the logon's connection runs on it. Fails with the database's message.
    std::unique_ptr<TDBConnection> OpenWorkConnection();
    // The logon dialog's connect: the options (as the dialog left them) go to
    // the connection and tunnel, the tunnel opens when UseSSH is on, then the
    // connection opens. Errors reach the caller unchanged.
    void Connect();
    virtual bool IsConnected() const;
    // Fails with the busy text while another thread holds the connection's
    // lease: whoever logs off first stops what runs on it.
    virtual void Disconnect();
    std::string ConnectionDisplayName() const;

    // Where the command-line logons report what they did ("cmdline").
    void SetLogger(TLogger* logger) { logger_ = logger; }

protected:
    // For logons that bring their own pieces (tests of the callers).
    TDBLogon(std::string kind, std::nullptr_t);

private:
    void ConnectViaTunnel();
    void PrepareConnect();

    std::string kind_;
    std::unique_ptr<TDBConnection> connection_;
    std::unique_ptr<TSSHConnection> tunnel_;
    std::unique_ptr<TDBLogonOption> options_;
    TLogger* logger_ = nullptr;
};

// Creates a new empty SQLite file for the logon.
void CreateSqliteFile(TDBConnection& connection, const std::string& path);

// The DB2 CLI driver folder kept in the settings store ("CLIDriverFolder"
// under "Software\Kelmora\DB2List"); a missing value reads as empty.
std::string ReadCliDriverFolder();
// Fails with "Please enter DB2 CLI driver folder." for an empty folder.
void StoreCliDriverFolder(const std::string& folder);

}  // namespace tessaport
