/*
 * Checks the dialect helpers against exact text with no connection involved. It covers the mapping
 * between provider names, kind codes and qualified class names. Then, for the DB2 and SQLite
 * helpers, it covers name and string quoting, row limits, check statements, date functions,
 * parameter syntax, and upsert statements down to each line break.
 */
#include <gtest/gtest.h>

#include "db/db_helper.h"
#include "db/db_kinds.h"
#include "platform/error.h"

namespace tessaport {
namespace {

TEST(DBKinds, KindCodesQualifiedNamesAndProviders) {
    EXPECT_EQ(KindCode("SQLite"), "Sqlite");
    // A name that merely contains "sqlite", such as "mysqlitething", still maps to the Sqlite
    // code.
    EXPECT_EQ(KindCode("mysqlitething"), "Sqlite");
    EXPECT_EQ(KindCode("DB2"), "DB2");
    // The qualified name is "U" plus kind code and slot, a dot, then "T" plus the same parts: DB2
    // and DBHelper give UDB2DBHelper.TDB2DBHelper.
    EXPECT_EQ(QualifiedClassName("DB2", "DBHelper"), "UDB2DBHelper.TDB2DBHelper");
    EXPECT_EQ(QualifiedClassName("SQLite", "DBLogonOption"), "USqliteDBLogonOption.TSqliteDBLogonOption");
    EXPECT_EQ(ProviderName("Sqlite"), "SQLite");
    EXPECT_EQ(ProviderName("DB2"), "DB2");
}

TEST(DBHelper, QuotesNamesPerDialect) {
    const TDB2DBHelper db2;
    const TSqliteDBHelper sqlite;
    struct TCase {
        const TDBHelper& helper;
        std::string name;
        std::string quoted;
    };
    // A name can never end its quotes early: whatever it holds, the quoted
    // form reads back as exactly that name.
    const TCase cases[] = {
        {db2, "a b", "\"a b\""},
        {db2, "say\"hi", "\"say\"\"hi\""},
        {db2, "\"", "\"\"\"\""},
        {db2, "a]; drop table b; --", "\"a]; drop table b; --\""},
        {sqlite, "a b", "[a b]"},
        {sqlite, "Grüße", "[Grüße]"},
        {sqlite, "[x", "[[x]"},
        {sqlite, "say\"hi", "[say\"hi]"},
        {sqlite, "[x]", "\"[x]\""},
        {sqlite, "x]", "\"x]\""},
        {sqlite, "a]\"; drop table b; --", "\"a]\"\"; drop table b; --\""},
    };
    // SQLite brackets a name unless it holds "]". Such a name goes in double quotes with each
    // inner quote doubled. A lone "[" stays inside brackets, as in "[x" giving "[[x]".
    for (const TCase& c : cases) EXPECT_EQ(c.helper.QuoteName(c.name), c.quoted) << c.name;
    // Schema and table are trimmed, and a blank schema leaves only the quoted table, with no
    // leading dot.
    EXPECT_EQ(db2.QualifiedName("  ", " T1 "), "\"T1\"");
    EXPECT_EQ(db2.QualifiedName(" S ", "T1"), "\"S\".\"T1\"");
    EXPECT_EQ(sqlite.QuoteNameList({"a", "b c"}), "[a],[b c]");
    // Each single quote is doubled, but no enclosing quotes are added.
    EXPECT_EQ(db2.QuoteString("O'Brien's"), "O''Brien''s");
}

TEST(DBHelper, DialectSlots) {
    const TDB2DBHelper db2;
    const TSqliteDBHelper sqlite;
    EXPECT_EQ(db2.LimitRows("select * from t", 100), "select * from t fetch first 100 rows only");
    EXPECT_EQ(sqlite.LimitRows("select * from t", 5), "select * from t limit 5");
    EXPECT_EQ(db2.GetCheckSql(), "select current time from (values 1) as test");
    // SQLite has no check statement and no string-to-date function, so both slots give empty text.
    EXPECT_EQ(sqlite.GetCheckSql(), "");
    EXPECT_EQ(db2.GetStringToDateFunction(TFieldType::ftDate), "TIMESTAMP_FORMAT");
    EXPECT_EQ(sqlite.GetStringToDateFunction(TFieldType::ftDate), "");
    EXPECT_EQ(sqlite.GetParamExpression("p_a_0", ""), ":p_a_0");
    EXPECT_EQ(db2.CommitCount(), 1000);
    EXPECT_TRUE(db2.UseTransaction());
}

TEST(DBHelper, UpsertStatementsToTheCharacter) {
    const auto values = [](size_t i) { return ":p" + std::to_string(i); };
    EXPECT_EQ(TDB2DBHelper().GetUpsertSql("S", "T", values, {"id", "name"}, "id"),
              "MERGE INTO \"S\".\"T\" AS tab\r\n"
              "USING (VALUES\r\n"
              "\t(:p0,:p1)\r\n"
              ") AS merge (\"id\",\"name\")\r\n"
              "ON tab.\"id\" = merge.\"id\"\r\n"
              "WHEN MATCHED THEN\r\n"
              "\tUPDATE SET tab.\"id\"=merge.\"id\",tab.\"name\"=merge.\"name\"\r\n"
              "WHEN NOT MATCHED THEN\r\n"
              "\tINSERT (\"id\",\"name\")\r\n"
              "\tVALUES (merge.\"id\",merge.\"name\")");
    // The row of the key is updated in place: unmapped columns and other
    // rows stay.
    EXPECT_EQ(TSqliteDBHelper().GetUpsertSql("", "T", values, {"id", "name", "qty"}, "ID"),
              "INSERT INTO [T] ([id],[name],[qty])\r\nVALUES (:p0,:p1,:p2)\r\n"
              "ON CONFLICT ([id]) DO UPDATE SET [name]=excluded.[name],[qty]=excluded.[qty]");
    // With the key as the only column there is nothing to update, so the conflict clause is DO
    // NOTHING. In the case above, key "ID" matched column "id" regardless of case and was left out
    // of the SET list.
    EXPECT_EQ(TSqliteDBHelper().GetUpsertSql("", "T", values, {"id"}, "id"),
              "INSERT INTO [T] ([id])\r\nVALUES (:p0)\r\nON CONFLICT ([id]) DO NOTHING");
}

}  // namespace
}  // namespace tessaport
