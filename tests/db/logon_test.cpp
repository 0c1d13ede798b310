// Logons as the command line makes them: SQLite files, a CLI library (the
// PostgreSQL ODBC driver stands in for any DB2 CLI library here), and a
// logon section that goes through an SSH tunnel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "log/log.h"
#include "support/core_startup.h"
#include "db/access/db_access.h"
#include "db/access/sqlite_provider.h"
#include "db/db_logon.h"
#include "db/options/db_logon_option.h"
#include "db/ssh/known_hosts.h"
#include "db/ssh/ssh_connection.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/settings_store.h"
#include "support/db2_standin_fixture.h"
#include "support/pg_server.h"
#include "support/sshd_server.h"
#include "support/temp_dir.h"
#include "support/error_of.h"

namespace tessaport {
namespace {

using test::ErrorOf;

// Keeps each formatted log line so that tests can compare the exact messages a logon writes.
class TLinesAppender : public TLogAppender {
public:
    void Append(const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

class Logon : public testing::Test {
protected:
    // Runs once for the whole suite. It starts the core and sets PGHOST to the loopback address,
    // so the PostgreSQL client library falls back to that host when a connection names none.
    static void SetUpTestSuite() {
        StartCoreForTests();
        setenv("PGHOST", "127.0.0.1", 1);
    }
    // The appender is attached for each test and removed in TearDown, so appender.lines only holds
    // what the current test logged.
    void SetUp() override { logger.AddAppender(&appender); }
    void TearDown() override { logger.RemoveAppender(&appender); }

    // A DB2 logon whose CLI library is PostgreSQL's ODBC driver.
    std::unique_ptr<TDBLogon> CliLogon() {
        auto logon = std::make_unique<TDBLogon>("DB2");
        logon->GetConnection().SetOption("CLILibrary", test::TPgServer::OdbcDriverPath());
        logon->SetLogger(&logger);
        return logon;
    }
    // Builds db2_-prefixed command-line parameters for the shared PostgreSQL server. Only the
    // password varies, so a test can try a wrong one and a right one against the same database.
    TNameValueList PgParams(const std::string& password) {
        const test::TPgServer& pg = test::TPgServer::Shared();
        return TNameValueList{{"db2_server", pg.Database()}, {"db2_username", pg.User()},
                              {"db2_password", password}, {"db2_hostname", "127.0.0.1"},
                              {"db2_port", std::to_string(pg.Port())}, {"db2_protocol", "TCPIP"}};
    }

    // A fresh temporary folder for each test, holding its database, logon-section and session
    // files.
    test::TTempDir dir;
    TLogger logger{"logon-test"};
    TLinesAppender appender;
};

TEST_F(Logon, SqliteCommandLineLogonCreatesAMissingFileButNotAMissingFolder) {
    TDBLogon logon("Sqlite");
    logon.SetLogger(&logger);
    const std::string file = dir.File("new.db");
    // sqlite_database names a file that does not exist yet. The login creates it and logs exactly
    // one info line naming it.
    EXPECT_TRUE(logon.LoginFromCmd(TNameValueList{{"sqlite_database", file}}));
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(appender.lines, std::vector<std::string>{"[info]\tCreated SQLite file: " + file});
    // For SQLite the display name is the file path itself.
    EXPECT_EQ(logon.ConnectionDisplayName(), file);
    logon.Disconnect();
    EXPECT_FALSE(logon.IsConnected());

    // An existing file is opened, not created again.
    appender.lines.clear();
    // The unprefixed "database" key is accepted too. The file now exists, so nothing is logged.
    EXPECT_TRUE(logon.LoginFromCmd(TNameValueList{{"database", file}}));
    EXPECT_TRUE(appender.lines.empty());
    EXPECT_TRUE(logon.EnsureConnected());

    TDBLogon missing("Sqlite");
    // The parent folder does not exist, so the login must fail rather than create folders.
    const std::string nowhere = dir.File("no-folder/t.db");
    const std::string message = ErrorOf([&] { missing.LoginFromCmd(TNameValueList{{"sqlite_database", nowhere}}); });
    // rfind at position 0 is a starts-with test. The message must open with the fixed prefix, and
    // the length check below proves some reason follows it.
    EXPECT_EQ(message.rfind("Can not via cmd login database " + nowhere + ". ", 0), 0u) << message;
    EXPECT_GT(message.size(), ("Can not via cmd login database " + nowhere + ". ").size());
}

// No cipher library here: a SQLite password is refused, on the command line
// and from a logon section, before a missing file is made or an existing
// one opened unencrypted. A password of blanks asks for nothing.
TEST_F(Logon, SqlitePasswordIsRefusedNotIgnored) {
    const std::string existing = dir.File("plain.db");
    // Creates plain.db once, so the existing-file cases have an unencrypted file whose opening
    // must be refused.
    ASSERT_TRUE(TDBLogon("Sqlite").LoginFromCmd(TNameValueList{{"sqlite_database", existing}}));
    struct TCase {
        const char* way;  // "cmd" or "ini"
        bool fileExists;
        const char* password;
        bool connects;
    };
    // The four cases with a real password cover both ways and both file states, and all are
    // refused. The two blank-password cases connect, because blanks count as no password.
    const std::vector<TCase> cases = {
        {"cmd", false, "secret", false}, {"cmd", true, "secret", false}, {"ini", false, "secret", false},
        {"ini", true, "secret", false},  {"cmd", false, "   ", true},   {"ini", true, "   ", true},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.way) + " " + c.password + (c.fileExists ? " existing" : " new"));
        // Each new-file case gets a distinct name from the counter n (new1.db, new2.db, new3.db),
        // so no case sees a file another case made.
        const std::string file = c.fileExists ? existing : dir.File("new" + std::to_string(++n) + ".db");
        TDBLogon logon("Sqlite");
        std::string message;
        if (std::string(c.way) == "cmd") {
            message = ErrorOf([&] {
                logon.LoginFromCmd(TNameValueList{{"sqlite_database", file}, {"sqlite_password", c.password}});
            });
        } else {
            // The session file is numbered by n, so the two ini cases at n = 2 share session2.ulq.
            // Each case rewrites every key it reads before logging in.
            const std::string ini = dir.File("session" + std::to_string(n) + ".ulq");
            TIniFile session(ini);
            session.WriteString("TargetDB", "Database", file);
            session.WriteString("TargetDB", "Password", c.password);
            // PasswordEncrypted=false makes the section's password read as plain text, so "secret"
            // reaches the SQLite logon unchanged.
            session.WriteBool("TargetDB", "PasswordEncrypted", false);
            message = ErrorOf([&] { logon.LoginFromIni(ini, "TargetDB"); });
        }
        EXPECT_EQ(logon.IsConnected(), c.connects);
        if (c.connects) {
            // ErrorOf returns "(no error)" when the callable throws nothing.
            EXPECT_EQ(message, "(no error)");
            continue;
        }
        const std::string prefix = std::string("Can not via ") + c.way + " login database " + file + ". ";
        EXPECT_EQ(message, prefix + kSqlitePasswordRefused);
        // The refusal comes before any file work: a missing file stays missing, and an existing
        // one is left as it was.
        EXPECT_EQ(std::filesystem::exists(file), c.fileExists);
    }
}

TEST_F(Logon, CliCommandLineLogonReportsTheDriversMessageAndConnects) {
    auto wrong = CliLogon();
    // With a wrong password the driver refuses. The message keeps the prefix with the database
    // name and carries the driver's own text, which mentions the password.
    const std::string message = ErrorOf([&] { wrong->LoginFromCmd(PgParams("wrong")); });
    const std::string prefix = "Can not via cmd login database " + test::TPgServer::Shared().Database() + ". ";
    EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
    EXPECT_NE(message.find("password"), std::string::npos) << message;
    // The message must not echo the password value itself.
    EXPECT_EQ(message.find("wrong"), std::string::npos) << "the password must not appear: " << message;

    auto logon = CliLogon();
    EXPECT_TRUE(logon->LoginFromCmd(PgParams(test::TPgServer::Shared().Password())));
    EXPECT_TRUE(logon->IsConnected());

    // A port that is not a number fails before any connect.
    auto badPort = CliLogon();
    TNameValueList params = PgParams("x");
    // A non-numeric port is rejected while the options are applied. That message therefore lacks
    // the "Can not via cmd login" prefix that wraps connect failures.
    params.Set("db2_port", "fifty");
    const std::string portMessage = ErrorOf([&] { badPort->LoginFromCmd(params); });
    EXPECT_EQ(portMessage.find("Can not via cmd login"), std::string::npos) << portMessage;
    EXPECT_FALSE(badPort->IsConnected());
}

// Logons that name no port: a local (catalogued) database, the protocol
// "Standard", or TCP/IP on the CLI's default port; from the command line and
// from a logon section without "Port".
struct TPortlessLogon {
    const char* name;
    std::vector<std::pair<std::string, std::string>> values;  // without user, password and database
    bool local;  // else TCP/IP to the default port 50000
};

const std::vector<TPortlessLogon>& PortlessLogons() {
    // Four forms: a bare database; Standard, whose host and port must be ignored; TCPIP with a
    // host but no port; and a host alone, which implies TCP/IP.
    static const std::vector<TPortlessLogon> logons = {
        {"database only", {}, true},
        {"Standard ignores host and port", {{"protocol", "Standard"}, {"hostname", "db.invalid"}, {"port", "1"}}, true},
        {"TCPIP without port", {{"protocol", "TCPIP"}, {"hostname", "127.0.0.1"}}, false},
        {"host without protocol or port", {{"hostname", "127.0.0.1"}}, false},
    };
    return logons;
}

// Logs on once from the command line and once from a logon section.
template <typename TCheck>
void ForEachPortlessLogon(const std::function<std::unique_ptr<TDBLogon>()>& newLogon, const std::string& database,
                          const std::string& user, const std::string& password, const std::string& sessionFile,
                          TCheck check) {
    // Each form is tried twice, each time with a new logon, so the command-line attempt cannot
    // leave a connection behind for the ini attempt.
    for (const TPortlessLogon& form : PortlessLogons()) {
        TNameValueList params{{"db2_server", database}, {"db2_username", user}, {"db2_password", password}};
        // Form keys get the db2_ prefix to become command-line parameters; for example, port
        // becomes db2_port.
        for (const auto& [name, value] : form.values) params.Set("db2_" + name, value);
        auto fromCmd = newLogon();
        check(std::string(form.name) + ", command line", form, *fromCmd, [&] { return fromCmd->LoginFromCmd(params); });

        TIniFile file(sessionFile);
        // The same file is reused across forms, so the section is erased first. Otherwise a Port
        // or Hostname written by an earlier form would still be read.
        file.EraseSection("SourceDB");
        file.WriteString("SourceDB", "Database", database);
        file.WriteString("SourceDB", "Username", user);
        file.WriteString("SourceDB", "Password", password);
        for (const auto& [name, value] : form.values) {
            // Maps the lower-case form keys to the section's capitalised names. Any key other than
            // hostname or port is written as Protocol.
            file.WriteString("SourceDB", name == "hostname" ? "Hostname" : name == "port" ? "Port" : "Protocol", value);
        }
        auto fromIni = newLogon();
        check(std::string(form.name) + ", logon section", form, *fromIni,
              [&] { return fromIni->LoginFromIni(sessionFile, "SourceDB"); });
    }
}

TEST_F(Logon, WithoutAPortTheStandinConnectsLocallyOrOnTheDefaultPort) {
    const test::TDb2Standin& standin = test::TDb2Standin::Shared();
    const auto newLogon = [&] {
        auto logon = std::make_unique<TDBLogon>("DB2");
        standin.Configure(logon->GetConnection());
        return logon;
    };
    ForEachPortlessLogon(newLogon, "SAMPLE", test::TDb2Standin::kUser, test::TDb2Standin::kPassword,
                         dir.File("standin.ula"), [](const std::string& what, const TPortlessLogon& form, TDBLogon& logon,
                                                     const std::function<bool()>& login) {
                             SCOPED_TRACE(what);
                             EXPECT_NO_THROW(EXPECT_TRUE(login()));
                             EXPECT_TRUE(logon.IsConnected());
                             // Local forms leave the connection's server empty, while TCP/IP forms
                             // keep the host.
                             EXPECT_EQ(logon.GetConnection().Server(), form.local ? "" : "127.0.0.1");
                             // In every form the connection's port is 0, which stands for the
                             // CLI's default port.
                             EXPECT_EQ(logon.GetConnection().Port(), 0) << "the CLI's default";
                         });
}

// "CATALOG DATABASE command": a database catalogued under another alias is
// reached by that alias; a "Standard" logon names it as a CLI client does.
TEST_F(Logon, AStandardLogonReachesADatabaseByACataloguedAlias) {
    const test::TDb2Standin& standin = test::TDb2Standin::Shared();
    // Catalogues SAMPLE under the alias SALESDB. The logon below names it in lower case, so alias
    // lookup must ignore case.
    standin.Tool({"catalog-database", "SAMPLE", "AS", "SALESDB"});
    TNameValueList params{{"db2_server", "salesdb"}, {"db2_username", test::TDb2Standin::kUser},
                          {"db2_password", test::TDb2Standin::kPassword}, {"db2_protocol", "Standard"}};
    TDBLogon logon("DB2");
    standin.Configure(logon.GetConnection());
    EXPECT_NO_THROW(EXPECT_TRUE(logon.LoginFromCmd(params)));
    ASSERT_TRUE(logon.IsConnected());
    auto rows = logon.GetConnection().CreateStatement();
    rows->SetSql("select count(*) from HR.EMPLOYEES");
    rows->Open();
    // A non-zero count proves that the alias reached the SAMPLE data and not an empty database.
    EXPECT_NE(rows->Text(0), "0");
    logon.GetConnection().Disconnect();
    // After the alias is removed, a new logon with the same parameters must fail with SQL1013N in
    // its message.
    standin.Tool({"uncatalog-database", "SALESDB"});
    TDBLogon gone("DB2");
    standin.Configure(gone.GetConnection());
    EXPECT_NE(ErrorOf([&] { gone.LoginFromCmd(params); }).find("SQL1013N"), std::string::npos);
}

TEST_F(Logon, WithoutAPortTheConformanceDriverGetsNoPortLocallyAndTheDefaultPortOverTcp) {
    const test::TPgServer& pg = test::TPgServer::Shared();
    // The driver's own defaults stand in for the local catalogue: without a
    // port in the connection text it takes PGPORT.
    setenv("PGPORT", std::to_string(pg.Port()).c_str(), 1);
    ForEachPortlessLogon([&] { return CliLogon(); }, pg.Database(), pg.User(), pg.Password(), dir.File("pg.ula"),
                         [](const std::string& what, const TPortlessLogon& form, TDBLogon& logon,
                            const std::function<bool()>& login) {
                             SCOPED_TRACE(what);
                             if (form.local) {
                                 EXPECT_NO_THROW(EXPECT_TRUE(login()));
                                 EXPECT_TRUE(logon.IsConnected());
                                 return;
                             }
                             // Nothing listens on 50000 here: the refusal names the port tried.
                             const std::string message = ErrorOf([&] { login(); });
                             EXPECT_NE(message.find("50000"), std::string::npos) << message;
                             // The default port must be used as a number, not passed on as text
                             // that fails integer parsing.
                             EXPECT_EQ(message.find("is not a valid integer value"), std::string::npos) << message;
                             EXPECT_FALSE(logon.IsConnected());
                         });
    // Clears PGPORT so that later tests naming no port are not sent to this server. Failed EXPECTs
    // do not stop the test, so this line still runs.
    unsetenv("PGPORT");
}

TEST_F(Logon, LogonSectionWithSshGoesThroughTheTunnelToTheDatabase) {
    test::TSshdServer& sshd = test::TSshdServer::Shared();
    const test::TPgServer& pg = test::TPgServer::Shared();
    // Accept the test server's host key as a user would once.
    {
        // Creates the known-hosts folder if needed, then appends the test server's entry, keyed by
        // KnownHostName of host and port, after whatever the file already held.
        std::filesystem::create_directories(std::filesystem::path(ssh::KnownHostsFile()).parent_path());
        const std::string stored = std::filesystem::exists(ssh::KnownHostsFile())
                                       ? test::ReadWholeFile(ssh::KnownHostsFile())
                                       : std::string();
        test::WriteWholeFile(ssh::KnownHostsFile(), stored + ssh::KnownHostName(sshd.Host(), sshd.Port()) + " " +
                                                        sshd.HostPublicKey() + "\n");
    }
    const std::string session = dir.File("s.ula");
    {
        TDB2DBLogonOption options;
        options.Username = pg.User();
        options.Password = pg.Password();
        options.Database = pg.Database();
        options.Protocol = "TCPIP";
        options.Hostname = "db.internal.example";
        options.Port = std::to_string(pg.Port());
        options.UseSSH = true;
        options.SSHOptions.Host = sshd.Host();
        options.SSHOptions.Port = sshd.Port();
        options.SSHOptions.UserName = sshd.User();
        options.SSHOptions.Password = sshd.Password();
        // SaveToIni writes the section with both passwords encrypted, so the login reads them back
        // through the cipher.
        options.SaveToIni(session, "SourceDB");
    }
    auto logon = CliLogon();
    ASSERT_TRUE(logon->LoginFromIni(session, "SourceDB"));
    EXPECT_EQ(logon->GetConnection().Server(), "127.0.0.1");
    EXPECT_EQ(logon->GetConnection().Port(), logon->GetTunnel().LocalPort());
    EXPECT_EQ(logon->GetLogonOption().UseSSH, true);
    auto statement = logon->GetConnection().CreateStatement();
    statement->SetSql("select 40 + 2");
    statement->Open();
    EXPECT_EQ(statement->Text(0), "42");
    statement->Close();
    logon->Disconnect();
    // Disconnect closes the tunnel as well as the connection.
    EXPECT_FALSE(logon->GetTunnel().IsOpen());

    // A section without a port: the tunnel leads to the CLI's default port.
    TIniFile(session).WriteString("SourceDB", "Port", "");
    auto defaultPort = CliLogon();
    const std::string refusal = ErrorOf([&] { defaultPort->LoginFromIni(session, "SourceDB"); });
    EXPECT_EQ(refusal.rfind("Can not via ini login database ", 0), 0u) << "nothing listens there: " << refusal;
    EXPECT_EQ(defaultPort->GetTunnel().DestinationPort(), 50000);
    // Restores the port, so the next failure can only come from the SSH step.
    TIniFile(session).WriteString("SourceDB", "Port", std::to_string(pg.Port()));

    // A wrong SSH password names the SSH step.
    TIniFile(session).WriteString("SourceDB", "SSHPassword", "");
    auto refused = CliLogon();
    const std::string message = ErrorOf([&] { refused->LoginFromIni(session, "SourceDB"); });
    EXPECT_EQ(message.rfind("Can not via ini login database " + pg.Database() + ". At SSH connect: ", 0), 0u)
        << message;
}

TEST(CliDriverFolder, MissingReadsEmptyWithoutBeingWrittenAndIsStoredTrimmed) {
    // Starts from a missing value: reading must return empty and must not create the value.
    UserSettings().DeleteValue("Software\\Kelmora\\DB2List", "CLIDriverFolder");
    EXPECT_EQ(ReadCliDriverFolder(), "");
    EXPECT_FALSE(UserSettings().ValueExists("Software\\Kelmora\\DB2List", "CLIDriverFolder"));
    // A blank folder is rejected, and a stored folder is trimmed of surrounding blanks.
    EXPECT_EQ(ErrorOf([] { StoreCliDriverFolder("  "); }), "Please enter DB2 CLI driver folder.");
    StoreCliDriverFolder(" /opt/clidriver ");
    EXPECT_EQ(ReadCliDriverFolder(), "/opt/clidriver");
    // Removes the value so the user settings are left as they were before the test.
    UserSettings().DeleteValue("Software\\Kelmora\\DB2List", "CLIDriverFolder");
}

}  // namespace
}  // namespace tessaport
