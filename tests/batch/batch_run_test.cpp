// End to end: the program makes a batch file for a saved session
// (batchfile=), and the script, run by sh as cron runs it (an almost empty
// environment, another working folder), converts the rows and logs the run.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/db_global_store.h"
#include "convert/convert_global_store.h"
#include "support/core_startup.h"
#include "batch/batch_options.h"
#include "db/access/db_access.h"
#include "db/db_dictionary.h"
#include "db/db_logon.h"
#include "db/db_object_factory.h"
#include "db/table_creator.h"
#include "platform/ini_file.h"
#include "session/convert_session.h"
#include "session/convert_type_options.h"
#include "session/dest_set_options.h"
#include "session/session_object_factory.h"
#include "session/source_set_options.h"
#include "run_program.h"
#include "support/db2_standin_fixture.h"
#include "support/temp_dir.h"

namespace tessaport {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;

// TESSAPORT_BINARY_DIR is set by the build, so this is the command-line program that was just
// built.
const std::string kProgram = std::string(TESSAPORT_BINARY_DIR) + "/tessaport";

// Returns -1 when the file cannot be opened or the statement fails to prepare or step, so a
// missing file or table never compares equal to a real count of 0.
int64_t SqliteCount(const std::string& file, const std::string& table) {
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // sqlite3 may hand back a handle even when the open fails, so it is closed here too.
        sqlite3_close(raw);
        return -1;
    }
    // From here on the handle is closed on every return, including the early one after a failed
    // prepare.
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, sqlite3_close);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db.get(), ("select count(*) from " + table).c_str(), -1, &statement, nullptr) != SQLITE_OK)
        return -1;
    const int64_t count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return count;
}

int64_t Db2Count(const std::string& table) {
    const auto connection = test::TDb2Standin::Shared().Connect();
    auto statement = connection->CreateStatement();
    statement->SetSql("select count(*) from " + table);
    statement->Execute();
    return statement->Int64(0);
}

// A TableToTable session from SALES.PRODUCTS into a table of the target
// file (created here), built with the session model and saved, as the window
// saves it.
void SaveSession(const std::string& sessionFile, const std::string& targetFile,
                 const std::string& table = "RUN_PRODUCTS") {
    // The dictionary and table-creator classes are registered before the factories below are
    // built.
    StartCoreForTests();
    RegisterDictionaryClasses();
    RegisterTableCreatorClasses();
    TDBObjectFactory source("DB2");
    test::TDb2Standin::Shared().Configure(source.GetLogon().GetConnection());
    source.GetLogon().GetConnection().Connect();
    TDBObjectFactory target("Sqlite");
    ASSERT_TRUE(target.GetLogon().LoginFromCmd(TNameValueList{{"sqlite_database", targetFile}}));
    // The target table is created here, empty, so the session can load into it with Append.
    target.GetLogon().GetConnection().ExecSql("CREATE TABLE " + table + " (PRODUCT_CODE TEXT, PRICE NUMERIC)");
    TDBToDBSessionObjectFactory sessions;
    // The session model reads these global pointers while the session is built. They point to
    // locals and are cleared before returning so nothing keeps them afterwards.
    UDBGlobalStore::sourceFactory = &source;
    UDBGlobalStore::targetFactory = &target;
    UConvertGlobalStore::sessionObjectFactory = &sessions;
    auto session = sessions.NewSession(TConvertTypeOptions::CreateByName("TableToTable"));
    auto& from = dynamic_cast<TTableSourceOptions&>(session->SourceSetOptions().SourceOptions());
    from.SetSchema("SALES");
    from.SetItemName("PRODUCTS");
    from.SelectedColumns = {"0", "2"};
    auto& to = dynamic_cast<TTableDestOptions&>(session->DestSetOptions().DestOptions());
    to.TableOptions.TableName = table;
    to.TableOptions.LoadType = "Append";
    to.AddFieldInfoAsIs({"PRODUCT_CODE", "", "", false});
    to.AddFieldInfoAsIs({"PRICE", "", "", false});
    session->SaveToFile(sessionFile);
    UConvertGlobalStore::sessionObjectFactory = nullptr;
    UDBGlobalStore::sourceFactory = nullptr;
    UDBGlobalStore::targetFactory = nullptr;
}

TEST(BatchRun, BatchFileMadeOnTheCommandLineRunsTheSessionAsCronWould) {
    const test::TDb2Standin& standin = test::TDb2Standin::Shared();
    test::TTempDir dir("batchrun");
    test::TTempDir elsewhere("cronhome");
    // The folder and file names hold a quote, $HOME and $1, so the script must quote them for the
    // run under cron to find its files.
    const fs::path folder = dir.Path() / "it's a $HOME folder";
    fs::create_directories(folder);
    const std::string session = (folder / "night run $1 'x'.uld").string();
    const std::string target = (folder / "target db.sqlite").string();
    const std::string log = (folder / "night run.log").string();
    const std::string script = (folder / "night run's.sh").string();
    SaveSession(session, target);
    // An ASSERT inside SaveSession only leaves the helper, so the test stops here if one failed.
    ASSERT_FALSE(HasFatalFailure());

    // The program finds the stand-in's CLI library through IBM_DB_HOME.
    const std::string cliHome = std::string(TESSAPORT_BINARY_DIR) + "/db2cli";
    // batchfile= makes the program write the script and update the session file from the logon
    // parameters. It runs from dir, not from the files' folder.
    ASSERT_EQ(test::RunInFolder({"env", "IBM_DB_HOME=" + cliHome, kProgram, "batchfile=" + script, "session=" + session,
                                 "logfile=" + log, "db2_server=SAMPLE", "db2_username=db2inst1",
                                 "db2_password=db2inst1", "db2_hostname=127.0.0.1", "db2_port=50000",
                                 "db2_protocol=TCPIP", "sqlite_database=" + target, "verify=1"},
                                dir.Path().string()),
              0)
        << ReadWholeFile(log);
    std::string text = ReadWholeFile(log);
    EXPECT_NE(text.find("[info]\tFile " + script + " Created.\r\n"), std::string::npos) << text;
    // The count is 0, not -1: the table exists but is still empty.
    EXPECT_EQ(SqliteCount(target, "RUN_PRODUCTS"), 0) << "making the batch file does not run the session";
    EXPECT_EQ(test::FileMode(session), 0600u);
    EXPECT_EQ(test::FileMode(script), 0700u);
    TIniFile ini(session);
    EXPECT_EQ(ini.ReadString("SourceDB", "Username"), "db2inst1");
    EXPECT_EQ(ini.ReadString("TargetDB", "Database"), target);
    EXPECT_EQ(ini.ReadString("Load", "SourceTable"), "PRODUCTS");
    // The logon goes into the session file only, so the user name must not appear in the script.
    EXPECT_EQ(ReadWholeFile(script).find("db2inst1"), std::string::npos) << "no logon in the script";
    // verify=1 from the command line is carried into the script after the quoted logfile=
    // argument.
    EXPECT_NE(ReadWholeFile(script).find(ShellQuote("logfile=" + log) + " 'verify=1'\n"), std::string::npos)
        << "the scheduled run verifies as asked: " << ReadWholeFile(script);

    // As cron starts it: HOME, LOGNAME, PATH and SHELL only, in the home
    // folder. The stand-in keeps its databases where DB2_STANDIN_HOME says, as
    // a DB2 client finds its instance by its own configuration; the program
    // finds the stand-in library beside itself.
    const std::string home = elsewhere.Path().string();
    // env -i clears the environment, so only the listed variables reach sh. IBM_DB_HOME is left
    // out on purpose, and the program must find the library without it.
    ASSERT_EQ(test::RunInFolder({"/usr/bin/env", "-i", "HOME=" + home, "LOGNAME=cron", "PATH=/usr/bin:/bin",
                                 "SHELL=/bin/sh", "DB2_STANDIN_HOME=" + standin.Home(), "/bin/sh", script},
                                home),
              0)
        << ReadWholeFile(log);
    text = ReadWholeFile(log);
    const int64_t rows = Db2Count("SALES.PRODUCTS");
    EXPECT_GT(rows, 0);
    // Every source row reached the target, and the verification logged for RUN_PRODUCTS.
    EXPECT_EQ(SqliteCount(target, "RUN_PRODUCTS"), rows) << text;
    EXPECT_NE(text.find("[info]\t" + session + "\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Verified RUN_PRODUCTS: "), std::string::npos) << text;
    EXPECT_EQ(text.find("[error]"), std::string::npos) << text;
}

TEST(WorkspaceRun, EverySessionOfTheWorkspaceRunsWithOneLog) {
    test::TDb2Standin::Shared();
    test::TTempDir dir("workspace");
    const std::string target = dir.File("target.db");
    const std::string first = dir.File("first run's $x.uld");
    const std::string second = dir.File("second.uld");
    SaveSession(first, target, "FIRST_COPY");
    SaveSession(second, target, "SECOND_COPY");
    ASSERT_FALSE(HasFatalFailure());
    const std::string workspace = dir.File("all.txt");
    // The workspace lists the first session, a blank line, a missing file and the second session.
    // The blank line shows up as a session with an empty name.
    test::WriteWholeFile(workspace, first + "\n\n" + dir.File("missing.uld") + "\n" + second + "\n");
    const std::string log = dir.File("all.log");
    // Exit 1 because lines were skipped, yet both valid sessions still ran, as the counts below
    // show.
    EXPECT_EQ(test::RunInFolder({"env", "IBM_DB_HOME=" + std::string(TESSAPORT_BINARY_DIR) + "/db2cli", kProgram,
                                 "workspace=" + workspace, "logfile=" + log, "db2_server=SAMPLE",
                                 "db2_username=db2inst1", "db2_password=db2inst1", "db2_port=50000",
                                 "sqlite_database=" + target},
                                dir.Path().string()),
              1)
        << "a skipped line fails the run";
    const std::string text = ReadWholeFile(log);
    const int64_t rows = Db2Count("SALES.PRODUCTS");
    EXPECT_EQ(SqliteCount(target, "FIRST_COPY"), rows) << text;
    EXPECT_EQ(SqliteCount(target, "SECOND_COPY"), rows) << text;
    const std::vector<std::string> inOrder = {
        "[info]\t" + workspace + "\r\n",
        "[info]\t" + first + "\r\n",
        "[error]\tsession file:  not exists.\r\n",
        "[error]\tsession file: " + dir.File("missing.uld") + " not exists.\r\n",
        "[info]\t" + second + "\r\n",
    };
    // Each search starts where the previous match was found, so the lines must appear in this
    // order, not just somewhere in the log.
    size_t at = 0;
    for (const std::string& expected : inOrder) {
        at = text.find(expected, at);
        ASSERT_NE(at, std::string::npos) << expected << "\n--- log:\n" << text;
    }
}

TEST(BatchRun, CommandLineChecksLikeTheDialogAndWritesNothingOnFailure) {
    test::TTempDir dir("batchcmd");
    const std::string session = dir.File("s.uld");
    // A minimal session file. Its content is checked unchanged at the end, so no failing case
    // wrote logon sections into it.
    test::WriteWholeFile(session, "[Load]\nConvertType=TableToTable\n");
    const std::string log = dir.File("run.log");
    const std::string target = dir.File("t.db");
    // By index: 0 server, 1 user, 2 password, 3 IBM_DB_HOME (given to env, not to the program), 4
    // port.
    const std::vector<std::string> db2 = {"db2_server=SAMPLE", "db2_username=db2inst1", "db2_password=db2inst1",
                                          "IBM_DB_HOME=" + std::string(TESSAPORT_BINARY_DIR) + "/db2cli",
                                          "db2_port=50000"};
    // A user whose password logs on but cannot be stored.
    const std::string cyrillic = "p\xD0\x96ss";
    test::TDb2Standin::Shared().Tool({"add-user", "SAMPLE", "cyril", cyrillic});
    struct TCase {
        std::vector<std::string> args;
        std::string logged;
        std::vector<std::string> logon;  // empty: db2inst1
    };
    const std::vector<TCase> cases = {
        {{"batchfile=" + dir.File("a.sh"), "session=" + dir.File("none.uld")},
         "[error]\tsession file: " + dir.File("none.uld") + " not exists.",
         {}},
        {{"batchfile=" + dir.File("a.sh")}, "[error]\tPlease enter sessoin file name.", {}},
        {{"batchfile=" + dir.File("a.sh"), "session=" + session},
         "[error]\tThe DB2 password cannot be stored: it holds a character outside Latin-1 (U+0000 to U+00FF), "
         "and a stored password keeps only those.",
         {"db2_username=cyril", "db2_password=" + cyrillic}},
    };
    for (const TCase& c : cases) {
        std::vector<std::string> args = {"env", db2[3], kProgram};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Cases without their own logon use db2inst1's user name and password from the db2 list.
        const std::vector<std::string> logon = c.logon.empty() ? std::vector<std::string>{db2[1], db2[2]} : c.logon;
        args.insert(args.end(), {"logfile=" + log, db2[0], logon[0], logon[1], db2[4], "sqlite_database=" + target});
        EXPECT_NE(test::RunInFolder(args, dir.Path().string()), 0) << c.logged;
        EXPECT_NE(ReadWholeFile(log).find(c.logged), std::string::npos) << ReadWholeFile(log);
        // No failing case may leave a batch file behind.
        EXPECT_FALSE(fs::exists(dir.File("a.sh"))) << c.logged;
    }
    EXPECT_EQ(ReadWholeFile(session), "[Load]\nConvertType=TableToTable\n");
}

}  // namespace
}  // namespace tessaport
