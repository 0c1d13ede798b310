// Source tables and columns whose names hold quotes, brackets, semicolons,
// blanks and non-ASCII letters: they are created, loaded and scripted under
// exactly those names, and no name can turn into SQL on the target.
#include <gtest/gtest.h>

#include "e2e_env.h"
#include "db/db_helper.h"
#include "platform/strings.h"

namespace tessaport::e2e {
namespace {

const std::string kSchema = "We\"ird";
const std::string kTable = "a]; drop table b; -- \xC3\x84rger";
const std::vector<std::string> kColumns = {"id \"x\"", "[col]", "semi;colon", "Gr\xC3\xBC\xC3\x9F" "e \xC3\xBC", "br]acket"};
const std::vector<std::string> kRows = {"1|one|s1|\xC3\xA4|x]", "2|two|s2|\xC3\xB6|\"y\""};

const char* const kSourceSql =
    "create table \"We\"\"ird\".\"a]; drop table b; -- \xC3\x84rger\" (\"id \"\"x\"\"\" INTEGER NOT NULL, "
    "\"[col]\" VARCHAR(20), \"semi;colon\" VARCHAR(20), \"Gr\xC3\xBC\xC3\x9F" "e \xC3\xBC\" VARCHAR(20), "
    "\"br]acket\" VARCHAR(20), PRIMARY KEY (\"id \"\"x\"\"\"));\n"
    "insert into \"We\"\"ird\".\"a]; drop table b; -- \xC3\x84rger\" values "
    "(1, 'one', 's1', '\xC3\xA4', 'x]'), (2, 'two', 's2', '\xC3\xB6', '\"y\"');\n"
    "create table \"We\"\"ird\".QUOTES (\"x]y\" VARCHAR(10), \"q\"\"r\" VARCHAR(10));\n"
    "insert into \"We\"\"ird\".QUOTES values ('a', 'b'), ('c]', 'd\"');\n";

// The target table's rows, in key order, selected with the dialect's quoting.
std::vector<std::string> TargetRows(TDBConnection& connection) {
    const TSqliteDBHelper sqlite;
    return RowTexts(connection, "select " + sqlite.QuoteNameList(kColumns) + " from " + sqlite.QuoteName(kTable) +
                                    " order by 1");
}

std::vector<std::string> ColumnNames(TDBConnection& connection) {
    return RowTexts(connection, "select name from pragma_table_info('" + ReplaceAll(kTable, "'", "''") + "')");
}

class AwkwardNames : public testing::Test {
protected:
    AwkwardNames() : source_("NAMESDB", 1, kSourceSql) {
        // The table a name might try to drop.
        target_.Exec("create table b (x)");
        target_.Exec("insert into b values (1)");
    }

    TPrivateSource source_;
    TTarget target_;
};

TEST_F(AwkwardNames, AreCreatedAndLoadedUnderExactlyThoseNames) {
    auto session = TablesToNewTables(kSchema, {kTable}, "Append");
    const TRunResult run = RunSession(*session, target_.Path("names.log"));
    EXPECT_TRUE(run.allSucceeded) << Join(run.log, "\n");
    EXPECT_EQ(run.totalRecords, 2);
    EXPECT_EQ(RowTexts(target_.Connection(), "select name from sqlite_master where type = 'table' order by name"),
              (std::vector<std::string>{kTable, "b"}));
    EXPECT_EQ(ColumnNames(target_.Connection()), kColumns);
    EXPECT_EQ(TargetRows(target_.Connection()), kRows);
    EXPECT_EQ(Scalar(target_.Connection(), "select count(*) from b"), "1");

    // Loaded again into the existing table: "Replace" deletes and inserts by
    // the same names, "Update" finds its rows by a key named with quotes.
    std::vector<TDestItemInfo> fields;
    for (const std::string& column : kColumns) fields.push_back({column, "", "", false});
    for (const char* loadType : {"Replace", "Update"}) {
        target_.Exec("update " + TSqliteDBHelper().QuoteName(kTable) + " set [semi;colon] = 'old'");
        auto load = TableToTable(kSchema, kTable, kColumns, kTable, fields, loadType, kColumns[0]);
        const TRunResult again = RunSession(*load, target_.Path(std::string(loadType) + ".log"));
        EXPECT_TRUE(again.allSucceeded) << loadType << "\n" << Join(again.log, "\n");
        EXPECT_EQ(TargetRows(target_.Connection()), kRows) << loadType;
    }
    EXPECT_EQ(Scalar(target_.Connection(), "select count(*) from b"), "1");
}

// The script names the table and its columns as the database load does; the
// sqlite3 shell runs it into a table of those names.
TEST_F(AwkwardNames, AreWrittenIntoScriptsThatTheShellRunsBack) {
    auto create = TablesToNewTables(kSchema, {kTable}, "Struct Only");
    ASSERT_TRUE(RunSession(*create, target_.Path("create.log")).allSucceeded);
    std::vector<TDestItemInfo> fields;
    for (const std::string& column : kColumns) fields.push_back({column, "", "", false});
    auto session = TableToTable(kSchema, kTable, kColumns, kTable, fields, "Replace");
    const std::string script = target_.Path("names.sql");
    TableDest(*session).TableOptions.SqlFileName = script;
    TableDest(*session).TableOptions.SqlEncoding = "UTF-8";
    const TRunResult run = RunSession(*session, target_.Path("script.log"));
    EXPECT_TRUE(run.allSucceeded) << Join(run.log, "\n");
    EXPECT_EQ(Scalar(target_.Connection(), "select count(*) from " + TSqliteDBHelper().QuoteName(kTable)), "0");

    std::string output;
    EXPECT_EQ(test::RunProgram({"sqlite3", "-bail", target_.File(), ".read '" + script + "'"}, output), 0)
        << output << "\n" << test::ReadWholeFile(script);
    EXPECT_EQ(TargetRows(target_.Connection()), kRows) << test::ReadWholeFile(script);
    EXPECT_EQ(Scalar(target_.Connection(), "select count(*) from b"), "1");
}

// One table whose column names hold "]" and a double quote: the first is
// quoted with double quotes, the second in brackets, and both parameters are
// found in the statement.
TEST_F(AwkwardNames, AColumnQuotedInBracketsBesideOneInDoubleQuotesLoadsAndScripts) {
    const std::vector<std::string> columns = {"x]y", "q\"r"};
    auto create = TablesToNewTables(kSchema, {"QUOTES"}, "Append");
    const TRunResult run = RunSession(*create, target_.Path("quotes.log"));
    EXPECT_TRUE(run.allSucceeded) << Join(run.log, "\n");
    EXPECT_EQ(run.totalRecords, 2);
    const std::string loaded = QuotedRows(target_.File(), "QUOTES");
    EXPECT_EQ(loaded, "'a'|'b'\n'c]'|'d\"'\n");

    std::vector<TDestItemInfo> fields;
    for (const std::string& column : columns) fields.push_back({column, "", "", false});
    auto script = TableToTable(kSchema, "QUOTES", columns, "QUOTES", fields, "Replace");
    const std::string file = target_.Path("quotes.sql");
    TableDest(*script).TableOptions.SqlFileName = file;
    TableDest(*script).TableOptions.SqlEncoding = "UTF-8";
    const TRunResult written = RunSession(*script, target_.Path("quotes_script.log"));
    EXPECT_TRUE(written.allSucceeded) << Join(written.log, "\n");
    std::string output;
    EXPECT_EQ(test::RunProgram({"sqlite3", "-bail", target_.File(), ".read '" + file + "'"}, output), 0) << output;
    EXPECT_EQ(QuotedRows(target_.File(), "QUOTES"), loaded) << test::ReadWholeFile(file);
}

}  // namespace
// DB2 takes names exactly: a session that names SAMPLE's HR.EMPLOYEES in
// another letter case copies nothing and says which name it did not find.
TEST(ExactNames, ATableNamedInAnotherCaseIsNotFound) {
    const struct {
        const char* schema;
        const char* table;
        const char* missing;  // the name the message gives, as the session gave it
    } cases[] = {{"HR", "employees", "employees"}, {"hr", "EMPLOYEES", "hr"}, {"HR", "Employees", "Employees"}};
    for (const auto& c : cases) {
        TTarget target;
        auto session = TablesToNewTables(c.schema, {c.table});
        const TRunResult run = RunSession(*session, target.Path("case.log"));
        const std::string log = Join(run.log, "\n");
        EXPECT_FALSE(run.allSucceeded) << c.schema << "." << c.table << "\n" << log;
        EXPECT_EQ(run.totalRecords, 0) << c.table;
        EXPECT_NE(log.find("\"" + std::string(c.missing) + "\""), std::string::npos) << log;
        EXPECT_EQ(RowTexts(target.Connection(), "select name from sqlite_master where type = 'table'"),
                  std::vector<std::string>{})
            << log;
    }
}

}  // namespace tessaport::e2e
