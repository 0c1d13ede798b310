// Writers into a real SQLite file: the value rules per column kind, NULL
// beside the text, the load types and the commit interval; script output.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "support/core_startup.h"
#include "convert/sql_writer.h"
#include "convert/uni_db_writer.h"
#include "db/access/db_access.h"
#include "db/db_logon.h"
#include "db/db_object_factory.h"
#include "db/sql_creator.h"
#include "db/table_struct.h"
#include "platform/error.h"
#include "support/pg_server.h"
#include "support/temp_dir.h"

namespace tessaport {
namespace {

// Each test gets a fresh SQLite file target.db in its own temp dir, holding table T with one
// column of each kind the writers handle.
class Writers : public testing::Test {
protected:
    // The core is started once for the whole suite, before any test's SetUp.
    static void SetUpTestSuite() { StartCoreForTests(); }

    void SetUp() override {
        factory = std::make_unique<TDBObjectFactory>("Sqlite");
        ASSERT_TRUE(factory->GetLogon().LoginFromCmd(TNameValueList{{"sqlite_database", dir.File("target.db")}}));
        Exec("create table T (ID integer primary key, I integer, F double, B bigint, D date, TS timestamp, "
             "S varchar(20), M text, BIN blob, FLAG boolean)");
    }
    void Exec(const std::string& sql) { factory->GetConnection().ExecSql(sql); }
    // The values of a query as "a|b|..." rows, NULL shown as <null>.
    std::vector<std::string> Query(const std::string& sql) {
        auto statement = factory->GetConnection().CreateStatement();
        statement->SetSql(sql);
        statement->Open();
        std::vector<std::string> rows;
        // Reads every row until Eof; each field is joined with "|" in select-list order.
        for (; !statement->Eof(); statement->Next()) {
            std::string row;
            for (int i = 0; i < statement->FieldCount(); ++i) {
                if (i > 0) row += "|";
                row += statement->IsNull(i) ? "<null>" : std::string(statement->Text(i));
            }
            rows.push_back(row);
        }
        return rows;
    }
    // FillStruct reads the live table's structure, so SetFactory must come first; the struct is
    // then narrowed to the given columns in the given order, which is the index order of SetValue.
    std::unique_ptr<TDBTableStruct> Table(const std::string& loadType, std::vector<std::string> columns,
                                          const std::string& key = "", const std::string& name = "T") {
        auto table = std::make_unique<TDBTableStruct>();
        table->SetFactory(factory.get());
        table->TableName = name;
        table->FillStruct();
        table->SetFieldNames(columns);
        table->LoadType = loadType;
        table->KeyField = key;
        return table;
    }
    // The writer keeps pointers to the factory's connection and to table, so both must outlive it.
    std::unique_ptr<TUniDBWriter> Writer(TDBTableStruct& table) {
        auto writer = std::make_unique<TUniDBWriter>();
        writer->SetConnection(&factory->GetConnection());
        writer->SetTableStruct(&table);
        return writer;
    }
    // Writes rows of (text, isNull) values.
    void WriteRows(TDataWriter& writer, const std::vector<std::vector<std::pair<std::string, bool>>>& rows) {
        writer.BeforeWork();
        for (const auto& row : rows) {
            writer.StartRow();
            for (size_t i = 0; i < row.size(); ++i) writer.SetValue(static_cast<int>(i), row[i].first, row[i].second);
            writer.Write();
        }
        writer.AfterWork();
    }

    test::TTempDir dir;
    std::unique_ptr<TDBObjectFactory> factory;
};

// A non-NULL value; kNull below has empty text, so NULL is carried by the flag, not by the text.
std::pair<std::string, bool> V(std::string text) {
    return {std::move(text), false};
}
const std::pair<std::string, bool> kNull{"", true};

// The integer column turns "(42)" into 42. "NA", "-", "n/a", "--" and "" become NULL in the
// numeric and date columns. " 2.5 " loses its blanks and "1e3" becomes 1000.0. 9007199254740993
// and the smallest 64-bit value stay exact integers. The text column keeps "null", "(null)" and ""
// as text.
TEST_F(Writers, ValueRulesPerKindKeepNullsTextsAndLargeIntegers) {
    auto table = Table("Append", {"ID", "I", "F", "B", "D", "S"});
    auto writer = Writer(*table);
    WriteRows(*writer, {
                           {V("1"), V("(42)"), V("NA"), V("9007199254740993"), V("1900-01-01"), V("null")},
                           {V("2"), V("-"), V(" 2.5 "), V("-9223372036854775808"), V("2024-02-29"), V("")},
                           {V("3"), V("n/a"), V("--"), kNull, kNull, kNull},
                           {V("4"), V(""), V("1e3"), V("12"), V(""), V("(null)")},
                       });
    EXPECT_EQ(Query("select ID, I, F, B, D, S, typeof(B) from T order by ID"),
              (std::vector<std::string>{"1|42|<null>|9007199254740993|1900-01-01|null|integer",
                                        "2|<null>|2.5|-9223372036854775808|2024-02-29||integer",
                                        "3|<null>|<null>|<null>|<null>|<null>|null",
                                        "4|<null>|1000.0|12|<null>|(null)|integer"}));
}

// The error text begins with "Set value to field I" and a CRLF, naming the column whose value
// failed.
TEST_F(Writers, ValueThatCannotBeSetNamesTheColumn) {
    auto table = Table("Append", {"ID", "I"});
    auto writer = Writer(*table);
    writer->BeforeWork();
    writer->StartRow();
    writer->SetValue(0, "1", false);
    try {
        writer->SetValue(1, "NA", false);
        ADD_FAILURE() << "expected an error";
    } catch (const TError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Set value to field I\r\n", 0), 0u) << error.what();
    }
    writer->AfterWork();
}

TEST_F(Writers, BinaryValuesArriveByteForByte) {
    std::string all;
    // Every byte value once, then two zero bytes and "end": 261 bytes, which length(BIN) must
    // report.
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    all += std::string("\0\0end", 5);
    auto table = Table("Append", {"ID", "BIN", "M"});
    auto writer = Writer(*table);
    WriteRows(*writer, {{V("1"), V(all), V("Grüße\nzwei Zeilen")}});
    auto statement = factory->GetConnection().CreateStatement();
    statement->SetSql("select BIN, M, length(BIN) from T");
    statement->Open();
    EXPECT_EQ(statement->Bytes(0), all);
    EXPECT_EQ(statement->Text(1), "Grüße\nzwei Zeilen");
    EXPECT_EQ(statement->Text(2), "261");
}

// Large objects go through the one prepared statement row after row: a
// shorter value after a longer one, empty and NULL values, and the insert an
// upsert runs when its update found no row, all keep exactly their bytes.
TEST_F(Writers, LargeObjectsOfEveryRowReachTheirColumnsThroughOneStatement) {
    const std::string big(70000, 'x');
    const std::string bytes = std::string("\0\x01\xff'", 4) + std::string(3000, '\x7f');
    auto table = Table("Append", {"ID", "BIN", "M"});
    auto writer = Writer(*table);
    // Row 2 follows a longer value with shorter ones: BIN must be exactly "ab" and M exactly
    // "it's", with no leftover bytes. A NULL blob stays NULL and an empty M stays an empty text.
    // An empty blob is a zero-length blob, not NULL.
    WriteRows(*writer, {{V("1"), V(bytes), V(big)},
                        {V("2"), V("ab"), V("it's")},
                        {V("3"), kNull, V("")},
                        {V("4"), V(""), kNull}});
    EXPECT_EQ(Query("select ID, length(BIN), typeof(BIN), hex(BIN) = '6162', length(M), M = 'it''s' from T "
                    "order by ID"),
              (std::vector<std::string>{"1|3004|blob|0|70000|0", "2|2|blob|1|4|1", "3|<null>|null|0|0|0",
                                        "4|0|blob|0|<null>|<null>"}));
    auto statement = factory->GetConnection().CreateStatement();
    statement->SetSql("select BIN, M from T where ID = 1");
    statement->Open();
    EXPECT_EQ(statement->Bytes(0), bytes);
    EXPECT_EQ(statement->Text(1), big);

    // Upsert is keyed by I: I 1 matches the existing row 10 and updates it in place, while I 2 and
    // 3 find no row and are inserted.
    Exec("delete from T");
    Exec("insert into T (ID, I, BIN, M) values (10, 1, x'00', 'old')");
    auto upsert = Table("Upsert", {"I", "BIN", "M"}, "I");
    auto upsertWriter = Writer(*upsert);
    WriteRows(*upsertWriter, {{V("1"), V(bytes), V("new")}, {V("2"), V("zz"), V(big)}, {V("3"), kNull, kNull}});
    EXPECT_EQ(Query("select I, length(BIN), typeof(BIN), length(M) from T order by I"),
              (std::vector<std::string>{"1|3004|blob|3", "2|2|blob|70000", "3|<null>|null|<null>"}));
}

// Update skips key 5, which has no row. Upsert updates 2 and inserts 3. Replace empties the table
// before writing, so only row 7 is left.
TEST_F(Writers, LoadTypesReplaceUpdateAndUpsert) {
    Exec("insert into T (ID, S) values (1, 'old one'), (2, 'old two'), (9, 'gone')");
    {
        auto table = Table("Update", {"ID", "S"}, "ID");
        auto writer = Writer(*table);
        WriteRows(*writer, {{V("1"), V("updated")}, {V("5"), V("no such row")}});
    }
    EXPECT_EQ(Query("select ID, S from T order by ID"),
              (std::vector<std::string>{"1|updated", "2|old two", "9|gone"}));
    {
        auto table = Table("Upsert", {"ID", "S"}, "ID");
        auto writer = Writer(*table);
        WriteRows(*writer, {{V("2"), V("upserted")}, {V("3"), V("inserted")}});
    }
    EXPECT_EQ(Query("select ID, S from T order by ID"),
              (std::vector<std::string>{"1|updated", "2|upserted", "3|inserted", "9|gone"}));
    {
        auto table = Table("Replace", {"ID", "S"});
        auto writer = Writer(*table);
        WriteRows(*writer, {{V("7"), V("only")}});
    }
    EXPECT_EQ(Query("select ID, S from T"), std::vector<std::string>{"7|only"});

    auto table = Table("Update", {"I", "S"}, "ID");
    auto writer = Writer(*table);
    EXPECT_THROW(writer->BeforeWork(), TError);
}

// A second sqlite3 connection sees only committed rows. The count 999 after 1200 Write calls means
// a commit came after the first 1000 calls: rows 1 to 1000 without the failed row 500. The failure
// rolled back none of the earlier rows. AfterWork commits the remaining 200, for 1199.
TEST_F(Writers, CommitsEveryThousandRowsAndAFailedRowKeepsTheTransaction) {
    auto table = Table("Append", {"ID", "S"});
    auto writer = Writer(*table);
    writer->BeforeWork();
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(dir.File("target.db").c_str(), &reader), SQLITE_OK);
    const auto committedRows = [&] {
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(reader, "select count(*) from T", -1, &count, nullptr);
        sqlite3_step(count);
        const int rows = sqlite3_column_int(count, 0);
        sqlite3_finalize(count);
        return rows;
    };
    for (int i = 1; i <= 1200; ++i) {
        writer->StartRow();
        // Row 500 reuses ID 1, so its insert hits the primary key and fails.
        writer->SetValue(0, std::to_string(i == 500 ? 1 : i), false);  // row 500 repeats a key and fails
        writer->SetValue(1, "r", false);
        try {
            writer->Write();
        } catch (const TError&) {
            EXPECT_EQ(i, 500);
        }
    }
    EXPECT_EQ(committedRows(), 999);
    writer->AfterWork();
    EXPECT_EQ(committedRows(), 1199);
    sqlite3_close(reader);
}

// The script starts with the delete for Replace and writes one statement per row. Quotes in values
// are doubled, "null" stays a text literal, and no ":p_" parameter is left behind.
TEST_F(Writers, ScriptOutputHoldsOneStatementPerRowAndTheDeleteForReplace) {
    auto table = Table("Replace", {"ID", "S", "D"});
    TSqlWriter writer;
    writer.SetFileName(dir.File("out/#YYYY#/script.sql"));
    writer.SetEncoding("UTF-8");
    writer.SetTableStruct(table.get());
    WriteRows(writer, {{V("1"), V("O'Brien"), V("2024-01-02")}, {V("2"), V("null"), kNull}});
    // The file name's #YYYY# was expanded, so the year is read back as the four characters after
    // "out/".
    const std::string year = writer.FileName().substr(dir.File("out/").size(), 4);
    const std::string text = test::ReadWholeFile(dir.File("out/" + year + "/script.sql"));
    // The delete ends in CR, the first half of the script's CRLF line end.
    EXPECT_EQ(text.substr(0, 17), "delete from [T];\r");
    EXPECT_NE(text.find("'O''Brien'"), std::string::npos) << text;
    EXPECT_NE(text.find("'null'"), std::string::npos) << text;
    EXPECT_EQ(text.find(":p_"), std::string::npos) << text;

    // Run the script back into SQLite.
    Exec("delete from T");
    // Running the script on the emptied table must give the same rows as writing them directly.
    auto script = factory->GetConnection().CreateScript();
    script->SetSql(text);
    script->Execute();
    EXPECT_EQ(Query("select ID, S, D from T order by ID"),
              (std::vector<std::string>{"1|O'Brien|2024-01-02", "2|null|<null>"}));
}

// The script writer as it first was: the whole statement searched and
// rewritten for every value, each row written alone. The new writer's file
// must hold exactly these bytes.
class TReferenceSqlWriter : public TFlatFileWriter {
public:
    // The pattern is built once in BeforeWork. StartRow copies it, each SetValue has BindLiteral
    // rewrite the whole row text for that value's index, and Write appends the finished row to the
    // file.
    explicit TReferenceSqlWriter(TDBTableStruct& table) : table_(table) {
        creator_.SetTableStruct(&table);
        SetFieldNames(table.FieldNames);
    }
    void BeforeWork() override {
        OpenFile();
        creator_.Prepare();
        // For Replace the delete statement comes before any row.
        if (LowerCase(table_.LoadType) == "replace") WriteText(creator_.DeleteSql() + ";\r\n");
        pattern_ = creator_.ScriptSql() + ";\r\n";
    }
    void StartRow() override { rowText_ = pattern_; }
    void SetValue(int index, std::string_view value, bool isNull) override {
        rowText_ = creator_.BindLiteral(rowText_, static_cast<size_t>(index), value, isNull);
    }
    void Write() override { WriteText(rowText_); }

private:
    TDBTableStruct& table_;
    TSqlCreator creator_;
    std::string pattern_;
};

// Writes the rows, leaving out a row whose value cannot be set.
void WriteScriptRows(TDataWriter& writer, const std::vector<std::vector<std::pair<std::string, bool>>>& rows) {
    writer.BeforeWork();
    for (const auto& row : rows) {
        writer.StartRow();
        try {
            for (size_t i = 0; i < row.size(); ++i) writer.SetValue(static_cast<int>(i), row[i].first, row[i].second);
        } catch (const TError&) {
            continue;
        }
        writer.Write();
    }
    writer.AfterWork();
}

TEST_F(Writers, ScriptIsByteForByteTheOneOfRewritingTheStatementPerValue) {
    std::vector<std::vector<std::pair<std::string, bool>>> rows = {
        {V("1"), V("(42)"), V("2.5"), V("9007199254740993"), V("2024-01-02"), V("2024-01-02 03:04:05"),
         V("O'Brien :p_S_0"), V("Grüße\r\nzwei 'Zeilen'"), V(std::string("\0\x01\xff'", 4)), V("True")},
        {V("2"), V("-"), V("NA"), kNull, V(""), V("n/a"), V("null"), kNull, V(""), V("0")},
        {V("3"), V("12 apples"), V("1"), V("1"), V("2024-01-02"), kNull, V("x"), V("y"), V("z"), V("1")},
        {V("4"), V(""), V("1e400"), V("-12"), kNull, V("2020-05-06 07:08:09"), V(""), V("\xc3"), kNull, V("")},
    };
    // Enough rows to fill more than one block of the file.
    for (int i = 5; i < 9000; ++i) {
        // Each row of this fill is written the same way, so thousands of them give files of
        // several megabytes.
        rows.push_back({V(std::to_string(i)), V(std::to_string(i * 7)), V(std::to_string(i) + ".25"), V("5"),
                        V("2021-03-04"), V("2021-03-04 05:06:07"), V("row " + std::to_string(i)),
                        V(std::string(120, static_cast<char>('a' + i % 26))), V("bytes"), V("False")});
    }
    const std::vector<std::string> columns = {"ID", "I", "F", "B", "D", "TS", "S", "M", "BIN", "FLAG"};
    struct TCase {
        const char* loadType;
        const char* key;
    };
    // Every load type, Upsert with two different keys, and every encoding name including the empty
    // one.
    for (const TCase& c : {TCase{"Append", ""}, TCase{"Replace", ""}, TCase{"Update", "ID"}, TCase{"Upsert", "ID"},
                           TCase{"Upsert", "I"}}) {
        for (const char* encoding : {"UTF-8", "UTF-8 + BOM", "ANSI", "Unicode", "Unicode Big Endian", ""}) {
            auto table = Table(c.loadType, columns, c.key);
            TReferenceSqlWriter reference(*table);
            reference.SetFileName(dir.File("reference.sql"));
            reference.SetEncoding(encoding);
            WriteScriptRows(reference, rows);
            auto scriptTable = Table(c.loadType, columns, c.key);
            TSqlWriter script;
            script.SetFileName(dir.File("script.sql"));
            script.SetEncoding(encoding);
            script.SetTableStruct(scriptTable.get());
            WriteScriptRows(script, rows);
            const std::string expected = test::ReadWholeFile(dir.File("reference.sql"));
            const std::string written = test::ReadWholeFile(dir.File("script.sql"));
            // The reference file must exceed 2 MiB, so it fills more than one block of the file.
            EXPECT_GT(expected.size(), 2u << 20) << c.loadType << " " << encoding;
            EXPECT_TRUE(written == expected) << c.loadType << " " << c.key << " \"" << encoding << "\": "
                                             << written.size() << " bytes, expected " << expected.size();
        }
    }
}

// Writes the rows through the writer, counting the rows that fail.
int WriteRowsCountingFailures(TDataWriter& writer, const std::vector<std::vector<std::string>>& rows) {
    // Errors from SetValue are not caught here; only rows whose Write fails are counted.
    int failed = 0;
    writer.BeforeWork();
    for (const auto& row : rows) {
        writer.StartRow();
        for (size_t i = 0; i < row.size(); ++i) writer.SetValue(static_cast<int>(i), row[i], false);
        try {
            writer.Write();
        } catch (const TError&) {
            ++failed;
        }
    }
    writer.AfterWork();
    return failed;
}

// The rows of a table in a database file, read with the sqlite3 shell.
std::string ShellRows(const std::string& database, const std::string& sql) {
    // Runs the sqlite3 shell on database with sql as its argument; a nonzero exit fails the check,
    // and the shell's default output is one "|"-separated line per row.
    std::string output;
    EXPECT_EQ(test::RunProgram({"sqlite3", database, sql}, output), 0) << output;
    return output;
}

// Upsert keeps the columns the session does not map and never touches
// another row, whether the key is the table's key or an ordinary column;
// the script of the same rows, run with the sqlite3 shell on the same
// table, leaves the same rows.
TEST_F(Writers, UpsertUpdatesTheRowOfTheKeyInPlace) {
    // Two rows with distinct CODE values; CODE is unique, so a third row reusing B must fail.
    const std::string fill =
        "insert into U values ('a', 'old a', 'A', 'extra a'), ('b', 'old b', 'B', 'extra b');";
    const std::vector<std::vector<std::string>> rows = {
        {"a", "new a", "A2"},    // updates a, keeps its EXTRA
        {"c", "new c", "C"},     // inserts c with EXTRA's default
        {"d", "clash", "B"},     // CODE is b's: fails, b stays
        {"c", "newer c", "C"},   // updates the row inserted above
    };
    const std::string expected = "a|new a|A2|extra a\nb|old b|B|extra b\nc|newer c|C|kept\n";
    // The key is a primary key, an ordinary column or a unique column; upsert must give the same
    // rows in all three.
    for (const char* key : {"K text primary key", "K text", "K text unique"}) {
        SCOPED_TRACE(key);
        const std::string create =
            std::string("create table U (") + key + ", S text, CODE text unique, EXTRA text default 'kept');";
        Exec("drop table if exists U");
        Exec(create);
        Exec(fill);
        // The key is given as "k" while the column is named K.
        auto table = Table("Upsert", {"K", "S", "CODE"}, "k", "U");
        auto writer = Writer(*table);
        EXPECT_EQ(WriteRowsCountingFailures(*writer, rows), 1);
        EXPECT_EQ(ShellRows(dir.File("target.db"), "select * from U order by K"), expected);

        TSqlWriter script;
        script.SetFileName(dir.File("upsert.sql"));
        script.SetEncoding("UTF-8");
        script.SetTableStruct(table.get());
        // Writing the script runs nothing, so no row fails; the clash shows only when the shell
        // runs the script.
        EXPECT_EQ(WriteRowsCountingFailures(script, rows), 0);
        const std::string back = dir.File("upsert_back.db");
        std::filesystem::remove(back);
        ShellRows(back, create + fill);
        std::string output;
        // The clashing row fails there too; the shell goes on after it.
        EXPECT_NE(test::RunProgram({"sqlite3", back, ".read '" + dir.File("upsert.sql") + "'"}, output), 0);
        EXPECT_NE(output.find("UNIQUE constraint failed: U.CODE"), std::string::npos) << output;
        EXPECT_EQ(ShellRows(back, "select * from U order by K"), expected);
    }
}

// A number keeps every digit: whole numbers as 64-bit integers, others as
// a double when it holds them, else as their exact text, which a TEXT
// column keeps and a NUMERIC one rounds, as the log then says once.
TEST_F(Writers, NumbersKeepEveryDigitTheColumnCanHold) {
    Exec("create table N (ID integer, AS_TEXT text, AS_NUMERIC numeric(31,6), AS_REAL double, AS_INT bigint)");
    // AS_NUMERIC gets decimals of more than 15 significant digits, which SQLite stores as real.
    // AS_REAL gets "(7)", stored as 7. AS_INT gets values beyond 32 bits and the smallest 64-bit
    // value.
    const std::vector<std::vector<std::string>> rows = {
        {"1", "1234567890123456789012345.123456", "1234567890123456789012345.123456", "-2.718281828459045",
         "9007199254740993"},
        {"2", "9007199254740993", "-0.000000000000000000001234567890123456789", "1e300", "2147483648"},
        {"3", "12.50", "99999999999999999999", "(7)", "-9223372036854775808"},
    };
    auto table = Table("Append", {"ID", "AS_TEXT", "AS_NUMERIC", "AS_REAL", "AS_INT"}, "", "N");
    std::vector<std::string> notices;
    auto writer = Writer(*table);
    writer->SetNoticeHandler([&notices](const std::string& text) { notices.push_back(text); });
    EXPECT_EQ(WriteRowsCountingFailures(*writer, rows), 0);
    EXPECT_EQ(ShellRows(dir.File("target.db"), "select ID, AS_TEXT, typeof(AS_NUMERIC), AS_REAL = -2.718281828459045 "
                                               "or AS_REAL = 1e300 or AS_REAL = 7, AS_INT, typeof(AS_INT) "
                                               "from N order by ID"),
              "1|1234567890123456789012345.123456|real|1|9007199254740993|integer\n"
              "2|9007199254740993|real|1|2147483648|integer\n"
              "3|12.50|real|1|-9223372036854775808|integer\n");
    // Several values exceed 15 digits, yet only one notice is given, for the column.
    EXPECT_EQ(notices, std::vector<std::string>{"Column AS_NUMERIC: values with more than 15 significant digits are "
                                                "stored rounded by SQLite; map it to a text type to keep them exact"});

    TSqlWriter script;
    script.SetFileName(dir.File("numbers.sql"));
    script.SetEncoding("UTF-8");
    script.SetTableStruct(table.get());
    std::vector<std::string> scriptNotices;
    script.SetNoticeHandler([&scriptNotices](const std::string& text) { scriptNotices.push_back(text); });
    EXPECT_EQ(WriteRowsCountingFailures(script, rows), 0);
    // The script writer gives the same notice for the same rows.
    EXPECT_EQ(scriptNotices, notices);
    const std::string text = test::ReadWholeFile(dir.File("numbers.sql"));
    // Whole numbers and doubles are written bare, while a decimal a double cannot hold is written
    // as a quoted text literal.
    EXPECT_NE(text.find("values (1,'1234567890123456789012345.123456','1234567890123456789012345.123456',"
                        "-2.718281828459045,9007199254740993)"),
              std::string::npos)
        << text;
    const std::string back = dir.File("numbers_back.db");
    ShellRows(back, "create table N (ID integer, AS_TEXT text, AS_NUMERIC numeric(31,6), AS_REAL double, "
                    "AS_INT bigint)");
    ShellRows(back, ".read '" + dir.File("numbers.sql") + "'");
    const std::string all = "select quote(ID), quote(AS_TEXT), quote(AS_NUMERIC), quote(AS_REAL), quote(AS_INT) "
                            "from N order by ID";
    // quote() shows each value together with its storage class, so the comparison checks types as
    // well as values.
    EXPECT_EQ(ShellRows(back, all), ShellRows(dir.File("target.db"), all));
}

// Names are matched in any case. "Unicode" gives a little-endian byte order mark, while "ANSI" and
// the empty name give no mark, the empty name reading as UTF-8.
TEST(FileEncodings, NamesSelectMarkAndByteForm) {
    EXPECT_EQ(EncodingFormOf("UTF-8 + BOM").byteOrderMark, "\xEF\xBB\xBF");
    EXPECT_EQ(EncodingFormOf("utf-8").encoding, TFileEncoding::Utf8);
    EXPECT_EQ(EncodingFormOf("utf-8 + bom").byteOrderMark, "\xEF\xBB\xBF");
    EXPECT_EQ(EncodingFormOf("unicode big endian").encoding, TFileEncoding::Utf16BE);
    EXPECT_EQ(EncodingFormOf("UTF-8").encoding, TFileEncoding::Utf8);
    EXPECT_EQ(EncodingFormOf("Unicode").byteOrderMark, "\xFF\xFE");
    EXPECT_EQ(EncodingFormOf("Unicode Big Endian").encoding, TFileEncoding::Utf16BE);
    EXPECT_EQ(EncodingFormOf("").encoding, TFileEncoding::Utf8);
    EXPECT_EQ(EncodingFormOf("").byteOrderMark, "");
    EXPECT_EQ(EncodingFormOf("cp1252").encoding, TFileEncoding::Utf16LE);
    EXPECT_EQ(EncodingFormOf("ANSI").byteOrderMark, "");
}

// std::tm counts years from 1900 and months from 0, so 120 and 4 mean May 2020. tm_isdst -1 lets
// mktime decide daylight saving, so the expansion gets back the same local time.
TEST(FileNames, DateMacrosExpandInAnyCase) {
    std::tm when{};
    when.tm_year = 120;
    when.tm_mon = 4;
    when.tm_mday = 6;
    when.tm_hour = 10;
    when.tm_min = 11;
    when.tm_sec = 12;
    when.tm_isdst = -1;
    EXPECT_EQ(ExpandDateMacros("report_#YYYY#-#mm#-#dd#_#hh#.#mi#.#ss#.sql", std::mktime(&when)),
              "report_2020-05-06_10.11.12.sql");
}

// Quote characters in values and header are doubled, and a CRLF inside a value becomes one space.
// "Unicode" writes its byte order mark and then each UTF-16 unit.
TEST(CsvLines, QuotesAreDoubledAndLineBreaksReplacedInValuesAndHeader) {
    test::TTempDir dir;
    TTxtWriter writer;
    writer.SetFileName(dir.File("x.csv"));
    writer.SetEncoding("Unicode");
    writer.SetQuoteChar("\"");
    writer.SetFieldNames({"A \"x\"", "B\r\nC"});
    writer.SetHeaderLine(true);
    writer.BeforeWork();
    writer.StartRow();
    writer.SetValue(0, "a\"b\r\nc", false);
    writer.SetValue(1, "é", false);
    writer.Write();
    writer.AfterWork();
    std::string utf16 = "\xFF\xFE";
    // The header's names are escaped as the values are.
    for (const char16_t unit : std::u16string(u"\"A \"\"x\"\"\",\"B C\"\r\n\"a\"\"b c\",\"é\"\r\n")) {
        utf16 += static_cast<char>(unit & 0xFF);
        utf16 += static_cast<char>(unit >> 8);
    }
    EXPECT_EQ(test::ReadWholeFile(dir.File("x.csv")), utf16);
}

}  // namespace
}  // namespace tessaport
