/*
 * Runs the SQLite provider of the access layer against real database files in a temporary
 * directory, covering declared-type mapping, result field kinds, affected-row counts, parameter
 * binding, transactions, scripts, metadata and connection failures. The fixture gives each test a
 * fresh file-backed connection, created through the ForceCreateDatabase option, and its Query
 * helper sets and opens a statement so the result sits on its first row. Failures are compared by
 * their exact message text through ErrorOf, so any change in the provider's wording breaks these
 * tests.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "db/access/db_access.h"
#include "db/access/sqlite_provider.h"
#include "platform/error.h"
#include "support/temp_dir.h"
#include "support/error_of.h"

namespace tessaport {
namespace {

using test::ErrorOf;

using enum TFieldType;

class SqliteAccess : public testing::Test {
protected:
    // SetDatabase and SetOption must come before Connect; without ForceCreateDatabase, connecting
    // to a missing file fails, as MissingFilesAndOptions shows.
    void SetUp() override {
        connection_ = CreateConnection("sqlite");
        connection_->SetDatabase(dir_.File("test.db"));
        connection_->SetOption("ForceCreateDatabase", "True");
        connection_->Connect();
    }

    // The caller owns the returned statement, which is open on its first row, or at Eof when the
    // result is empty.
    std::unique_ptr<TDBStatement> Query(const std::string& sql) {
        auto statement = connection_->CreateStatement();
        statement->SetSql(sql);
        statement->Open();
        return statement;
    }

    // Members are destroyed in reverse order, so connection_ is closed before dir_ removes the
    // directory holding the file.
    test::TTempDir dir_{"sqlite"};
    std::unique_ptr<TDBConnection> connection_;
};

TEST(SqliteTypes, DeclaredTypesMapByOneTable) {
    // Each case gives the kind with UseUnicode off (kind) and on (unicodeKind), the length taken
    // from the parentheses, and the precision and scale of a DECIMAL.
    struct Case {
        const char* declared;
        TFieldType kind;
        TFieldType unicodeKind;
        int64_t size;
        int precision;
        int scale;
    };
    // Matching ignores case and finds the type words inside the declared text: "MYINTEGER" maps to
    // Integer, "UNSIGNED  big INT" with two blanks maps to Largeint, and "VARYING CHARACTER(9)"
    // maps to String of size 9. An unknown "JSON" becomes String of size 0. A bare NUMERIC maps to
    // Float, while DECIMAL(10,2) maps to FMTBcd. The Unicode switch changes only the string and
    // memo kinds; NVARCHAR and NTEXT are wide either way.
    const Case cases[] = {
        {"INTEGER", ftInteger, ftInteger, 0, 0, 0},     {"int", ftInteger, ftInteger, 0, 0, 0},
        {"BIGINT", ftLargeint, ftLargeint, 0, 0, 0},    {"INT8", ftLargeint, ftLargeint, 0, 0, 0},
        {"VARCHAR(50)", ftString, ftWideString, 50, 0, 0}, {"char(3)", ftString, ftWideString, 3, 0, 0},
        {"NVARCHAR(20)", ftWideString, ftWideString, 20, 0, 0},
        {"TEXT", ftMemo, ftWideMemo, 0, 0, 0},          {"CLOB", ftMemo, ftWideMemo, 0, 0, 0},
        {"NTEXT", ftWideMemo, ftWideMemo, 0, 0, 0},     {"BLOB", ftBlob, ftBlob, 0, 0, 0},
        {"REAL", ftFloat, ftFloat, 0, 0, 0},            {"DOUBLE PRECISION", ftFloat, ftFloat, 0, 0, 0},
        {"DECIMAL(10,2)", ftFMTBcd, ftFMTBcd, 0, 10, 2}, {"NUMERIC", ftFloat, ftFloat, 0, 0, 0},
        {"BOOLEAN", ftBoolean, ftBoolean, 0, 0, 0},     {"DATE", ftDate, ftDate, 0, 0, 0},
        {"TIME", ftTime, ftTime, 0, 0, 0},              {"DATETIME", ftDateTime, ftDateTime, 0, 0, 0},
        {"TIMESTAMP", ftDateTime, ftDateTime, 0, 0, 0}, {"UNSIGNED  big INT", ftLargeint, ftLargeint, 0, 0, 0},
        {"VARYING CHARACTER(9)", ftString, ftWideString, 9, 0, 0}, {"MYINTEGER", ftInteger, ftInteger, 0, 0, 0},
        {"JSON", ftString, ftWideString, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declared);
        const TSqliteTypeInfo info = SqliteDeclaredTypeInfo(c.declared, false);
        EXPECT_EQ(FieldTypeName(info.kind), FieldTypeName(c.kind));
        EXPECT_EQ(FieldTypeName(SqliteDeclaredTypeInfo(c.declared, true).kind), FieldTypeName(c.unicodeKind));
        EXPECT_EQ(info.size, c.size);
        EXPECT_EQ(info.precision, c.precision);
        EXPECT_EQ(info.scale, c.scale);
    }
}

TEST_F(SqliteAccess, ResultKindsFollowDeclaredTypesAndExpressionValues) {
    connection_->ExecSql("create table t (i integer, b bigint, v varchar(30), m text, d decimal(12,3), dt date, "
                         "ts timestamp, bl blob)");
    // "where 1=0" returns no rows, so the expression columns have no value to go by and all come
    // out as String, while the table columns follow their declared types.
    auto rows = Query("select t.*, 1 + 1 as n, 2.5 as f, 'x' as s, x'00' as y, null as z from t where 1=0");
    ASSERT_TRUE(rows->Active());
    EXPECT_TRUE(rows->Eof());
    const TFieldType expected[] = {ftInteger, ftLargeint, ftString, ftMemo, ftFMTBcd, ftDate, ftDateTime,
                                   ftBlob,    ftString,   ftString, ftString, ftString, ftString};
    ASSERT_EQ(rows->FieldCount(), 13);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(FieldTypeName(rows->FieldDef(i).kind), FieldTypeName(expected[i])) << i;
    // FieldByName ignores case: "V" finds column v.
    EXPECT_EQ(rows->FieldByName("V").Size(), 30);
    EXPECT_EQ(rows->FieldByName("d").Precision(), 12);
    EXPECT_EQ(rows->FieldByName("d").Scale(), 3);

    // With a row present, each expression column takes its kind from its value: integer to
    // Largeint, real to Float, text to String, blob to Blob, and null still to String.
    auto values = Query("select 1 + 1 as n, 2.5 as f, 'x' as s, x'00' as y, null as z");
    const TFieldType byValue[] = {ftLargeint, ftFloat, ftString, ftBlob, ftString};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(FieldTypeName(values->FieldDef(i).kind), FieldTypeName(byValue[i])) << i;
}

TEST_F(SqliteAccess, OnlyStatementsThatChangeRowsReportThem) {
    connection_->ExecSql("create table r (a integer)");
    auto statement = connection_->CreateStatement();
    // Only insert, update and delete report rows. DDL reports 0, even "create table as select",
    // which copies rows. An update matching nothing reports 0, and the delete removes two of the
    // three rows, the values 2 and 3.
    const std::pair<const char*, int64_t> cases[] = {
        {"insert into r values (1), (2), (3)", 3},
        {"create table r2 (a integer)", 0},
        {"create table r3 as select a from r", 0},
        {"update r set a = a + 1 where a > 100", 0},
        {"delete from r where a > 1", 2},
        {"drop table r2", 0},
    };
    for (const auto& [sql, affected] : cases) {
        statement->SetSql(sql);
        statement->Execute();
        EXPECT_EQ(statement->RowsAffected(), affected) << sql;
    }
}

TEST_F(SqliteAccess, ValuesRoundTripThroughParameters) {
    connection_->ExecSql("create table v (id integer primary key, s varchar(10), big bigint, f real, b blob, ok boolean)");
    auto insert = connection_->CreateStatement();
    insert->SetSql("insert into v (id, s, big, f, b, ok) values (:id, :s, :big, :f, :b, :ok)");
    ASSERT_EQ(insert->ParamCount(), 6);
    std::string allBytes;
    // All 256 byte values, zero included, check that a blob keeps every byte.
    for (int i = 0; i < 256; ++i) allBytes.push_back(static_cast<char>(i));
    // 2^53 + 1 = 9007199254740993 is the first integer a double cannot hold, so any trip through a
    // double would change it.
    const int64_t beyondDouble = (int64_t{1} << 53) + 1;

    insert->SetInt64(insert->ParamIndex("id"), 1);
    // ParamIndex ignores case and accepts the name with or without its leading ":".
    insert->SetText(insert->ParamIndex(":S"), "");
    insert->SetInt64(insert->ParamIndex("big"), beyondDouble);
    insert->SetFloat(insert->ParamIndex("f"), 0.1);
    insert->SetBlob(insert->ParamIndex("b"), allBytes);
    insert->SetBoolean(insert->ParamIndex("ok"), true);
    insert->Execute();
    EXPECT_EQ(insert->RowsAffected(), 1);
    // The second row binds by zero-based marker index. The text "-9223372036854775808" goes into
    // the bigint column and reads back as INT64_MIN, which the column's integer affinity makes
    // possible.
    insert->SetInt64(0, 2);
    insert->SetNull(1, ftString);
    insert->SetText(2, "-9223372036854775808");
    insert->SetNull(3);
    insert->SetBlob(4, std::string("a\0b", 3));
    insert->SetBoolean(5, false);
    insert->Execute();

    auto rows = Query("select s, big, f, b, ok from v order by id");
    ASSERT_FALSE(rows->Eof());
    EXPECT_EQ(rows->RecNo(), 1);
    EXPECT_FALSE(rows->IsNull(0));
    // An empty string is stored as a value, not as null.
    EXPECT_EQ(rows->Text(0), "");
    EXPECT_EQ(rows->Text(1), "9007199254740993");
    EXPECT_EQ(rows->Int64(1), beyondDouble);
    EXPECT_EQ(rows->Text(2), "0.1");
    EXPECT_DOUBLE_EQ(rows->Float(2), 0.1);
    EXPECT_EQ(rows->Bytes(3), allBytes);
    EXPECT_TRUE(rows->Field(4).AsBoolean());
    rows->Next();
    ASSERT_FALSE(rows->Eof());
    EXPECT_TRUE(rows->IsNull(0));
    // Null text reads as "", so only IsNull tells it apart from the empty string of the first row.
    EXPECT_EQ(rows->Text(0), "");
    EXPECT_EQ(rows->Int64(1), INT64_MIN);
    EXPECT_TRUE(rows->FieldByName("F").IsNull());
    EXPECT_EQ(rows->Text(3), std::string("a\0b", 3));
    // A false boolean reads back as the text "0".
    EXPECT_EQ(rows->Text(4), "0");
    rows->Next();
    EXPECT_TRUE(rows->Eof());
    // Reading past the last row throws instead of returning a value.
    EXPECT_EQ(ErrorOf([&] { rows->Text(0); }), "No current row");
    EXPECT_EQ(ErrorOf([&] { rows->FieldByName("nope"); }), "Field 'nope' not found");
    EXPECT_EQ(ErrorOf([&] { insert->ParamIndex("nope"); }), "Parameter 'nope' not found");
}

TEST_F(SqliteAccess, PreparedInsertIsReusedInsideTransactions) {
    connection_->ExecSql("create table p (id integer, name text)");
    auto insert = connection_->CreateStatement();
    insert->SetSql("insert into p values (:id, :name)");
    // The statement is prepared once; each Execute below reuses it with the new bindings.
    insert->Prepare();
    EXPECT_TRUE(insert->Prepared());
    connection_->StartTransaction();
    EXPECT_TRUE(connection_->InTransaction());
    for (int i = 1; i <= 1000; ++i) {
        insert->SetInt64(0, i);
        insert->SetText(1, "row " + std::to_string(i));
        insert->Execute();
    }
    connection_->Commit();
    EXPECT_FALSE(connection_->InTransaction());
    connection_->StartTransaction();
    // Runs again with the last bindings (id 1000); the rollback discards that row, so the count
    // stays 1000.
    insert->Execute();
    connection_->Rollback();

    auto rows = Query("select count(*), sum(id), max(name) from p");
    EXPECT_EQ(rows->Int64(0), 1000);
    // 1 + 2 + … + 1000 = 500500. max(name) compares text, so "row 999" sorts above "row 1000".
    EXPECT_EQ(rows->Int64(1), 500500);
    EXPECT_EQ(rows->Text(2), "row 999");

    // Query opened this statement with :low unbound; binding 990 and opening again reruns it,
    // giving ids 991 to 1000.
    auto all = Query("select id from p where id > :low");
    all->SetInt64(0, 990);
    all->Open();
    // RecordCount already gives 10 before the loop walks the rows.
    EXPECT_EQ(all->RecordCount(), 10);
    int seen = 0;
    for (; !all->Eof(); all->Next()) ++seen;
    EXPECT_EQ(seen, 10);
}

// A statement of very many parameters is prepared with plain "?" markers in
// place of its names: quoted names, literals and comments that hold a colon,
// and a name used twice, bind exactly as the named text does.
TEST_F(SqliteAccess, PositionalMarkersBindAsTheNamesDo) {
    // The column names hold ":", a double quote, "]" and a doubled quote, so the identifier text
    // must not be taken as parameters.
    connection_->ExecSql("create table q (\"a:b\" text, [x\"y] text, \"p]q\" text, \"r\"\"s\" text, n text)");
    // The first insert has eight names and adds two rows. The second uses :one twice and has
    // ":two" and "?" inside a literal and a line comment. The third hides ":c ?" in a block
    // comment.
    const char* const inserts[] = {
        "insert into q (\"a:b\", [x\"y], \"p]q\", \"r\"\"s\", n) values (:R0_a, :R0_b, :R0_c, :R0_d, ':lit?'),"
        " (:R1_a, :R1_b, :R1_c, :R1_d, 'x')",
        "insert into [q] ([a:b], [x\"y], \"p]q\", n) -- :R9_z ?\n values (:one, :two || ':two', :one, '::?') ",
        "insert into q (n) /* :c ? */ values (:only)",
    };
    std::vector<std::string> results[2];
    for (int positional = 0; positional < 2; ++positional) {
        connection_->ExecSql("delete from q");
        for (const char* sql : inserts) {
            auto insert = connection_->CreateStatement();
            insert->SetSql(sql);
            if (positional == 1) insert->SetOption("PositionalParams", "True");
            // The values are "v0", "v1", … by index. A reused name counts once, so the second
            // insert has two parameters and index 0 fills both uses of :one.
            for (int i = 0; i < insert->ParamCount(); ++i) insert->SetText(i, "v" + std::to_string(i));
            insert->Execute();
            // Only the first insert has eight parameters, and it is the only one adding two rows.
            EXPECT_EQ(insert->RowsAffected(), insert->ParamCount() == 8 ? 2 : 1) << sql;
        }
        // quote() renders each value as an SQL literal, so a NULL and a text value read
        // differently in the comparison.
        auto rows = Query("select quote(\"a:b\"), quote([x\"y]), quote(\"p]q\"), quote(\"r\"\"s\"), quote(n) "
                          "from q order by rowid");
        for (; !rows->Eof(); rows->Next()) {
            std::string row;
            for (int i = 0; i < 5; ++i) row += std::string(rows->Text(i)) + "|";
            results[positional].push_back(row);
        }
    }
    // Two rows from the first insert plus one each from the other two.
    EXPECT_EQ(results[0].size(), 4u);
    EXPECT_EQ(results[1], results[0]);
}

TEST_F(SqliteAccess, ErrorsCarryTheDatabaseMessage) {
    EXPECT_EQ(ErrorOf([&] { Query("select * from missing"); }), "no such table: missing");
    // ExecSql refuses text holding several commands rather than running only the first.
    EXPECT_EQ(ErrorOf([&] { connection_->ExecSql("select 1; select 2"); }),
              "A statement holds more than one SQL command; run several as a script");
    connection_->ExecSql("create table u (id integer primary key)");
    connection_->ExecSql("insert into u values (1)");
    EXPECT_EQ(ErrorOf([&] { connection_->ExecSql("insert into u values (1)"); }), "UNIQUE constraint failed: u.id");
}

TEST_F(SqliteAccess, ScriptsRunStatementsAndStopOnError) {
    auto script = connection_->CreateScript();
    // The trigger body's inner ";" is kept with the trigger, and each insert into s copies its
    // value into s2, so the final select returns 1 and 2.
    script->SetSql("create table s (a integer);\n"
                   "create trigger s_t after insert on s begin insert into s2 values (new.a); end;\n"
                   "create table s2 (a integer);\n"
                   "insert into s values (1); insert into s values (2);\n"
                   "select a from s2 order by a");
    script->Execute();
    // DataSet holds the result of the script's last statement.
    TDBStatement& last = script->DataSet();
    ASSERT_TRUE(last.Active());
    EXPECT_EQ(last.Text(0), "1");
    last.Next();
    EXPECT_EQ(last.Text(0), "2");

    auto failing = connection_->CreateScript();
    failing->SetSql("insert into s values (3); insert into nowhere values (1); insert into s values (4)");
    // Without a handler the script stops at the first error: 3 is inserted, 4 is not.
    EXPECT_EQ(ErrorOf([&] { failing->Execute(); }), "no such table: nowhere");
    std::vector<std::string> reported;
    // Returning Continue skips the failing statement and runs the rest.
    failing->SetErrorHandler([&](const std::string& statement, const std::string& message) {
        reported.push_back(statement + " => " + message);
        return TScriptErrorAction::Continue;
    });
    int64_t affected = 0;
    // StatementDone runs only for statements that complete, so the failing insert adds nothing and
    // the total is 2.
    failing->SetStatementDone([&](const std::string&, TDBStatement& done) { affected += done.RowsAffected(); });
    failing->Execute();
    EXPECT_EQ(reported, std::vector<std::string>{"insert into nowhere values (1) => no such table: nowhere"});
    EXPECT_EQ(affected, 2);
    auto count = Query("select count(*) from s");
    EXPECT_EQ(count->Int64(0), 5);  // 1, 2, then 3 and the failing run's 3 and 4
}

TEST_F(SqliteAccess, MetadataFromPragmas) {
    connection_->ExecSql("create table \"odd'name\" (id integer primary key, code varchar(12) not null default 'x', "
                         "amount decimal(9,2), note text)");
    connection_->ExecSql("create unique index ix_code on \"odd'name\" (code desc, amount)");
    connection_->ExecSql("create view w as select id from \"odd'name\"");

    // Results are filtered by TABLE_TYPE, and the kind name ignores case ("Tables", "tables").
    auto tables = connection_->Metadata("Tables", {{"TABLE_TYPE", "TABLE"}});
    ASSERT_FALSE(tables->Eof());
    EXPECT_EQ(tables->FieldByName("TABLE_NAME").AsText(), "odd'name");
    EXPECT_EQ(tables->FieldByName("TABLE_TYPE").AsText(), "TABLE");
    tables->Next();
    EXPECT_TRUE(tables->Eof());
    auto views = connection_->Metadata("tables", {{"TABLE_TYPE", "VIEW"}});
    EXPECT_EQ(views->FieldByName("TABLE_NAME").AsText(), "w");

    // The table name may be given quoted, as here, or bare, as in the index queries below.
    auto columns = connection_->Metadata("Columns", {{"TABLE_NAME", "\"odd'name\""}});
    std::vector<std::string> described;
    for (; !columns->Eof(); columns->Next()) {
        std::string line;
        for (const char* name : {"COLUMN_NAME", "DATA_TYPE", "DATA_LENGTH", "DATA_PRECISION", "DATA_SCALE", "NULLABLE",
                                 "DEFAULT_VALUE"}) {
            line += std::string(columns->FieldByName(name).AsText()) + "|";
        }
        described.push_back(line);
    }
    // DATA_TYPE keeps the declared spelling without its parentheses. Length is filled only for
    // varchar, and precision and scale only for decimal. NOT NULL gives NULLABLE 0, and the
    // default comes back as SQL text ('x'). Each line ends in "|" from the loop above.
    EXPECT_EQ(described, (std::vector<std::string>{"id|INTEGER||||1||", "code|varchar|12|||0|'x'|",
                                                   "amount|decimal||9|2|1||", "note|TEXT||||1||"}));

    auto indexes = connection_->Metadata("Indexes", {{"TABLE_NAME", "odd'name"}});
    ASSERT_FALSE(indexes->Eof());
    EXPECT_EQ(indexes->FieldByName("INDEX_NAME").AsText(), "ix_code");
    EXPECT_EQ(indexes->FieldByName("UNIQUE").AsText(), "1");
    auto parts = connection_->Metadata("IndexColumns", {{"TABLE_NAME", "odd'name"}});
    std::vector<std::string> order;
    for (; !parts->Eof(); parts->Next()) {
        order.push_back(parts->FieldByName("COLUMN_NAME").AsString() + " " + parts->FieldByName("SORT_ORDER").AsString());
    }
    // Index columns come in their declared order, each with DESC or ASC.
    EXPECT_EQ(order, (std::vector<std::string>{"code DESC", "amount ASC"}));
    EXPECT_EQ(ErrorOf([&] { connection_->Metadata("Procedures", {}); }), "Unknown metadata kind: Procedures");
}

TEST(SqliteConnect, MissingFilesAndOptions) {
    test::TTempDir dir("sqlite-open");
    // The provider name ignores case; ProviderName returns the spelling "SQLite".
    auto connection = CreateConnection("SQLite");
    EXPECT_EQ(connection->ProviderName(), "SQLite");
    EXPECT_EQ(ErrorOf([&] { connection->Connect(); }), "Database is not specified");

    const std::string path = dir.File("new.db");
    connection->SetDatabase(path);
    // Without ForceCreateDatabase a missing file is refused, and none is created.
    EXPECT_EQ(ErrorOf([&] { connection->Connect(); }), "unable to open database file: " + path);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(connection->Connected());

    connection->SetOption("ForceCreateDatabase", "True");
    connection->SetOption("UseUnicode", "True");
    // No cipher here: a password is refused, never dropped silently (which
    // would leave the file unencrypted); one of blanks asks for nothing.
    connection->SetPassword("secret");
    // The password is refused before any file is created.
    EXPECT_EQ(ErrorOf([&] { connection->Connect(); }), kSqlitePasswordRefused);
    EXPECT_FALSE(std::filesystem::exists(path));
    // A password of blanks counts as none.
    connection->SetPassword("   ");
    connection->Connect();
    EXPECT_TRUE(connection->Connected());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(connection->ServerVersion().empty());
    connection->ExecSql("create table t (a varchar(5))");
    auto open = connection->CreateStatement();
    open->SetSql("select a from t");
    open->Open();
    // With UseUnicode set, varchar(5) maps to WideString.
    EXPECT_EQ(open->FieldDef(0).kind, ftWideString);
    connection->Disconnect();
    EXPECT_FALSE(connection->Connected());
    // Disconnect also unprepares statements still open on the connection.
    EXPECT_FALSE(open->Prepared());

    const std::string missingFolder = dir.File("no/such/folder.db");
    connection->SetDatabase(missingFolder);
    // ForceCreateDatabase creates the file but not missing folders.
    EXPECT_EQ(ErrorOf([&] { connection->Connect(); }), "unable to open database file: " + missingFolder);

    const std::string garbage = dir.File("garbage.db");
    // A file of 4096 'x' bytes has no valid database header, so opening it fails.
    test::WriteWholeFile(garbage, std::string(4096, 'x'));
    connection->SetDatabase(garbage);
    EXPECT_EQ(ErrorOf([&] { connection->Connect(); }), "file is not a database: " + garbage);
    EXPECT_EQ(ErrorOf([&] { CreateConnection("Oracle"); }), "Unknown database provider: Oracle");
}

}  // namespace
}  // namespace tessaport
