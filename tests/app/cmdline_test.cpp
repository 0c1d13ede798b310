/*
 * Tests TDBConvertCmdLineProcessor with fake database and session factories that record each
 * logon, script and session run in a shared journal, so the order and choice of work can be
 * compared. Each Run builds fresh DB2 and Sqlite fakes, wires them into a new processor, executes
 * it and keeps the parsed parameters; any requested log file is read afterwards. The journal lists
 * the source logon, then the target logon, then whatever was dispatched. The batch-file test
 * instead uses TOptionsLogon in plain factories to check what is written into the session file
 * without running anything.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/cmdline_processor.h"
#include "log/log.h"
#include "db/db_logon.h"
#include "db/db_object_factory.h"
#include "db/options/db_logon_option.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/strings.h"
#include "session/session_object_factory.h"
#include "support/temp_dir.h"

namespace tessaport {
namespace {

// What the fakes saw, in order.
using TJournal = std::vector<std::string>;

// Records each logon as kind, method, and section or parameter count. A logon from the ini returns
// the configured result, while a failed logon from parameters throws, and the logon test expects
// the exception's message in the log.
class TFakeLogon : public TDBLogon {
public:
    TFakeLogon(const std::string& kind, TJournal& journal, bool succeeds)
        : TDBLogon(kind, nullptr), journal_(journal), succeeds_(succeeds) {}
    bool LoginFromIni(const std::string& file, const std::string& section) override {
        // Only the name after the last slash is recorded, so journal entries do not depend on the
        // temporary folder.
        journal_.push_back(Kind() + " ini " + section + " " + file.substr(file.rfind('/') + 1));
        connected_ = succeeds_;
        return succeeds_;
    }
    bool LoginFromCmd(const TNameValueList& params) override {
        journal_.push_back(Kind() + " cmd " + std::to_string(params.Count()));
        if (!succeeds_) throw TError("Can not via cmd login database " + Kind() + ". refused");
        connected_ = true;
        return true;
    }
    bool IsConnected() const override { return connected_; }

private:
    TJournal& journal_;
    bool succeeds_;
    bool connected_ = false;
};

// Logs in through a TFakeLogon and records each script. A script whose text contains "fail"
// reports failure, which the SQL test relies on.
class TFakeDBFactory : public TDBObjectFactory {
public:
    TFakeDBFactory(const std::string& kind, TJournal& journal, bool succeeds = true)
        : TDBObjectFactory(kind, std::make_unique<TFakeLogon>(kind, journal, succeeds)), journal_(journal) {}
    bool ExecuteSqlScript(const std::string& text) override {
        journal_.push_back(GetDBType() + " sql " + text);
        return text.find("fail") == std::string::npos;
    }

private:
    TJournal& journal_;
};

// A logon that keeps the options it was given, as a real one does, without
// connecting anywhere.
class TOptionsLogon : public TDBLogon {
public:
    explicit TOptionsLogon(const std::string& kind) : TDBLogon(kind) {}
    bool LoginFromCmd(const TNameValueList& params) override {
        // The options loaded here are the ones the batch-file test later finds written into the
        // session file.
        GetLogonOption().LoadFromParams(params);
        return connected_ = true;
    }
    bool IsConnected() const override { return connected_; }

private:
    bool connected_ = false;
};

class TFakeSessionFactory : public TSessionObjectFactory {
public:
    explicit TFakeSessionFactory(TJournal& journal) : journal_(journal) {
        // Registers the four extensions in lowercase; the CAPS.ULD case shows that an uppercase
        // extension is rejected as invalid.
        for (const char* extension : {"uld", "ulq", "ula", "uls"}) RegisterExtension(extension);
    }
    bool RunSession(const std::string& sessionFile, const std::string&, TProgressMonitor*) override {
        journal_.push_back("run " + sessionFile.substr(sessionFile.rfind('/') + 1));
        return true;
    }

private:
    TJournal& journal_;
};

class CmdLine : public testing::Test {
protected:
    // Runs the processor with the arguments; "{dir}" in an argument stands
    // for the test's folder.
    bool Run(std::vector<std::string> args, bool sourceSucceeds = true) {
        for (std::string& arg : args) {
            const size_t at = arg.find("{dir}");
            // Only the first {dir} in each argument is replaced; 5 is the length of "{dir}".
            if (at != std::string::npos) arg.replace(at, 5, dir.Path().string());
        }
        // The fakes live only for this call but share the fixture's journal, so entries from
        // several Run calls pile up unless the test clears it.
        TFakeDBFactory source("DB2", journal, sourceSucceeds);
        TFakeDBFactory target("Sqlite", journal);
        TFakeSessionFactory sessions(journal);
        TDBConvertCmdLineProcessor processor(args);
        processor.SetSourceDBObjectFactory(&source);
        processor.SetTargetDBObjectFactory(&target);
        processor.SetSessionObjectFactory(&sessions);
        const bool result = processor.Execute();
        // Params is copied out before the processor and the fakes go out of scope.
        params = processor.Params();
        return result;
    }
    std::string File(const std::string& name, const std::string& content) {
        const std::string path = dir.File(name);
        test::WriteWholeFile(path, content);
        return path;
    }
    // A run without logfile= leaves no log, and that is read as an empty string.
    std::string Log() {
        try {
            return test::ReadWholeFile(dir.File("run.log"));
        } catch (const std::exception&) {
            return "";
        }
    }

    test::TTempDir dir;
    TJournal journal;
    TNameValueList params;
};

// Both logon sections in CRLF ini form, so a session file holding them logs both sides on from the
// ini; [Load] is left empty.
const char* kLogonSections = "[SourceDB]\r\nDatabase=sample\r\n[TargetDB]\r\nDatabase=t.db\r\n[Load]\r\n";

TEST_F(CmdLine, ParsesNamesWithoutCaseTrimsValuesAndFirstOccurrenceWins) {
    File("a.uld", kLogonSections);
    // Names match without regard to case and values are trimmed of spaces and tabs. The second
    // session= is ignored, and an argument without = only gets a warning.
    EXPECT_TRUE(Run({"SESSION=  {dir}/a.uld \t", "session={dir}/b.uld", "logfile={dir}/run.log", "loose"}));
    EXPECT_EQ(params.Value("session"), dir.File("a.uld"));
    EXPECT_EQ(journal, (TJournal{"DB2 ini SourceDB a.uld", "Sqlite ini TargetDB a.uld", "run a.uld"}));
    EXPECT_NE(Log().find("[warn]\tIgnored parameter without a name: loose"), std::string::npos);
}

TEST_F(CmdLine, SessionWithoutLogonSectionsOrParametersLogsOnlyTheSourceFailure) {
    File("a.uld", "[Load]\r\nConvertType=TableToTable\r\n");
    EXPECT_FALSE(Run({"session={dir}/a.uld", "logfile={dir}/run.log"}));
    // The journal stays empty: the target logon is not tried once the source has nothing to log on
    // with.
    EXPECT_TRUE(journal.empty());
    const std::string log = Log();
    EXPECT_NE(log.find("] [error]\tCan not logon Source DB, no cmd params, no ini values.\r\n"), std::string::npos);
    EXPECT_EQ(log.find("Target DB"), std::string::npos);
}

TEST_F(CmdLine, OneDatabaseParameterSwitchesBothLogonsToParameters) {
    // One DB2 parameter puts both logons on parameters, and each receives all three arguments.
    // x.sql was never written, so the run fails.
    EXPECT_TRUE(Run({"db2_server=sample", "sqlite_database={dir}/t.db", "dest_sql={dir}/x.sql"}) == false);
    EXPECT_EQ(journal[0], "DB2 cmd 3");
    EXPECT_EQ(journal[1], "Sqlite cmd 3");
}

TEST_F(CmdLine, LogonErrorIsLoggedAndNothingRuns) {
    File("x.sql", "select 1;");
    EXPECT_FALSE(Run({"db2_server=sample", "source_sql={dir}/x.sql", "logfile={dir}/run.log"}, false));
    // The source logon throws, so only its entry appears: the target is not tried and no SQL runs.
    EXPECT_EQ(journal, TJournal{"DB2 cmd 3"});
    EXPECT_NE(Log().find("[error]\tCan not via cmd login database DB2. refused"), std::string::npos);
}

struct TDispatchCase {
    std::vector<std::string> args;
    TJournal ranAfterLogon;
    bool result;
};

TEST_F(CmdLine, DispatchRunsOnlyTheFirstTargetThatApplies) {
    File("a.uld", kLogonSections);
    File("b.ula", kLogonSections);
    File("ws.txt", dir.File("b.ula") + "\n" + dir.File("a.uld") + "\n");
    File("src.sql", "select 1 from src;");
    File("chk.sql", "select 1 from chk;");
    File("dst.sql", "select 1 from dst;");
    // The cases show the priority: workspace before session, session before any SQL, and
    // source_sql or dest_sql before sql, which runs on the source. Logon parameters alone run
    // nothing and fail. A workspace runs its sessions in file order.
    const std::vector<TDispatchCase> cases = {
        {{"workspace={dir}/ws.txt", "session={dir}/a.uld"}, {"run b.ula", "run a.uld"}, true},
        {{"session={dir}/a.uld", "source_sql={dir}/src.sql"}, {"run a.uld"}, true},
        {{"db2_server=s", "sql={dir}/chk.sql", "source_sql={dir}/src.sql"}, {"DB2 sql select 1 from src;"}, true},
        {{"db2_server=s", "sql={dir}/chk.sql", "dest_sql={dir}/dst.sql"}, {"Sqlite sql select 1 from dst;"}, true},
        {{"db2_server=s", "sql={dir}/chk.sql"}, {"DB2 sql select 1 from chk;"}, true},
        {{"db2_server=s"}, {}, false},
    };
    for (const TDispatchCase& c : cases) {
        journal.clear();
        EXPECT_EQ(Run(c.args), c.result) << c.args[0];
        // The first two entries are always the two logons, whichever way they were made.
        ASSERT_GE(journal.size(), 2u);
        EXPECT_EQ(TJournal(journal.begin() + 2, journal.end()), c.ranAfterLogon) << c.args[0];
    }
}

TEST_F(CmdLine, MessagesForMissingAndInvalidFiles) {
    File("a.uld", kLogonSections);
    File("CAPS.ULD", kLogonSections);
    // The workspace has an empty first line, then a valid session and a missing one; the empty
    // line yields the message with an empty name.
    File("ws.txt", "\n" + dir.File("a.uld") + "\n" + dir.File("missing.uld") + "\n");
    // The four runs share run.log, and the checks below show that its messages are appended across
    // runs rather than replaced.
    EXPECT_FALSE(Run({"session={dir}/CAPS.ULD", "logfile={dir}/run.log"}));
    EXPECT_FALSE(Run({"db2_server=s", "workspace={dir}/none.txt", "logfile={dir}/run.log"}));
    EXPECT_FALSE(Run({"db2_server=s", "workspace={dir}/ws.txt", "logfile={dir}/run.log"}));
    // A missing SQL file is reported as an exception between the start and end lines of execution.
    EXPECT_FALSE(Run({"db2_server=s", "sql={dir}/nothing.sql", "logfile={dir}/run.log"}));
    const std::string log = Log();
    for (const std::string& expected : {
             "[error]\tinvalid session file: " + dir.File("CAPS.ULD") + "\r\n",
             "[error]\tworkspace file: " + dir.File("none.txt") + " not exists.\r\n",
             std::string("[error]\tsession file:  not exists.\r\n"),
             "[info]\t" + dir.File("a.uld") + "\r\n",
             "[error]\tsession file: " + dir.File("missing.uld") + " not exists.\r\n",
             std::string("[info]\tstart execute sql.\r\n"),
             "[error]\texception: SQL file " + dir.File("nothing.sql") + " not exists.\r\n",
             std::string("[info]\tend execute sql.\r\n"),
         })
        EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n--- log:\n" << log;
    // The workspace went on after its empty and its missing line.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "run a.uld"), journal.end());
}

TEST_F(CmdLine, SqlFileIsLoggedAndAFailedStatementFailsTheRun) {
    File("bad.sql", "insert into fail values (1);");
    // The statement is logged before it runs, and the fake reports failure because the text
    // contains "fail".
    EXPECT_FALSE(Run({"db2_server=s", "dest_sql={dir}/bad.sql", "logfile={dir}/run.log"}));
    EXPECT_NE(Log().find("[info]\tinsert into fail values (1);\r\n"), std::string::npos);
}

TEST_F(CmdLine, UnknownParameterIsWarnedAbout) {
    // The misspelled name only gets a warning, and with no recognised work the run fails.
    EXPECT_FALSE(Run({"sesion={dir}/a.uld", "logfile={dir}/run.log"}));
    EXPECT_NE(Log().find("[warn]\tUnknown parameter: sesion\r\n"), std::string::npos);
}

struct TBatchCase {
    std::vector<std::string> args;
    std::string logged;
    bool created;
};

TEST_F(CmdLine, BatchFileComesFirstChecksLikeTheDialogAndRunsNothing) {
    RegisterLogonOptionClasses();
    const std::string session = File("a.uld", "[Load]\r\nConvertType=TableToTable\r\n");
    File("t.db", "");
    File("ws.txt", session + "\n");
    const std::string script = dir.File("run.sh");
    const std::vector<std::string> logon = {"db2_server=SAMPLE", "db2_username=u", "db2_password=p",
                                            "sqlite_database=" + dir.File("t.db")};
    // Each case's own arguments come before the log file and the four logon parameters, so the
    // empty db2_password= wins by coming first. Only the last case passes every check and writes
    // the script.
    const std::vector<TBatchCase> cases = {
        {{"batchfile={dir}/run.sh", "db2_password="}, "[error]\tPlease enter Password.\r\n", false},
        {{"batchfile={dir}/run.sh", "session={dir}/none.uld"},
         "[error]\tsession file: " + dir.File("none.uld") + " not exists.\r\n", false},
        {{"batchfile={dir}/run.sh"}, "[error]\tPlease enter sessoin file name.\r\n", false},
        {{"batchfile={dir}/run.sh", "session={dir}/a.uld", "workspace={dir}/ws.txt", "sql={dir}/ws.txt"},
         "[info]\tFile " + script + " Created.\r\n", true},
    };
    for (const TBatchCase& c : cases) {
        std::vector<std::string> args = c.args;
        for (std::string& arg : args) arg = ReplaceAll(arg, "{dir}", dir.Path().string());
        args.push_back("logfile=" + dir.File("run.log"));
        args.insert(args.end(), logon.begin(), logon.end());
        TDBObjectFactory source("DB2", std::make_unique<TOptionsLogon>("DB2"));
        TDBObjectFactory target("Sqlite", std::make_unique<TOptionsLogon>("Sqlite"));
        TFakeSessionFactory sessions(journal);
        TDBConvertCmdLineProcessor processor(args);
        processor.SetSourceDBObjectFactory(&source);
        processor.SetTargetDBObjectFactory(&target);
        processor.SetSessionObjectFactory(&sessions);
        EXPECT_EQ(processor.Execute(), c.created) << c.logged;
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
        EXPECT_EQ(std::filesystem::exists(script), c.created) << c.logged;
    }
    // Only TFakeSessionFactory writes to the journal here, so an empty journal means no session
    // ran.
    EXPECT_TRUE(journal.empty()) << "nothing ran";
    EXPECT_EQ(Log().find("Unknown parameter"), std::string::npos);
    // The session file gains the logon options in its SourceDB and TargetDB sections, and its Load
    // section is kept.
    TIniFile ini(session);
    EXPECT_EQ(ini.ReadString("SourceDB", "Username"), "u");
    EXPECT_EQ(ini.ReadString("TargetDB", "Database"), dir.File("t.db"));
    EXPECT_EQ(ini.ReadString("Load", "ConvertType"), "TableToTable");
    EXPECT_NE(UsageText("tessaport").find("  batchfile=FILE "), std::string::npos);
}

TEST_F(CmdLine, NoArgumentsOrUnwritableLogFail) {
    // With no arguments, or with a log file that cannot be written, the run fails before any
    // logon.
    EXPECT_FALSE(Run({}));
    EXPECT_FALSE(Run({"logfile=/nonexistent-folder/run.log", "db2_server=s"}));
    EXPECT_TRUE(journal.empty());
}

}  // namespace
}  // namespace tessaport
