/*
 * Opens and keeps one database connection of a kind. The constructor makes the provider's
 * connection, an SSH tunnel and the kind's logon options class. Each login path loads the options,
 * applies them to connection and tunnel, opens the tunnel when asked, prepares the connect (the
 * DB2 CLI folder, or SQLite file creation), connects and lets the options finish. EnsureConnected
 * probes under a lease and reconnects when the probe fails. OpenWorkConnection gives a second
 * connection with the same settings.
 */
#include "db/db_logon.h"

#include <filesystem>

#include "db/access/cli_provider.h"
#include "db/access/connection_lease.h"
#include "log/log.h"
#include "db/access/db_access.h"
#include "db/access/sqlite_provider.h"
#include "db/db_helper.h"
#include "db/db_kinds.h"
#include "db/options/db_logon_option.h"
#include "db/rtti_util.h"
#include "db/ssh/ssh_connection.h"
#include "platform/error.h"
#include "platform/settings_store.h"
#include "platform/strings.h"

namespace tessaport {

namespace {

// The per-user settings key under which ReadCliDriverFolder and StoreCliDriverFolder keep the CLI
// driver folder.
constexpr const char* kDB2ListKey = "Software\\Kelmora\\DB2List";
constexpr const char* kCliDriverFolder = "CLIDriverFolder";

bool IsSqliteKind(const std::string& kind) {
    return KindCode(kind) == "Sqlite";
}

}  // namespace

// Nothing but the kind is built, so connection, tunnel and options are null; only IsConnected,
// Disconnect and the destructor check for that.
TDBLogon::TDBLogon(std::string kind, std::nullptr_t) : kind_(std::move(kind)) {}

// The initializers read kind_, not kind, because kind has already been moved from.
TDBLogon::TDBLogon(std::string kind)
    : kind_(std::move(kind)),
      connection_(CreateConnection(ProviderName(KindCode(kind_)))),
      tunnel_(std::make_unique<TSSHConnection>()),
      options_(TRttiUtil::CreateAs<TDBLogonOption>(QualifiedClassName(kind_, "DBLogonOption"), "TDBLogonOption")) {
    options_->SetProviderOptions(*connection_);
}

TDBLogon::~TDBLogon() {
    if (tunnel_) tunnel_->CloseTunnel();
}

void TDBLogon::PrepareConnect() {
    // The DB2 provider loads its CLI library from the configured folder.
    if (!IsSqliteKind(kind_)) connection_->SetOption(kCliDriverFolder, ReadCliDriverFolder());
    if (!IsSqliteKind(kind_)) return;
    // Refused before a missing file is made: no cipher here could apply it.
    if (IsSqlitePasswordGiven(connection_->Password())) throw TError(kSqlitePasswordRefused);
    // A user migrating into a new file expects it to be made; a missing
    // folder still fails with the database's own message.
    const std::string path = connection_->Database();
    std::error_code error;
    const std::filesystem::path file(path);
    // With an empty path or an existing file there is nothing to make. The error_code forms report
    // failure as false instead of throwing.
    if (path.empty() || std::filesystem::exists(file, error)) return;
    // A bare file name such as "data.db" has no parent, so the current folder is checked.
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    // When the folder is missing, nothing is made and Connect reports the database's own error.
    if (!std::filesystem::is_directory(folder, error)) return;
    CreateSqliteFile(*connection_, path);
    if (logger_ != nullptr) logger_->Info("Created SQLite file: " + path);
}

void TDBLogon::ConnectViaTunnel() {
    if (!options_->UseSSH) return;
    // The tunnel needs the real port where the connection leaves it to the
    // CLI's default.
    const int port = connection_->Port();
    // The port is read before SetPort replaces it. E.g. DB2 with port 0 gets kDb2DefaultPort,
    // while SQLite passes its port unchanged.
    tunnel_->SetDestinationPort(port > 0 || IsSqliteKind(kind_) ? port : kDb2DefaultPort);
    tunnel_->OpenTunnel();
    // From here the connection goes to the tunnel's local end.
    connection_->SetServer("127.0.0.1");
    connection_->SetPort(tunnel_->LocalPort());
}

bool TDBLogon::LoginFromIni(const std::string& fileName, const std::string& section) {
    options_->LoadFromIni(fileName, section);
    options_->ApplyToLogon(*connection_, *tunnel_);
    // The name is read before connecting so that both error messages can cite it.
    const std::string database = connection_->Database();
    try {
        ConnectViaTunnel();
    } catch (const std::exception& error) {
        throw TError("Can not via ini login database " + database + ". At SSH connect: " + error.what());
    }
    try {
        PrepareConnect();
        connection_->Connect();
    } catch (const std::exception& error) {
        throw TError("Can not via ini login database " + database + ". " + error.what());
    }
    options_->AfterConnect(*connection_);
    return connection_->Connected();
}

bool TDBLogon::LoginFromCmd(const TNameValueList& params) {
    // Unlike LoginFromIni and Connect, this path never opens an SSH tunnel.
    options_->LoadFromParams(params);
    options_->ApplyToLogon(*connection_, *tunnel_);
    const std::string database = connection_->Database();
    try {
        PrepareConnect();
        connection_->Connect();
    } catch (const std::exception& error) {
        throw TError("Can not via cmd login database " + database + ". " + error.what());
    }
    options_->AfterConnect(*connection_);
    return connection_->Connected();
}

// Errors from any step reach the caller unwrapped.
void TDBLogon::Connect() {
    options_->ApplyToLogon(*connection_, *tunnel_);
    ConnectViaTunnel();
    PrepareConnect();
    connection_->Connect();
    options_->AfterConnect(*connection_);
}

bool TDBLogon::EnsureConnected() {
    const std::unique_ptr<TDBHelper> helper =
        TRttiUtil::CreateAs<TDBHelper>(QualifiedClassName(kind_, "DBHelper"), "TDBHelper");
    const std::string check = helper->GetCheckSql();
    const TConnectionLease lease = TConnectionLease::TryTake(*connection_, "Logon");
    // When the lease cannot be taken, the connection is reported alive without a probe.
    if (!lease) return true;
    bool alive = false;
    if (!check.empty() && connection_->Connected()) {
        try {
            auto statement = connection_->CreateStatement();
            // One row is enough, because an Open that does not throw is the proof of life.
            statement->SetFetchRows(1);
            statement->SetSql(check);
            statement->Open();
            alive = true;
        } catch (const std::exception&) {
            alive = false;
        }
    } else {
        // Without a check statement, which is the case for SQLite, the connected flag alone
        // decides.
        alive = connection_->Connected();
    }
    if (alive) return true;
    // Reconnect errors are shown rather than thrown, and the result is the connected flag
    // afterwards.
    try {
        connection_->Disconnect();
        connection_->Connect();
    } catch (const std::exception& error) {
        ShowErrorMessage(error.what());
    }
    return connection_->Connected();
}

bool TDBLogon::IsConnected() const {
    return connection_ && connection_->Connected();
}

std::unique_ptr<TDBConnection> TDBLogon::OpenWorkConnection() {
    // The caller owns the new connection; it connects apart from the kept one.
    std::unique_ptr<TDBConnection> own = CreateConnection(connection_->ProviderName());
    own->CopySettings(*connection_);
    own->Connect();
    options_->AfterConnect(*own);
    return own;
}

void TDBLogon::Disconnect() {
    if (connection_) {
        // The lease is held for the rest of this block, across the disconnect.
        const TConnectionLease lease = TConnectionLease::Take(*connection_, "Logoff");
        connection_->Disconnect();
    }
    if (tunnel_) tunnel_->CloseTunnel();
}

std::string TDBLogon::ConnectionDisplayName() const {
    return options_->ConnectionDisplayName(*connection_);
}

void CreateSqliteFile(TDBConnection& connection, const std::string& path) {
    // The path stays set on the connection, and Direct stays True afterwards.
    connection.SetDatabase(path);
    connection.SetOption("ForceCreateDatabase", "True");
    connection.SetOption("Direct", "True");
    connection.Connect();
    connection.Disconnect();
    // Reset, so that later connects never make a file.
    connection.SetOption("ForceCreateDatabase", "False");
}

std::string ReadCliDriverFolder() {
    // Empty when no folder was ever stored.
    return UserSettings().ReadString(kDB2ListKey, kCliDriverFolder, "");
}

void StoreCliDriverFolder(const std::string& folder) {
    // A blank folder is refused, and the folder is stored trimmed.
    if (Trim(folder).empty()) throw TError("Please enter DB2 CLI driver folder.");
    UserSettings().WriteString(kDB2ListKey, kCliDriverFolder, Trim(folder));
}

}  // namespace tessaport
