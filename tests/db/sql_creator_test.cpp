#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <random>

#include "log/log.h"
#include "convert/date_format_parser_classes.h"
#include "db/access/db_access.h"
#include "db/sql_creator.h"
#include "db/sql_executor.h"
#include "db/table_creator.h"
#include "platform/error.h"
#include "support/db2_standin_fixture.h"
#include "support/temp_dir.h"
#include "support/error_of.h"

namespace tessaport {
namespace {

using test::ErrorOf;

// Fixture holding one destination description and a creator pointed at it; tests edit table_
// between calls instead of building new creators.
class SqlCreator : public testing::Test {
protected:
    // Runs before every test, so the date-format parser classes are registered before any test
    // sets a DateFormats entry.
    void SetUp() override { RegisterDateFormatParserClasses(); }

    // A destination description of the kind with the given columns.
    void Describe(const std::string& kind, const std::vector<std::string>& columns,
                  std::map<std::string, TFieldType, TTextLess> kinds = {}) {
        // Clearing first lets a test call Describe a second time and start over, without keeping
        // the earlier key field, load type, formats or lists.
        table_.Clear();
        table_.SetDBType(kind);
        // Only DB2 gets a schema, which is why the DB2 texts read "S"."T" while the Sqlite ones
        // read a bare [T].
        table_.Schema = kind == "DB2" ? "S" : "";
        table_.TableName = "T";
        table_.FieldNames = columns;
        table_.FieldKinds = std::move(kinds);
        // The creator is given the address of table_, and the tests expect later edits to table_,
        // such as LoadType or KeyField, to show up in the next GetSql without another
        // SetTableStruct.
        creator_.SetTableStruct(&table_);
    }

    // Declared before creator_, so it is destroyed after the creator that points at it.
    TTableStruct table_;
    // The argument is the machine's decimal separator; NumbersOfADecimalCommaMachine builds a
    // creator with ',' instead.
    TSqlCreator creator_{'.'};
};

// Parameter names are "p_", the column with its unusual characters turned to underscores, and
// "_0"; a clash gets "_1" appended. So the second "a b" becomes p_a_b_0_1_1, because p_a_b_0 and
// p_a_b_0_1 are both taken. Long names are cut so that p_ plus 26 c's plus _0 is 30 characters.
TEST_F(SqlCreator, ParameterNames) {
    Describe("Sqlite", {"a b", "a_b", "x/y", "Unit Price ($)", std::string(40, 'c'), std::string(40, 'c'),
                        std::string(40, 'c'), "a b"});
    creator_.Prepare();
    EXPECT_EQ(creator_.ParamNames(),
              (std::vector<std::string>{"p_a_b_0", "p_a_b_0_1", "p_x_0", "p_Unit_Price_____0",
                                        "p_" + std::string(26, 'c') + "_0", "p_" + std::string(24, 'c') + "_1",
                                        "p_" + std::string(24, 'c') + "_2", "p_a_b_0_1_1"}));
    // Each case pairs a taken name with the one NextUniqueName must return under a 30-character
    // limit. Short names get "_1" appended, while names near the limit have their tail replaced:
    // 26 n's plus "_9" becomes 26 n's plus "_10".
    const struct {
        std::string name;
        std::string next;
    } cases[] = {
        {"p_a_0", "p_a_0_1"},
        {"p_a_0_1", "p_a_0_1_1"},
        {std::string(26, 'n') + "ab_0", std::string(26, 'n') + "_1"},
        {std::string(26, 'n') + "_9", std::string(26, 'n') + "_10"},
        {std::string(26, 'n') + "_x", std::string(26, 'n') + "_1"},
    };
    for (const auto& c : cases) EXPECT_EQ(TSqlCreator::NextUniqueName(c.name, 30, 4), c.next) << c.name;
}

// Statement texts for each load type, first on Sqlite with bracket quoting and then on DB2 with
// double quotes.
TEST_F(SqlCreator, StatementTexts) {
    Describe("Sqlite", {"id", "name"});
    table_.KeyField = "ID";
    // Any load type other than update or upsert, even an unknown one, yields the plain insert.
    for (const char* load : {"Append", "Replace", "whatever"}) {
        table_.LoadType = load;
        EXPECT_EQ(creator_.GetSql(), "insert into [T] ([id],[name]) \r\n  values (:p_id_0,:p_name_0) ") << load;
    }
    // Upper case still selects the update, so the load type is matched without regard to case.
    table_.LoadType = "UPDATE";
    EXPECT_EQ(creator_.GetSql(), "update [T] set [name]=:p_name_0\r\nwhere [id]=:p_id_0 ");
    table_.LoadType = "Upsert";
    // A key without a unique constraint: update, then insert what was not found.
    EXPECT_EQ(creator_.GetSql(), "update [T] set [name]=:p_name_0\r\nwhere [id]=:p_id_0 ");
    // With no unique constraint on the key, GetSql gives only the update. The caller must then
    // insert the rows it did not find, and ScriptSql joins both, guarding the insert with not
    // exists.
    EXPECT_TRUE(creator_.InsertsWhenNothingUpdated());
    EXPECT_EQ(creator_.ScriptSql(),
              "update [T] set [name]=:p_name_0\r\nwhere [id]=:p_id_0 ;\r\n"
              "insert into [T] ([id],[name]) \r\n  select :p_id_0,:p_name_0\r\n"
              "  where not exists (select 1 from [T] where [id]=:p_id_0) ");
    // "Id" matches key "ID" and column "id" despite case, so the key is unique and the single ON
    // CONFLICT statement is used instead of update-then-insert.
    table_.UniqueFields = {"name", "Id"};
    const char* const onConflict =
        "INSERT INTO [T] ([id],[name])\r\nVALUES (:p_id_0,:p_name_0)\r\nON CONFLICT ([id]) DO UPDATE SET [name]=excluded.[name]";
    EXPECT_EQ(creator_.GetSql(), onConflict);
    EXPECT_FALSE(creator_.InsertsWhenNothingUpdated());
    EXPECT_EQ(creator_.ScriptSql(), onConflict);
    // A key outside the columns fails, and the message lists the columns in use.
    table_.KeyField = "code";
    EXPECT_EQ(ErrorOf([&] { creator_.GetSql(); }),
              "TSqlCreator.UpsertSql: the key field \"code\" is not among the columns in use (id, name)");
    table_.KeyField = "ID";
    EXPECT_EQ(creator_.DeleteSql(), "delete from [T]");

    // DB2 with field kinds: a date column with a format is wrapped in TIMESTAMP_FORMAT with the
    // format upper-cased, and the upsert becomes a MERGE on the key.
    Describe("DB2", {"id", "name", "born"}, {{"id", TFieldType::ftInteger}, {"name", TFieldType::ftString},
                                              {"born", TFieldType::ftDate}});
    table_.DateFormats.Set("born", "yyyy-mm-dd");
    table_.KeyField = "id";
    table_.LoadType = "Upsert";
    EXPECT_EQ(creator_.GetSql(),
              "MERGE INTO \"S\".\"T\" AS tab\r\n"
              "USING (VALUES\r\n"
              "\t(:p_id_0,:p_name_0,TIMESTAMP_FORMAT(:p_born_0,'YYYY-MM-DD'))\r\n"
              ") AS merge (\"id\",\"name\",\"born\")\r\n"
              "ON tab.\"id\" = merge.\"id\"\r\n"
              "WHEN MATCHED THEN\r\n"
              "\tUPDATE SET tab.\"id\"=merge.\"id\",tab.\"name\"=merge.\"name\",tab.\"born\"=merge.\"born\"\r\n"
              "WHEN NOT MATCHED THEN\r\n"
              "\tINSERT (\"id\",\"name\",\"born\")\r\n"
              "\tVALUES (merge.\"id\",merge.\"name\",merge.\"born\")");
    EXPECT_EQ(creator_.DeleteSql(), "delete from \"S\".\"T\"");
    // "Auto Detect" is not a fixed format, so the date column goes back to being a plain
    // parameter.
    table_.DateFormats.Set("born", "Auto Detect");
    table_.LoadType = "Append";
    EXPECT_EQ(creator_.GetSql(), "insert into \"S\".\"T\" (\"id\",\"name\",\"born\") \r\n  values (:p_id_0,:p_name_0,:p_born_0) ");
}

// The update needs its key among the columns; an empty key must fail too, and only the fact that
// some error is raised is checked.
TEST_F(SqlCreator, UpdateKeyMustBeAColumnInUse) {
    Describe("Sqlite", {"id", "name"});
    table_.LoadType = "Update";
    table_.KeyField = "code";
    EXPECT_EQ(ErrorOf([&] { creator_.GetSql(); }),
              "TSqlCreator.UpdateSql: the key field \"code\" is not among the columns in use (id, name)");
    table_.KeyField = "";
    EXPECT_NE(ErrorOf([&] { creator_.GetSql(); }), "(no error)");
}

// Field kinds decide the class: ftTimeStamp is a date, ftBCD a number and ftMemo a blob. ftString
// and ftFMTBcd land in none of these lists.
TEST_F(SqlCreator, ClassificationByKindsOrByLists) {
    Describe("Sqlite", {"d", "n", "b", "s", "f"},
             {{"d", TFieldType::ftTimeStamp}, {"n", TFieldType::ftBCD}, {"b", TFieldType::ftMemo},
              {"s", TFieldType::ftString}, {"f", TFieldType::ftFMTBcd}});
    creator_.Prepare();
    EXPECT_EQ(creator_.DateFields(), std::vector<std::string>{"d"});
    EXPECT_EQ(creator_.NumberFields(), std::vector<std::string>{"n"});
    EXPECT_EQ(creator_.BlobFields(), std::vector<std::string>{"b"});
    EXPECT_TRUE(creator_.HasBlobFields());

    // Without kinds, a DateFormats entry marks a date column and the NumberFields list marks a
    // number column.
    Describe("Sqlite", {"d", "n", "m"});
    table_.DateFormats.Set("d", "yyyy-mm-dd");
    table_.NumberFields = {"n"};
    creator_.Prepare();
    EXPECT_EQ(creator_.DateFields(), std::vector<std::string>{"d"});
    EXPECT_EQ(creator_.NumberFields(), std::vector<std::string>{"n"});
    EXPECT_FALSE(creator_.HasBlobFields());
    // Once kinds are set they decide alone: "m" as ftFloat is the only number, "n" from the list
    // is dropped, "d" becomes a string, and the empty name matches no column.
    creator_.SetFieldKinds({{"m", TFieldType::ftFloat}, {"d", TFieldType::ftString}, {"", TFieldType::ftInteger}});
    creator_.Prepare();
    EXPECT_EQ(creator_.NumberFields(), std::vector<std::string>{"m"});
}

TEST_F(SqlCreator, NullDatesAndMarkers) {
    // Empty text, lower-case null markers and all-zero dates that carry a time count as null
    // dates.
    for (const char* empty : {"", "null", "N/A", "n/a", "0000-00-00 00:00:00.0", "00-00-0000", "0/0/0 0:0:0.0"})
        EXPECT_TRUE(TSqlCreator::IsNullDate(empty)) << empty;
    // Real dates are values, the first days of old calendars included.
    for (const char* date : {"NULL", "0000-00-00", "1900-01-02", " 1900-01-01", "1899-12-30", "1899-12-30 00:00:00",
                             "1900-01-01", "1900-01-01 00:00:00"})
        EXPECT_FALSE(TSqlCreator::IsNullDate(date)) << date;
    // The marker is keyed by column without regard to case and matched without case, but exactly
    // otherwise: a trailing space or another column does not match.
    Describe("Sqlite", {"a"});
    table_.NullMarkers.Set("A", "none");
    EXPECT_TRUE(creator_.IsNullMarker("a", "NONE"));
    EXPECT_FALSE(creator_.IsNullMarker("a", "nonE "));
    EXPECT_FALSE(creator_.IsNullMarker("b", "none"));
}

// Numbers keep every digit: whole numbers as integers, others as a double
// when its shortest text has the same digits, else as their text. The
// column's notation is taken from its first value.
TEST_F(SqlCreator, ReadNumberKeepsEveryDigit) {
    using TKind = TSqlCreator::TNumberValue::TKind;
    // A float column, so ReadNumber reads column 0 as a number.
    Describe("Sqlite", {"n"}, {{"n", TFieldType::ftFloat}});
    creator_.Prepare();
    // Each case is a text, the kind ReadNumber must give, and for Text kinds the exact text kept.
    const struct {
        const char* text;
        TKind kind;
        const char* kept;  // the text of a Text number
    } cases[] = {
        {"12.5", TKind::Float, ""},
        {"0.1", TKind::Float, ""},
        {"12345678901234.5", TKind::Float, ""},        // 15 digits
        {"1234567890123456.5", TKind::Float, ""},      // 17 digits, all held
        {"0.30000000000000004", TKind::Float, ""},     // 17 digits, all held
        {"0.3000000000000000444", TKind::Text, "0.3000000000000000444"},
        {"4.9e-324", TKind::Text, "4.9e-324"},         // below the normal range: written 5e-324
        {"5e-324", TKind::Float, ""},
        {"1e-320", TKind::Float, ""},
        {"1e300", TKind::Float, ""},
        {"-0.0", TKind::Float, ""},
        {"123", TKind::Integer, ""},
        {" 7 ", TKind::Integer, ""},
        {"(7)", TKind::Integer, ""},
        {"1,234.5", TKind::Float, ""},
        {"'12'", TKind::Integer, ""},
        {"N/A", TKind::Null, ""},
    };
    for (const auto& c : cases) {
        const TSqlCreator::TNumberValue& number = creator_.ReadNumber(0, c.text, false);
        EXPECT_EQ(number.kind, c.kind) << c.text;
        if (c.kind == TKind::Text) {
            EXPECT_EQ(number.text, c.kept) << c.text;
        }
    }
    // The thousands comma is dropped and the quotes around '12' are stripped before reading.
    EXPECT_EQ(creator_.ReadNumber(0, "1,234.5", false).real, 1234.5);
    EXPECT_EQ(creator_.ReadNumber(0, "'12'", false).integer, 12);
    // Unreadable text fails with the value, the column name and the column's notation in the
    // message.
    EXPECT_EQ(ErrorOf([&] { creator_.ReadNumber(0, "12x", false); }),
              "'12x' is not a valid floating point value (column n, notation nfNormal)");
}

// Plain decimals read by the short way give the very integer or double
// from_chars gives, bit for bit, on both sides of its limits (18 significant
// digits for a whole number; 15, and 22 after the point, for a fraction);
// the failure text is the whole value as written.
TEST_F(SqlCreator, ReadNumberFractionsMatchFromChars) {
    using TKind = TSqlCreator::TNumberValue::TKind;
    Describe("Sqlite", {"n"}, {{"n", TFieldType::ftFloat}});
    creator_.Prepare();
    // Read once so the column's notation is fixed before the checks, as it is taken from the first
    // value.
    creator_.ReadNumber(0, "1.5", false);  // the column's notation
    std::vector<std::string> texts = {".5", "5.", "-.5", "+.5", "-0.000", "0.0000000000000000000001",
                                      "0.00000000000000000000001", "99999999999999.9", "999999999999999.9",
                                      "000000000000000000012.25", "9007199254740993.0", "0.1", "-123456789.012345"};
    // A fixed seed keeps the 20000 random texts the same on every run.
    std::mt19937_64 random(20261213);
    for (int i = 0; i < 20000; ++i) {
        // Random sign, up to 11 whole digits and up to 25 fraction digits, always with a point,
        // which crosses the 15-digit and 22-after-the-point limits.
        std::string text = std::array<const char*, 3>{"", "-", "+"}[random() % 3];
        const size_t whole = random() % 12;
        const size_t fraction = random() % 26;
        for (size_t d = 0; d < whole; ++d) text += static_cast<char>('0' + random() % 10);
        text += '.';
        for (size_t d = 0; d < fraction; ++d) text += static_cast<char>('0' + random() % 10);
        // A bare ".", "-." or "+." has no digits, so it is skipped.
        if (whole + fraction > 0) texts.push_back(text);
    }
    // Whole numbers on both sides of 18 significant digits and of the
    // 64-bit range.
    std::vector<std::string> wholes = {"0", "-0", "+7", "007", "9223372036854775807", "-9223372036854775808",
                                       "9223372036854775808", "999999999999999999", "1000000000000000000",
                                       "000000000000000000000042"};
    for (int i = 0; i < 5000; ++i) {
        std::string text = std::array<const char*, 3>{"", "-", "+"}[random() % 3];
        // Lengths of 1 to 21 digits straddle 18 significant digits and the 19 digits of int64.
        const size_t length = 1 + random() % 21;
        for (size_t d = 0; d < length; ++d) text += static_cast<char>('0' + random() % 10);
        wholes.push_back(text);
    }
    for (const std::string& text : wholes) {
        // from_chars takes no leading '+', so it is stripped from the reference text only;
        // ReadNumber gets the text as written.
        const std::string_view plain = text.front() == '+' ? std::string_view(text).substr(1) : std::string_view(text);
        int64_t expected = 0;
        const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), expected);
        const TSqlCreator::TNumberValue& number = creator_.ReadNumber(0, text, false);
        // Whenever from_chars reads the whole text into int64, ReadNumber must give an Integer of
        // that value; out-of-range texts must come back as Float or Text.
        if (error == std::errc() && end == plain.data() + plain.size()) {
            EXPECT_EQ(number.kind, TKind::Integer) << text;
            EXPECT_EQ(number.integer, expected) << text;
        } else {
            EXPECT_TRUE(number.kind == TKind::Float || number.kind == TKind::Text) << text;
        }
    }
    for (const std::string& text : texts) {
        const std::string_view plain = text.front() == '+' ? std::string_view(text).substr(1) : std::string_view(text);
        double expected = 0;
        std::from_chars(plain.data(), plain.data() + plain.size(), expected);
        const TSqlCreator::TNumberValue& number = creator_.ReadNumber(0, text, false);
        ASSERT_TRUE(number.kind == TKind::Float || number.kind == TKind::Text) << text;
        if (number.kind == TKind::Float) {
            // Compared as bits, so -0.0 against 0.0 or a one-ulp difference fails.
            EXPECT_EQ(std::bit_cast<uint64_t>(number.real), std::bit_cast<uint64_t>(expected)) << text;
        } else {
            // A Text result keeps the digits as written, without the leading '+'.
            EXPECT_EQ(number.text, plain) << text;
        }
    }
    // The message trims the surrounding spaces but keeps the sign; in the next case the
    // parentheses are removed.
    EXPECT_EQ(ErrorOf([&] { creator_.ReadNumber(0, " +1.2.3 ", false); }),
              "'+1.2.3' is not a valid floating point value (column n, notation nfNormal)");
    EXPECT_EQ(ErrorOf([&] { creator_.ReadNumber(0, "(1.2.3)", false); }),
              "'1.2.3' is not a valid floating point value (column n, notation nfNormal)");
}

TEST_F(SqlCreator, LiteralsBindWholeReferencesOnly) {
    // Two columns named "a" check that binding one reference leaves its longer neighbour :p_a_0_1
    // untouched.
    Describe("Sqlite", {"a", "a", "txt", "num", "flag", "born"},
             {{"txt", TFieldType::ftString}, {"num", TFieldType::ftFloat}, {"flag", TFieldType::ftBoolean},
              {"born", TFieldType::ftDate}});
    table_.DateFormats.Set("born", "yyyy-mm-dd");
    table_.NullMarkers.Set("txt", "-none-");
    const std::string sql = creator_.GetSql();
    ASSERT_EQ(sql, "insert into [T] ([a],[a],[txt],[num],[flag],[born]) \r\n"
                   "  values (:p_a_0,:p_a_0_1,:p_txt_0,:p_num_0,:p_flag_0,:p_born_0) ");
    // Returns just the values list: 8 is the length of "values (", and the last 2 characters are
    // the closing ") ".
    const auto bound = [&](size_t column, const std::string& value) {
        const std::string text = creator_.BindLiteral(sql, column, value);
        const size_t from = text.find("values (") + 8;
        return text.substr(from, text.size() - from - 2);
    };
    EXPECT_EQ(bound(0, "x"), "'x',:p_a_0_1,:p_txt_0,:p_num_0,:p_flag_0,:p_born_0");
    EXPECT_EQ(bound(1, "y"), ":p_a_0,'y',:p_txt_0,:p_num_0,:p_flag_0,:p_born_0");
    const struct {
        size_t column;
        const char* value;
        const char* literal;
    } cases[] = {
        {2, "O'Brien", "'O''Brien'"},
        // Only a NULL (or the null marker) is null; a text keeps every character.
        {2, "null", "'null'"},
        {2, " NULL ", "' NULL '"},
        {2, "-NONE-", "null"},
        // The sqlite3 shell would drop a CR before an LF: it is spelled char(13).
        {2, "a'&b\r\nc", "'a''&b'||char(13)||'\nc'"},
        {2, "\r", "''||char(13)||''"},
        {3, "(12.5)", "12.5"},
        {3, "1e3", "1000.0"},
        {3, "+7", "7"},
        {3, "9007199254740993", "9007199254740993"},
        {3, "-9223372036854775808", "-9223372036854775808"},
        {3, "-2.718281828459045", "-2.718281828459045"},
        {3, "1234567890123456789012345.123456", "'1234567890123456789012345.123456'"},
        {3, "n/a", "null"},
        {3, "--", "null"},
        {3, "", "null"},
        // The database writer's booleans: a number other than zero or "True".
        {4, "True", "1"},
        {4, "-2", "1"},
        {4, "yes", "0"},
        {4, "0", "0"},
        {4, "", "null"},
        {5, "1900-01-01", "'1900-01-01'"},  // a real date
        {5, "0000-00-00 00:00:00.0", "null"},
        {5, "N/A", "null"},
        {5, "2024-02-29", "'2024-02-29'"},
        {5, "0000-00-00", "'0000-00-00'"},
    };
    for (const auto& c : cases) {
        const std::string text = creator_.BindLiteral(sql, c.column, c.value);
        // Each literal must appear followed by ",", or by ") " for born, the last column, so a
        // whole reference was replaced and not part of one.
        EXPECT_NE(text.find(std::string(c.literal) + (c.column == 5 ? ") " : ",")), std::string::npos)
            << c.value << " -> " << text;
    }
    // A number column with text that is not a number fails instead of being inlined; the value is
    // quoted only in the message.
    EXPECT_EQ(ErrorOf([&] { creator_.BindLiteral(sql, 3, "12 apples"); }),
              "'12 apples' is not a valid floating point value (column num, notation nfNormal)");
    EXPECT_EQ(ErrorOf([&] { creator_.BindLiteral(sql, 3, "1;drop table T"); }),
              "'1;drop table T' is not a valid floating point value (column num, notation nfNormal)");

    // A value bound before that looks like a later reference stays as it is.
    const std::string first = creator_.BindLiteral(sql, 2, "see :p_num_0");
    EXPECT_NE(creator_.BindLiteral(first, 3, "5").find("'see :p_num_0',5,"), std::string::npos);
    // Quotes are doubled only for the text column; the number column's text is returned unchanged.
    EXPECT_EQ(creator_.PrepareLiteral("txt", "it's"), "it''s");
    EXPECT_EQ(creator_.PrepareLiteral("num", "it's"), "it's");
}

TEST_F(SqlCreator, NumbersOfADecimalCommaMachine) {
    // A creator whose machine separator is ','; it shares table_ with the fixture's creator.
    TSqlCreator comma(',');
    Describe("Sqlite", {"num"}, {{"num", TFieldType::ftFloat}});
    comma.SetTableStruct(&table_);
    TMemoryLogAppender log;
    // The appender catches the notation message; it is removed before the local log goes out of
    // scope.
    TLog::GetGlobalLogger().AddAppender(&log);
    const std::string sql = comma.GetSql();
    const std::string bound = comma.BindLiteral(sql, 0, "1.234,5");
    // A dotted-thousands, comma-decimal value comes back in point notation for the database.
    EXPECT_EQ(comma.ParseNumber(0, "2.000,25", "DB"), "2000.25");  // the notation stays
    TLog::GetGlobalLogger().RemoveAppender(&log);
    // The source's notation is read with the locale; the literal is
    // SQL's, whatever the locale.
    EXPECT_NE(bound.find("values (1234.5) "), std::string::npos) << bound;
    // The log shows the notation chosen for column num.
    EXPECT_NE(log.GetText().find("In TSqlCreator.ParseNumber, num => nfNethedland"), std::string::npos);
}

TEST_F(SqlCreator, DB2DateExpressionsBindAsAWhole) {
    Describe("DB2", {"id", "born"}, {{"id", TFieldType::ftInteger}, {"born", TFieldType::ftDateTime}});
    table_.DateFormats.Set("born", "yyyy-mm-dd hh24:mi:ss");
    const std::string sql = creator_.GetSql();
    ASSERT_EQ(sql, "insert into \"S\".\"T\" (\"id\",\"born\") \r\n"
                   "  values (:p_id_0,TIMESTAMP_FORMAT(:p_born_0,'YYYY-MM-DD HH24:MI:SS')) ");
    // An empty date replaces the whole TIMESTAMP_FORMAT expression with null, not just the
    // parameter inside it.
    EXPECT_EQ(creator_.BindLiteral(sql, 1, ""),
              "insert into \"S\".\"T\" (\"id\",\"born\") \r\n  values (:p_id_0,null) ");
    EXPECT_EQ(creator_.BindLiteral(sql, 1, "2020-05-06 07:08:09"),
              "insert into \"S\".\"T\" (\"id\",\"born\") \r\n"
              "  values (:p_id_0,TIMESTAMP_FORMAT('2020-05-06 07:08:09','YYYY-MM-DD HH24:MI:SS')) ");
}

// The DB2 insert and update statements on the stand-in.
TEST_F(SqlCreator, DB2StatementsRunOnTheStandin) {
    const auto db2 = test::TDb2Standin::Shared().Connect();
    db2->ExecSql("CREATE TABLE SQLC.\"People X\" (ID INTEGER NOT NULL PRIMARY KEY, \"Full Name\" VARCHAR(20), "
                 "BORN TIMESTAMP)");
    Describe("DB2", {"ID", "Full Name", "BORN"}, {{"ID", TFieldType::ftInteger}, {"Full Name", TFieldType::ftString},
                                                 {"BORN", TFieldType::ftDateTime}});
    // Replaces the "S" schema Describe set for DB2, and uses a table name with a space to test the
    // quoting.
    table_.Schema = "SQLC";
    table_.TableName = "People X";
    // No format: the stand-in has no TIMESTAMP_FORMAT, so the value goes in
    // as a plain parameter.
    table_.KeyField = "ID";
    // Builds the load type's statement and fills each parameter by looking up the creator's name
    // for column i.
    const auto write = [&](const std::string& loadType, const std::vector<std::string>& row) {
        table_.LoadType = loadType;
        auto statement = db2->CreateStatement();
        statement->SetSql(creator_.GetSql());
        for (size_t i = 0; i < row.size(); ++i)
            statement->SetText(statement->ParamIndex(creator_.GetParamName(i)), row[i]);
        statement->Execute();
    };
    // The stand-in has no MERGE; the upsert text is checked to the character above.
    write("Append", {"1", "Ann", "2001-02-03 04:05:06"});
    write("Append", {"2", "Bob", "1999-12-31 23:59:59"});
    // Updates row 2 by its key, changing the name and the time by one second.
    write("Update", {"2", "Bob C", "1999-12-31 23:59:58"});
    auto rows = db2->CreateStatement();
    rows->SetSql("select ID, \"Full Name\", BORN from SQLC.\"People X\" order by ID");
    rows->Open();
    std::vector<std::string> seen;
    for (; !rows->Eof(); rows->Next())
        seen.push_back(std::string(rows->Text(0)) + "|" + std::string(rows->Text(1)) + "|" + std::string(rows->Text(2)));
    // A TIMESTAMP reads as DB2 writes it: six fraction digits.
    EXPECT_EQ(seen, (std::vector<std::string>{"1|Ann|2001-02-03 04:05:06.000000", "2|Bob C|1999-12-31 23:59:58.000000"}));
}

// ---- the statements on a real SQLite file

class SqliteWrites : public SqlCreator {
protected:
    // Creates a fresh SQLite file in a temporary directory and makes the "Order Items" table with
    // TSqliteTableCreator, stopping the test if that fails. It then describes the same columns to
    // the creator.
    void SetUp() override {
        SqlCreator::SetUp();
        connection_ = CreateConnection("SQLite");
        connection_->SetDatabase(dir_.File("w.db"));
        connection_->SetOption("ForceCreateDatabase", "True");
        connection_->Connect();
        executor_.SetConnection(connection_.get());
        TTableInfo info;
        info.TableName = "Order Items";
        info.FieldNames = {"Order No", "Line", "Item Name", "Price", "Shipped"};
        info.FieldTypes = {{"Order No", "integer"}, {"Line", "integer"}, {"Item Name", "varchar(40)"},
                           {"Price", "numeric"},     {"Shipped", "date"}};
        info.KeyFields = {{"Order No", "-1"}};
        TSqliteTableCreator tables;
        tables.SetExecutor(&executor_);
        tables.SetTableInfo(&info);
        ASSERT_TRUE(tables.CreateTable());
        Describe("Sqlite", info.FieldNames,
                 {{"Order No", TFieldType::ftInteger}, {"Line", TFieldType::ftInteger},
                  {"Item Name", TFieldType::ftString}, {"Price", TFieldType::ftFloat},
                  {"Shipped", TFieldType::ftDate}});
        table_.TableName = info.TableName;
        table_.DateFormats.Set("Shipped", "yyyy-mm-dd");
        // Lower case on purpose; it must still match "Order No".
        table_.KeyField = "order no";
        // What the dictionary reads from the table made above.
        table_.UniqueFields = {"Order No"};
    }

    // Runs the load type's statement once per row with parameters.
    void Write(const std::string& loadType, const std::vector<std::vector<std::string>>& rows) {
        // The statement is prepared once and run once per row with new parameter values.
        table_.LoadType = loadType;
        auto statement = connection_->CreateStatement();
        statement->SetSql(creator_.GetSql());
        statement->Prepare();
        for (const auto& row : rows) {
            for (size_t i = 0; i < row.size(); ++i) {
                const int param = statement->ParamIndex(creator_.GetParamName(i));
                // The text "null" stands for a database NULL in these rows; anything else is bound
                // as text.
                if (row[i] == "null") statement->SetNull(param);
                else statement->SetText(param, row[i]);
            }
            statement->Execute();
        }
    }

    // Every row of the table, ordered by its first column, with the fields of a row joined by "|".
    std::vector<std::string> Rows() {
        auto statement = connection_->CreateStatement();
        statement->SetSql("select * from [Order Items] order by 1");
        statement->Open();
        std::vector<std::string> rows;
        for (; !statement->Eof(); statement->Next()) {
            std::string row;
            for (int i = 0; i < statement->FieldCount(); ++i) row += (i > 0 ? "|" : "") + std::string(statement->Text(i));
            rows.push_back(row);
        }
        return rows;
    }

    // Declared before connection_, so the directory is removed only after the connection is
    // destroyed.
    test::TTempDir dir_{"writes"};
    std::unique_ptr<TDBConnection> connection_;
    TUniSqlExecutor executor_;
};

TEST_F(SqliteWrites, ParameterisedInsertUpdateUpsertDelete) {
    Write("Append", {{"1", "1", "Bolt", "0.5", "2024-01-02"}, {"2", "1", "Nut", "0.25", "null"}});
    Write("Update", {{"2", "7", "Nut M6", "0.3", "2024-03-04"}});
    // With Order No unique, the upsert inserts the new order 3 and overwrites order 1's other
    // fields.
    Write("Upsert", {{"3", "1", "Washer", "0.1", "null"}, {"1", "2", "Bolt M8", "0.75", "2024-01-05"}});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1|2|Bolt M8|0.75|2024-01-05", "2|7|Nut M6|0.3|2024-03-04",
                                                "3|1|Washer|0.1|"}));
    // DeleteSql has no where clause, so it empties the table.
    executor_.Execute(creator_.DeleteSql());
    EXPECT_TRUE(Rows().empty());
}

TEST_F(SqliteWrites, LiteralStatements) {
    // The first row needs quote doubling and a parenthesised number. The second has the text
    // "null", which stays a text, and "n/a", which becomes a null price.
    const std::vector<std::vector<std::string>> rows = {{"1", "1", "O'Brien's", "(12.5)", "2024-01-02"},
                                                        {"2", "1", "null", "n/a", "1900-01-01"}};
    for (const char* load : {"Append", "Upsert", "Update"}) {
        table_.LoadType = load;
        const std::string sql = creator_.GetSql();
        for (auto row : rows) {
            if (std::string(load) == "Update") row[2] += " v2";
            std::string text = sql;
            // Columns are bound one after another, each to the text returned by the previous call.
            for (size_t i = 0; i < row.size(); ++i) text = creator_.BindLiteral(text, i, row[i]);
            ASSERT_TRUE(executor_.Execute(text)) << text;
        }
    }
    // The upsert and the update rewrite the inserted rows, so only the " v2" names show, and order
    // 2's price is empty because it is NULL.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1|1|O'Brien's v2|12.5|2024-01-02", "2|1|null v2||1900-01-01"}));
}

}  // namespace
}  // namespace tessaport
