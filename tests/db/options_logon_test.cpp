/*
 * Exercises the DB2 and SQLite logon option classes wherever they are kept or applied: a settings
 * store laid out like a registry recent list, logon sections in ini files, command-line
 * parameters, and live connections and SSH tunnels. The fixture gives each test a temporary folder
 * and a file-backed settings store that both option objects write to. Tests can therefore inspect
 * stored value names, their order and the encrypted passwords directly. Loading runs the reverse
 * path and checks defaults, case-insensitive names and the refusal of passwords the cipher cannot
 * hold. The last test creates the option classes by qualified class name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/access/db_access.h"
#include "db/access/sqlite_provider.h"
#include "db/options/db_logon_option.h"
#include "db/options/password_cipher.h"
#include "db/rtti_util.h"
#include "db/ssh/ssh_connection.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/settings_store.h"
#include "support/error_of.h"
#include "support/temp_dir.h"

namespace tessaport {
namespace {

using test::ErrorOf;
using test::ReadWholeFile;
using test::TTempDir;
using test::WriteWholeFile;
using Names = std::vector<std::string>;

// Base key of the DB2 recent list; each entry lives in a sub-key named after the entry.
constexpr const char* kDb2List = "Software\\Kelmora\\DB2List";

// Options on a private settings store.
class LogonOptionTest : public testing::Test {
protected:
    // store_ is initialised from dir_, which works only because dir_ is declared first and members
    // are built in declaration order. Both option objects share this store.
    LogonOptionTest() : store_(dir_.File("settings.ini")) {
        db2_.SetSettingsStore(store_);
        sqlite_.SetSettingsStore(store_);
    }

    // Fills every field a DB2 logon stores. The password equals the user name, so with the default
    // key it encrypts to 98781a7a909eedc4, the value the round-trip test expects.
    void FillDb2(TDB2DBLogonOption& o) {
        o.Username = "db2inst1";
        o.Password = "db2inst1";
        o.Database = "SAMPLE";
        o.Protocol = "TCPIP";
        o.Hostname = "db.example";
        o.Port = "50000";
        o.UseUnicode = "True";
        o.SavePassword = true;
    }

    TTempDir dir_;
    TFileSettingsStore store_;
    TDB2DBLogonOption db2_;
    TSqliteDBLogonOption sqlite_;
};

TEST_F(LogonOptionTest, RegistryRoundTripWithTheStoredLayout) {
    FillDb2(db2_);
    db2_.UseSSH = true;
    // The SSHOptions braces give, in order, host, port, user name, save-password flag and
    // password, followed by a last flag.
    db2_.SSHOptions = {"gate", 2222, "tunnel", true, "ssh-secret", false};
    db2_.SaveToRegistry("db2inst1@db.example:50000:SAMPLE");

    const std::string key = std::string(kDb2List) + "\\db2inst1@db.example:50000:SAMPLE";
    // Value names come back in write order, which fixes the stored layout. Password flags come
    // first, SSH values appear only because UseSSH is set, and host, port, user, database and
    // protocol follow.
    EXPECT_EQ(store_.ValueNames(key),
              (Names{"Save Password", "PasswordEncrypted", "Password", "UseUnicode", "UseSSH", "SSHHost", "SSHPort",
                     "SSHUserName", "SSHSavePassword", "SSHPasswordEncrypted", "SSHPassword", "Hostname", "Port",
                     "Username", "Database", "Protocol"}));
    EXPECT_EQ(store_.ReadString(key, "Password"), "98ea9f4239ad5789");
    // The SSH password goes through the same cipher as the database password.
    EXPECT_EQ(store_.ReadString(key, "SSHPassword"), EncryptPassword("ssh-secret"));
    EXPECT_EQ(store_.ReadBool(key, "PasswordEncrypted"), true);

    TDB2DBLogonOption loaded;
    loaded.SetSettingsStore(store_);
    // Entry names are matched without case, so a differently cased name finds the saved entry.
    loaded.LoadFromRegistry("DB2INST1@db.example:50000:sample");  // entry names ignore case
    EXPECT_EQ(loaded.Password, "db2inst1");
    EXPECT_TRUE(loaded.SavePassword);
    EXPECT_TRUE(loaded.PasswordEncrypted);
    EXPECT_EQ(loaded.UseUnicode, "True");
    EXPECT_EQ(loaded.Username, "db2inst1");
    EXPECT_EQ(loaded.Database, "SAMPLE");
    EXPECT_EQ(loaded.Protocol, "TCPIP");
    EXPECT_EQ(loaded.Hostname, "db.example");
    EXPECT_EQ(loaded.Port, "50000");
    EXPECT_TRUE(loaded.UseSSH);
    EXPECT_EQ(loaded.SSHOptions.Host, "gate");
    EXPECT_EQ(loaded.SSHOptions.Port, 2222);
    EXPECT_EQ(loaded.SSHOptions.UserName, "tunnel");
    EXPECT_EQ(loaded.SSHOptions.Password, "ssh-secret");
    EXPECT_TRUE(loaded.SSHOptions.PasswordEncrypted);
}

TEST_F(LogonOptionTest, RecentListWithoutSavedPasswordAndWithDefaults) {
    FillDb2(db2_);
    db2_.SavePassword = false;
    db2_.UseSSH = false;
    // With UseSSH off, neither this SSH password nor any other SSH value is written.
    db2_.SSHOptions.Password = "unused";
    db2_.SaveToRegistry("entry");
    const std::string key = std::string(kDb2List) + "\\entry";
    EXPECT_EQ(store_.ReadString(key, "Password"), "") << "no password kept without SavePassword";
    EXPECT_FALSE(store_.ValueExists(key, "SSHHost"));

    // An entry of an earlier version: plain password, no UseUnicode, "Server".
    const std::string old = std::string(kDb2List) + "\\old";
    // Without PasswordEncrypted the password is read as plain text. Server is read into Database,
    // and a missing UseUnicode reads as "0".
    store_.WriteString(old, "Password", "plain");
    store_.WriteString(old, "Server", "OLDDB");
    TDB2DBLogonOption loaded;
    loaded.SetSettingsStore(store_);
    loaded.LoadFromRegistry("old");
    EXPECT_EQ(loaded.Password, "plain");
    EXPECT_FALSE(loaded.PasswordEncrypted);
    EXPECT_FALSE(loaded.SavePassword);
    EXPECT_EQ(loaded.UseUnicode, "0");
    EXPECT_FALSE(loaded.UseUnicodeOn());
    EXPECT_EQ(loaded.Database, "OLDDB");

    // Loading an entry that does not exist clears the fields and must not create its key.
    loaded.LoadFromRegistry("never saved");
    EXPECT_FALSE(store_.KeyExists(std::string(kDb2List) + "\\never saved")) << "reading creates nothing";
    EXPECT_EQ(loaded.Password, "");
    EXPECT_EQ(loaded.Database, "");
}

TEST_F(LogonOptionTest, ReadingTheRecentListOfANewAccountWritesNothing) {
    // ListEntries clears the list first, so the stale name goes away even when there are no
    // entries.
    std::vector<std::string> names = {"stale"};
    db2_.ListEntries(names);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(db2_.ReadLastEntry("Source"), "");
    db2_.LoadFromRegistry("never saved");
    EXPECT_EQ(db2_.Port, "");
    // None of these reads wrote the settings file, so the file was never created.
    EXPECT_FALSE(std::filesystem::exists(dir_.File("settings.ini")));
}

TEST_F(LogonOptionTest, EntryNamesListLastEntriesAndTheSqliteList) {
    EXPECT_EQ(db2_.RegistryKey(), "Software\\Kelmora\\DB2List");
    EXPECT_EQ(sqlite_.RegistryKey(), "Software\\Kelmora\\SqliteList");
    // Escaping turns each backslash into two slashes. Unescaping also accepts _$slash$_ for a
    // backslash, as in the D:_$slash$_old.db key below.
    EXPECT_EQ(TLogonOption::EscapeEntryName("C:\\data\\t.db"), "C://data//t.db");
    EXPECT_EQ(TLogonOption::UnescapeEntryName("C://data_$slash$_t.db"), "C:\\data\\t.db");
    EXPECT_EQ(sqlite_.EntryKey("C:\\t.db"), "Software\\Kelmora\\SqliteList\\C://t.db");

    sqlite_.Database = "C:\\data\\t.db";
    sqlite_.SaveToRegistry(sqlite_.Database);
    // The lasttime key is not an entry and must be left out of the list.
    store_.CreateKey("Software\\Kelmora\\SqliteList\\lasttime");
    store_.CreateKey("Software\\Kelmora\\SqliteList\\D:_$slash$_old.db");
    sqlite_.WriteLastEntry("Dest", "C:\\data\\t.db");
    // An empty kind writes LastServer directly under the list key, as checked below.
    sqlite_.WriteLastEntry("", "/tmp/x.db");

    std::vector<std::string> names = {"stale"};
    sqlite_.ListEntries(names);
    // Entries come back unescaped; the stale name is dropped and lasttime is skipped.
    EXPECT_EQ(names, (Names{"C:\\data\\t.db", "D:\\old.db"}));
    EXPECT_EQ(sqlite_.ReadLastEntry("Dest"), "C:\\data\\t.db");
    EXPECT_EQ(sqlite_.ReadLastEntry(""), "/tmp/x.db");
    EXPECT_EQ(store_.ReadString("Software\\Kelmora\\SqliteList", "LastServer"), "/tmp/x.db");
    // A kind that was never written reads as empty.
    EXPECT_EQ(sqlite_.ReadLastEntry("Source"), "");

    TSqliteDBLogonOption loaded;
    loaded.SetSettingsStore(store_);
    loaded.LoadFromRegistry("C:\\data\\t.db");
    EXPECT_EQ(loaded.Database, "C:\\data\\t.db");
}

TEST_F(LogonOptionTest, IniLogonSectionLayoutAndRoundTrip) {
    const std::string path = dir_.File("s.uld");
    // The existing [Load] section must survive, with the logon sections appended after it.
    WriteWholeFile(path, "[Load]\nConvertType=TableToTable\n");
    FillDb2(db2_);
    db2_.SavePassword = false;  // the section keeps the password anyway
    db2_.SaveToIni(path, "SourceDB");
    sqlite_.Database = "/tmp/t.db";
    sqlite_.UseSSH = true;
    sqlite_.SSHOptions = {"gate", 22, "u", false, "pw", false};
    sqlite_.SaveToIni(path, "TargetDB");
    // This exact text fixes the section layout. DB2 writes Hostname, Port, Username, Database and
    // Protocol. SQLite writes only Database, plus its SSH values because UseSSH is on. UseUnicode
    // True is stored as 1, and an empty password is stored empty, still marked encrypted.
    EXPECT_EQ(ReadWholeFile(path),
              "[Load]\nConvertType=TableToTable\n"
              "[SourceDB]\nSavePassword=0\nPasswordEncrypted=1\nPassword=98ea9f4239ad5789\nUseUnicode=1\n"
              "UseSSH=0\nDBType=DB2\nHostname=db.example\nPort=50000\nUsername=db2inst1\nDatabase=SAMPLE\n"
              "Protocol=TCPIP\n"
              "[TargetDB]\nSavePassword=0\nPasswordEncrypted=1\nPassword=\nUseUnicode=0\nUseSSH=1\n"
              "DBType=Sqlite\nSSHHost=gate\nSSHPort=22\nSSHUserName=u\nSSHSavePassword=0\n"
              "SSHPasswordEncrypted=1\nSSHPassword=" + EncryptPassword("pw") + "\nDatabase=/tmp/t.db\n");

    TDB2DBLogonOption db2;
    // Section names are matched without case.
    db2.LoadFromIni(path, "sourcedb");
    EXPECT_EQ(db2.Password, "db2inst1");
    // A stored 1 reads back as "True" and a stored 0 as "False", unlike the recent list, where a
    // missing UseUnicode reads as "0".
    EXPECT_EQ(db2.UseUnicode, "True");
    EXPECT_EQ(db2.Hostname, "db.example");
    EXPECT_EQ(db2.Port, "50000");
    EXPECT_EQ(db2.Protocol, "TCPIP");
    EXPECT_EQ(db2.ConnectKeywords, "");

    // Connection keywords are kept only by a logon that has them.
    db2.ConnectKeywords = "UseDeclareFetch=1;Fetch=1000";
    db2.SaveToIni(path, "SourceDB");
    // ConnectKeywords is written right after Protocol when it is not empty.
    EXPECT_NE(ReadWholeFile(path).find("Protocol=TCPIP\nConnectKeywords=UseDeclareFetch=1;Fetch=1000\n"),
              std::string::npos);
    TDB2DBLogonOption withKeywords;
    withKeywords.LoadFromIni(path, "SourceDB");
    EXPECT_EQ(withKeywords.ConnectKeywords, "UseDeclareFetch=1;Fetch=1000");
    auto connection = CreateConnection("DB2");
    // Applying the options hands the keywords to the connection as its ConnectKeywords option.
    withKeywords.ApplyToConnection(*connection);
    EXPECT_EQ(connection->Option("ConnectKeywords"), "UseDeclareFetch=1;Fetch=1000");
    db2.ConnectKeywords.clear();
    db2.SaveToIni(path, "SourceDB");
    // Saving with empty keywords removes the old key instead of writing it empty.
    EXPECT_EQ(ReadWholeFile(path).find("ConnectKeywords"), std::string::npos);
    TSqliteDBLogonOption target;
    target.LoadFromIni(path, "TargetDB");
    EXPECT_EQ(target.Database, "/tmp/t.db");
    EXPECT_EQ(target.UseUnicode, "False");
    EXPECT_TRUE(target.UseSSH);
    EXPECT_EQ(target.SSHOptions.Password, "pw");
}

// A password the cipher cannot hold is refused where it would be stored,
// before anything is written; one that is not stored does not matter.
TEST_F(LogonOptionTest, PasswordsOutsideLatin1AreRefusedWhereTheyWouldBeStored) {
    const std::string notLatin1 = "p\xD0\x96ss";  // U+0416
    const std::string cannot =
        " cannot be stored: it holds a character outside Latin-1 (U+0000 to U+00FF), and a stored password keeps "
        "only those.";
    const std::string path = dir_.File("s.uld");
    WriteWholeFile(path, "[Load]\nConvertType=TableToTable\n");
    const std::string key = std::string(kDb2List) + "\\entry";

    FillDb2(db2_);
    db2_.Password = notLatin1;
    // The argument says whether the recent list is the target. false asks about a logon section,
    // which keeps the password whatever SavePassword says, so a non-Latin-1 password is a problem
    // there.
    EXPECT_EQ(db2_.PasswordStoreProblem(false), "The DB2 password" + cannot);
    try {
        db2_.SaveToIni(path, "SourceDB");
        ADD_FAILURE() << "saved";
    } catch (const TError& e) {
        EXPECT_EQ(std::string(e.what()), "The DB2 password" + cannot);
    }
    try {
        db2_.SaveToRegistry("entry");
        ADD_FAILURE() << "saved";
    } catch (const TError& e) {
        EXPECT_EQ(std::string(e.what()), "The DB2 password" + cannot);
    }
    // Both refusals came before anything was written: the file is unchanged, and no Password value
    // exists.
    EXPECT_EQ(ReadWholeFile(path), "[Load]\nConvertType=TableToTable\n");
    EXPECT_FALSE(store_.ValueExists(key, "Password"));

    // Not saved in the recent list: nothing to refuse there.
    db2_.SavePassword = false;
    EXPECT_EQ(db2_.PasswordStoreProblem(true), "");
    db2_.SaveToRegistry("entry");
    // The entry is saved with an empty Password.
    EXPECT_EQ(store_.ReadString(key, "Password"), "");

    // The SSH password likewise.
    db2_.Password = "db2inst1";
    db2_.SavePassword = true;
    db2_.UseSSH = true;
    db2_.SSHOptions = {"gate", 22, "u", true, notLatin1, false};
    EXPECT_EQ(db2_.PasswordStoreProblem(true), "The SSH password of the DB2 logon" + cannot);
    // The SSH refusal stops the whole save, so not even the valid database password is written.
    EXPECT_THROW(db2_.SaveToRegistry("ssh"), TError);
    EXPECT_FALSE(store_.ValueExists(std::string(kDb2List) + "\\ssh", "Password"));
    EXPECT_THROW(db2_.SaveToIni(path, "SourceDB"), TError);
    EXPECT_EQ(ReadWholeFile(path), "[Load]\nConvertType=TableToTable\n");
    db2_.SSHOptions.SavePassword = false;
    EXPECT_EQ(db2_.PasswordStoreProblem(true), "");
    // A logon section keeps the SSH password regardless of SSHOptions.SavePassword, so the section
    // check still refuses it.
    EXPECT_EQ(db2_.PasswordStoreProblem(false), "The SSH password of the DB2 logon" + cannot);
}

TEST_F(LogonOptionTest, IniDefaultsAndDamagedPasswords) {
    const std::string path = dir_.File("d.ini");
    // SourceDB has no PasswordEncrypted, so its password is plain text. Bad claims encryption for
    // a text that is not hexadecimal.
    WriteWholeFile(path, "[SourceDB]\nUsername=u\nPassword=plain\nUseSSH=1\n[Bad]\nPasswordEncrypted=1\nPassword=xyz1\n");
    TDB2DBLogonOption db2;
    db2.LoadFromIni(path, "SourceDB");
    // Missing values give an empty Port and Protocol, UseUnicode "False" and SSH port 22.
    EXPECT_EQ(db2.Port, "") << "no other product's port";
    EXPECT_EQ(db2.Password, "plain");
    EXPECT_EQ(db2.UseUnicode, "False");
    EXPECT_EQ(db2.SSHOptions.Port, 22);
    EXPECT_EQ(db2.Protocol, "");
    try {
        // A damaged encrypted password throws the cipher's hex error instead of loading.
        db2.LoadFromIni(path, "Bad");
        FAIL() << "no error";
    } catch (const TError& e) {
        EXPECT_STREQ(e.what(), "Error: not a Hex String");
    }
}

TEST_F(LogonOptionTest, CommandLineParameters) {
    struct Case {
        std::vector<std::string> args;
        const char* user;
        const char* password;
        const char* database;
        const char* protocol;
        const char* unicode;
        const char* sqlitePassword;
        const char* sqliteDatabase;
        const char* sqliteUnicode;
    };
    // Case one uses prefixed keys, matched without case, with values trimmed and a given unicode
    // flag coming back in lower case. Case two uses unprefixed keys shared by both logons, with
    // protocol defaulting to Standard. In case three an empty db2_password yields to the shared
    // password.
    const std::vector<Case> cases = {
        {{"DB2_USERNAME= u1 ", "db2_password=p1", "db2_server=SAMPLE", "db2_protocol=TCPIP", "db2_unicode=TRUE",
          "sqlite_database=/t.db", "sqlite_password=sp", "sqlite_unicode=False"},
         "u1", "p1", "SAMPLE", "TCPIP", "true", "sp", "/t.db", "false"},
        {{"username=u2", "password=shared", "server=S2", "database=/d.db"},
         "u2", "shared", "S2", "Standard", "False", "shared", "/d.db", "False"},
        {{"db2_password=", "password=short", "db2_username=u3"}, "u3", "short", "", "Standard", "False", "short", "",
         "False"},
    };
    for (const Case& c : cases) {
        const TNameValueList params = TNameValueList::FromTexts(c.args);
        TDB2DBLogonOption db2;
        TSqliteDBLogonOption sqlite;
        db2.LoadFromParams(params);
        sqlite.LoadFromParams(params);
        EXPECT_EQ(db2.Username, c.user);
        EXPECT_EQ(db2.Password, c.password);
        EXPECT_EQ(db2.Database, c.database);
        EXPECT_EQ(db2.Protocol, c.protocol);
        EXPECT_EQ(db2.UseUnicode, c.unicode);
        EXPECT_EQ(sqlite.Password, c.sqlitePassword);
        EXPECT_EQ(sqlite.Database, c.sqliteDatabase);
        EXPECT_EQ(sqlite.UseUnicode, c.sqliteUnicode);
    }
    TDB2DBLogonOption db2;
    // The prefixed port wins over the unprefixed one, and a host given without a protocol sets
    // TCPIP.
    db2.LoadFromParams(TNameValueList::FromTexts({"db2_hostname=h", "db2_port=50001", "port=1"}));
    EXPECT_EQ(db2.Hostname, "h");
    EXPECT_EQ(db2.Port, "50001");
    EXPECT_EQ(db2.Protocol, "TCPIP") << "a host without a protocol asks for TCP/IP";
    // An explicit Standard protocol is kept even when a host is given.
    db2.LoadFromParams(TNameValueList::FromTexts({"hostname=h", "protocol=Standard"}));
    EXPECT_EQ(db2.Protocol, "Standard");
    // Keywords stay empty when not given.
    EXPECT_EQ(db2.ConnectKeywords, "");
    db2.LoadFromParams(TNameValueList::FromTexts({"db2_server=S", "db2_connect_keywords=UseDeclareFetch=1;Fetch=1000"}));
    EXPECT_EQ(db2.ConnectKeywords, "UseDeclareFetch=1;Fetch=1000");
    // GetCmdLineParams renders the keywords as a quoted db2_connect_keywords parameter.
    EXPECT_NE(db2.GetCmdLineParams().find(" db2_connect_keywords=\"UseDeclareFetch=1;Fetch=1000\""), std::string::npos);
}

TEST_F(LogonOptionTest, CommandLineRenderingValidateAndDescribe) {
    FillDb2(db2_);
    // The rendering order is fixed and every value is quoted; host and port appear because they
    // are set.
    EXPECT_EQ(db2_.GetCmdLineParams(),
              " db2_username=\"db2inst1\" db2_password=\"db2inst1\" db2_server=\"SAMPLE\" db2_protocol=\"TCPIP\""
              " db2_hostname=\"db.example\" db2_port=\"50000\" db2_unicode=\"True\"");
    // The masked form replaces the password with six asterisks.
    EXPECT_EQ(db2_.GetMaskedCmdLineParams().find("db2inst1\" db2_server"), std::string::npos);
    EXPECT_NE(db2_.GetMaskedCmdLineParams().find("db2_password=\"******\""), std::string::npos);
    sqlite_.Database = "/tmp/t.db";
    sqlite_.UseUnicode = "true";
    EXPECT_EQ(sqlite_.GetCmdLineParams(), " sqlite_database=\"/tmp/t.db\" sqlite_password=\"\" sqlite_unicode=\"true\"");
    // With an empty password, the SQLite rendering and its masked form are equal.
    EXPECT_EQ(sqlite_.GetMaskedCmdLineParams(), sqlite_.GetCmdLineParams());

    // Describe writes UseSSH as 0 or -1 and UseUnicode as stored; the password never appears.
    EXPECT_EQ(db2_.Describe(), "DBType: DB2, UseSSH: 0, UseUnicode: True");
    sqlite_.UseSSH = true;
    sqlite_.Password = "secret";
    EXPECT_EQ(sqlite_.Describe(), "DBType: Sqlite, UseSSH: -1, UseUnicode: true");
    EXPECT_EQ(sqlite_.GetDBType(), "Sqlite");

    struct Check {
        const char* user;
        const char* password;
        const char* database;
        const char* message;
    };
    // Each case leaves one field empty and expects that field's message. A complete set validates
    // true and leaves an empty message.
    for (const Check& c : {Check{"", "p", "d", "Please enter Username."}, Check{"u", "", "d", "Please enter Password."},
                           Check{"u", "p", "", "Please choose/enter Server."}, Check{"u", "p", "d", ""}}) {
        TDB2DBLogonOption o;
        o.Username = c.user;
        o.Password = c.password;
        o.Database = c.database;
        EXPECT_EQ(o.Validate(), std::string(c.message).empty()) << c.message;
        EXPECT_EQ(o.ErrorMessage, c.message);
    }
    TSqliteDBLogonOption file;
    // A SQLite logon needs a file name and an existing file; an empty file is enough.
    EXPECT_FALSE(file.Validate());
    EXPECT_EQ(file.ErrorMessage, "Please choose Sqlite file.");
    file.Database = dir_.File("missing.db");
    EXPECT_FALSE(file.Validate());
    EXPECT_EQ(file.ErrorMessage, "File " + dir_.File("missing.db") + " not exists.");
    WriteWholeFile(file.Database, "");
    EXPECT_TRUE(file.Validate());
    EXPECT_EQ(file.ErrorMessage, "");
}

TEST_F(LogonOptionTest, ConnectionsAndDisplayNames) {
    const std::unique_ptr<TDBConnection> connection = CreateSqliteConnection();
    FillDb2(db2_);
    TSSHConnection tunnel;
    db2_.SSHOptions = {"gate", 2200, "su", false, "sp", false};
    // ApplyToLogon fills the tunnel from SSHOptions and the connection from the logon fields,
    // turning Port "50000" into the integer 50000.
    db2_.ApplyToLogon(*connection, tunnel);
    EXPECT_EQ(tunnel.Host(), "gate");
    EXPECT_EQ(tunnel.Port(), 2200);
    EXPECT_EQ(tunnel.User(), "su");
    EXPECT_EQ(tunnel.Password(), "sp");
    EXPECT_EQ(connection->Server(), "db.example");
    EXPECT_EQ(connection->Port(), 50000);
    EXPECT_EQ(connection->Database(), "SAMPLE");
    EXPECT_EQ(connection->UserName(), "db2inst1");
    EXPECT_EQ(connection->Password(), "db2inst1");
    EXPECT_EQ(connection->Option("UseUnicode"), "True");

    TDB2DBLogonOption back;
    back.UseSSH = true;
    // Loading from a logon takes UseSSH from whether the tunnel is open, not from the option's
    // earlier value. The other fields read back to the same command line.
    back.LoadFromLogon(*connection, tunnel);
    EXPECT_FALSE(back.UseSSH) << "the tunnel is not open";
    EXPECT_EQ(back.SSHOptions.UserName, "su");
    EXPECT_EQ(back.GetCmdLineParams(), db2_.GetCmdLineParams());
    // The server text may carry semicolon-separated Name=Value pairs, which LoadFromConnection
    // splits into the separate fields.
    connection->SetServer("Database=SAMPLE2;Protocol=Standard;Hostname=h2;Port=1");
    back.LoadFromConnection(*connection);
    EXPECT_EQ(back.Database, "SAMPLE2");
    EXPECT_EQ(back.Protocol, "Standard");
    EXPECT_EQ(back.Hostname, "h2");
    EXPECT_EQ(back.Port, "1");

    // The display name is user@host:port:database over TCP/IP and user@database for Standard.
    EXPECT_EQ(db2_.ConnectionDisplayName(*connection), "db2inst1@db.example:50000:SAMPLE");
    db2_.Protocol = "Standard";
    EXPECT_EQ(db2_.ConnectionDisplayName(*connection), "db2inst1@SAMPLE");

    // What reaches the layer: it connects over TCP/IP exactly when it gets a
    // host, and port 0 stands for the CLI's default.
    struct TApplied {
        const char* protocol;
        const char* hostname;
        const char* port;
        const char* server;
        int appliedPort;
        const char* displayName;
    };
    // With TCPIP, or a host without a protocol, the server is the host and the port is the given
    // one or 0. With Standard, or with no host, the server is empty and the port 0, even for an
    // unparsable port such as "not a port". Protocol is matched without case.
    for (const TApplied& c : {TApplied{"TCPIP", "db.example", "50001", "db.example", 50001, "db2inst1@db.example:50001:SAMPLE"},
                              TApplied{"TCPIP", "db.example", "", "db.example", 0, "db2inst1@db.example::SAMPLE"},
                              TApplied{"", "db.example", "", "db.example", 0, "db2inst1@db.example::SAMPLE"},
                              TApplied{"Standard", "db.example", "50001", "", 0, "db2inst1@SAMPLE"},
                              TApplied{"standard", "", "not a port", "", 0, "db2inst1@SAMPLE"},
                              TApplied{"", "", "", "", 0, "db2inst1@SAMPLE"}}) {
        SCOPED_TRACE(std::string(c.protocol) + "/" + c.hostname + "/" + c.port);
        db2_.Protocol = c.protocol;
        db2_.Hostname = c.hostname;
        db2_.Port = c.port;
        // Stale values are set first, so each case proves that ApplyToConnection overwrites both
        // server and port.
        connection->SetServer("stale");
        connection->SetPort(1);
        db2_.ApplyToConnection(*connection);
        EXPECT_EQ(connection->Server(), c.server);
        EXPECT_EQ(connection->Port(), c.appliedPort);
        EXPECT_EQ(db2_.ConnectionDisplayName(*connection), c.displayName);
    }
    db2_.Protocol = "TCPIP";
    db2_.Hostname = "db.example";
    // Over TCP/IP the port must parse as an integer. Letters, a value too large for an int and a
    // blank each throw.
    for (const char* port : {"50k", "99999999999", " "}) {
        db2_.Port = port;
        EXPECT_EQ(ErrorOf([&] { db2_.ApplyToConnection(*connection); }),
                  "'" + std::string(port) + "' is not a valid integer value");
    }

    sqlite_.Database = "/tmp/t.db";
    sqlite_.Password = "key";
    sqlite_.UseUnicode = "False";
    // Provider options and connection fields are set by separate calls. Both are checked below,
    // and LoadFromConnection reads database, password and UseUnicode back.
    sqlite_.SetProviderOptions(*connection);
    sqlite_.ApplyToConnection(*connection);
    EXPECT_EQ(connection->Option("Direct"), "True");
    EXPECT_EQ(connection->Option("NativeDate"), "False");
    EXPECT_EQ(connection->Database(), "/tmp/t.db");
    EXPECT_EQ(connection->Password(), "key");
    TSqliteDBLogonOption sqliteBack;
    sqliteBack.LoadFromConnection(*connection);
    EXPECT_EQ(sqliteBack.Database, "/tmp/t.db");
    EXPECT_EQ(sqliteBack.Password, "key");
    EXPECT_EQ(sqliteBack.UseUnicode, "False");

    const std::unique_ptr<TDBConnection> fresh = CreateSqliteConnection();
    fresh->SetDatabase("/tmp/t.db");
    EXPECT_EQ(sqlite_.ConnectionDisplayName(*fresh), "/tmp/t.db");
    // Empty parts are dropped. Without a user there is no "u@", without a database no trailing
    // ":d", and with no host and port 0 only "u@" remains.
    EXPECT_EQ(TDBLogonOption::GenericDisplayName("u", "h", 5, "d"), "u@h:5:d");
    EXPECT_EQ(TDBLogonOption::GenericDisplayName("", "h", 5, ""), "h:5");
    EXPECT_EQ(TDBLogonOption::GenericDisplayName("u", "", 0, ""), "u@");
}

TEST(LogonOptionClasses, AreCreatedByQualifiedName) {
    // Registration must come before any class is created by name.
    RegisterLogonOptionClasses();
    for (const auto& [name, kind] : {std::pair{"UDB2DBLogonOption.TDB2DBLogonOption", "DB2"},
                                     std::pair{"USqliteDBLogonOption.TSqliteDBLogonOption", "Sqlite"}}) {
        const auto option = TRttiUtil::CreateAs<TDBLogonOption>(name, "TDBLogonOption");
        EXPECT_EQ(option->GetDBType(), kind);
        // A qualified name is "U", then the class name without its leading T, a dot, then the
        // class name, as in UDB2DBLogonOption.TDB2DBLogonOption.
        EXPECT_EQ(name, "U" + option->ClassName().substr(1) + "." + option->ClassName());
    }
}

}  // namespace
}  // namespace tessaport
