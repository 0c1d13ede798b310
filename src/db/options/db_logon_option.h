#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/name_value_list.h"
#include "platform/object.h"

namespace tessaport {

class TDBConnection;
class TIniFile;
class TSSHConnection;
class TSettingsStore;

// The SSH tunnel settings of a connection. The password is held in plain
// text in memory and stored encrypted.
class TSSHConnectionOption {
public:
    std::string Host;            // "SSHHost"
    int Port = 22;               // "SSHPort"
    std::string UserName;        // "SSHUserName"
    bool SavePassword = false;   // "SSHSavePassword"
    std::string Password;        // "SSHPassword"
    bool PasswordEncrypted = false;  // "SSHPasswordEncrypted", set while loading
};

// Everything needed to log on to one database, loaded from and saved to the
// recent-connection list of the settings store, a logon section of an INI
// file and the command line. Passwords are held in plain text in memory and
// are encrypted wherever they are stored (EncryptPassword); no operation
// puts a password into a log or a description.
class TLogonOption : public TObject {
public:
    TLogonOption();
    ~TLogonOption() override;

    std::string Password;
    bool SavePassword = false;
    bool PasswordEncrypted = false;  // set while loading
    std::string ErrorMessage;        // of the last failed Validate

    // The store used by the registry operations; UserSettings() unless set.
    void SetSettingsStore(TSettingsStore& store) { store_ = &store; }
    TSettingsStore& SettingsStore() const { return *store_; }

    virtual std::string RegistryKey() const = 0;
    // Sets ErrorMessage and returns false at the first failing check; never raises.
    virtual bool Validate() = 0;
    // Fills the object from the recent-connection entry of that name; a
    // missing entry yields the defaults and is not created.
    virtual void LoadFromRegistry(const std::string& entryName);
    virtual void SaveToRegistry(const std::string& entryName);
    // Reads a logon section. The file name is resolved against the current
    // directory first.
    virtual void LoadFromIni(TIniFile& file, const std::string& section);
    virtual void SaveToIni(TIniFile& file, const std::string& section);
    void LoadFromIni(const std::string& fileName, const std::string& section);
    void SaveToIni(const std::string& fileName, const std::string& section);
    virtual std::string GetDBType() const = 0;
    virtual void LoadFromParams(const TNameValueList& params) = 0;
    // The fields as command-line parameters: for each, a blank, the name,
    // "=", and the value in double quotes. The password is included as it
    // is; use GetMaskedCmdLineParams for anything shown or logged.
    virtual std::string GetCmdLineParams() const { return CmdLineParams(Password); }
    // GetCmdLineParams with a non-empty password shown as "******".
    std::string GetMaskedCmdLineParams() const;
    virtual std::string Describe() const { return {}; }
    // Empty when every password a save would store can be stored (savedOnly:
    // only those the user chose to save, as in the recent-connection list);
    // otherwise the message that refuses the save.
    virtual std::string PasswordStoreProblem(bool savedOnly) const;

    // The recent-connection list.
    std::string EntryKey(const std::string& entryName) const;
    static std::string EscapeEntryName(const std::string& name);
    static std::string UnescapeEntryName(const std::string& name);
    // Clears the list, then adds the unescaped entry names in the store's
    // order, leaving out "LastTime".
    void ListEntries(std::vector<std::string>& names) const;
    // The entry last opened in a role ("Source", "Dest" or "").
    std::string ReadLastEntry(const std::string& role) const;
    void WriteLastEntry(const std::string& role, const std::string& entryName) const;

protected:
    // The parameters with the given text in the password's place.
    virtual std::string CmdLineParams(const std::string& password) const = 0;
    // One parameter of GetCmdLineParams: ` name="value"`.
    static std::string CmdLineParam(const std::string& name, const std::string& value);

private:
    TSettingsStore* store_;
};

// The connection options common to both database kinds.
class TDBLogonOption : public TLogonOption {
public:
    TDBLogonOption();
    ~TDBLogonOption() override;

    // A boolean as text: "True"/"False" from the dialog or the settings
    // store, "true"/"false" from the command line, "0" when a stored entry
    // lacked it. Read with UseUnicodeOn.
    std::string UseUnicode = "False";
    bool UseSSH = false;
    TSSHConnectionOption SSHOptions;

    bool UseUnicodeOn() const;

    std::string RegistryKey() const override;
    void LoadFromRegistry(const std::string& entryName) override;
    void SaveToRegistry(const std::string& entryName) override;
    using TLogonOption::LoadFromIni;
    using TLogonOption::SaveToIni;
    void LoadFromIni(TIniFile& file, const std::string& section) override;
    void SaveToIni(TIniFile& file, const std::string& section) override;
    std::string GetDBType() const override { return DBTypeName(); }
    // "DBType: <kind>, UseSSH: <-1|0>, UseUnicode: <as stored>".
    std::string Describe() const override;
    std::string PasswordStoreProblem(bool savedOnly) const override;

    // Fills the fields from a connection of the database-access layer.
    virtual void LoadFromConnection(const TDBConnection& connection) = 0;
    // Sets the connection's properties from the fields.
    virtual void ApplyToConnection(TDBConnection& connection) const = 0;
    // "DB2" or "Sqlite".
    virtual std::string DBTypeName() const = 0;
    // Copies the SSH host, port, user name and password to the tunnel, then
    // ApplyToConnection.
    virtual void ApplyToLogon(TDBConnection& connection, TSSHConnection& tunnel) const;
    // UseSSH := whether the tunnel is open; the four SSH values back from
    // the tunnel; then LoadFromConnection.
    virtual void LoadFromLogon(const TDBConnection& connection, const TSSHConnection& tunnel);
    // Called once when the logon is created.
    virtual void SetProviderOptions(TDBConnection& connection) const;
    virtual void AfterConnect(TDBConnection& connection);
    // The entry name of the connection in the recent list.
    virtual std::string ConnectionDisplayName(const TDBConnection& connection) const;

    // The generic display name: "user@" when there is a user, "server:"
    // when there is a server, "port:" when the port is above 0, then the
    // database; one final ":" dropped.
    static std::string GenericDisplayName(const std::string& userName, const std::string& server, int port,
                                          const std::string& database);

protected:
    // Reads a parameter: the prefixed name, else (missing or empty) the
    // short name; trimmed.
    static std::string ParamValue(const TNameValueList& params, const std::string& name,
                                  const std::string& shortName);
    // The command-line UseUnicode rule: lower case, "False" when empty.
    static std::string UnicodeParam(const TNameValueList& params, const std::string& name);
};

// DB2 source connection options.
class TDB2DBLogonOption : public TDBLogonOption {
public:
    std::string Username;
    std::string Database;  // database name or catalogued alias ("server" on the command line)
    std::string Protocol;  // "TCPIP" or "Standard"; empty: TCPIP when a host is given
    std::string Hostname;
    std::string Port;      // text; converted when applied; empty: the CLI's default
    // Additional connection keywords, "Key=Value;Key=Value", appended to the
    // connection text (a driver's cursor-fetch mode, db2cli.ini keywords).
    std::string ConnectKeywords;

    // True when the connection goes through the local catalogue rather than
    // TCP/IP: the protocol "Standard" (in any case), or no protocol and no
    // host.
    bool IsLocal() const;

    bool Validate() override;
    void LoadFromRegistry(const std::string& entryName) override;
    void SaveToRegistry(const std::string& entryName) override;
    using TDBLogonOption::LoadFromIni;
    using TDBLogonOption::SaveToIni;
    void LoadFromIni(TIniFile& file, const std::string& section) override;
    void SaveToIni(TIniFile& file, const std::string& section) override;
    void LoadFromParams(const TNameValueList& params) override;
    void LoadFromConnection(const TDBConnection& connection) override;
    // A local connection gets neither host nor port; a TCP/IP one gets the
    // host and the port, 0 (the CLI's default, 50000) when Port is empty.
    // Fails with the conversion error when a TCP/IP Port is not an integer.
    void ApplyToConnection(TDBConnection& connection) const override;
    std::string DBTypeName() const override { return "DB2"; }
    // "user@database" for a local connection, else
    // "user@host:port:database".
    std::string ConnectionDisplayName(const TDBConnection& connection) const override;

protected:
    std::string CmdLineParams(const std::string& password) const override;
};

// SQLite target connection options.
class TSqliteDBLogonOption : public TDBLogonOption {
public:
    std::string Database;  // the file path

    bool Validate() override;
    void LoadFromRegistry(const std::string& entryName) override;
    void SaveToRegistry(const std::string& entryName) override;
    using TDBLogonOption::LoadFromIni;
    using TDBLogonOption::SaveToIni;
    void LoadFromIni(TIniFile& file, const std::string& section) override;
    void SaveToIni(TIniFile& file, const std::string& section) override;
    void LoadFromParams(const TNameValueList& params) override;
    void LoadFromConnection(const TDBConnection& connection) override;
    void ApplyToConnection(TDBConnection& connection) const override;
    std::string DBTypeName() const override { return "Sqlite"; }
    // "Direct" := "True", "NativeDate" := "False".
    void SetProviderOptions(TDBConnection& connection) const override;

protected:
    std::string CmdLineParams(const std::string& password) const override;
};

// Registers TDB2DBLogonOption and TSqliteDBLogonOption with the class
// registry under their qualified names ("UDB2DBLogonOption.TDB2DBLogonOption",
// "USqliteDBLogonOption.TSqliteDBLogonOption").
void RegisterLogonOptionClasses();

}  // namespace tessaport
