/*
 * Tests type conversion between database kinds. TDBFieldTypeMap turns a source kind's declared
 * column types into a target kind's once SelectSourceKind and SelectTargetKind have picked its
 * tables, and it logs every conversion. Its static helpers BaseTypeName and AdjustLength strip
 * size arguments and give bare character types a length. TFieldKindTypeMap gives a column type for
 * a field kind name after SelectKind. TTableInfoMapper reads a source table through its callback,
 * converts the types and simplifies the default values.
 */
#include <gtest/gtest.h>

#include "log/log.h"
#include "db/field_type.h"
#include "db/type_map.h"
#include "platform/error.h"

namespace tessaport {
namespace {

// Size arguments carry over where the target type takes one ("decimal(10,2)" gives
// "numeric(10,2)"). An empty argument is dropped ("decimal(,)" gives "numeric") and a zero or
// unreadable length becomes 255. A lower-case FOR BIT DATA suffix gives blob.
TEST(DBFieldTypeMap, DB2TypesBecomeSqliteTypes) {
    TDBFieldTypeMap map;
    map.SelectSourceKind("DB2");
    map.SelectTargetKind("SQLite");
    const struct {
        const char* db2;
        const char* sqlite;
    } cases[] = {
        {"integer", "integer"},
        {"smallint", "integer"},
        {"bigint", "integer"},
        {"decimal(10,2)", "numeric(10,2)"},
        {"decimal(,)", "numeric"},
        {"double", "real"},
        {"real", "real"},
        {"dbclob", "ntext"},
        {"long varchar", "ntext"},
        {"long vargraphic", "ntext"},
        {"varchar(50)", "varchar(50)"},
        {"varchar(0)", "varchar(255)"},
        {"vargraphic(100)", "nvarchar(100)"},
        {"graphic", "nvarchar(255)"},
        {"character", "char(255)"},
        {"character(10)", "char(10)"},
        {"char(10)", "char(10)"},  // as SQLColumns names CHAR
        {"boolean", "boolean"},
        {"date", "date"},
        {"time", "datetime"},
        {"timestamp", "datetime"},
        {"blob", "blob"},
        {"binary", "blob"},
        {"binary(16)", "blob"},
        {"varbinary(32672)", "blob"},
        {"CHAR () FOR BIT DATA", "blob"},
        {"character(16) for bit data", "blob"},
        {"VARCHAR(100) FOR BIT DATA", "blob"},
        {"LONG VARCHAR FOR BIT DATA", "blob"},
        {"clob", "clob"},
        {"xml", "varchar(255)"},
        {"VARCHAR(50)", "varchar(255)"},  // the suffix is searched in the base name's letter case
        // DECFLOAT's text (up to 42 characters, exponent and NaN/Infinity
        // included) goes to a text column whose length is not its precision.
        {"decfloat", "varchar(255)"},
        {"decfloat(16)", "varchar(255)"},
        {"DECFLOAT(34)", "varchar(255)"},
        {"interval(16)", "varchar(16)"},  // unknown types keep their own suffix
        {"interval(x)", "varchar(255)"},
        {"varchar(max)", "varchar(255)"},  // "varchar(max)" is no DB2 base name
        {"  integer  ", "integer"},
    };
    // The last case shows that surrounding spaces are trimmed before matching.
    for (const auto& c : cases) EXPECT_EQ(map.ConvertType(c.db2), c.sqlite) << c.db2;
}

TEST(DBFieldTypeMap, BaseNamesAndLengths) {
    // BaseTypeName trims, lower-cases and drops a numeric size argument, but keeps "(max)" because
    // MAX is not a number.
    EXPECT_EQ(TDBFieldTypeMap::BaseTypeName(" DECIMAL(10,2) "), "decimal");
    EXPECT_EQ(TDBFieldTypeMap::BaseTypeName("VARCHAR(MAX)"), "varchar(max)");
    EXPECT_EQ(TDBFieldTypeMap::BaseTypeName("long varchar"), "long varchar");
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"varchar", "varchar(255)"},  {"varchar2", "varchar2(255)"}, {"nvarchar", "nvarchar(255)"},
        {"nvarchar2", "nvarchar2(255)"}, {"char", "char(255)"},     {"nchar", "nchar(255)"},
        {"varchar(40)", "varchar(40)"}, {"varchar(Max)", "varchar(Max)"}, {"varchar(x)", "varchar(255)"},
        {"nvarchar(1,2)", "nvarchar(255)"}, {"numeric(1,2)", "numeric(1,2)"}, {"VARCHAR", "VARCHAR"},
        {"text", "text"},
    };
    // AdjustLength adds "(255)" only to bare lower-case character types and replaces any argument
    // other than one number or Max with 255. Upper-case "VARCHAR" and types such as "text" or
    // "numeric(1,2)" pass unchanged.
    for (const auto& c : cases) EXPECT_EQ(TDBFieldTypeMap::AdjustLength(c.in), c.out) << c.in;
}

TEST(DBFieldTypeMap, SelectionAndListConversion) {
    TDBFieldTypeMap map;
    EXPECT_EQ(map.ConvertType("integer"), "");  // nothing selected
    map.SelectSourceKind("DB2");
    map.SelectTargetKind("DB2");  // no DB2 target table: nothing selected
    EXPECT_FALSE(map.HasTarget());
    const TNameValueList types{{"ID", "integer"}, {"NAME", "varchar(20)"}};
    EXPECT_EQ(map.ConvertTypes(types), types);  // same kind texts: a copy

    map.SelectSourceKind("Sqlite");  // no SQLite source table: the DB2 one stays
    map.SelectTargetKind("Sqlite");
    EXPECT_EQ(map.ConvertTypes(types), types);  // same texts again
    map.SelectSourceKind("DB2");
    // With a DB2 source and the target chosen at 338, these two types have the same text on both
    // sides.
    EXPECT_EQ(map.ConvertTypes(types), (TNameValueList{{"ID", "integer"}, {"NAME", "varchar(20)"}}));
    map.SelectTargetKind("SQLite");
    // With the target set to "SQLite", decimal keeps its size under the numeric name and a bare
    // graphic becomes nvarchar(255).
    EXPECT_EQ(map.ConvertTypes(TNameValueList{{"A", "decimal(5,0)"}, {"B", "graphic"}}),
              (TNameValueList{{"A", "numeric(5,0)"}, {"B", "nvarchar(255)"}}));

    TDBFieldTypeMap unselected;
    unselected.SelectSourceKind("DB2");
    unselected.SelectTargetKind("Oracle");
    EXPECT_TRUE(unselected.ConvertTypes(types).Empty());  // empty conversions are left out
}

// Each ConvertType logs one line with the source kind, the source type, the target kind and the
// result; the appender is attached only for that call.
TEST(DBFieldTypeMap, LogsEachConversionWithTheKindTexts) {
    TMemoryLogAppender log;
    TLog::GetGlobalLogger().AddAppender(&log);
    TDBFieldTypeMap map;
    map.SelectSourceKind("DB2");
    map.SelectTargetKind("SQLite");
    map.ConvertType("decimal(9,3)");
    TLog::GetGlobalLogger().RemoveAppender(&log);
    EXPECT_NE(log.GetText().find("TDBFieldTypeMap.ConvertType: DB2 decimal(9,3) => SQLite numeric(9,3)"),
              std::string::npos)
        << log.GetText();
}

// TypeForFieldKind takes the kind's name as FieldTypeName spells it and returns "" before
// SelectKind. Under Sqlite, the kinds without an entry of their own (ftSmallint, ftFMTBcd,
// ftWideMemo, ftAutoInc, ftUnknown) fall back to "varchar(255)".
TEST(FieldKindTypeMap, TypesOfQueryColumns) {
    TFieldKindTypeMap map;
    EXPECT_EQ(map.TypeForFieldKind("ftInteger"), "");
    map.SelectKind("Sqlite");
    const struct {
        TFieldType kind;
        const char* type;
    } cases[] = {
        {TFieldType::ftInteger, "integer"},       {TFieldType::ftLargeint, "bigint"},
        {TFieldType::ftBytes, "blob"},            {TFieldType::ftVarBytes, "blob"},
        {TFieldType::ftBoolean, "boolean"},
        {TFieldType::ftString, "varchar(255)"},   {TFieldType::ftDateTime, "datetime"},
        {TFieldType::ftDate, "date"},             {TFieldType::ftTime, "time"},
        {TFieldType::ftFloat, "double"},          {TFieldType::ftBlob, "blob"},
        {TFieldType::ftWideString, "vargraphic(255)"}, {TFieldType::ftMemo, "text"},
        {TFieldType::ftUnknown, "varchar(255)"},  {TFieldType::ftTimeStamp, "timestamp"},
        {TFieldType::ftSmallint, "varchar(255)"}, {TFieldType::ftFMTBcd, "varchar(255)"},
        {TFieldType::ftWideMemo, "varchar(255)"}, {TFieldType::ftAutoInc, "varchar(255)"},
    };
    for (const auto& c : cases) EXPECT_EQ(map.TypeForFieldKind(std::string(FieldTypeName(c.kind))), c.type) << c.type;
}

// Defaults lose outer parentheses, enclosing quotes, an N prefix and a "::" cast, and doubled
// quotes inside are halved. A nextval sequence call becomes empty, and a quote without its partner
// is kept.
TEST(TableInfoMapper, SimplifiesDefaults) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"'abc'", "abc"},
        {"CURRENT TIMESTAMP", "CURRENT TIMESTAMP"},
        {"((1))", "1"},
        {"(0)", "0"},
        {"'O''Brien'", "O'Brien"},
        {"'open", "'open"},
        {"N'wide'", "wide"},
        {"nextval('t_id_seq'::regclass)", ""},
        {"'x'::character varying", "x"},
        {"", ""},
        {"12.5", "12.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(TTableInfoMapper::SimplifyDefaultValue(c.in), c.out) << c.in;
}

// A source description as the DB2 dictionary fills it.
void FillOrders(const std::string& schema, const std::string& table, TTableInfo& info) {
    // Flags use "-1" for true and "0" for false. ID is the auto-increment column, and QTY and NOTE
    // carry NULL in two spellings. IndexKinds also holds an "ID" entry that IndexFields lacks.
    info.Schema = schema;
    info.TableName = table;
    info.FieldNames = {"ID", "QTY", "NOTE", "FLAG", "CREATED"};
    info.FieldTypes = {{"ID", "decimal(18,0)"}, {"QTY", "integer"}, {"NOTE", "varchar(40)"},
                       {"FLAG", "smallint"},    {"CREATED", "timestamp"}};
    info.NullFlags = {{"ID", "-1"}, {"QTY", "0"}, {"NOTE", "0"}, {"FLAG", "0"}, {"CREATED", "0"}};
    info.KeyFields = {{"ID", "0"}, {"QTY", "0"}, {"NOTE", "0"}, {"FLAG", "0"}, {"CREATED", "0"}};
    info.AutoIncFields = {{"ID", "-1"}, {"QTY", "0"}, {"NOTE", "0"}, {"FLAG", "0"}, {"CREATED", "0"}};
    info.Defaults = {{"QTY", "NULL"}, {"NOTE", "null"}, {"FLAG", "'1'"}, {"CREATED", "CURRENT TIMESTAMP"}};
    info.IndexFields = {{"IX_NOTE", "NOTE"}};
    info.IndexKinds = {{"IX_NOTE", "NON_UNIQUE"}, {"ID", "No"}};
}

TEST(TableInfoMapper, MapsADB2TableForSqlite) {
    std::string askedSchema, askedTable;
    TTableInfoMapper mapper([&](const std::string& schema, const std::string& table, TTableInfo& info) {
        askedSchema = schema;
        askedTable = table;
        FillOrders(schema, table, info);
    });
    // The callback is asked for the sixth argument's table in the second argument's schema, while
    // the result takes its name and schema from the third and fourth.
    const auto info = mapper.Map("DB2", "SALES", "orders copy", "", "Sqlite", "ORDERS");
    EXPECT_EQ(askedSchema, "SALES");
    EXPECT_EQ(askedTable, "ORDERS");
    EXPECT_EQ(info->Schema, "");
    EXPECT_EQ(info->TableName, "orders copy");
    // The mapper gives bigint for decimal(18,0), where ConvertType alone keeps numeric with the
    // size, as the decimal(5,0) case above shows.
    EXPECT_EQ(info->FieldTypes, (TNameValueList{{"ID", "bigint"},
                                                 {"QTY", "integer"},
                                                 {"NOTE", "varchar(40)"},
                                                 {"FLAG", "integer"},
                                                 {"CREATED", "datetime"}}));
    // NULL becomes 0 on an integer column and disappears elsewhere; quotes go.
    EXPECT_EQ(info->Defaults, (TNameValueList{{"QTY", "0"}, {"FLAG", "1"}, {"CREATED", "CURRENT TIMESTAMP"}}));
    EXPECT_EQ(info->KeyFields.Value("ID"), "-1");  // auto-increment columns become keys
    EXPECT_EQ(info->KeyFields.Value("QTY"), "0");
    EXPECT_EQ(info->IndexFields, (TNameValueList{{"IX_NOTE", "NOTE"}}));
    EXPECT_EQ(info->NullFlags.Value("ID"), "-1");  // as the dictionary filled it
}

TEST(TableInfoMapper, UnreadableAutoIncrementFlagFailsTheMapping) {
    TTableInfoMapper mapper([](const std::string& schema, const std::string& table, TTableInfo& info) {
        FillOrders(schema, table, info);
        // Flag texts are read as booleans, so an empty one makes Map throw with this message.
        info.AutoIncFields.Set("QTY", "");
    });
    try {
        mapper.Map("DB2", "S", "T", "", "Sqlite", "T");
        FAIL() << "no error";
    } catch (const TError& e) {
        EXPECT_STREQ(e.what(), "'' is not a valid boolean value");
    }
}

}  // namespace
}  // namespace tessaport
