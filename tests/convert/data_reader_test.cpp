// Readers over real databases: the DB2 stand-in through its CLI library and
// SQLite files.
#include <gtest/gtest.h>

#include "convert/convert_global_store.h"
#include "support/core_startup.h"
#include "convert/data_reader.h"
#include "convert/filter_data_reader.h"
#include "db/access/db_access.h"
#include "platform/error.h"
#include "platform/user_folders.h"
#include "support/db2_standin_fixture.h"
#include "support/temp_dir.h"

namespace tessaport {
namespace {

class Readers : public testing::Test {
protected:
    // Runs once for the whole suite. readsDatesAsText makes dates, times and timestamps come back
    // as text, and the expected strings below depend on that.
    static void SetUpTestSuite() {
        StartCoreForTests();
        UConvertGlobalStore::readsDatesAsText = true;
    }

    // Creates a file-backed SQLite database in this test's folder; ForceCreateDatabase lets the
    // file be made on connect. It then runs the statements in order. Readers keep only the raw
    // pointer, so each test holds the returned connection while a reader uses it.
    std::unique_ptr<TDBConnection> Sqlite(const std::vector<std::string>& statements) {
        auto connection = CreateConnection("SQLite");
        connection->SetDatabase(dir.File("source.db"));
        connection->SetOption("ForceCreateDatabase", "True");
        connection->Connect();
        for (const std::string& sql : statements) connection->ExecSql(sql);
        return connection;
    }

    // gtest builds a new fixture for each test, so every test gets its own folder and a fresh
    // source.db.
    test::TTempDir dir;
};

// Joins one row's columns with "|" and shows NULL as <null>. Values are copied as raw bytes, so a
// blob such as 00 01 02 FF appears byte for byte.
std::string Row(TDataReader& reader) {
    std::string row;
    for (int i = 0; i < reader.ColumnCount(); ++i) {
        if (i > 0) row += "|";
        row += reader.IsNull(i) ? "<null>" : std::string(reader.Value(i));
    }
    return row;
}

// Three rows read two at a time: reaching row 3 needs a second fetch from the reader.
TEST_F(Readers, Db2TableValuesAsTextWithNullsBytesAndFullTimeStamps) {
    auto connection = test::TDb2Standin::Shared().Connect();
    TDB2Reader reader;
    reader.SetConnection(connection.get());
    reader.SetFetchRows(2);  // rows come in several blocks
    reader.SetSchemaName("DB2INST1");
    reader.SetTableName("ALLTYPES");
    reader.SetSql("select ID, C_INTEGER, C_BIGINT, C_DECIMAL, C_VARCHAR, C_BLOB, C_DATE, C_TIME, C_TIMESTAMP "
                  "from DB2INST1.ALLTYPES order by ID");
    reader.Open();
    EXPECT_EQ(reader.TotalRows(), 3);
    EXPECT_EQ(reader.ColumnCount(), 9);
    EXPECT_EQ(reader.FieldName(8), "C_TIMESTAMP");
    // Right after Open, before any Next, the reader already stands on record 1.
    EXPECT_EQ(reader.RecordIndex(), 1);
    EXPECT_EQ(reader.SourceDescription(), "From Table: DB2INST1.ALLTYPES");
    // For a table source, the bad-row file name comes from schema and table in lower case, and the
    // argument is ignored.
    EXPECT_EQ(reader.BadFileName("IGNORED"), DocumentsFolder() + "/Tessaport/db2inst1.alltypes_bad.csv");

    ASSERT_TRUE(reader.HasNext());
    EXPECT_EQ(Row(reader), std::string("1|-2147483648|-9223372036854775808|-12345678901.2345|Grüße aus Köln|") +
                               std::string("\x00\x01\x02\xFF", 4) + "|0001-01-01|00:00:00|0001-01-01 00:00:00.000000");
    reader.Next();
    EXPECT_EQ(Row(reader), "2|2147483647|9223372036854775807|12345678901.2345|Ελληνικά – ελέγχος|\xDE\xAD\xBE\xEF|"
                           "9999-12-31|23:59:59|9999-12-31 23:59:59.999999");
    reader.Next();
    EXPECT_EQ(Row(reader), "3|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>");
    // The position text starts with a space, and its row number counts from 1.
    EXPECT_EQ(reader.PositionText(), " Row 3");
    reader.Next();
    EXPECT_FALSE(reader.HasNext());
    reader.Close();
    // Close resets the row count to 0.
    EXPECT_EQ(reader.TotalRows(), 0);
}

// A fraction of 000123 microseconds must come out as six digits, not as "123".
TEST_F(Readers, SmallFractionsKeepTheirLeadingZeros) {
    const test::TDb2Standin& standin = test::TDb2Standin::Shared();
    standin.CreateDatabase("FRACDB");
    auto connection = standin.Connect("FRACDB");
    connection->ExecSql("create table T (TS timestamp)");
    connection->ExecSql("insert into T values ('2024-01-02 03:04:05.000123')");
    TDB2Reader reader;
    reader.SetConnection(connection.get());
    reader.SetSql("select TS from T");
    reader.Open();
    EXPECT_EQ(reader.Value(0), "2024-01-02 03:04:05.000123");
}

TEST_F(Readers, QuerySourceDescriptionBadFileAndFirstRows) {
    auto connection = test::TDb2Standin::Shared().Connect();
    TDB2Reader reader;
    reader.SetConnection(connection.get());
    reader.SetSourceKind("Query");
    reader.SetSql("select ORDER_ID from BENCH.ORDERS");
    EXPECT_EQ(reader.SourceDescription(), "From Query: select ORDER_ID from BENCH.ORDERS");
    // A query's rows are named after the table they go to.
    EXPECT_EQ(reader.BadFileName("Order Copy"), DocumentsFolder() + "/Tessaport/order copy_bad.csv");

    TDB2Reader table;
    table.SetConnection(connection.get());
    table.SetTableName("ORDERS");
    table.SetSql("select ORDER_ID from BENCH.ORDERS order by ORDER_ID");
    table.OpenFirst(3);
    // OpenFirst(3) adds DB2's "fetch first 3 rows only" to the SQL, so only three rows arrive.
    EXPECT_EQ(table.Sql(), "select ORDER_ID from BENCH.ORDERS order by ORDER_ID fetch first 3 rows only");
    int rows = 0;
    for (; table.HasNext(); table.Next()) ++rows;
    EXPECT_EQ(rows, 3);
}

TEST_F(Readers, VersionSixServersAreCountedWithACountQuery) {
    const test::TDb2Standin& standin = test::TDb2Standin::Shared();
    standin.CreateDatabase("OLDDB");
    // After the tool's set-version step, the row count must still be 2, taken by a count query as
    // the test name says.
    standin.Tool({"set-version", "OLDDB", "6010000"});
    auto connection = standin.Connect("OLDDB");
    connection->ExecSql("create table T (A integer)");
    connection->ExecSql("insert into T values (1), (2)");
    TDB2Reader reader;
    reader.SetConnection(connection.get());
    reader.SetSql("select A from T");
    reader.Open();
    EXPECT_EQ(reader.TotalRows(), 2);
}

TEST_F(Readers, FailedCountLeavesTotalRowsUnknownAndScriptsDeliverTheirLastRows) {
    auto connection = Sqlite({"create table t (a integer)", "insert into t values (1)", "insert into t values (2)"});
    TUniDBReader reader;
    reader.SetConnection(connection.get());
    reader.SetSourceKind("Query");
    // The script runs as three statements, and the reader delivers the rows of the last one: the
    // single value 7.
    reader.SetSql("create table u (b integer); insert into u values (7); select b from u");
    reader.Open();
    ASSERT_TRUE(reader.HasNext());
    EXPECT_EQ(reader.Value(0), "7");

    reader.SetSql("pragma table_info(t)");
    reader.Open();
    EXPECT_EQ(reader.TotalRows(), -1);
    EXPECT_TRUE(reader.HasNext());

    TPartRowDataReader part(reader, 6, 10);
    // A row window over an unknown total reports 0 rows.
    EXPECT_EQ(part.TotalRows(), 0);
}

TEST_F(Readers, RowRangeAndColumnSelectionWrappers) {
    std::vector<std::string> statements = {"create table t (n integer, word text, bin blob)"};
    for (int i = 1; i <= 12; ++i)
        statements.push_back("insert into t values (" + std::to_string(i) + ", 'w" + std::to_string(i) + "', x'0AFF')");
    auto connection = Sqlite(statements);
    TUniDBReader reader;
    reader.SetConnection(connection.get());
    reader.SetTableName("t");
    reader.SetSql("select n, word, cast(bin as blob) from t order by n");
    reader.Open();

    // The window starts at row 6 and takes at most 10 rows. Of 12 rows, 6 through 12 remain, so
    // the total is 7; from row 1 it is capped at 10.
    TPartRowDataReader rows(reader, 6, 10);
    EXPECT_EQ(rows.TotalRows(), 7);
    EXPECT_EQ(TPartRowDataReader(reader, 1, 10).TotalRows(), 10);
    // The index is counted within the window: its record 1 is source row 6.
    rows.GotoIndex(1);
    EXPECT_EQ(rows.RecordIndex(), 1);
    EXPECT_EQ(rows.PositionText(), " Row 6");
    EXPECT_EQ(rows.Value(0), "6");

    TPartColumnDataReaderAdapter adapter;
    // Columns are picked by index given as text, in the order given: "1" (word) comes first, then
    // "0" (n).
    TPartColumnDataReader& columns = adapter.Wrap(rows, {"1", "0"});
    EXPECT_EQ(columns.ColumnCount(), 2);
    EXPECT_EQ(columns.FieldName(0), "word");
    EXPECT_EQ(columns.Value(0), "w6");
    EXPECT_EQ(columns.Value(1), "6");
    // Describe lists the column wrapper first, then the row wrapper it wraps.
    EXPECT_EQ(columns.Describe().rfind("FilterDataReader class TPartColumnDataReader\r\n FilterDataReader class", 0), 0u);
    // An index that is not a number is refused with TError.
    EXPECT_THROW(adapter.Wrap(rows, {"x"}), TError);

    // No way back, and at the end the checks of a fresh start apply.
    while (reader.HasNext()) reader.Next();
    try {
        // The reader only moves forward; once past the end, GotoIndex fails with "Query is end".
        reader.GotoIndex(1);
        ADD_FAILURE() << "expected an error";
    } catch (const TError& error) {
        EXPECT_EQ(std::string(error.what()), "Query is end");
    }
}

// Bytes read as the bytes themselves, as large objects do: hexadecimal text
// would reach the target as text.
TEST_F(Readers, BytesReadAsTheyAre) {
    auto connection = Sqlite({"create table t (b varbinary(2))", "insert into t values (x'0AFF')"});
    TUniDBReader reader;
    reader.SetConnection(connection.get());
    reader.SetSql("select b from t");
    reader.Open();
    // A column declared varbinary is reported as ftVarBytes, and its value is the two bytes
    // themselves.
    EXPECT_EQ(reader.FieldKind(0), TFieldType::ftVarBytes);
    EXPECT_EQ(reader.Value(0), "\x0A\xFF");
}

}  // namespace
}  // namespace tessaport
