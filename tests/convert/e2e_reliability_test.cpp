// What a run does when things go wrong: failing rows, the error limit, the
// bad-row file, a stop in the middle, a source that disappears, a target that
// cannot be written, and the command line's exit code.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e_env.h"
#include "platform/strings.h"
#include "platform/user_folders.h"

namespace tessaport::e2e {
namespace {

// True when any line begins with start; rfind at position 0 matches only a prefix, which lets a
// check ignore the varying tail of an entry such as driver text or elapsed time.
bool HasLineStarting(const std::vector<std::string>& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

// ---- failing rows

struct TLimitCase {
    // Copied into MiscOptions().ErrorsToAllow; with 1, the second failing row (Irving, row 5)
    // exceeds it.
    int errorsToAllow;
    // Expected in insertion order, since the check reads them by rowid.
    std::vector<std::string> written;  // EMP_NO of the rows in the target
    // Whether the "Maxinum error count" line must appear in the run log and the global log.
    bool stopsOnTheLimit;
};

class FailingRows : public testing::TestWithParam<TLimitCase> {};

// Sally (row 3) and Irving (row 5) break the target's check: those rows
// fail, the others are written until the error limit is exceeded.
TEST_P(FailingRows, NeverEndTheItemBeforeTheLimitAndGoToTheBadFile) {
    const TLimitCase& limit = GetParam();
    TTarget target;
    // The CHECK on FIRST_NAME is the only thing that makes rows fail; EMP_NO and HIRE_DATE are
    // kept as text and date so the bad-row file shows the source's values.
    target.Exec("CREATE TABLE EMP (EMP_NO TEXT, FIRST_NAME TEXT CHECK (FIRST_NAME NOT IN ('Sally', 'Irving')), "
                "HIRE_DATE DATE)");
    auto session = TableToTable("HR", "EMPLOYEES", {"EMP_NO", "FIRST_NAME", "HIRE_DATE"}, "EMP",
                                {{"EMP_NO", "", "", false}, {"FIRST_NAME", "", "", false}, {"HIRE_DATE", "", "", false}},
                                "Append");
    session->MiscOptions().ErrorsToAllow = limit.errorsToAllow;
    const std::string badFile = DocumentsFolder() + "/Tessaport/hr.employees_bad.csv";
    // Removed first so the file's content afterwards comes from this run alone.
    std::filesystem::remove(badFile);
    TLogCapture capture;
    const TRunResult run = RunSession(*session, target.Path("rows.log"));
    EXPECT_TRUE(run.executed);
    EXPECT_FALSE(run.allSucceeded);
    // Ordering by rowid shows the good rows kept the source's order, with the failed ones skipped.
    EXPECT_EQ(RowTexts(target.Connection(), "select EMP_NO from EMP order by rowid"), limit.written);
    // totalRecords counts only rows written, never failed ones.
    EXPECT_EQ(run.totalRecords, static_cast<int64_t>(limit.written.size()));

    // Exactly the failed rows, as read from the source.
    EXPECT_EQ(test::ReadWholeFile(badFile),
              "\xEF\xBB\xBF\"000030\",\"Sally\",\"2005-04-05\"\r\n\"000060\",\"Irving\",\"2003-09-14\"\r\n");

    // A failed write is logged as one multi-line entry: the row's 1-based position (000030 is the
    // third row), then each column's index, value and length; the driver's message follows, hence
    // a prefix match.
    const std::string write = "Write Data Error, at:  Row 3\r\nCol: 0  Value: 000030  Length: 6\r\n"
                              "Col: 1  Value: Sally  Length: 5\r\nCol: 2  Value: 2005-04-05  Length: 10\r\n\r\n";
    EXPECT_TRUE(HasLineStarting(run.log, write)) << Join(run.log, "\n");
    EXPECT_NE(Join(run.log, "\n").find("CHECK constraint failed"), std::string::npos);
    // The summary count is the written rows; the elapsed time after it differs per run.
    EXPECT_TRUE(HasLineStarting(run.log, std::to_string(limit.written.size()) + " records    Elapsed: "));
    // Both failures are counted in each case; with limit 1 the run stops right after Irving, the
    // second failure.
    EXPECT_NE(Join(run.log, "\n").find(".  2 rows can not convert."), std::string::npos);
    EXPECT_EQ(HasLine(run.log, "Maxinum error count (1) exceeded. "), limit.stopsOnTheLimit) << Join(run.log, "\n");
    EXPECT_EQ(capture.HasMessage("Maxinum error count (1) exceeded. "), limit.stopsOnTheLimit);
    // The index is one past the last row read: with limit 1 the run stops after row 5, giving 6;
    // otherwise all 8 rows (CalcTotalRows: 8) are read, giving 9.
    EXPECT_TRUE(HasLine(run.log, "On record index " + std::to_string(limit.stopsOnTheLimit ? 6 : 9) +
                                     ", Please see the Bad File: " + badFile + "."))
        << Join(run.log, "\n");
    EXPECT_TRUE(HasLine(run.log, "From Table: HR.EMPLOYEES"));
    EXPECT_TRUE(HasLine(run.log, "To Table: [EMP]"));
    // The global log: the failing write with its position and the dates of
    // the row.
    EXPECT_NE(capture.Text().find("TGridDataConverter.ConvertOneRecord DataWriter.Write  Row 3: "), std::string::npos);
    EXPECT_TRUE(capture.HasMessage("In TUniDBWriter.Write, All Date: HIRE_DATE=>\"2005-04-05\"    "));
    // Each step of preparing, starting and ending the item must reach the global log; HasMessage
    // checks presence, not order.
    for (const char* line :
         {"TGridDataConverter.Init ConvertItem.Prepare", "SourceOptions.PrepareConvert", "SourceOptions.DataReader",
          "DestOptions.PrepareConvert", "DestOptions.DataWriter", "ConfigDataReaderWithConvertRowsSelectOptions",
          "TGridDataConverter.Init DataReader", "TGridDataConverter.Init DataWriter",
          "TGridDataConverter.Init BadFileCreator", "TGridDataConverter.SetupNeedDebugOnRecordLevel: -1",
          "TGridDataConverter.Init DataReader.Open", "TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen",
          "TGridDataConverter.Init BadFileCreator.StartCreate", "CalcTotalRows: 8",
          "TGridDataConverter.StartConvert DataWriter.BeforeWork", "TGridDataConverter.StartConvert DataReader.GotoIndex",
          "TGridDataConverter.StartConvert Done", "TGridDataConverter.EndConvert DataWriter.AfterWork",
          "TGridDataConverter.EndConvert Done", "Start Convert", "End Convert"})
        EXPECT_TRUE(capture.HasMessage(line)) << line;
}

// Limit 50 lets both failures pass, so all six other rows are written; limit 1 stops at Irving,
// leaving only the three rows read before him that passed the check.
INSTANTIATE_TEST_SUITE_P(Limits, FailingRows,
                         testing::Values(TLimitCase{50, {"000010", "000020", "000050", "000070", "000090", "000100"}, false},
                                         TLimitCase{1, {"000010", "000020", "000050"}, true}),
                         [](const testing::TestParamInfo<TLimitCase>& param) {
                             // Case names come from the limit, so each case needs its own
                             // errorsToAllow value.
                             return "Allow" + std::to_string(param.param.errorsToAllow);
                         });

// A query has no table of its own: its failed rows are named after the
// table they were meant for, and a path in that name stays in the folder.
TEST(BadRowFile, OfAQueryIsNamedAfterItsDestinationTable) {
    TTarget target;
    // The table name holds "../" and "/" on purpose, to see how the bad-row file name is built
    // from it.
    target.Exec("CREATE TABLE \"../Emp/x\" (EMP_NO TEXT, FIRST_NAME TEXT CHECK (FIRST_NAME <> 'Sally'))");
    auto session = NewSession("QueryToTable");
    TQuerySourceOptions& source = QuerySource(*session);
    source.QueryOptions.Sql = "select EMP_NO, FIRST_NAME from HR.EMPLOYEES where EMP_NO < '000050' order by EMP_NO";
    source.LoadPreview();
    TTableDestOptions& dest = TableDest(*session);
    dest.TableOptions.TableName = "../Emp/x";
    dest.TableOptions.LoadType = "Append";
    for (const char* name : {"EMP_NO", "FIRST_NAME"}) dest.AddFieldInfoAsIs({name, "", "", false});
    dest.LoadTableStruct();
    // The expected name lower-cases the table name and turns each slash into an underscore, so the
    // file stays inside the Tessaport folder.
    const std::string badFile = DocumentsFolder() + "/Tessaport/.._emp_x_bad.csv";
    std::filesystem::remove(badFile);
    const TRunResult run = RunSession(*session, target.Path("query.log"));
    // The query yields 000010, 000020 and 000030; Sally's row fails the check, leaving 2, and the
    // next record index is 4.
    EXPECT_EQ(run.totalRecords, 2);
    EXPECT_TRUE(HasLine(run.log, "On record index 4, Please see the Bad File: " + badFile + "."))
        << Join(run.log, "\n");
    EXPECT_EQ(test::ReadWholeFile(badFile), "\xEF\xBB\xBF\"000030\",\"Sally\"\r\n");
    // Nothing may be created outside the Tessaport folder by the "../" in the name.
    EXPECT_FALSE(std::filesystem::exists(DocumentsFolder() + "/Emp"));
    // Nor may the name be dropped, leaving just the suffix.
    EXPECT_FALSE(std::filesystem::exists(DocumentsFolder() + "/Tessaport/_bad.csv"));
}

// Stopped at row 1500 of 2500 (the writer commits every 1000 rows): the
// target holds exactly the 1500 rows, no transaction stays open, and no
// further item starts.
TEST(StoppedRun, LeavesExactlyTheConvertedRowsCommitted) {
    TPrivateSource source("STOPDB", 2500);
    TTarget target;
    auto session = TablesToNewTables("BENCH", {"ORDERS", "SMALL"}, "Append");
    // The callback runs while rows are processed; stopping at exactly 1500 puts the stop between
    // two commits of 1000 rows.
    const TRunResult run = RunSession(*session, target.Path("stop.log"), [](TConvertSessionExecutor& executor) {
        if (executor.Converter().Status().ProcessedRows == 1500) executor.Stop();
    });
    EXPECT_TRUE(run.executed);
    EXPECT_FALSE(run.allSucceeded);
    EXPECT_EQ(run.totalRecords, 1500);
    EXPECT_TRUE(HasLine(run.log, "Stopped"));
    // ORDERS counts as converted but failed partly; SMALL never starts, so just one table appears
    // in each line.
    EXPECT_TRUE(HasLine(run.log, "Converted 1 tables")) << Join(run.log, "\n");
    EXPECT_TRUE(HasLine(run.log, "Failed (partly) 1 tables"));
    EXPECT_TRUE(HasLine(run.log, "Total Convert Records: 1500"));

    // Another connection sees the rows and can write at once.
    auto other = CreateConnection("SQLite");
    other->SetDatabase(target.File());
    other->Connect();
    // A second connection sees 1500 rows, so the rows after the commit at 1000 were committed too,
    // not rolled back.
    EXPECT_EQ(Scalar(*other, "select count(*) from ORDERS"), "1500");
    EXPECT_EQ(Scalar(*other, "select max(ORDER_ID) from ORDERS"), "1500");
    // The insert succeeding at once shows the stopped run holds no lock or open transaction on the
    // file.
    EXPECT_NO_THROW(other->ExecSql("insert into ORDERS (ORDER_ID, CUSTOMER_NAME) values (9999, 'x')"));
    EXPECT_EQ(Scalar(*other, "select count(*) from ORDERS"), "1501");
    EXPECT_EQ(Scalar(*other, "select count(*) from sqlite_master where name = 'SMALL'"), "0");
    EXPECT_FALSE(target.Connection().InTransaction());
}

// The source's files vanish while the first item runs. The rows that item
// had fetched still arrive; every later item fails with the driver's message,
// and the run goes on to the last item.
TEST(VanishingSource, FailsTheItemWithTheDriversMessageAndGoesOn) {
    TPrivateSource source("GONEDB", 2500);
    TTarget target;
    auto session = TablesToNewTables("BENCH", {"ORDERS", "SMALL", "TINY"}, "Append");
    bool destroyed = false;
    const TRunResult run = RunSession(*session, target.Path("gone.log"), [&](TConvertSessionExecutor& executor) {
        // The flag makes Destroy run once, since the callback keeps firing and ProcessedRows may
        // stay at 100 across calls.
        if (!destroyed && executor.Converter().Status().ProcessedRows == 100) {
            source.Destroy();
            destroyed = true;
        }
    });
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(run.executed);
    EXPECT_FALSE(run.allSucceeded);
    const std::string log = Join(run.log, "\n");
    EXPECT_TRUE(HasLine(run.log, "Convert Failed")) << log;
    EXPECT_TRUE(HasLine(run.log, "Total 3 tables")) << log;
    // Converted counts items attempted, including the two that failed.
    EXPECT_TRUE(HasLine(run.log, "Converted 3 tables")) << log;
    EXPECT_TRUE(HasLine(run.log, "Failed (partly) 2 tables")) << log;
    // Items 1 and 2, SMALL and TINY, fail while being set up, after the source is gone; item 0 is
    // not in this list.
    EXPECT_TRUE(HasLine(run.log, "ConvertSessionExecutor.Convert ConvertSession.ConfigOne(1) Exception")) << log;
    EXPECT_TRUE(HasLine(run.log, "ConvertSessionExecutor.Convert ConvertSession.ConfigOne(2) Exception")) << log;
    EXPECT_TRUE(HasLine(run.log, "Failed (partly) tables:")) << log;
    // The driver's own words.
    EXPECT_TRUE(HasLine(run.log, "SQL0204N  \"BENCH.SMALL\" is an undefined name.  SQLSTATE=42704")) << log;
    EXPECT_FALSE(target.Connection().InTransaction());
}

// ---- targets that cannot take the rows

TEST(UnwritableTarget, ReadOnlyDatabaseFailsTheItemWithItsMessageAndTheRunGoesOn) {
    TTarget target;
    target.Exec("CREATE TABLE PRODUCTS (PRODUCT_CODE TEXT, DESCRIPTION TEXT)");
    target.Exec("CREATE TABLE ORDER_LINES (ORDER_ID INTEGER)");
    auto session = TablesToNewTables("SALES", {"NO_SUCH_TABLE", "PRODUCTS", "ORDER_LINES"}, "Replace");
    // NO_SUCH_TABLE is mapped onto PRODUCTS, so the first item fails on its source before any
    // writing.
    NToNMap(*session).Items = {{true, "NO_SUCH_TABLE", "PRODUCTS"},
                               {true, "PRODUCTS", "PRODUCTS"},
                               {true, "ORDER_LINES", "ORDER_LINES"}};
    dynamic_cast<TTableItemMapDestColumnOptions&>(NToNMap(*session).DestColumnOptions()).FieldsMaps = {
        "PRODUCTS=-1;PRODUCT_CODE;PRODUCT_CODE;;0|-1;DESCRIPTION;DESCRIPTION;;0", "ORDER_LINES=-1;ORDER_ID;ORDER_ID;;0"};
    // From here the target refuses writes, so the remaining items fail on writing with SQLite's
    // own message.
    target.Exec("PRAGMA query_only = 1");
    TLogCapture capture;
    const TRunResult run = RunSession(*session, target.Path("readonly.log"));
    // Restored so the checks below and the target's cleanup are not refused.
    target.Exec("PRAGMA query_only = 0");
    EXPECT_TRUE(run.executed);
    EXPECT_FALSE(run.allSucceeded);
    const std::string log = Join(run.log, "\n");
    EXPECT_NE(log.find("attempt to write a readonly database"), std::string::npos) << log;
    EXPECT_TRUE(HasLine(run.log, "ConvertSessionExecutor.Convert GridDataConverter.Execute Exception")) << log;
    EXPECT_TRUE(HasLine(run.log, "Total 3 tables")) << log;
    EXPECT_TRUE(HasLine(run.log, "Converted 3 tables")) << log;
    EXPECT_TRUE(HasLine(run.log, "Succeeded 0 tables")) << log;
    EXPECT_TRUE(HasLine(run.log, "Failed (partly) 3 tables")) << log;
    // All three items count as failed: the missing source and both refused writes.
    EXPECT_EQ(run.failedNames.size(), 3u);
    EXPECT_NE(capture.Text().find("MaybeExceptReason: "), std::string::npos);
    EXPECT_NE(capture.Text().find("In GridDataConverter.Execute, "), std::string::npos);
    // The table created empty above is still empty; no row got through.
    EXPECT_EQ(Scalar(target.Connection(), "select count(*) from PRODUCTS"), "0");
}

// A size-limited target fills up while the rows arrive; SQLite then rolls
// back the open transaction. The rows of each rolled-back group count as
// failed and go to the bad-row file with the row that hit the full disk, so
// the log's totals are exactly the rows in the target, and every row read
// is either in the target or in the bad-row file.
struct TFullCase {
    // Added to the starting page count to set max_page_count, so a smaller value fills the target
    // after fewer rows.
    int spare;          // pages the target may grow by
    // Copied into ErrorsToAllow; 0 lets every failing row pass.
    int errorsToAllow;  // 0: no limit
};

class FullDatabase : public testing::TestWithParam<TFullCase> {};

TEST_P(FullDatabase, CountsTheRolledBackRowsAsFailed) {
    const TFullCase& full = GetParam();
    TPrivateSource source("FULLDB", 2500);
    TTarget target;
    target.Exec("CREATE TABLE FILLER (X)");
    // The target's size once FILLER exists; the cap is set relative to it.
    const int pages = std::stoi(Scalar(target.Connection(), "pragma page_count"));
    target.Exec("PRAGMA max_page_count = " + std::to_string(pages + full.spare));
    auto session = TablesToNewTables("BENCH", {"ORDERS"}, "Append");
    session->MiscOptions().ErrorsToAllow = full.errorsToAllow;
    const std::string badFile = DocumentsFolder() + "/Tessaport/bench.orders_bad.csv";
    std::filesystem::remove(badFile);
    const TRunResult run = RunSession(*session, target.Path("full.log"));
    EXPECT_TRUE(run.executed);
    EXPECT_FALSE(run.allSucceeded);
    const std::string log = Join(run.log, "\n");
    EXPECT_NE(log.find("database or disk is full"), std::string::npos) << log.substr(0, 2000);
    EXPECT_NE(log.find("The database rolled back the rows written since the last commit."), std::string::npos);
    EXPECT_NE(log.find(" rows written since the last commit are not in the target."), std::string::npos);
    // After SQLite's rollback the writer must not try to commit the lost transaction again.
    EXPECT_EQ(log.find("cannot commit"), std::string::npos) << log.substr(0, 3000);
    EXPECT_FALSE(target.Connection().InTransaction());

    const int64_t inTarget = std::stoll(Scalar(target.Connection(), "select count(*) from ORDERS"));
    EXPECT_LT(inTarget, 2500);
    // The log's total must be exactly the rows in the target, rolled-back rows excluded.
    EXPECT_EQ(run.totalRecords, inTarget);
    EXPECT_TRUE(HasLine(run.log, "Total Convert Records: " + std::to_string(inTarget))) << log.substr(0, 3000);
    const std::string bad = test::ReadWholeFile(badFile);
    int64_t badRows = 0;
    // Each bad row ends in CRLF, so counting CRLFs counts rows; the BOM before the first row adds
    // none.
    for (size_t at = bad.find("\r\n"); at != std::string::npos; at = bad.find("\r\n", at + 2)) ++badRows;
    EXPECT_TRUE(HasLineStarting(run.log, std::to_string(inTarget) + " records    Elapsed: ")) << log.substr(0, 3000);
    EXPECT_NE(log.find(".  " + std::to_string(badRows) + " rows can not convert."), std::string::npos)
        << badRows << "\n" << log.substr(0, 3000);
    // Without an error limit every row read is accounted for, once.
    if (full.errorsToAllow == 0) {
        // Without a limit every one of the 2500 rows read ends up in exactly one place.
        EXPECT_EQ(inTarget + badRows, 2500);
        const std::string ids = Scalar(target.Connection(), "select group_concat(ORDER_ID) from ORDERS");
        // group_concat over no rows is NULL, shown by Scalar as "<null>", which must give no ids
        // rather than one.
        for (const std::string& id : Split(ids == "<null>" ? "" : ids, ','))
            EXPECT_EQ(bad.find("\n\"" + id + "\","), std::string::npos) << id;
    }
}

// Spare 20 and 60 fill the target at different points; Spare20Allow50 adds an error limit, where
// the sum check above is skipped.
INSTANTIATE_TEST_SUITE_P(Limits, FullDatabase,
                         testing::Values(TFullCase{20, 0}, TFullCase{60, 0}, TFullCase{20, 50}),
                         [](const testing::TestParamInfo<TFullCase>& param) {
                             return "Spare" + std::to_string(param.param.spare) + "Allow" +
                                    std::to_string(param.param.errorsToAllow);
                         });

// ---- the command line

TEST(CommandLine, ExitCodeIsZeroForACleanRunAndOneForAPartlyOrFailedItem) {
    TTarget target;
    const test::TDb2Standin& standin = test::TDb2Standin::Shared();
    struct TCase {
        std::vector<std::string> tables;
        int exitCode;
    };
    // The first session names two existing tables and must exit 0; the second names a missing
    // table and must exit 1.
    for (const TCase& run : {TCase{{"ORDER_LINES", "Order Items"}, 0}, TCase{{"ORDER_LINES", "NO_SUCH_TABLE"}, 1}}) {
        auto session = TablesToNewTables("SALES", run.tables, "Replace");
        // Each case saves its session to its own file, named after the expected exit code, for the
        // program to load.
        const std::string file = target.Path("run" + std::to_string(run.exitCode) + ".ula");
        session->SaveToFile(file);
        const std::string log = target.Path("run" + std::to_string(run.exitCode) + ".log");
        setenv("DB2_STANDIN_HOME", standin.Home().c_str(), 1);
        std::string output;
        const int status = test::RunProgram(
            {std::string(TESSAPORT_BINARY_DIR) + "/tessaport", "db2_server=SAMPLE", "db2_username=db2inst1",
             "db2_password=db2inst1", "db2_hostname=127.0.0.1", "db2_port=50000", "db2_protocol=TCPIP",
             "sqlite_database=" + target.Path("cmd" + std::to_string(run.exitCode) + ".db"), "session=" + file, "logfile=" + log},
            output);
        EXPECT_EQ(status, run.exitCode) << output << "\n" << test::ReadWholeFile(log);
        const std::vector<std::string> lines = LogTexts(log);
        // 8 is ORDER_LINES' 5 rows plus "Order Items"' 3; with the missing table only ORDER_LINES'
        // 5 arrive.
        EXPECT_TRUE(HasLine(lines, run.exitCode == 0 ? "Total Convert Records: 8" : "Total Convert Records: 5"))
            << Join(lines, "\n");
        EXPECT_TRUE(HasLine(lines, run.exitCode == 0 ? "Succeeded 2 tables" : "Failed (partly) 1 tables"))
            << Join(lines, "\n");
    }
    // Only the clean run's database is checked for content.
    auto check = CreateConnection("SQLite");
    check->SetDatabase(target.Path("cmd0.db"));
    check->Connect();
    EXPECT_EQ(Scalar(*check, "select count(*) from ORDER_LINES"), "5");
    // The table name holds a space and must be quoted.
    EXPECT_EQ(Scalar(*check, "select count(*) from \"Order Items\""), "3");
}

}  // namespace
}  // namespace tessaport::e2e
