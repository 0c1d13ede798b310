// The rows of a DB2 source are read a block ahead on a thread of their own
// while the converter writes. What the user sees stays as it was: the rows
// and their order, failing rows in the log and the bad-row file, the error
// limit and a stop taking effect before the next row, a source that fails
// part way, and large objects.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "convert/convert_item.h"
#include "convert/data_reader.h"
#include "e2e_env.h"
#include "platform/strings.h"
#include "platform/user_folders.h"

namespace tessaport::e2e {
namespace {

// 1000 rows, more than three blocks of the read-ahead: ID, NAME ("name" +
// ID) and VAL (twice the ID as text, "x" in row 300).
const char* const kRowsTable =
    "create table BENCH.ROWS (ID INTEGER NOT NULL, NAME VARCHAR(20), VAL VARCHAR(10), PRIMARY KEY (ID));\n"
    "insert into BENCH.ROWS with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000)\n"
    "  select i, 'name' || i, case when i = 300 then 'x' else i * 2 end from n;\n";

std::string BadRowText(int id) {
    const std::string val = id == 300 ? "x" : std::to_string(id * 2);
    return "\"" + std::to_string(id) + "\",\"name" + std::to_string(id) + "\",\"" + val + "\"\r\n";
}

// The row numbers of the failed rows the run log names, in its order.
std::vector<int> FailedRowNumbers(const std::vector<std::string>& log) {
    std::vector<int> rows;
    for (const std::string& line : log) {
        for (const std::string start : {"Write Data Error, at:  Row ", "Set Value Error, at  Row "}) {
            if (line.rfind(start, 0) != 0) continue;
            rows.push_back(std::stoi(line.substr(start.size())));
        }
    }
    return rows;
}

struct TFailingCase {
    const char* name;
    std::string checkedIds;  // rows the target's check refuses
    std::string valType;     // INTEGER: row 300's "x" cannot be set
    int errorsToAllow;
    std::vector<int> failed;  // rows in the bad-row file, in order
    int lastRead;             // the rows up to this one were converted
    bool stopsOnTheLimit;
};

class ReadAheadFailingRows : public testing::TestWithParam<TFailingCase> {};

// Failing rows at the first row, at both sides of a block's end, in the
// middle of blocks and near the last row.
TEST_P(ReadAheadFailingRows, AreReportedAndWrittenInRowOrder) {
    const TFailingCase& c = GetParam();
    TPrivateSource source("AHEADDB", 1, kRowsTable);
    TTarget target;
    target.Exec("CREATE TABLE ROWS (ID INTEGER CHECK (ID NOT IN (" + c.checkedIds + ")), NAME TEXT, VAL " + c.valType +
                ")");
    auto session = TableToTable("BENCH", "ROWS", {"ID", "NAME", "VAL"}, "ROWS",
                                {{"ID", "", "", false}, {"NAME", "", "", false}, {"VAL", "", "", false}}, "Append");
    session->MiscOptions().ErrorsToAllow = c.errorsToAllow;
    const std::string badFile = DocumentsFolder() + "/Tessaport/bench.rows_bad.csv";
    std::filesystem::remove(badFile);
    TLogCapture capture;
    const TRunResult run = RunSession(*session, target.Path("rows.log"));
    const std::string log = Join(run.log, "\n");
    EXPECT_TRUE(run.executed);
    EXPECT_FALSE(run.allSucceeded);

    std::string expectedBad = "\xEF\xBB\xBF";
    for (int id : c.failed) expectedBad += BadRowText(id);
    EXPECT_EQ(test::ReadWholeFile(badFile), expectedBad);
    EXPECT_EQ(FailedRowNumbers(run.log), c.failed) << log.substr(0, 3000);

    std::vector<std::string> expectedIds;
    const std::set<int> failed(c.failed.begin(), c.failed.end());
    for (int id = 1; id <= c.lastRead; ++id)
        if (!failed.contains(id)) expectedIds.push_back(std::to_string(id));
    EXPECT_EQ(RowTexts(target.Connection(), "select ID from ROWS order by rowid"), expectedIds);
    EXPECT_EQ(run.totalRecords, static_cast<int64_t>(expectedIds.size()));
    EXPECT_TRUE(HasLine(run.log, "Total Convert Records: " + std::to_string(expectedIds.size()))) << log;
    EXPECT_NE(log.find(".  " + std::to_string(c.failed.size()) + " rows can not convert."), std::string::npos) << log;
    const std::string limitMessage = "Maxinum error count (" + std::to_string(c.errorsToAllow) + ") exceeded. ";
    EXPECT_EQ(HasLine(run.log, limitMessage), c.stopsOnTheLimit) << log;
    EXPECT_TRUE(HasLine(run.log, "On record index " + std::to_string(c.lastRead + 1) +
                                     ", Please see the Bad File: " + badFile + "."))
        << log;
    if (c.valType == "INTEGER") {
        EXPECT_TRUE(HasLine(run.log, "Set Value Error, at  Row 300, Col: 2 [VAL], Value: x\r\n"
                                     "Set value to field VAL\r\n'x' is not a valid integer value (column VAL, notation nfNormal)"))
            << log;
    }
    // The global log names the failing writes by their rows.
    for (int id : c.failed) {
        if (id == 300 && c.valType == "INTEGER") continue;
        EXPECT_NE(capture.Text().find("TGridDataConverter.ConvertOneRecord DataWriter.Write  Row " +
                                      std::to_string(id) + ": "),
                  std::string::npos)
            << id;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadAheadFailingRows,
    testing::Values(TFailingCase{"NoLimit", "1, 256, 257, 512, 999", "INTEGER", 0, {1, 256, 257, 300, 512, 999}, 1000,
                                 false},
                    TFailingCase{"LimitInTheMiddleOfABlock", "100, 130, 140, 600", "TEXT", 2, {100, 130, 140}, 140,
                                 true}),
    [](const testing::TestParamInfo<TFailingCase>& param) { return std::string(param.param.name); });

// Stopped at row 300, in the middle of the second block: the rows up to it
// are committed, none after it, and the source's reader is closed.
TEST(ReadAhead, StopInTheMiddleOfABlockKeepsTheConvertedRowsOnly) {
    TPrivateSource source("AHEADSTOP", 1, kRowsTable);
    TTarget target;
    auto session = TablesToNewTables("BENCH", {"ROWS", "SMALL"}, "Append");
    const TRunResult run = RunSession(*session, target.Path("stop.log"), [](TConvertSessionExecutor& executor) {
        if (executor.Converter().Status().ProcessedRows == 300) executor.Stop();
    });
    EXPECT_TRUE(run.executed);
    EXPECT_FALSE(run.allSucceeded);
    EXPECT_EQ(run.totalRecords, 300);
    EXPECT_TRUE(HasLine(run.log, "Stopped"));
    EXPECT_TRUE(HasLine(run.log, "Total Convert Records: 300"));
    EXPECT_FALSE(target.Connection().InTransaction());
    EXPECT_EQ(Scalar(target.Connection(), "select count(*) from ROWS"), "300");
    EXPECT_EQ(Scalar(target.Connection(), "select max(ID) from ROWS"), "300");
    EXPECT_EQ(Scalar(target.Connection(), "select count(*) from sqlite_master where name = 'SMALL'"), "0");
    // The stopped item's reader (no later item started).
    EXPECT_FALSE(session->ConvertItem().DataReader().HasNext());
}

// The source fails at row 600 (the stand-in's RAISE_ERROR): the item fails
// with the driver's message at the step that read the row, and the run goes
// on to the next item.
TEST(ReadAhead, SourceFailingPartWayFailsTheItemWithItsMessage) {
    TPrivateSource source("AHEADFAIL", 1, kRowsTable);
    TTarget target;
    target.Exec("CREATE TABLE QROWS (ID INTEGER, NAME TEXT)");
    auto session = QueryToTable("select ID, case when ID = 600 then raise_error('70001', 'row 600 is damaged') "
                                "else NAME end as NAME from BENCH.ROWS order by ID",
                                "QROWS", {"ID", "NAME"}, "Append");
    TLogCapture capture;
    const TRunResult run = RunSession(*session, target.Path("fail.log"));
    const std::string log = Join(run.log, "\n");
    EXPECT_TRUE(run.executed);
    EXPECT_FALSE(run.allSucceeded);
    EXPECT_EQ(run.totalRecords, 0);
    EXPECT_EQ(run.log, (std::vector<std::string>{
                           "Start Convert", "Convert Failed",
                           "ConvertSessionExecutor.Convert GridDataConverter.Execute Exception",
                           "SQL0438N  Application raised error or warning with diagnostic text: \"row 600 is "
                           "damaged\".  SQLSTATE=70001",
                           "Total Convert Records: 0", "End Convert"}))
        << log;
    // The rows come in fetches of 50, and the rows of a block before the
    // failing one arrive as they would one by one: the Next after row 599
    // fails.
    EXPECT_TRUE(capture.HasMessage("MaybeExceptReason: Next , DataIndex: 598. ")) << capture.Text().substr(0, 3000);
    // None of the failed item's rows is committed.
    auto other = CreateConnection("SQLite");
    other->SetDatabase(target.File());
    other->Connect();
    EXPECT_EQ(Scalar(*other, "select count(*) from QROWS"), "0");
}

// Large objects pass through the blocks unchanged: text, bytes, NULL, and
// one row larger than a block's buffer.
TEST(ReadAhead, LargeObjectsArriveUnchanged) {
    TPrivateSource source(
        "AHEADLOB", 1,
        "create table BENCH.LOBS (ID INTEGER NOT NULL PRIMARY KEY, NOTE CLOB(5M), DATA BLOB(5M));\n"
        "insert into BENCH.LOBS with recursive n(i) as (select 1 union all select i + 1 from n where i < 600)\n"
        "  select i, case when i % 7 = 0 then null else substr(hex(randomblob(250)), 1, 500) end,\n"
        "  case when i = 300 then randomblob(3000000) when i % 11 = 0 then null else randomblob(1024) end from n;\n");
    TTarget target;
    auto session = TablesToNewTables("BENCH", {"LOBS"}, "Append");
    const TRunResult run = RunSession(*session, target.Path("lobs.log"));
    EXPECT_TRUE(run.allSucceeded) << Join(run.log, "\n");
    EXPECT_EQ(run.totalRecords, 600);
    const std::string copied = QuotedRows(target.File(), "LOBS");
    const std::string original = QuotedRows(source.Folder() + "/schema_BENCH.sqlite", "LOBS");
    EXPECT_GT(original.size(), 6000000u);
    EXPECT_TRUE(copied == original) << copied.size() << " bytes against " << original.size();
}

}  // namespace
}  // namespace tessaport::e2e
