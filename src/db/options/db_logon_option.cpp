/*
 * Loads and saves the logon settings of the DB2 source and the SQLite target in three places:
 * entries under a per-kind key of the settings store, logon sections of INI files, and the command
 * line. Each level's load and save runs its base class first, so TLogonOption handles the
 * password, TDBLogonOption adds UseUnicode and the SSH tunnel, and each kind adds its own fields.
 * Every save first asks the most derived PasswordStoreProblem and throws before writing anything.
 * Non-empty stored passwords are written encrypted and flagged that way, and on load they are
 * decrypted only when the flag is set. ApplyToConnection and LoadFromConnection move the same
 * fields to and from a database-access connection.
 */
#include "db/options/db_logon_option.h"

#include <cstdint>
#include <filesystem>

#include "db/access/db_access.h"
#include "db/options/password_cipher.h"
#include "db/rtti_util.h"
#include "db/ssh/ssh_connection.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/settings_store.h"
#include "platform/strings.h"

namespace tessaport {

namespace fs = std::filesystem;

namespace {

// Gives the "-1"/"0" form that Describe uses for UseSSH.
const char* FlagText(bool value) { return value ? "-1" : "0"; }

// Turns UseUnicode values read from a store into "True"/"False", the same form the dialog uses.
std::string BoolText(bool value) { return value ? "True" : "False"; }

// Refuses a save before anything is written when a password to be stored
// cannot be.
void CheckPasswordsStorable(const TLogonOption& options, bool savedOnly) {
    // PasswordStoreProblem is virtual, so for a TDBLogonOption this check also covers the SSH
    // password.
    const std::string problem = options.PasswordStoreProblem(savedOnly);
    if (!problem.empty()) throw TError(problem);
}

// A stored password in clear: decrypted when its flag says it is encrypted.
std::string StoredPassword(const std::string& stored, bool encrypted) {
    // An empty stored value is returned unchanged, so a set flag on an empty password never
    // reaches DecryptPassword.
    return encrypted && !stored.empty() ? DecryptPassword(stored) : stored;
}

}  // namespace

// ---- TLogonOption ----

TLogonOption::TLogonOption() : store_(&UserSettings()) {}

TLogonOption::~TLogonOption() = default;

std::string TLogonOption::GetMaskedCmdLineParams() const {
    // An empty password stays empty, as password="", so the masked text still shows that none was
    // given.
    return CmdLineParams(Password.empty() ? std::string() : std::string("******"));
}

std::string TLogonOption::CmdLineParam(const std::string& name, const std::string& value) {
    // For example, CmdLineParam("db2_port", "50000") gives " db2_port="50000"". The leading blank
    // lets parameters be joined directly.
    return " " + name + "=\"" + value + "\"";
}

std::string TLogonOption::EntryKey(const std::string& entryName) const {
    // The backslash separates keys, so the entry name is escaped to stay a single subkey: "a\b"
    // becomes "a//b" under RegistryKey().
    return RegistryKey() + "\\" + EscapeEntryName(entryName);
}

std::string TLogonOption::EscapeEntryName(const std::string& name) { return ReplaceAll(name, "\\", "//"); }

std::string TLogonOption::UnescapeEntryName(const std::string& name) {
    // Reverses EscapeEntryName by turning "//" back into a backslash; "_$slash$_" is also read as
    // a backslash.
    return ReplaceAll(ReplaceAll(name, "//", "\\"), "_$slash$_", "\\");
}

void TLogonOption::ListEntries(std::vector<std::string>& names) const {
    names.clear();
    const std::string key = RegistryKey();
    for (const std::string& subkey : store_->SubKeyNames(key)) {
        // Skips the "LastTime" subkey in any letter case; every other subkey is listed as an
        // entry.
        if (!SameText(subkey, "LastTime")) names.push_back(UnescapeEntryName(subkey));
    }
}

std::string TLogonOption::ReadLastEntry(const std::string& role) const {
    // Reads a value named "Last" + role + "Server" directly under the list key, e.g.
    // "LastSourceServer"; it is empty when it was never written.
    return store_->ReadString(RegistryKey(), "Last" + role + "Server", "");
}

void TLogonOption::WriteLastEntry(const std::string& role, const std::string& entryName) const {
    store_->WriteString(RegistryKey(), "Last" + role + "Server", entryName);
}

void TLogonOption::LoadFromRegistry(const std::string& entryName) {
    const std::string key = EntryKey(entryName);
    SavePassword = store_->ReadBool(key, "Save Password", false);
    // The encryption flag must be read before the password, because StoredPassword uses it to
    // decide whether to decrypt.
    PasswordEncrypted = store_->ReadBool(key, "PasswordEncrypted", false);
    Password = StoredPassword(store_->ReadString(key, "Password", ""), PasswordEncrypted);
}

std::string TLogonOption::PasswordStoreProblem(bool savedOnly) const {
    // There is nothing to refuse when savedOnly is set and the user did not choose to save the
    // password, because that password is not written.
    if ((savedOnly && !SavePassword) || CanStorePassword(Password)) return {};
    // kPasswordNotStorable completes the sentence begun by "The DB2 password" or "The Sqlite
    // password".
    return "The " + GetDBType() + " password" + kPasswordNotStorable;
}

void TLogonOption::SaveToRegistry(const std::string& entryName) {
    // The check runs before the batch opens, so a refused save leaves the entry unchanged.
    CheckPasswordsStorable(*this, true);
    const std::string key = EntryKey(entryName);
    TSettingsUpdate batch(*store_);
    store_->OpenKey(key);
    store_->WriteBool(key, "Save Password", SavePassword);
    // Always written as true: a stored non-empty password is always encrypted, and an empty one is
    // never decrypted.
    store_->WriteBool(key, "PasswordEncrypted", true);
    // The password is kept only when the user chose to save it; otherwise an empty value
    // overwrites any earlier one.
    store_->WriteString(key, "Password", SavePassword && !Password.empty() ? EncryptPassword(Password) : "");
    batch.Commit();
}

void TLogonOption::LoadFromIni(TIniFile& file, const std::string& section) {
    SavePassword = file.ReadBool(section, "SavePassword", false);
    PasswordEncrypted = file.ReadBool(section, "PasswordEncrypted", false);
    Password = StoredPassword(file.ReadString(section, "Password"), PasswordEncrypted);
}

void TLogonOption::SaveToIni(TIniFile& file, const std::string& section) {
    // savedOnly is false here because the section receives the password whether or not
    // SavePassword is set.
    CheckPasswordsStorable(*this, false);
    file.WriteBool(section, "SavePassword", SavePassword);
    file.WriteBool(section, "PasswordEncrypted", true);
    // Unlike the registry save, this writes a non-empty password regardless of SavePassword.
    file.WriteString(section, "Password", Password.empty() ? std::string() : EncryptPassword(Password));
}

void TLogonOption::LoadFromIni(const std::string& fileName, const std::string& section) {
    // A relative name is resolved against the current directory at the time of the call.
    TIniFile file(fs::absolute(fileName).string(), TIniFile::kSessionValueLimit);
    LoadFromIni(file, section);
}

void TLogonOption::SaveToIni(const std::string& fileName, const std::string& section) {
    TIniFile file(fileName);
    // SaveToIni(file, section) is virtual, so the most derived level writes all its fields before
    // this Commit.
    TIniUpdate batch(file);
    SaveToIni(file, section);
    batch.Commit();
}

// ---- TDBLogonOption ----

TDBLogonOption::TDBLogonOption() = default;

TDBLogonOption::~TDBLogonOption() = default;

// Reads whichever text form UseUnicode holds ("True", "true", "0" and so on); text that cannot be
// read counts as false.
bool TDBLogonOption::UseUnicodeOn() const { return StrToBoolDef(UseUnicode, false); }

std::string TDBLogonOption::RegistryKey() const { return "Software\\Kelmora\\" + DBTypeName() + "List"; }

void TDBLogonOption::LoadFromRegistry(const std::string& entryName) {
    TLogonOption::LoadFromRegistry(entryName);
    // This is the store the base class used, i.e. the one set with SetSettingsStore or
    // UserSettings() by default.
    TSettingsStore& store = SettingsStore();
    const std::string key = EntryKey(entryName);
    // A value that is present is turned into "True"/"False"; an entry without the value sets
    // UseUnicode to "0".
    if (const auto unicode = store.ReadString(key, "UseUnicode")) {
        UseUnicode = BoolText(StrToBoolDef(*unicode, false));
    } else {
        UseUnicode = "0";
    }
    UseSSH = store.ReadBool(key, "UseSSH", false);
    // SSH values are read only when the tunnel is on; otherwise SSHOptions keep what they held
    // before this load.
    if (UseSSH) {
        SSHOptions.Host = store.ReadString(key, "SSHHost", "");
        // Defaults to 22 when the entry has no port.
        SSHOptions.Port = static_cast<int>(store.ReadInteger(key, "SSHPort", 22));
        SSHOptions.UserName = store.ReadString(key, "SSHUserName", "");
        SSHOptions.SavePassword = store.ReadBool(key, "SSHSavePassword", false);
        SSHOptions.PasswordEncrypted = store.ReadBool(key, "SSHPasswordEncrypted", false);
        SSHOptions.Password = StoredPassword(store.ReadString(key, "SSHPassword", ""), SSHOptions.PasswordEncrypted);
    }
}

std::string TDBLogonOption::PasswordStoreProblem(bool savedOnly) const {
    std::string problem = TLogonOption::PasswordStoreProblem(savedOnly);
    // The SSH password is checked only after the database password passed, so only the first
    // problem is reported. With savedOnly set it counts only when SSHSavePassword is set.
    if (problem.empty() && UseSSH && (!savedOnly || SSHOptions.SavePassword) &&
        !CanStorePassword(SSHOptions.Password))
        problem = "The SSH password of the " + DBTypeName() + " logon" + kPasswordNotStorable;
    return problem;
}

void TDBLogonOption::SaveToRegistry(const std::string& entryName) {
    // The full check, SSH included, runs before the batch opens; the base call repeats it with the
    // same result.
    CheckPasswordsStorable(*this, true);
    TSettingsStore& store = SettingsStore();
    // The batch opens before the base call, so the base level's writes also happen between its
    // start and this Commit.
    TSettingsUpdate batch(store);
    TLogonOption::SaveToRegistry(entryName);
    const std::string key = EntryKey(entryName);
    // Written as a boolean, so text such as "0" or "true" comes back as "True"/"False" on the next
    // load.
    store.WriteBool(key, "UseUnicode", UseUnicodeOn());
    store.WriteBool(key, "UseSSH", UseSSH);
    // With SSH off, SSH values stored earlier stay in the entry unchanged.
    if (UseSSH) {
        store.WriteString(key, "SSHHost", SSHOptions.Host);
        store.WriteInteger(key, "SSHPort", SSHOptions.Port);
        store.WriteString(key, "SSHUserName", SSHOptions.UserName);
        store.WriteBool(key, "SSHSavePassword", SSHOptions.SavePassword);
        store.WriteBool(key, "SSHPasswordEncrypted", true);
        store.WriteString(key, "SSHPassword",
                          SSHOptions.SavePassword && !SSHOptions.Password.empty()
                              ? EncryptPassword(SSHOptions.Password)
                              : std::string());
    }
    batch.Commit();
}

void TDBLogonOption::LoadFromIni(TIniFile& file, const std::string& section) {
    TLogonOption::LoadFromIni(file, section);
    // An INI section always yields "True" or "False"; a missing key reads as false.
    UseUnicode = BoolText(file.ReadBool(section, "UseUnicode", false));
    UseSSH = file.ReadBool(section, "UseSSH", false);
    if (UseSSH) {
        SSHOptions.Host = file.ReadString(section, "SSHHost");
        SSHOptions.Port = static_cast<int>(file.ReadInteger(section, "SSHPort", 22));
        SSHOptions.UserName = file.ReadString(section, "SSHUserName");
        SSHOptions.SavePassword = file.ReadBool(section, "SSHSavePassword", false);
        SSHOptions.PasswordEncrypted = file.ReadBool(section, "SSHPasswordEncrypted", false);
        SSHOptions.Password = StoredPassword(file.ReadString(section, "SSHPassword"), SSHOptions.PasswordEncrypted);
    }
}

void TDBLogonOption::SaveToIni(TIniFile& file, const std::string& section) {
    CheckPasswordsStorable(*this, false);
    TIniUpdate batch(file);
    TLogonOption::SaveToIni(file, section);
    file.WriteBool(section, "UseUnicode", UseUnicodeOn());
    file.WriteBool(section, "UseSSH", UseSSH);
    // DBType goes only into INI sections, and none of the loaders here read it back.
    file.WriteString(section, "DBType", DBTypeName());
    if (UseSSH) {
        file.WriteString(section, "SSHHost", SSHOptions.Host);
        file.WriteInteger(section, "SSHPort", SSHOptions.Port);
        file.WriteString(section, "SSHUserName", SSHOptions.UserName);
        file.WriteBool(section, "SSHSavePassword", SSHOptions.SavePassword);
        file.WriteBool(section, "SSHPasswordEncrypted", true);
        // The SSH password is written whatever SSHSavePassword says, which matches the check made
        // with savedOnly false.
        file.WriteString(section, "SSHPassword",
                         SSHOptions.Password.empty() ? std::string() : EncryptPassword(SSHOptions.Password));
    }
    batch.Commit();
}

std::string TDBLogonOption::Describe() const {
    // UseUnicode is shown as stored, so one setting may appear as "True", "true" or "0"; no
    // password is included.
    return "DBType: " + DBTypeName() + ", UseSSH: " + FlagText(UseSSH) + ", UseUnicode: " + UseUnicode;
}

void TDBLogonOption::ApplyToLogon(TDBConnection& connection, TSSHConnection& tunnel) const {
    // The tunnel gets the SSH values even when UseSSH is off; whether it opens depends on UseSSH.
    tunnel.SetHost(SSHOptions.Host);
    tunnel.SetPort(SSHOptions.Port);
    tunnel.SetUser(SSHOptions.UserName);
    tunnel.SetPassword(SSHOptions.Password);
    ApplyToConnection(connection);
}

void TDBLogonOption::LoadFromLogon(const TDBConnection& connection, const TSSHConnection& tunnel) {
    // UseSSH is taken from the tunnel's state, not from its previous value.
    UseSSH = tunnel.IsOpen();
    SSHOptions.Host = tunnel.Host();
    SSHOptions.Port = tunnel.Port();
    SSHOptions.UserName = tunnel.User();
    SSHOptions.Password = tunnel.Password();
    LoadFromConnection(connection);
}

// The base version sets nothing; TSqliteDBLogonOption overrides it.
void TDBLogonOption::SetProviderOptions(TDBConnection& /*connection*/) const {}

void TDBLogonOption::AfterConnect(TDBConnection& /*connection*/) {}

std::string TDBLogonOption::ConnectionDisplayName(const TDBConnection& connection) const {
    return GenericDisplayName(connection.UserName(), connection.Server(), connection.Port(), connection.Database());
}

std::string TDBLogonOption::GenericDisplayName(const std::string& userName, const std::string& server, int port,
                                               const std::string& database) {
    std::string name;
    if (!userName.empty()) name += userName + "@";
    if (!server.empty()) name += server + ":";
    // A port of 0 or below adds nothing.
    if (port > 0) name += std::to_string(port) + ":";
    if (!database.empty()) name += database;
    // Only one trailing colon is dropped. ("u", "h", 50000, "") builds "u@h:50000:" and returns
    // "u@h:50000"; ("", "", 0, "db") gives "db"; all empty gives "".
    if (!name.empty() && name.back() == ':') name.pop_back();
    return name;
}

std::string TDBLogonOption::ParamValue(const TNameValueList& params, const std::string& name,
                                       const std::string& shortName) {
    // A prefixed name that is present but blank after trimming also falls back: db2_username=" "
    // with username=sa gives "sa".
    std::string value = Trim(params.Value(name));
    if (value.empty()) value = Trim(params.Value(shortName));
    return value;
}

std::string TDBLogonOption::UnicodeParam(const TNameValueList& params, const std::string& name) {
    // For example, " TRUE " gives "true". Other text such as "yes" is kept in lower case for
    // UseUnicodeOn to interpret.
    const std::string value = LowerCase(Trim(params.Value(name)));
    return value.empty() ? "False" : value;
}

// ---- TDB2DBLogonOption ----

bool TDB2DBLogonOption::Validate() {
    // Cleared first, so a passing check leaves no stale message.
    ErrorMessage.clear();
    if (Username.empty()) {
        ErrorMessage = "Please enter Username.";
    } else if (Password.empty()) {
        ErrorMessage = "Please enter Password.";
    } else if (Database.empty()) {
        // Database holds the value the command line calls "server", which is what this message
        // names.
        ErrorMessage = "Please choose/enter Server.";
    }
    return ErrorMessage.empty();
}

void TDB2DBLogonOption::LoadFromRegistry(const std::string& entryName) {
    TDBLogonOption::LoadFromRegistry(entryName);
    TSettingsStore& store = SettingsStore();
    const std::string key = EntryKey(entryName);
    Hostname = store.ReadString(key, "Hostname", "");
    Port = store.ReadString(key, "Port", "");
    Username = store.ReadString(key, "Username", "");
    Database = store.ReadString(key, "Database", "");
    // An entry with no "Database" value falls back to a "Server" value; saves write only
    // "Database".
    if (Database.empty()) Database = store.ReadString(key, "Server", "");
    Protocol = store.ReadString(key, "Protocol", "");
    ConnectKeywords = store.ReadString(key, "ConnectKeywords", "");
}

void TDB2DBLogonOption::SaveToRegistry(const std::string& entryName) {
    TSettingsStore& store = SettingsStore();
    TSettingsUpdate batch(store);
    TDBLogonOption::SaveToRegistry(entryName);
    const std::string key = EntryKey(entryName);
    store.WriteString(key, "Hostname", Hostname);
    store.WriteString(key, "Port", Port);
    store.WriteString(key, "Username", Username);
    store.WriteString(key, "Database", Database);
    store.WriteString(key, "Protocol", Protocol);
    // Only a logon that has keywords holds the value.
    if (ConnectKeywords.empty()) store.DeleteValue(key, "ConnectKeywords");
    else store.WriteString(key, "ConnectKeywords", ConnectKeywords);
    batch.Commit();
}

void TDB2DBLogonOption::LoadFromIni(TIniFile& file, const std::string& section) {
    TDBLogonOption::LoadFromIni(file, section);
    Hostname = file.ReadString(section, "Hostname");
    // No port means the CLI's default, never another product's.
    Port = file.ReadString(section, "Port");
    Username = file.ReadString(section, "Username");
    Database = file.ReadString(section, "Database");
    Protocol = file.ReadString(section, "Protocol");
    ConnectKeywords = file.ReadString(section, "ConnectKeywords");
}

void TDB2DBLogonOption::SaveToIni(TIniFile& file, const std::string& section) {
    TIniUpdate batch(file);
    TDBLogonOption::SaveToIni(file, section);
    file.WriteString(section, "Hostname", Hostname);
    file.WriteString(section, "Port", Port);
    file.WriteString(section, "Username", Username);
    file.WriteString(section, "Database", Database);
    file.WriteString(section, "Protocol", Protocol);
    // An empty value removes the key, so the section keeps no empty ConnectKeywords line.
    if (ConnectKeywords.empty()) file.DeleteKey(section, "ConnectKeywords");
    else file.WriteString(section, "ConnectKeywords", ConnectKeywords);
    batch.Commit();
}

void TDB2DBLogonOption::LoadFromParams(const TNameValueList& params) {
    Username = ParamValue(params, "db2_username", "username");
    Password = ParamValue(params, "db2_password", "password");
    Database = ParamValue(params, "db2_server", "server");
    Hostname = ParamValue(params, "db2_hostname", "hostname");
    Port = ParamValue(params, "db2_port", "port");
    // A host without a protocol asks for TCP/IP; nothing names the local
    // catalogue.
    Protocol = ParamValue(params, "db2_protocol", "protocol");
    // For example, db2_hostname=h with no protocol gives "TCPIP", and no host and no protocol
    // gives "Standard".
    if (Protocol.empty()) Protocol = Hostname.empty() ? "Standard" : "TCPIP";
    UseUnicode = UnicodeParam(params, "db2_unicode");
    // Taken without trimming and without a short-name fallback, so the keyword text is used
    // exactly as given.
    ConnectKeywords = params.Value("db2_connect_keywords");
}

std::string TDB2DBLogonOption::CmdLineParams(const std::string& password) const {
    return CmdLineParam("db2_username", Username) + CmdLineParam("db2_password", password) +
           CmdLineParam("db2_server", Database) + CmdLineParam("db2_protocol", Protocol) +
           CmdLineParam("db2_hostname", Hostname) + CmdLineParam("db2_port", Port) +
           CmdLineParam("db2_unicode", UseUnicode) +
           (ConnectKeywords.empty() ? std::string() : CmdLineParam("db2_connect_keywords", ConnectKeywords));
}

void TDB2DBLogonOption::LoadFromConnection(const TDBConnection& connection) {
    Username = connection.UserName();
    Password = connection.Password();
    // The connection's option text is taken as is, without being turned into "True"/"False".
    UseUnicode = connection.Option("UseUnicode");
    ConnectKeywords = connection.Option("ConnectKeywords");
    const std::string& server = connection.Server();
    // For example, "Database=SAMPLE;Protocol=TCPIP;Hostname=h;Port=50000" fills all four fields
    // from their pairs.
    if (server.find('=') != std::string::npos) {
        // A server text of "name=value" pairs separated by ";".
        const TNameValueList values = TNameValueList::FromTexts(Split(server, ';'));
        Database = values.Value("Database");
        Protocol = values.Value("Protocol");
        Hostname = values.Value("Hostname");
        Port = values.Value("Port");
    } else {
        // A plain host name, as ApplyToConnection sets it.
        Database = connection.Database();
        Hostname = server;
        // A port of 0 or less is stored as empty, which ApplyToConnection turns back into 0.
        Port = connection.Port() > 0 ? std::to_string(connection.Port()) : std::string();
        // Protocol follows the same host rule as LoadFromParams.
        Protocol = server.empty() ? "Standard" : "TCPIP";
    }
}

bool TDB2DBLogonOption::IsLocal() const {
    // "Standard" matches in any case; any other non-empty protocol counts as not local, even
    // without a host.
    return SameText(Protocol, "Standard") || (Protocol.empty() && Hostname.empty());
}

void TDB2DBLogonOption::ApplyToConnection(TDBConnection& connection) const {
    int port = 0;
    // The port is parsed only for TCP/IP, so a bad Port on a local logon never fails.
    if (!IsLocal() && !Port.empty()) {
        const auto number = ParseInt(Port);
        // The parsed value is range-checked before the cast, so "3000000000" raises the same error
        // as "abc".
        if (!number || *number < INT32_MIN || *number > INT32_MAX) {
            throw TError("'" + Port + "' is not a valid integer value");
        }
        port = static_cast<int>(*number);
    }
    // The layer connects over TCP/IP exactly when it is given a host.
    connection.SetServer(IsLocal() ? std::string() : Hostname);
    // The port is 0 for local logons and for an empty Port.
    connection.SetPort(port);
    connection.SetDatabase(Database);
    connection.SetUserName(Username);
    connection.SetPassword(Password);
    connection.SetOption("UseUnicode", UseUnicode);
    // Both options are set on every call, empty or not.
    connection.SetOption("ConnectKeywords", ConnectKeywords);
}

std::string TDB2DBLogonOption::ConnectionDisplayName(const TDBConnection& /*connection*/) const {
    // Built from the fields, not from the connection; an empty Port gives "user@host::database".
    if (IsLocal()) return Username + "@" + Database;
    return Username + "@" + Hostname + ":" + Port + ":" + Database;
}

// ---- TSqliteDBLogonOption ----

bool TSqliteDBLogonOption::Validate() {
    ErrorMessage.clear();
    // The error_code overload keeps is_regular_file from throwing; a failed check counts as not a
    // file.
    std::error_code ec;
    if (Database.empty()) {
        ErrorMessage = "Please choose Sqlite file.";
    } else if (!fs::is_regular_file(Database, ec)) {
        // A directory or a path that cannot be checked also gets this message.
        ErrorMessage = "File " + Database + " not exists.";
    }
    return ErrorMessage.empty();
}

void TSqliteDBLogonOption::LoadFromRegistry(const std::string& entryName) {
    TDBLogonOption::LoadFromRegistry(entryName);
    // Database is the only SQLite-specific value in the entry.
    Database = SettingsStore().ReadString(EntryKey(entryName), "Database", "");
}

void TSqliteDBLogonOption::SaveToRegistry(const std::string& entryName) {
    TSettingsStore& store = SettingsStore();
    TSettingsUpdate batch(store);
    TDBLogonOption::SaveToRegistry(entryName);
    store.WriteString(EntryKey(entryName), "Database", Database);
    batch.Commit();
}

void TSqliteDBLogonOption::LoadFromIni(TIniFile& file, const std::string& section) {
    TDBLogonOption::LoadFromIni(file, section);
    Database = file.ReadString(section, "Database");
}

void TSqliteDBLogonOption::SaveToIni(TIniFile& file, const std::string& section) {
    TIniUpdate batch(file);
    TDBLogonOption::SaveToIni(file, section);
    file.WriteString(section, "Database", Database);
    batch.Commit();
}

void TSqliteDBLogonOption::LoadFromParams(const TNameValueList& params) {
    // SQLite logons have no user name; the short names "password" and "database" are fallbacks
    // shared with other parameter sets.
    Password = ParamValue(params, "sqlite_password", "password");
    Database = ParamValue(params, "sqlite_database", "database");
    UseUnicode = UnicodeParam(params, "sqlite_unicode");
}

std::string TSqliteDBLogonOption::CmdLineParams(const std::string& password) const {
    return CmdLineParam("sqlite_database", Database) + CmdLineParam("sqlite_password", password) +
           CmdLineParam("sqlite_unicode", UseUnicode);
}

void TSqliteDBLogonOption::LoadFromConnection(const TDBConnection& connection) {
    // The file path comes from the connection's Database.
    Database = connection.Database();
    Password = connection.Password();
    UseUnicode = connection.Option("UseUnicode");
}

void TSqliteDBLogonOption::ApplyToConnection(TDBConnection& connection) const {
    connection.SetDatabase(Database);
    connection.SetPassword(Password);
    connection.SetOption("UseUnicode", UseUnicode);
}

void TSqliteDBLogonOption::SetProviderOptions(TDBConnection& connection) const {
    // These are set when the logon is created, not in ApplyToConnection, so later applies leave
    // them in place.
    connection.SetOption("Direct", "True");
    connection.SetOption("NativeDate", "False");
}

void RegisterLogonOptionClasses() {
    // The qualified names are the keys the class registry uses to find these classes, so
    // registration must come before any lookup by name.
    TRttiUtil::Register<TDB2DBLogonOption>("UDB2DBLogonOption.TDB2DBLogonOption");
    TRttiUtil::Register<TSqliteDBLogonOption>("USqliteDBLogonOption.TSqliteDBLogonOption");
}

}  // namespace tessaport
