// SQL script destinations in every encoding: the script is read back in its
// byte form and, where the sqlite3 shell can read it, run into a fresh SQLite
// file and compared with the source.
#include <gtest/gtest.h>

#include "e2e_env.h"
#include "platform/strings.h"
#include "platform/unicode.h"

namespace tessaport::e2e {
namespace {

// Both the target file and each back.db made by the shell get this same table, so their column
// affinities agree.
const char* const kCreate =
    "CREATE TABLE CUSTOMERS (CUSTOMER_ID INTEGER, NAME TEXT, CITY TEXT, EMAIL TEXT, CREDIT_LIMIT NUMERIC, "
    "CREATED_AT TIMESTAMP)";
// Serves as both the source and the destination column list. Its order fixes the indexes used
// below: 4 is CREDIT_LIMIT and 5 is CREATED_AT.
const std::vector<std::string> kColumns = {"CUSTOMER_ID", "NAME", "CITY", "EMAIL", "CREDIT_LIMIT", "CREATED_AT"};

// Creates the table in the target and maps each column to itself with Replace. Setting the script
// file and encoding makes the run write a script rather than load the table.
std::unique_ptr<TConvertSession> ScriptSession(TTarget& target, const std::string& script,
                                               const std::string& encoding) {
    target.Exec(kCreate);
    std::vector<TDestItemInfo> fields;
    for (const std::string& column : kColumns) fields.push_back({column, "", "", false});
    auto session = TableToTable("SALES", "CUSTOMERS", kColumns, "CUSTOMERS", fields, "Replace");
    TTableDestOptions& dest = TableDest(*session);
    dest.TableOptions.SqlFileName = script;
    dest.TableOptions.SqlEncoding = encoding;
    return session;
}

// Runs the UTF-8 script with the sqlite3 shell into a new file holding the
// table; returns the shell's exit status and output.
int RunScript(const std::string& database, const std::string& script, std::string& output) {
    std::string ignored;
    // The CREATE's exit status is ignored; if it failed, the .read that follows fails under -bail.
    test::RunProgram({"sqlite3", database, kCreate}, ignored);
    return test::RunProgram({"sqlite3", "-bail", database, ".read '" + script + "'"}, output);
}

// The source's rows as the shell shows them, fractions of seconds without
// trailing zeros.
std::vector<std::string> SourceRows(const std::string& where = "") {
    std::vector<std::string> rows;
    for (const auto& row : ReadRows(TEnv::Get().Source().GetConnection(),
                                    "select CUSTOMER_ID, NAME, CITY, EMAIL, CREDIT_LIMIT, CREATED_AT from "
                                    "SALES.CUSTOMERS " + where + " order by CUSTOMER_ID")) {
        std::string text;
        for (size_t i = 0; i < row.size(); ++i) {
            std::string value = row[i] ? *row[i] : "<null>";
            // CREDIT_LIMIT goes through std::to_string, so "1500" and "1500.0" both become
            // "1500.000000" on either side.
            if (i == 4 && row[i]) value = std::to_string(std::stod(value));
            text += (i ? "|" : "") + value;
        }
        rows.push_back(text);
    }
    return rows;
}

std::vector<std::string> ScriptRows(TDBConnection& connection) {
    std::vector<std::string> rows;
    for (const auto& row : ReadRows(connection, "select CUSTOMER_ID, NAME, CITY, EMAIL, CREDIT_LIMIT, "
                                                "typeof(CREATED_AT), CREATED_AT from CUSTOMERS order by 1")) {
        std::string text;
        for (size_t i = 0; i < row.size(); ++i) {
            // Index 5 is the typeof() of CREATED_AT; it is left out of the row text.
            if (i == 5) continue;
            std::string value = row[i] ? *row[i] : "<null>";
            if (i == 4 && row[i]) value = std::to_string(std::stod(value));
            if (i == 6 && row[i]) {
                // The time stamp keeps the source's six fraction digits.
                EXPECT_EQ(value.size(), 26u) << value;
                while (value.back() == '0') value.pop_back();
                if (value.back() == '.') value.pop_back();
            }
            text += (i ? "|" : "") + value;
        }
        rows.push_back(text);
    }
    return rows;
}

std::vector<std::string> CanonicalSourceRows() {
    std::vector<std::string> rows = SourceRows();
    for (std::string& row : rows) {
        // The layer shows fractions without trailing zeros; so do the script rows.
        const size_t dot = row.rfind('.');
        // The fraction is trimmed only when the last dot is at most six digits from the end and a
        // colon follows the last "|", so the dot belongs to the time stamp. If CREATED_AT has no
        // fraction or is NULL, the dot found is CREDIT_LIMIT's, which sits farther from the end,
        // and the row stays unchanged.
        if (dot != std::string::npos && row.size() - dot <= 7 && row.find(':', row.rfind('|')) != std::string::npos) {
            while (row.back() == '0') row.pop_back();
            if (row.back() == '.') row.pop_back();
        }
    }
    return rows;
}

// Pairs an encoding name as the session takes it with the byte-order mark the script must start
// with and the byte form of its body.
struct TEncodingCase {
    const char* encoding;
    std::string byteOrderMark;
    const char* form;  // "utf-8", "utf-16le" or "utf-16be"
};

// The script's text after its byte-order mark, as UTF-8.
std::string ScriptText(const std::string& bytes, const TEncodingCase& encoding) {
    // The bytes must begin with exactly the expected mark; an empty mark asks for none.
    EXPECT_EQ(bytes.substr(0, encoding.byteOrderMark.size()), encoding.byteOrderMark);
    const std::string body = bytes.substr(encoding.byteOrderMark.size());
    if (std::string(encoding.form) == "utf-8") return body;
    // A UTF-16 body must have an even length. The loop stops before a trailing odd byte.
    EXPECT_EQ(body.size() % 2, 0u);
    std::u16string wide;
    const bool little = std::string(encoding.form) == "utf-16le";
    for (size_t i = 0; i + 1 < body.size(); i += 2) {
        const auto a = static_cast<unsigned char>(body[i]);
        const auto b = static_cast<unsigned char>(body[i + 1]);
        // Each pair of bytes forms one UTF-16 unit: bytes 0x41 0x00 give 'A' in little endian, and
        // bytes 0x00 0x41 give 'A' in big endian.
        wide += static_cast<char16_t>(little ? a | (b << 8) : (a << 8) | b);
    }
    return Utf16ToUtf8(wide);
}

class ScriptEncodings : public testing::TestWithParam<TEncodingCase> {};

TEST_P(ScriptEncodings, ScriptHoldsEveryRowAndRunsBackIntoSqlite) {
    const TEncodingCase& encoding = GetParam();
    TTarget target;
    const std::string script = target.Path("out.sql");
    auto session = ScriptSession(target, script, encoding.encoding);
    const TRunResult run = RunSession(*session, target.Path("script.log"));
    EXPECT_TRUE(run.allSucceeded) << Join(run.log, "\n");
    EXPECT_TRUE(HasLine(run.log, "To File: " + script)) << Join(run.log, "\n");
    // SALES.CUSTOMERS holds six rows.
    EXPECT_TRUE(HasLine(run.log, "Total Convert Records: 6"));
    // Nothing reached the database.
    EXPECT_EQ(Scalar(target.Connection(), "select count(*) from CUSTOMERS"), "0");

    const std::string text = ScriptText(test::ReadWholeFile(script), encoding);
    // A delete for Replace, then one insert per row.
    EXPECT_TRUE(StartsWithText(text, "delete from [CUSTOMERS];\r\n")) << text;
    size_t inserts = 0;
    // Each search resumes one character past the last match, so every insert is counted once.
    for (size_t at = text.find("insert into"); at != std::string::npos; at = text.find("insert into", at + 1)) ++inserts;
    EXPECT_EQ(inserts, 6u) << text;
    // Japanese text must survive every encoding, and the apostrophe in O'Brien must be doubled.
    EXPECT_NE(text.find("'東京商事'"), std::string::npos) << text;
    EXPECT_NE(text.find("'O''Brien & Sons'"), std::string::npos) << text;

    // Run back with the shell (the UTF-16 forms as their UTF-8 text).
    std::string runnable = script;
    // The shell is given UTF-8, so the UTF-16 scripts are rewritten from their decoded text first.
    if (std::string(encoding.form) != "utf-8") {
        runnable = target.Path("as_utf8.sql");
        test::WriteWholeFile(runnable, text);
    }
    std::string output;
    ASSERT_EQ(RunScript(target.Path("back.db"), runnable, output), 0) << output;
    auto back = CreateConnection("SQLite");
    back->SetDatabase(target.Path("back.db"));
    back->Connect();
    EXPECT_EQ(ScriptRows(*back), CanonicalSourceRows());
}

// "ANSI" and an empty encoding are both expected to give plain UTF-8 with no mark.
INSTANTIATE_TEST_SUITE_P(All, ScriptEncodings,
                         testing::Values(TEncodingCase{"ANSI", "", "utf-8"}, TEncodingCase{"UTF-8", "", "utf-8"},
                                         TEncodingCase{"UTF-8 + BOM", "\xEF\xBB\xBF", "utf-8"},
                                         TEncodingCase{"Unicode", "\xFF\xFE", "utf-16le"},
                                         TEncodingCase{"Unicode Big Endian", "\xFE\xFF", "utf-16be"},
                                         TEncodingCase{"", "", "utf-8"}),
                         [](const testing::TestParamInfo<TEncodingCase>& param) {
                             // Test names may hold only letters and digits, so "UTF-8 + BOM"
                             // becomes UTF8BOM, "Unicode Big Endian" becomes UnicodeBigEndian, and
                             // the empty name becomes Empty.
                             std::string name = param.param.encoding;
                             if (name.empty()) return std::string("Empty");
                             std::string out;
                             for (char c : name)
                                 if (std::isalnum(static_cast<unsigned char>(c))) out += c;
                             return out;
                         });

// A run stopped after its third row keeps those rows in the script.
TEST(Script, StoppedRunKeepsEveryCompletedRow) {
    TTarget target;
    const std::string script = target.Path("stopped.sql");
    auto session = ScriptSession(target, script, "UTF-8");
    // The callback runs during the conversion loop. Stopping when LoopCount reads 2 must leave
    // three converted records.
    const TRunResult run = RunSession(*session, target.Path("stop.log"), [](TConvertSessionExecutor& executor) {
        if (executor.Converter().LoopCount() == 2) executor.Stop();  // after the third row
    });
    EXPECT_FALSE(run.allSucceeded);
    EXPECT_EQ(run.totalRecords, 3);
    EXPECT_TRUE(HasLine(run.log, "Stopped"));
    std::string output;
    // The rows written before the stop must form a script the shell runs without error.
    ASSERT_EQ(RunScript(target.Path("back.db"), script, output), 0) << output;
    auto back = CreateConnection("SQLite");
    back->SetDatabase(target.Path("back.db"));
    back->Connect();
    std::vector<std::string> expected = CanonicalSourceRows();
    // Only the first three source rows, in CUSTOMER_ID order, are expected back.
    expected.resize(3);
    EXPECT_EQ(ScriptRows(*back), expected);
}

// A session loaded into the database and the same session written as a
// script and run with the sqlite3 shell on the same empty tables give the
// same tables, value for value and type for type, for SAMPLE's tables of
// every column type, in UTF-8 and in UTF-16.
TEST(Script, RunBackGivesTheTablesOfTheDatabaseLoad) {
    // One table per column type in SAMPLE, including "Order Items", whose name has a blank.
    const std::vector<std::pair<std::string, std::vector<std::string>>> tables = {
        {"DB2INST1", {"ALLTYPES", "DATE_TEXTS"}},
        {"SALES", {"CUSTOMERS", "PRODUCTS", "ORDER_LINES", "Order Items"}},
        {"HR", {"DEPARTMENTS", "EMPLOYEES"}},
    };
    for (const TEncodingCase& encoding : {TEncodingCase{"UTF-8", "", "utf-8"},
                                          TEncodingCase{"Unicode", "\xFF\xFE", "utf-16le"}}) {
        SCOPED_TRACE(encoding.encoding);
        TTarget target;
        std::vector<std::pair<std::string, std::string>> items;  // source, destination
        for (const auto& [schema, names] : tables) {
            // "Struct Only" creates the empty new tables and records each source-to-destination
            // name pair.
            auto structOnly = TablesToNewTables(schema, names, "Struct Only");
            const TRunResult run = RunSession(*structOnly, target.Path("struct.log"));
            ASSERT_TRUE(run.allSucceeded) << Join(run.log, "\n");
            for (const TItemMapItem& item : NToNMap(*structOnly).Items)
                items.emplace_back(schema + "." + item.SourceName, item.DestName);
        }
        std::string schema;
        // The target's schema, without SQLite's internal tables, is replayed into back.db, so the
        // load and the script fill identical empty tables.
        ASSERT_EQ(test::RunProgram({"sqlite3", target.File(), ".schema --nosys"}, schema), 0) << schema;
        const std::string back = target.Path("back.db");
        std::string output;
        ASSERT_EQ(test::RunProgram({"sqlite3", back, schema}, output), 0) << output;

        for (const auto& [source, dest] : items) {
            SCOPED_TRACE(source);
            const size_t dot = source.find('.');
            // This first session only previews the source to learn its column names. The
            // TableToTable session then replaces it.
            auto session = NewSession("TableToTable");
            TTableSourceOptions& from = TableSource(*session);
            from.SetSchema(source.substr(0, dot));
            from.SetItemName(source.substr(dot + 1));
            from.LoadPreview();
            std::vector<TDestItemInfo> fields;
            for (const std::string& column : from.ColumnNames) fields.push_back({column, "", "", false});
            session = TableToTable(source.substr(0, dot), source.substr(dot + 1), from.ColumnNames, dest, fields,
                                   "Append");
            // The load fills the target, and the same session is then written as a script with
            // Append, so both hold the same rows.
            const TRunResult load = RunSession(*session, target.Path("load.log"));
            EXPECT_TRUE(load.allSucceeded) << Join(load.log, "\n");

            const std::string script = target.Path("table.sql");
            TableDest(*session).TableOptions.SqlFileName = script;
            TableDest(*session).TableOptions.SqlEncoding = encoding.encoding;
            const TRunResult written = RunSession(*session, target.Path("script.log"));
            EXPECT_TRUE(written.allSucceeded) << Join(written.log, "\n");
            // The script must hold as many records as the load stored.
            EXPECT_EQ(written.totalRecords, load.totalRecords);
            const std::string runnable = target.Path("table_utf8.sql");
            // Every script, UTF-8 included, passes through ScriptText, which checks and drops the
            // mark before the shell reads it.
            test::WriteWholeFile(runnable, ScriptText(test::ReadWholeFile(script), encoding));
            ASSERT_EQ(test::RunProgram({"sqlite3", "-bail", back, ".read '" + runnable + "'"}, output), 0) << output;
            const std::string loaded = QuotedRows(target.File(), dest);
            // An empty result would make the comparison below pass without checking any value.
            EXPECT_FALSE(loaded.empty());
            EXPECT_EQ(QuotedRows(back, dest), loaded);
        }
    }
}

}  // namespace
}  // namespace tessaport::e2e
