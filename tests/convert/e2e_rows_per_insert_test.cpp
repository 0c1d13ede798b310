// The SQLite target takes rows fifty to an insert (by default after the
// first commit's thousand rows, with RowsPerInsert from the first rows); an
// insert that fails is stored again row by row. A run must leave the same
// target, bad-row file, run log and row messages as when every row is stored
// by itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "e2e_env.h"
#include "platform/strings.h"
#include "platform/user_folders.h"

namespace tessaport::e2e {
namespace {

// 1200 rows: ID, NAME ("name" + ID), VAL (twice the ID, "x" in row 475).
const char* const kRowsTable =
    "create table BENCH.ROWS (ID INTEGER NOT NULL, NAME VARCHAR(20), VAL VARCHAR(10), PRIMARY KEY (ID));\n"
    "insert into BENCH.ROWS with recursive n(i) as (select 1 union all select i + 1 from n where i < 1200)\n"
    "  select i, 'name' || i, case when i = 475 then 'x' else i * 2 end from n;\n";

struct TRun {
    std::string rows;
    std::string badFile;
    std::vector<std::string> log;
    std::vector<std::string> rowMessages;
    bool batched = false;
};

// The global log's messages that name a row, without their time stamps.
std::vector<std::string> RowMessages(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.find("Row ") == std::string::npos && line.find("Error Count") == std::string::npos) continue;
        const size_t tag = line.find("\t");
        lines.push_back(tag == std::string::npos ? line : line.substr(tag + 1));
    }
    return lines;
}

// The run log without the elapsed times, which depend on the machine's speed
// (a sanitizer build crosses a second where a release build does not).
std::vector<std::string> WithoutElapsed(std::vector<std::string> log) {
    for (std::string& line : log) {
        const size_t at = line.find("Elapsed: ");
        if (at != std::string::npos) line.replace(at + 9, 8, "hh:mm:ss");
    }
    return log;
}

TRun Convert(const std::string& checkedIds, int errorsToAllow, const std::string& rowsPerInsert) {
    TTarget target;
    if (!rowsPerInsert.empty()) target.Connection().SetOption("RowsPerInsert", rowsPerInsert);
    target.Exec("CREATE TABLE ROWS (ID INTEGER CHECK (ID NOT IN (" + checkedIds + ")), NAME TEXT, VAL INTEGER)");
    auto session = TableToTable("BENCH", "ROWS", {"ID", "NAME", "VAL"}, "ROWS",
                                {{"ID", "", "", false}, {"NAME", "", "", false}, {"VAL", "", "", false}}, "Append");
    session->MiscOptions().ErrorsToAllow = errorsToAllow;
    const std::string badFile = DocumentsFolder() + "/Tessaport/bench.rows_bad.csv";
    std::filesystem::remove(badFile);
    TLogCapture capture;
    const TRunResult result = RunSession(*session, target.Path("rows.log"));
    TRun run;
    run.rows = QuotedRows(target.File(), "ROWS");
    run.badFile = test::ReadWholeFile(badFile);
    run.log = WithoutElapsed(result.log);
    run.rowMessages = RowMessages(capture.Text());
    run.batched = capture.Contains("TUniDBWriter: 50 rows per insert");
    return run;
}

struct TBadRowsCase {
    const char* name;
    std::string checkedIds;  // rows the target's check refuses
    int errorsToAllow;
};

class RowsPerInsert : public testing::TestWithParam<TBadRowsCase> {};

// With RowsPerInsert 50, rows 1 to 20 go one by one (a failure among them
// logs their dates); then inserts of rows 21-70, 71-120, 121-170, ... So 121
// is an insert's first row, 245 one in the middle, 320 its last; row 475
// cannot be set, which ends its insert early; the last rows before the
// commit of the thousandth row written make a shorter run (a count seen once
// goes one by one). By default the rows after that commit go fifty at a time.
TEST_P(RowsPerInsert, OneBadRowGivesWhatRowByRowGives) {
    const TBadRowsCase& c = GetParam();
    TPrivateSource source("INSERTSDB", 1, kRowsTable);
    const TRun byRow = Convert(c.checkedIds, c.errorsToAllow, "1");
    EXPECT_FALSE(byRow.batched);
    EXPECT_FALSE(byRow.badFile.empty());
    for (const char* rowsPerInsert : {"50", ""}) {
        const TRun batched = Convert(c.checkedIds, c.errorsToAllow, rowsPerInsert);
        EXPECT_EQ(batched.batched, c.errorsToAllow == 0 || *rowsPerInsert != 0) << rowsPerInsert;
        EXPECT_EQ(batched.rows, byRow.rows) << rowsPerInsert;
        EXPECT_EQ(batched.badFile, byRow.badFile) << rowsPerInsert;
        EXPECT_EQ(batched.log, byRow.log) << rowsPerInsert;
        EXPECT_EQ(batched.rowMessages, byRow.rowMessages) << rowsPerInsert;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowsPerInsert,
    testing::Values(TBadRowsCase{"FirstOfAnInsert", "121", 0}, TBadRowsCase{"MiddleOfAnInsert", "245", 0},
                    TBadRowsCase{"LastOfAnInsert", "320", 0}, TBadRowsCase{"ThreeInserts", "121, 245, 320", 0},
                    // The third failure stops the run after its row.
                    TBadRowsCase{"ErrorLimit", "121, 245, 246, 320", 2},
                    TBadRowsCase{"ManyFailures", "51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, "
                                                 "67, 68, 69, 70, 71, 72, 73, 74, 75, 599, 600", 0},
                    TBadRowsCase{"AfterTheFirstCommit", "985, 1001, 1077, 1100, 1200", 0}),
    [](const testing::TestParamInfo<TBadRowsCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tessaport::e2e
