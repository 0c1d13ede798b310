// The DB2 provider works with any CLI/ODBC driver library: these tests load
// PostgreSQL's ODBC driver as the CLI library against a private server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "db/access/cli_provider.h"
#include "db/access/db_access.h"
#include "platform/error.h"
#include "support/all_rows.h"
#include "support/pg_server.h"
#include "support/error_of.h"

namespace tessaport {
namespace {

using test::ErrorOf;

using enum TFieldType;

// Each test gets its own freshly connected connection_ from SetUp, all against the one server
// returned by TPgServer::Shared(). Tests that need other connection options build extra
// connections with NewConnection.
class CliOnPostgres : public testing::Test {
protected:
    // Runs once before the suite's first test, so every connection the driver opens in this
    // process reaches the server over TCP on the loopback address.
    static void SetUpTestSuite() {
        // The driver ignores "hostname" and would use a Unix socket.
        setenv("PGHOST", "127.0.0.1", 1);
    }

    void SetUp() override {
        // Connect throws on failure, so a test body only runs with a live connection.
        connection_ = NewConnection(server_.Password());
        connection_->Connect();
    }

    // Builds a connection but does not connect it, so a test can add options or pass a wrong
    // password before calling Connect. "CLILibrary" makes the DB2 provider load the PostgreSQL
    // ODBC driver instead of a DB2 client library.
    std::unique_ptr<TDBConnection> NewConnection(const std::string& password) const {
        auto connection = CreateConnection("DB2");
        connection->SetOption("CLILibrary", test::TPgServer::OdbcDriverPath());
        connection->SetDatabase(server_.Database());
        connection->SetServer(server_.Host());
        connection->SetPort(server_.Port());
        connection->SetUserName(server_.User());
        connection->SetPassword(password);
        return connection;
    }

    // Opens the query at once, so an error in the SQL surfaces here as a thrown TError. fetchRows
    // sets how many rows each fetch from the driver brings, 50 unless given.
    std::unique_ptr<TDBStatement> Query(const std::string& sql, int fetchRows = 50) {
        auto statement = connection_->CreateStatement();
        statement->SetFetchRows(fetchRows);
        statement->SetSql(sql);
        statement->Open();
        return statement;
    }

    test::TPgServer& server_ = test::TPgServer::Shared();
    std::unique_ptr<TDBConnection> connection_;
};

TEST_F(CliOnPostgres, ConnectsAndRefusesAWrongPassword) {
    EXPECT_TRUE(connection_->Connected());
    EXPECT_EQ(connection_->ProviderName(), "DB2");
    EXPECT_EQ(connection_->ServerVersion().substr(0, 2), "15");
    connection_->Disconnect();
    EXPECT_FALSE(connection_->Connected());

    // A connection with the wrong password must fail with the server's own message and be left
    // unconnected.
    auto wrong = NewConnection("wrong");
    const std::string message = ErrorOf([&] { wrong->Connect(); });
    EXPECT_NE(message.find("password authentication failed"), std::string::npos) << message;
    EXPECT_FALSE(wrong->Connected());

    // The password holds "{", "}" and a blank: braced, it cannot add keys. A
    // password holding ";" is refused before anything is sent, as DB2's
    // drivers do not take one.
    auto injected = NewConnection("x;uid=postgres");
    EXPECT_NE(ErrorOf([&] { injected->Connect(); }).find("The password contains \";\""), std::string::npos);
}

// Additional keywords reach the driver: the rows come through a cursor (the
// query sees itself in pg_cursors) and still all of them, the server gets the
// libpq option it was given, and a value holding ";pwd=..." stays one value
// (a wrong password there would refuse the logon).
TEST_F(CliOnPostgres, ConnectionKeywordsReachTheDriverAndAValueAddsNoKey) {
    auto connection = NewConnection(server_.Password());
    // UseDeclareFetch=1 with Fetch=3 makes the driver read through a server cursor three rows at a
    // time, so the ten rows take several fetches. The braced pqopt value carries its ";pwd=wrong"
    // into application_name instead of becoming a password key.
    connection->SetOption("ConnectKeywords",
                          "UseDeclareFetch=1; Fetch=3; pqopt={application_name=tp;pwd=wrong}");
    connection->Connect();
    auto statement = connection->CreateStatement();
    statement->SetSql("select current_setting('application_name'), count(*) over (), "
                      "(select count(*) from pg_cursors where name <> '') from generate_series(1, 10)");
    statement->Open();
    int rows = 0;
    for (; !statement->Eof(); statement->Next()) {
        ++rows;
        // Every row shows the full braced value, count(*) over () counts all 10 rows of the
        // result, and exactly one named cursor is open.
        EXPECT_EQ(statement->Text(0), "tp;pwd=wrong");
        EXPECT_EQ(statement->Text(1), "10");
        EXPECT_EQ(statement->Text(2), "1");
    }
    EXPECT_EQ(rows, 10);

    auto bad = NewConnection(server_.Password());
    // "Fetch=10" is a valid pair but "pwd}" is not a valid key, so the whole string is refused
    // before connecting and the message names the bad key.
    bad->SetOption("ConnectKeywords", "Fetch=10;pwd}=x");
    EXPECT_EQ(ErrorOf([&] { bad->Connect(); }), "Invalid connection keyword: pwd}");
    EXPECT_FALSE(bad->Connected());
}

// Loaded libraries stay loaded, and dlopen("libdb2.so") finds one whose
// soname is libdb2.so (the stand-in, once any test of this program used it)
// among them instead of failing: so the names are tried in a process of
// their own, this program run again for this test alone.
TEST(CliLibrary, MissingLibraryNamesEveryPathTried) {
    // Parent run: execute this same binary again with the marker variable set and a filter
    // selecting only this test. The child must exit with 0 and report one passed test.
    if (std::getenv("TESSAPORT_CLI_FRESH_PROCESS") == nullptr) {
        // /proc/self/exe is the Linux path of the running executable.
        const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
        std::string output;
        EXPECT_EQ(test::RunProgram({"env", "TESSAPORT_CLI_FRESH_PROCESS=1", program,
                                    "--gtest_filter=CliLibrary.MissingLibraryNamesEveryPathTried"},
                                   output),
                  0)
            << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        return;
    }
    auto connection = CreateConnection("DB2");
    connection->SetDatabase("SAMPLE");
    // With a folder that does not exist, Connect fails to load the library. The message must list
    // the path tried under the folder's lib directory and point to the CLIDriverFolder option.
    connection->SetOption("CLIDriverFolder", "/nonexistent/clidriver");
    const std::string message = ErrorOf([&] { connection->Connect(); });
    EXPECT_NE(message.find("/nonexistent/clidriver/lib/libdb2.so ("), std::string::npos) << message;
    EXPECT_NE(message.find("libdb2.so ("), message.rfind("/nonexistent")) << message;
    EXPECT_NE(message.find("Set CLIDriverFolder"), std::string::npos) << message;
    // With the database cleared, the same connection reports the missing database and no loader
    // error, so that check comes before any attempt to load the library.
    connection->SetDatabase("");
    EXPECT_EQ(ErrorOf([&] { connection->Connect(); }), "Database is not specified");
}

TEST_F(CliOnPostgres, ReadsCommonTypesWithNulls) {
    server_.Psql(
        "create table types (id integer primary key, si smallint, i integer, bi bigint, nm numeric(12,3), "
        "nb numeric(30,10), r real, d double precision, vc varchar(20), ch char(5), tx text, by bytea, "
        "dt date, tm time, ts timestamp, bo boolean);"
        "insert into types values (1, -32768, 2147483647, 9223372036854775807, -12345.678, "
        "12345678901234567890.0123456789, 1.5, 0.1, 'Grüße €', 'ab', 'long text', "
        "decode('000102ff0a', 'hex'), '2024-02-29', '13:45:59', '2024-02-29 13:45:59.123456', true);"
        "insert into types (id) values (2);");
    // Fifteen columns in table order, read as two rows. Row 1 holds boundary values; row 2 sets
    // only id, so every selected column is NULL.
    auto rows = Query("select si, i, bi, nm, nb, r, d, vc, ch, tx, by, dt, tm, ts, bo from types order by id");
    struct Expect {
        TFieldType kind;
        const char* text;
    };
    // One entry per selected column, in select-list order. The test expects numeric(12,3) to map
    // to ftBCD and the 30-digit numeric to map to ftFMTBcd.
    const Expect expected[] = {
        {ftSmallint, "-32768"},     {ftInteger, "2147483647"},
        {ftLargeint, "9223372036854775807"}, {ftBCD, "-12345.678"},
        {ftFMTBcd, "12345678901234567890.0123456789"}, {ftFloat, "1.5"},
        {ftFloat, "0.1"},           {ftString, "Grüße €"},
        {ftFixedChar, "ab   "},     {ftMemo, "long text"},
        {ftBlob, "\x00\x01\x02\xff\x0a"}, {ftDate, "2024-02-29"},
        {ftTime, "13:45:59"},       {ftTimeStamp, "2024-02-29 13:45:59.123456"},
        {ftString, "1"},  // the driver's default: booleans as characters
    };
    ASSERT_EQ(rows->FieldCount(), 15);
    ASSERT_FALSE(rows->Eof());
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(rows->FieldDef(i).name);
        EXPECT_EQ(FieldTypeName(rows->FieldDef(i).kind), FieldTypeName(expected[i].kind));
        // Column 10 is the bytea. Its expected bytes include a zero byte, so they are built with
        // an explicit length; the const char* in Expect would end at that byte.
        const std::string text = i == 10 ? std::string("\x00\x01\x02\xff\x0a", 5) : expected[i].text;
        EXPECT_EQ(rows->Text(i), text);
        EXPECT_FALSE(rows->IsNull(i));
    }
    // Typed getters on the same row: bi is at its maximum, d reads back as exactly 0.1, and the
    // timestamp's .123456 seconds comes back as a fraction of 123456000, which is in nanoseconds.
    EXPECT_EQ(rows->Int64(2), INT64_MAX);
    EXPECT_DOUBLE_EQ(rows->Float(6), 0.1);
    EXPECT_EQ(rows->DateTime(13)->fraction, 123456000u);
    // Looking up "VC" still finds the field, so the name match ignores case here. Its size is the
    // declared 20 characters.
    EXPECT_EQ(rows->FieldByName("VC").Size(), 20);
    EXPECT_EQ(rows->FieldByName("nm").Precision(), 12);
    EXPECT_EQ(rows->FieldByName("nm").Scale(), 3);
    rows->Next();
    ASSERT_FALSE(rows->Eof());
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(rows->FieldDef(i).name);
        // On the all-NULL row every column reports IsNull and reads as empty text, whatever its
        // type.
        EXPECT_TRUE(rows->IsNull(i));
        EXPECT_EQ(rows->Text(i), "");
    }
    rows->Next();
    EXPECT_TRUE(rows->Eof());
    // Query opens the statement, so the server's error for an unknown table is thrown from Open.
    EXPECT_NE(ErrorOf([&] { Query("select * from missing_table"); }).find("does not exist"), std::string::npos);
}

TEST_F(CliOnPostgres, FetchesInBlocksAndLongValuesInPieces) {
    // At seven rows per fetch, 1000 rows arrive in 142 full blocks and a last block of 6. Row 500
    // (71 × 7 + 3) is the third row of the 72nd block.
    auto rows = Query("select i, 'row ' || i as name from generate_series(1, 1000) as g(i)", 7);
    int64_t sum = 0;
    int64_t count = 0;
    for (; !rows->Eof(); rows->Next()) {
        ++count;
        // RecNo counts from 1, which matches count after its increment.
        EXPECT_EQ(rows->RecNo(), count);
        sum += rows->Int64(0);
        if (count == 500) {
            EXPECT_EQ(rows->Text(1), "row 500");
        }
    }
    EXPECT_EQ(count, 1000);
    // 1 + 2 + … + 1000 = 1000 × 1001 / 2 = 500500, so no row was skipped or read twice across
    // block boundaries.
    EXPECT_EQ(sum, 500500);

    auto counted = Query("select i from generate_series(1, 123) as g(i)");
    // RecordCount is asked before any Next and must already give all 123 rows.
    EXPECT_EQ(counted->RecordCount(), 123);

    // The text lengths are i + 3: 3, 13, 70003 and 200004 bytes. Each value must arrive whole and
    // end in "end", and the column after it must still read "b".
    auto longRows = Query("select i, repeat('x', i) || 'end' as tx, 'b' as after from "
                          "(values (0), (10), (70000), (200001)) as v(i) order by i");
    std::vector<size_t> lengths;
    for (; !longRows->Eof(); longRows->Next()) {
        const std::string_view text = longRows->Text(1);
        lengths.push_back(text.size());
        EXPECT_TRUE(text.ends_with("end"));
        EXPECT_EQ(longRows->Text(2), "b");
    }
    EXPECT_EQ(lengths, (std::vector<size_t>{3, 13, 70003, 200004}));
}

// The driver fills column-wise arrays of a block as it fills one row: rows
// read in blocks of any size, with or without a cursor on the server, are
// the rows read one at a time, across the blocks' boundaries, with NULLs,
// texts filling their declared length with four-byte characters, long texts
// (read row by row) and rows so wide that a block holds only a few.
TEST_F(CliOnPostgres, BlocksOfAnySizeReadWhatSingleRowsRead) {
    // The vc column holds 12 four-byte characters (48 bytes) on rows where i % 3 == 1. The w
    // column holds 7990 + i four-byte characters, reaching 8013 × 4 = 32052 bytes on row 23, which
    // keeps the third query's rows wide. The i % n tests put each column's NULLs on different
    // rows.
    server_.Psql(
        "create table blocks (id integer, si smallint, nm numeric(15,4), d double precision, "
        "vc varchar(12), ch char(6), tx text, dt date, ts timestamp, by bytea, w varchar(32000));"
        "insert into blocks select i, case when i % 5 = 0 then null else -i end, i * 37.0001, i * 0.1, "
        "case i % 3 when 0 then null when 1 then repeat(U&'\\+01F600', 12) else repeat('e', 12) end, "
        "case when i % 4 = 0 then null else repeat(U&'\\00E9', 6) end, "
        "case when i % 2 = 0 then null else repeat('t', i * 1000) end, date '2024-02-01' + i, "
        "timestamp '2024-02-29 23:59:58.123456' + i * interval '1 minute', "
        "case when i % 6 = 0 then null else decode('00ff10', 'hex') end, "
        "case when i % 7 = 0 then null else repeat(U&'\\+01F600', 7990 + i) end "
        "from generate_series(1, 23) as g(i);");
    const char* queries[] = {
        "select id, si, nm, d, vc, ch, dt, ts, by from blocks order by id",
        "select id, vc, tx, ch from blocks order by id",
        "select id, w from blocks order by id",
    };
    // Each query is read twice: once without extra keywords, and once through a server cursor
    // fetching 5 rows at a time.
    for (const char* keywords : {"", "UseDeclareFetch=1;Fetch=5"}) {
        auto connection = NewConnection(server_.Password());
        connection->SetOption("ConnectKeywords", keywords);
        connection->Connect();
        for (const char* sql : queries) {
            // A fetch size of 1 gives the reference rows; every other size must produce an
            // identical vector.
            const auto single = test::AllRows(*connection, sql, 1);
            ASSERT_EQ(single.size(), 23u) << sql;
            // With 23 rows, 7 per fetch gives blocks of 7, 7, 7 and 2, and 65535 puts all of them
            // in one block.
            for (int fetchRows : {2, 7, 16, 50, 65535}) {
                EXPECT_EQ(test::AllRows(*connection, sql, fetchRows), single)
                    << sql << ", " << fetchRows << " rows per fetch, " << keywords;
            }
        }
    }
}

// The driver declares an unbounded varchar 255 characters long and sends
// whatever it holds: a value longer than its buffer fails, never arrives cut.
TEST_F(CliOnPostgres, AValueLongerThanItsDeclaredSizeFailsInsteadOfArrivingCut) {
    for (int fetchRows : {1, 50}) {
        // Both fetch sizes are tried, so the check covers single rows and a block. The second
        // value is 5000 bytes against the 255 characters the driver declares.
        auto rows = Query("select v from (values ('short'::varchar), (repeat('x', 5000)::varchar)) as t(v)", fetchRows);
        // The first row fits and reads normally; only reading the long second value must throw.
        EXPECT_EQ(rows->Text(0), "short");
        rows->Next();
        try {
            const std::string_view text = rows->Text(0);
            // Reaching this line means a value came back without an error, whatever its length.
            FAIL() << "read " << text.size() << " bytes of 5000";
        } catch (const TError& error) {
            EXPECT_NE(std::string(error.what()).find("Column v: the driver sent 5000 bytes"), std::string::npos)
                << error.what() << ", " << fetchRows << " rows per fetch";
        }
    }
}

// Stop during a conversion cancels on the database: a statement that would
// run for half a minute, opening or fetching, ends soon after Cancel comes
// from another thread, with the driver's message, and the connection stays
// usable.
TEST_F(CliOnPostgres, CancelFromAnotherThreadEndsASlowStatement) {
    // The first statement is slow before any row. The second sleeps only on its third row, so rows
    // 1 and 2 are produced first.
    const char* slow[] = {
        "select pg_sleep(30)",
        "select i, pg_sleep(case when i = 3 then 30 else 0 end) from generate_series(1, 5) as g(i)",
    };
    for (const char* sql : slow) {
        std::string error;
        std::chrono::steady_clock::duration afterCancel{};
        std::thread canceller;
        try {
            auto rows = connection_->CreateStatement();
            // One row per fetch, so the second statement's slow row is fetched on its own.
            rows->SetFetchRows(1);
            rows->SetSql(sql);
            // The canceller waits half a second so the statement is already running. It notes the
            // time just before Cancel and stores it only after Cancel returns.
            canceller = std::thread([this, &afterCancel] {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                const auto cancelled = std::chrono::steady_clock::now();
                connection_->Cancel();
                afterCancel = cancelled.time_since_epoch();
            });
            rows->Open();
            for (; !rows->Eof(); rows->Next()) {
            }
        } catch (const TError& caught) {
            error = caught.what();
        }
        // The join comes before afterCancel is read, which orders the thread's write before that
        // read. The joinable check covers a throw from CreateStatement or SetSql before the thread
        // was started; destroying a joinable std::thread would terminate the program.
        if (canceller.joinable()) canceller.join();
        // Measured from the moment just before Cancel, so the difference is how long the statement
        // ran on after being cancelled.
        const auto ended = std::chrono::steady_clock::now().time_since_epoch();
        EXPECT_FALSE(error.empty()) << sql;
        // Far below the 30 s the statement would take; the bench notes give the usual figure.
        EXPECT_LT(ended - afterCancel, std::chrono::seconds(5)) << sql << ": " << error;
        // A fresh query on the same connection must still return its one row.
        EXPECT_EQ(test::AllRows(*connection_, "select 1", 1).size(), 1u) << sql;
    }
}

TEST_F(CliOnPostgres, PreparedParametersAndTransactions) {
    server_.Psql("create table params (id integer, name varchar(40), amount double precision, data bytea, "
                 "flag boolean, day date)");
    auto insert = connection_->CreateStatement();
    // Prepared once, then executed 100 times with new parameter values each time.
    insert->SetSql("insert into params (id, name, amount, data, flag, day) values (:id, :name, :amount, :data, :flag, :day)");
    insert->Prepare();
    std::string allBytes;
    // All 256 byte values, including zero, go through the blob parameter and must come back
    // unchanged.
    for (int i = 0; i < 256; ++i) allBytes.push_back(static_cast<char>(i));
    connection_->StartTransaction();
    EXPECT_TRUE(connection_->InTransaction());
    for (int i = 1; i <= 100; ++i) {
        insert->SetInt64(insert->ParamIndex("id"), i);
        // Every tenth row gets a NULL name: ids 10, 20, …, 100.
        if (i % 10 == 0) {
            insert->SetNull(insert->ParamIndex("name"), ftString);
        } else {
            insert->SetText(insert->ParamIndex("name"), "name 'quoted' " + std::to_string(i));
        }
        insert->SetFloat(insert->ParamIndex("amount"), i * 0.5);
        insert->SetBlob(insert->ParamIndex("data"), allBytes);
        insert->SetBoolean(insert->ParamIndex("flag"), i % 2 == 0);
        // The date is passed as text, with ftDate as its type.
        insert->SetText(insert->ParamIndex("day"), "2024-01-02", ftDate);
        insert->Execute();
        EXPECT_EQ(insert->RowsAffected(), 1);
    }
    connection_->Commit();
    EXPECT_FALSE(connection_->InTransaction());
    connection_->StartTransaction();
    // Only parameter 0 is set; the others keep their values from the last loop pass. The rollback
    // must leave no row with id 999.
    insert->SetInt64(0, 999);
    insert->Execute();
    connection_->Rollback();

    auto select = connection_->CreateStatement();
    // :low and :LOW both take the one value set here, as the expected count shows.
    select->SetSql("select count(*), sum(amount), count(name), min(day) from params where id > :low or id = :LOW");
    select->SetInt64(select->ParamIndex(":low"), 50);
    select->Open();
    // Ids 50 to 100 are 51 rows, and their amounts of i × 0.5 sum to 0.5 × 3825 = 1912.5. Names
    // 50, 60, 70, 80, 90 and 100 are NULL, which leaves 45.
    EXPECT_EQ(select->Int64(0), 51);
    EXPECT_DOUBLE_EQ(select->Float(1), 1912.5);
    EXPECT_EQ(select->Int64(2), 45);
    EXPECT_EQ(select->Text(3), "2024-01-02");

    auto read = Query("select data, flag, name from params where id = 10");
    EXPECT_EQ(read->Bytes(0), allBytes);
    // Row 10 was inserted with flag true (10 is even) and a NULL name.
    EXPECT_TRUE(read->Field(1).AsBoolean());
    EXPECT_TRUE(read->IsNull(2));

    auto update = connection_->CreateStatement();
    update->SetSql("update params set name = :name where id <= :id");
    // Parameters are set by position: 0 is :name and 1 is :id, so ids 1 to 5 change.
    update->SetText(0, "x");
    update->SetInt64(1, 5);
    update->Execute();
    EXPECT_EQ(update->RowsAffected(), 5);
    EXPECT_EQ(Query("select count(*) from params where id = 999")->Int64(0), 0);
}

TEST_F(CliOnPostgres, MetadataFromCatalogFunctions) {
    server_.Psql("create table meta_t (id integer not null, code_x varchar(12) default 'x', amount numeric(9,2));"
                 "create unique index meta_ix on meta_t (code_x desc, amount);"
                 "create table metaxt (id integer);"
                 "create view meta_v as select id from meta_t;");
    // Filtering on TABLE_TYPE "TABLE" must list the table but not the view.
    auto tables = connection_->Metadata("Tables", {{"TABLE_SCHEMA", "public"}, {"TABLE_TYPE", "TABLE"}});
    std::vector<std::string> names;
    for (; !tables->Eof(); tables->Next()) names.push_back(tables->FieldByName("TABLE_NAME").AsString());
    EXPECT_NE(std::find(names.begin(), names.end(), "meta_t"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "meta_v"), names.end());
    auto views = connection_->Metadata("Tables", {{"TABLE_NAME", "meta_v"}, {"TABLE_TYPE", "VIEW"}});
    ASSERT_FALSE(views->Eof());
    EXPECT_EQ(views->FieldByName("TABLE_NAME").AsText(), "meta_v");

    // "_" in a name is taken literally, not as a pattern.
    auto columns = connection_->Metadata("Columns", {{"TABLE_SCHEMA", "public"}, {"TABLE_NAME", "meta_t"}});
    std::vector<std::string> described;
    for (; !columns->Eof(); columns->Next()) {
        std::string line;
        for (const char* name : {"TABLE_NAME", "COLUMN_NAME", "DATA_TYPE", "DATA_LENGTH", "DATA_PRECISION",
                                 "DATA_SCALE", "NULLABLE", "DEFAULT_VALUE"}) {
            line += columns->FieldByName(name).AsString() + "|";
        }
        described.push_back(line);
    }
    ASSERT_EQ(described.size(), 3u);
    // Each line joins eight fields with "|". Here id is int4 with length and precision 10, scale
    // 0, not nullable, and no default.
    EXPECT_EQ(described[0], "meta_t|id|int4|10|10|0|0||");
    EXPECT_TRUE(described[1].starts_with("meta_t|code_x|varchar|12|12|") && described[1].find("|1|") != std::string::npos &&
                described[1].find("'x'") != std::string::npos)
        << described[1];
    EXPECT_TRUE(described[2].starts_with("meta_t|amount|numeric|9|9|2|1|")) << described[2];

    auto indexes = connection_->Metadata("Indexes", {{"TABLE_SCHEMA", "public"}, {"TABLE_NAME", "meta_t"}});
    ASSERT_FALSE(indexes->Eof());
    // The first index row must be the unique meta_ix, with UNIQUE given as "1".
    EXPECT_EQ(indexes->FieldByName("INDEX_NAME").AsText(), "meta_ix");
    EXPECT_EQ(indexes->FieldByName("UNIQUE").AsText(), "1");
    auto parts = connection_->Metadata("IndexColumns", {{"TABLE_SCHEMA", "public"}, {"TABLE_NAME", "meta_t"}});
    std::vector<std::string> order;
    for (; !parts->Eof(); parts->Next()) {
        order.push_back(parts->FieldByName("COLUMN_NAME").AsString() + " " + parts->FieldByName("SORT_ORDER").AsString());
    }
    // Index columns come back in key order, each with its sort direction.
    EXPECT_EQ(order, (std::vector<std::string>{"code_x DESC", "amount ASC"}));
}

TEST_F(CliOnPostgres, ScriptsStopAtTheFirstError) {
    auto script = connection_->CreateScript();
    // Four statements; the third fails on a text value in an integer column.
    script->SetSql("create table script_t (a integer); insert into script_t values (1); "
                   "insert into script_t values ('not a number'); insert into script_t values (3)");
    const std::string message = ErrorOf([&] { script->Execute(); });
    EXPECT_NE(message.find("invalid input syntax for type integer"), std::string::npos) << message;
    // The same script object runs a query afterwards. Its first row, 1, shows that the statements
    // before the failure took effect.
    script->SetSql("select a from script_t order by a");
    script->Execute();
    EXPECT_EQ(script->DataSet().Text(0), "1");
}

}  // namespace
}  // namespace tessaport
