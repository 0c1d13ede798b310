// Values that must reach the target unchanged: the bytes of every binary DB2
// type (BINARY, VARBINARY, CHAR/VARCHAR/LONG VARCHAR FOR BIT DATA, BLOB) and
// texts with line breaks and quotes, loaded into SQLite and written as
// scripts in every encoding that the sqlite3 shell runs back.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "e2e_env.h"
#include "platform/strings.h"

namespace tessaport::e2e {
namespace {

const char* const kSourceTables =
    "create table BIN.BYTES (ID INTEGER NOT NULL, C_BINARY BINARY(16), C_CHARBIT CHAR(16) FOR BIT DATA, "
    "C_VARBINARY VARBINARY(32672), C_VARCHARBIT VARCHAR(32672) FOR BIT DATA, "
    "C_LONGBIT LONG VARCHAR FOR BIT DATA, C_BLOB BLOB(2M), PRIMARY KEY (ID));\n"
    "create table BIN.TEXTS (ID INTEGER NOT NULL, T VARCHAR(100), PRIMARY KEY (ID));\n";

const std::vector<std::string> kByteColumns = {"ID",           "C_BINARY", "C_CHARBIT", "C_VARBINARY",
                                               "C_VARCHARBIT", "C_LONGBIT", "C_BLOB"};

// The most bytes each column holds in DB2.
constexpr size_t kVarMax = 32672;
constexpr size_t kLongMax = 32700;

// size bytes that hold 0x00 (the first, and every 256th after it).
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7) & 0xFF);
    return bytes;
}

struct TBytesRow {
    int id;
    TValue fixed;  // the two 16-byte columns
    std::optional<size_t> size;  // the varying columns, each up to its maximum
};

TValue Sized(const std::optional<size_t>& size, size_t most) {
    return size ? TValue(Pattern(std::min(*size, most))) : TValue();
}

const std::vector<TBytesRow>& BytesRows() {
    static const std::vector<TBytesRow> rows = {
        {1, Pattern(16), 0},
        {2, std::string(16, ' '), 1},  // sixteen blanks once arrived as the REAL 2.02e+31
        {3, std::string("1234567890123456"), 65535},
        {4, std::string(16, '\0'), 65536},
        {5, std::string("\x01\x00\xFF\r\n'\"x\x00\x00zz\x80\x7F\x00\x01", 16), 1000001},
        {6, TValue(), std::nullopt},
    };
    return rows;
}

// The rows as the target must hold them: the same bytes in every column.
TTable ExpectedBytes() {
    TTable table;
    for (const TBytesRow& row : BytesRows()) {
        table.push_back({std::to_string(row.id), row.fixed, row.fixed, Sized(row.size, kVarMax),
                         Sized(row.size, kVarMax), Sized(row.size, kLongMax), Sized(row.size, SIZE_MAX)});
    }
    return table;
}

const std::vector<std::string>& Texts() {
    static const std::vector<std::string> texts = {
        "a\r\nb",  "\r",        "line\n", "x\r",          "O'Brien & Sons", "Gr\xC3\xBC\xC3\x9F" "e \xE6\x9D\xB1 \xF0\x9F\x98\x80",
        "tab\there", "-- ; /*", "\r\n\r\n", "'||char(13)||'", "",
    };
    return texts;
}

// Inserts the rows through the stand-in library with parameters.
void FillSource(TDBConnection& db2) {
    auto insert = db2.CreateStatement();
    insert->SetSql("insert into BIN.BYTES values (:ID, :B, :C, :VB, :VC, :LB, :BL)");
    for (const auto& row : ExpectedBytes()) {
        insert->SetInt64(0, std::stoll(*row[0]));
        for (int i = 1; i < 7; ++i) {
            if (row[static_cast<size_t>(i)]) insert->SetBlob(i, *row[static_cast<size_t>(i)]);
            else insert->SetNull(i, TFieldType::ftBlob);
        }
        insert->Execute();
    }
    auto text = db2.CreateStatement();
    text->SetSql("insert into BIN.TEXTS values (:ID, :T)");
    for (size_t i = 0; i < Texts().size(); ++i) {
        text->SetInt64(0, static_cast<int64_t>(i + 1));
        text->SetText(1, Texts()[i]);
        text->Execute();
    }
}

class BytesAndTexts : public testing::Test {
protected:
    static void SetUpTestSuite() {
        source_ = new TPrivateSource("VALUESDB", 1, kSourceTables);
        FillSource(source_->Connection());
    }
    static void TearDownTestSuite() {
        delete source_;
        source_ = nullptr;
    }

    // Tables To Tables into new tables of the source's names.
    TRunResult LoadNew(const std::vector<std::string>& tables, const std::string& loadType) {
        auto session = TablesToNewTables("BIN", tables, loadType);
        return RunSession(*session, target_.Path("load.log"));
    }

    static TPrivateSource* source_;
    TTarget target_;
};

TPrivateSource* BytesAndTexts::source_ = nullptr;

// The rows of a target table, bytes as they are, in key order.
TTable TargetRows(TDBConnection& connection, const std::string& table, const std::vector<std::string>& columns) {
    return ReadRows(connection, "select " + Join(columns, ", ") + " from " + table + " order by ID");
}

std::string Describe(const TTable& rows) {
    std::string out;
    for (const auto& row : rows) {
        for (const TValue& value : row)
            out += value ? (value->size() <= 20 ? "'" + *value + "'" : std::to_string(value->size()) + " bytes") : "NULL";
        out += "\n";
    }
    return out;
}

// Into a table the run creates, and into a table of the user's with BINARY,
// VARBINARY and BLOB columns: every value keeps its bytes and is a BLOB.
TEST_F(BytesAndTexts, BytesOfEveryBinaryTypeArriveAsTheSameBytes) {
    struct TCase {
        const char* name;
        const char* createTarget;  // empty: the run creates the table
    };
    const TCase cases[] = {
        {"new table", ""},
        {"existing table", "create table BYTES (ID integer primary key, C_BINARY binary(16), C_CHARBIT binary(16), "
                           "C_VARBINARY varbinary(32672), C_VARCHARBIT varbinary(32672), C_LONGBIT blob, C_BLOB blob)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTarget target;
        TRunResult run;
        if (*c.createTarget == '\0') {
            auto session = TablesToNewTables("BIN", {"BYTES"}, "Append");
            run = RunSession(*session, target.Path("bytes.log"));
        } else {
            target.Exec(c.createTarget);
            std::vector<TDestItemInfo> fields;
            for (const std::string& column : kByteColumns) fields.push_back({column, "", "", false});
            auto session = TableToTable("BIN", "BYTES", kByteColumns, "BYTES", fields, "Append");
            run = RunSession(*session, target.Path("bytes.log"));
        }
        EXPECT_TRUE(run.allSucceeded) << Join(run.log, "\n");
        EXPECT_EQ(run.totalRecords, static_cast<int64_t>(BytesRows().size()));
        const TTable rows = TargetRows(target.Connection(), "BYTES", kByteColumns);
        EXPECT_TRUE(rows == ExpectedBytes()) << Describe(rows);
        for (const std::string& column : kByteColumns) {
            if (column == "ID") continue;
            EXPECT_EQ(Scalar(target.Connection(), "select group_concat(distinct typeof(" + column + ")) from BYTES"),
                      "blob,null")
                << column;
        }
    }
}

// Line breaks, quotes and non-ASCII letters reach the table as they were.
TEST_F(BytesAndTexts, TextsArriveAsTheyWere) {
    const TRunResult run = LoadNew({"TEXTS"}, "Append");
    EXPECT_TRUE(run.allSucceeded) << Join(run.log, "\n");
    const TTable rows = TargetRows(target_.Connection(), "TEXTS", {"T"});
    ASSERT_EQ(rows.size(), Texts().size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i][0].value_or("<null>"), Texts()[i]) << i;
}

struct TScriptEncoding {
    const char* name;
    std::string byteOrderMark;
    const char* iconvFrom;  // empty: the shell reads the file as it is
};

// A script in each encoding, run with the sqlite3 shell (the UTF-16 forms
// converted with iconv first) into empty tables, gives the tables that the
// database load gives, value for value and type for type.
TEST_F(BytesAndTexts, ScriptsInEveryEncodingRunBackToTheTablesOfTheDatabaseLoad) {
    ASSERT_TRUE(LoadNew({"BYTES", "TEXTS"}, "Append").allSucceeded);
    std::string schema;
    ASSERT_EQ(test::RunProgram({"sqlite3", target_.File(), ".schema --nosys"}, schema), 0) << schema;
    const std::vector<std::pair<std::string, std::vector<std::string>>> tables = {
        {"BYTES", kByteColumns}, {"TEXTS", {"ID", "T"}}};
    std::map<std::string, std::string> loaded;
    for (const auto& [table, columns] : tables) loaded[table] = QuotedRows(target_.File(), table);

    const TScriptEncoding encodings[] = {
        {"", "", ""},
        {"ANSI", "", ""},
        {"UTF-8", "", ""},
        {"UTF-8 + BOM", "\xEF\xBB\xBF", ""},
        {"Unicode", "\xFF\xFE", "UTF-16"},
        {"Unicode Big Endian", "\xFE\xFF", "UTF-16"},
    };
    int n = 0;
    for (const TScriptEncoding& encoding : encodings) {
        SCOPED_TRACE(std::string("encoding '") + encoding.name + "'");
        const std::string back = target_.Path("back" + std::to_string(++n) + ".db");
        std::string output;
        ASSERT_EQ(test::RunProgram({"sqlite3", back, schema}, output), 0) << output;
        for (const auto& [table, columns] : tables) {
            SCOPED_TRACE(table);
            std::vector<TDestItemInfo> fields;
            for (const std::string& column : columns) fields.push_back({column, "", "", false});
            auto session = TableToTable("BIN", table, columns, table, fields, "Append");
            const std::string script = target_.Path(table + std::to_string(n) + ".sql");
            TableDest(*session).TableOptions.SqlFileName = script;
            TableDest(*session).TableOptions.SqlEncoding = encoding.name;
            const TRunResult written = RunSession(*session, target_.Path("script.log"));
            EXPECT_TRUE(written.allSucceeded) << Join(written.log, "\n");

            const std::string bytes = test::ReadWholeFile(script);
            EXPECT_EQ(bytes.substr(0, encoding.byteOrderMark.size()), encoding.byteOrderMark);
            std::string runnable = script;
            if (*encoding.iconvFrom != '\0') {
                std::string utf8;
                ASSERT_EQ(test::RunProgram({"sh", "-c", std::string("iconv -f ") + encoding.iconvFrom +
                                                             " -t UTF-8 '" + script + "' > '" + script + ".utf8'"},
                                           utf8),
                          0)
                    << utf8;
                runnable = script + ".utf8";
            }
            ASSERT_EQ(test::RunProgram({"sqlite3", "-bail", back, ".read '" + runnable + "'"}, output), 0) << output;
            EXPECT_EQ(QuotedRows(back, table), loaded[table]);
        }
    }
}

}  // namespace
}  // namespace tessaport::e2e
