// Sessions of every kind and every load type run on SAMPLE into SQLite,
// checked by the rows a user finds in the target afterwards.
#include <gtest/gtest.h>

#include "e2e_env.h"
#include "platform/strings.h"

namespace tessaport::e2e {
namespace {

// Field infos for the three PRODUCTS columns, in the order the source columns are listed in the
// test below, each with empty second and third members and false.
const std::vector<TDestItemInfo> kProductFields = {
    {"PRODUCT_CODE", "", "", false}, {"DESCRIPTION", "", "", false}, {"PRICE", "", "", false}};

// One case of the load-type table: the load type and key column handed to TableToTable, and what
// the run and the target should show afterwards.
struct TLoadCase {
    const char* loadType;
    const char* key;
    bool succeeds;
    // Checked both against totalRecords and against the "Total Convert Records" log line.
    int64_t records;
    std::vector<std::string> rows;  // the target's rows afterwards
};

class LoadTypes : public testing::TestWithParam<TLoadCase> {};

// The target holds P-100 with an old description and P-999, which SAMPLE
// does not have; the source has P-100 to P-400.
TEST_P(LoadTypes, LeaveTheTargetAsTheLoadTypeSays) {
    const TLoadCase& load = GetParam();
    TTarget target;
    target.Exec("CREATE TABLE PRODUCTS (PRODUCT_CODE TEXT PRIMARY KEY, DESCRIPTION TEXT, PRICE NUMERIC)");
    // The codes carry trailing blanks like SAMPLE's codes (P-100 arrives as 'P-100   '), so this
    // P-100 meets the source's P-100 under the primary key; the check at the end trims them with
    // rtrim.
    target.Exec("INSERT INTO PRODUCTS VALUES ('P-100   ', 'old', 1), ('P-999   ', 'keep', 9)");
    auto session = TableToTable("SALES", "PRODUCTS", {"PRODUCT_CODE", "DESCRIPTION", "PRICE"}, "PRODUCTS",
                                kProductFields, load.loadType, load.key);
    const TRunResult run = RunSession(*session, target.Path("load.log"));
    EXPECT_TRUE(run.executed);
    EXPECT_EQ(run.allSucceeded, load.succeeds) << Join(run.log, "\n");
    EXPECT_EQ(run.totalRecords, load.records);
    // "order by 1" sorts by the trimmed code, so P-999 always comes last.
    EXPECT_EQ(RowTexts(target.Connection(), "select rtrim(PRODUCT_CODE), DESCRIPTION, PRICE from PRODUCTS order by 1"),
              load.rows);
    // Append expects 3 here though SAMPLE has 4 products: the failing P-100 is not counted.
    EXPECT_TRUE(HasLine(run.log, "Total Convert Records: " + std::to_string(load.records))) << Join(run.log, "\n");
}

// Append keeps 'old' because P-100's insert fails; Replace empties the table first, so P-999 goes;
// Update changes only P-100, the one code in both, yet counts all 4 source rows; Upsert updates
// P-100, adds the rest and keeps P-999; Struct Only writes nothing and counts 0.
INSTANTIATE_TEST_SUITE_P(
    All, LoadTypes,
    testing::Values(
        // P-100 breaks the key: that row fails, the others are added.
        TLoadCase{"Append", "", false, 3,
                  {"P-100|old|1", "P-200|Schraubendreher-Satz (6-teilig)|24.95", "P-300|Câble électrique 3×1,5 mm²|1.15",
                   "P-400|Wrench|8", "P-999|keep|9"}},
        TLoadCase{"Replace", "", true, 4,
                  {"P-100|Hammer, 500 g|12.9", "P-200|Schraubendreher-Satz (6-teilig)|24.95",
                   "P-300|Câble électrique 3×1,5 mm²|1.15", "P-400|Wrench|8"}},
        TLoadCase{"Update", "PRODUCT_CODE", true, 4, {"P-100|Hammer, 500 g|12.9", "P-999|keep|9"}},
        TLoadCase{"Upsert", "PRODUCT_CODE", true, 4,
                  {"P-100|Hammer, 500 g|12.9", "P-200|Schraubendreher-Satz (6-teilig)|24.95",
                   "P-300|Câble électrique 3×1,5 mm²|1.15", "P-400|Wrench|8", "P-999|keep|9"}},
        TLoadCase{"Struct Only", "", true, 0, {"P-100|old|1", "P-999|keep|9"}}),
    [](const testing::TestParamInfo<TLoadCase>& param) {
        // Test names may hold only letters, digits and underscores, so the blank is removed:
        // "Struct Only" becomes "StructOnly".
        std::string name = param.param.loadType;
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        return name;
    });

TEST(Kinds, StructOnlyCreatesTheTablesWithoutRows) {
    TTarget target;
    auto session = TablesToNewTables("SALES", {"ORDER_LINES", "Order Items"}, "Struct Only");
    const TRunResult run = RunSession(*session, target.Path("struct.log"));
    EXPECT_TRUE(run.allSucceeded) << Join(run.log, "\n");
    EXPECT_EQ(run.totalRecords, 0);
    // Each mapped item's DestName names a created table; it is put in double quotes because "Order
    // Items" holds a blank.
    for (const TItemMapItem& item : NToNMap(*session).Items) {
        EXPECT_EQ(Scalar(target.Connection(), "select count(*) from \"" + item.DestName + "\""), "0") << item.DestName;
    }
    // Only the first item's table is checked for its indexes; it must have exactly two.
    EXPECT_EQ(Scalar(target.Connection(), "select count(*) from sqlite_master where type = 'index' and "
                                          "tbl_name = '" + NToNMap(*session).Items[0].DestName + "'"),
              "2");  // the key and the product index (an index holding a key column is left out)
    EXPECT_TRUE(HasLine(run.log, "Succeeded 2 tables"));
}

TEST(Kinds, QueryToTable) {
    TTarget target;
    target.Exec("CREATE TABLE LINES (ORDER_ID INTEGER, AMOUNT NUMERIC, SHIPPED DATE)");
    auto session = NewSession("QueryToTable");
    TQuerySourceOptions& source = QuerySource(*session);
    // The statement spans two lines joined by CRLF; the filter on LINE_AMOUNT > 10 leaves four
    // lines.
    source.QueryOptions.Sql = "select ORDER_ID, LINE_AMOUNT, SHIPPED_ON from SALES.ORDER_LINES\r\n"
                              "where LINE_AMOUNT > 10 order by ORDER_ID, LINE_NO";
    source.LoadPreview();
    TTableDestOptions& dest = TableDest(*session);
    dest.TableOptions.TableName = "LINES";
    dest.TableOptions.LoadType = "Append";
    // The target names AMOUNT and SHIPPED differ from the query's LINE_AMOUNT and SHIPPED_ON; the
    // expected rows show them filled in the query's column order.
    for (const char* name : {"ORDER_ID", "AMOUNT", "SHIPPED"}) dest.AddFieldInfoAsIs({name, "", "", false});
    dest.LoadTableStruct();
    const TRunResult run = RunSession(*session, target.Path("query.log"));
    EXPECT_TRUE(run.allSucceeded) << Join(run.log, "\n");
    // No "order by" here: the rows are compared in the order they were inserted, which follows the
    // query's own ordering.
    EXPECT_EQ(RowTexts(target.Connection(), "select ORDER_ID, AMOUNT, SHIPPED from LINES"),
              (std::vector<std::string>{"1|25.8|2024-01-15", "1|11.5|<null>", "2|24.95|2024-02-01",
                                        "3|64.5|2024-02-29"}));
    EXPECT_TRUE(HasLine(run.log, "Total Convert Records: 4"));
}

// Similar Tables To 1 Table: both tables' first two columns into one table.
TEST(Kinds, SimilarTablesIntoOneTable) {
    TTarget target;
    target.Exec("CREATE TABLE NAMES (CODE TEXT, NAME TEXT)");
    target.Exec("INSERT INTO NAMES VALUES ('old', 'row')");
    auto session = NewSession("TableSetToTable");
    Choice(*session).SchemaOptions.Schema = "SALES";
    Choice(*session).ItemsOptions.Items = {"PRODUCTS", "Order Items"};
    TTableSourceOptions& source = TableSource(*session);
    source.SetSchema("SALES");
    source.SetItemName("PRODUCTS");
    source.LoadPreview();
    // Column indexes, not names: the first two columns of PRODUCTS, and the same positions of
    // "Order Items".
    source.SelectedColumns = {"0", "1"};
    TTableDestOptions& dest = TableDest(*session);
    dest.TableOptions.TableName = "NAMES";
    dest.TableOptions.LoadType = "Replace";
    dest.AddFieldInfoAsIs({"CODE", "", "", false});
    dest.AddFieldInfoAsIs({"NAME", "", "", false});
    dest.LoadTableStruct();
    const TRunResult run = RunSession(*session, target.Path("similar.log"));
    EXPECT_TRUE(run.allSucceeded) << Join(run.log, "\n");
    // 7 = PRODUCTS' 4 rows plus the 3 rows of "Order Items".
    EXPECT_EQ(run.totalRecords, 7);
    // The old row goes once, before the first table: both tables' rows stay.
    EXPECT_EQ(RowTexts(target.Connection(), "select rtrim(CODE), NAME from NAMES order by rowid"),
              (std::vector<std::string>{"P-100|Hammer, 500 g", "P-200|Schraubendreher-Satz (6-teilig)",
                                        "P-300|Câble électrique 3×1,5 mm²", "P-400|Wrench", "1|Blue widget",
                                        "2|Red \"special\" widget", "3|Ünïcödé widget"}));
    EXPECT_TRUE(HasLine(run.log, "Total 2 tables"));
    EXPECT_TRUE(HasLine(run.log, "Succeeded 2 tables"));
}

// "Part": rows 2 to 4 of the ordered table, the rest untouched.
TEST(Kinds, PartOfTheRows) {
    TTarget target;
    auto session = TablesToNewTables("HR", {"EMPLOYEES"});
    // Skip 1 row, then load 3, so the target gets the rows at positions 1, 2 and 3 of the source.
    session->RowsSelectOptions().LoadRowsType = "Part";
    session->RowsSelectOptions().SkipRows = 1;
    session->RowsSelectOptions().LoadRows = 3;
    const TRunResult run = RunSession(*session, target.Path("part.log"));
    EXPECT_TRUE(run.allSucceeded) << Join(run.log, "\n");
    EXPECT_EQ(run.totalRecords, 3);
    // The source's own row order is the reference; positions 1 to 3 of it must be the target's
    // rows in rowid order.
    const auto all = RowTexts(TEnv::Get().Source().GetConnection(), "select EMP_NO from HR.EMPLOYEES");
    EXPECT_EQ(RowTexts(target.Connection(), "select EMP_NO from EMPLOYEES order by rowid"),
              (std::vector<std::string>{all.at(1), all.at(2), all.at(3)}));

    // Skipping every row fails the item with the count in the message.
    session->RowsSelectOptions().SkipRows = 8;
    const TRunResult beyond = RunSession(*session, target.Path("part2.log"));
    EXPECT_FALSE(beyond.allSucceeded);
    EXPECT_TRUE(HasLine(beyond.log, "Error: Skip rows (8) >= Total rows (8)")) << Join(beyond.log, "\n");
    EXPECT_TRUE(HasLine(beyond.log, "ConvertSessionExecutor.Convert GridDataConverter.Execute Exception"));
}

// ---- dates written as text in many notations

// The numbers of a date or time text in order (year first when the text
// has one).
std::vector<int> Numbers(const std::string& text) {
    // Digit runs become numbers and anything else separates them, e.g. "2024-02-29
    // 13:05:00.000000" gives {2024, 2, 29, 13, 5, 0, 0}; leading zeros vanish and a text without
    // digits gives an empty list.
    std::vector<int> out;
    // -1 marks that no digit run is under way.
    int value = -1;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
        } else if (value >= 0) {
            out.push_back(value);
            value = -1;
        }
    }
    // A text ending in a digit still has its last run pending here.
    if (value >= 0) out.push_back(value);
    return out;
}

struct TDateColumn {
    const char* name;
    // Each column's declared type is written into the CREATE TABLE built by the test.
    const char* type;  // of the target column
    bool withTime;     // compared with ISO_DATETIME, else with ISO_DATE
};

// The notations the date parser rewrites. Day-first dates with a "/" read
// as month-first when ambiguous (the US notation wins ties), so UK_DATE is
// left out.
const std::vector<TDateColumn> kDateColumns = {
    {"ISO_DATE", "DATE", false},         {"ISO_DATETIME", "DATETIME", true},   {"US_DATE", "DATE", false},
    {"EUROPEAN_DATE", "DATE", false},    {"MONTH_WORD_DATE", "DATE", false},   {"US_DATETIME_AMPM", "DATETIME", true},
    {"COMPACT_DATE", "DATE", false},     {"DB2_TIMESTAMP", "TIMESTAMP", true},
};

// The parameter is the date format text given to every date field of the destination.
class DateTexts : public testing::TestWithParam<const char*> {};

TEST_P(DateTexts, ArriveAsTheDatesTheyName) {
    const std::string format = GetParam();
    TTarget target;
    std::string create = "CREATE TABLE DT (ID INTEGER";
    std::vector<std::string> columns = {"ID"};
    std::vector<TDestItemInfo> fields = {{"ID", "", "", false}};
    for (const TDateColumn& column : kDateColumns) {
        create += std::string(", ") + column.name + " " + column.type;
        columns.push_back(column.name);
        // Every notation column gets the same format, so one run tests all notations under one
        // format setting.
        fields.push_back({column.name, format, "", false});
    }
    target.Exec(create + ")");
    auto session = TableToTable("DB2INST1", "DATE_TEXTS", columns, "DT", fields, "Append");
    const TRunResult run = RunSession(*session, target.Path("dates.log"));
    EXPECT_TRUE(run.allSucceeded) << Join(run.log, "\n");
    // DATE_TEXTS holds 9 rows.
    EXPECT_EQ(run.totalRecords, 9);

    // Each row's ISO_DATE and ISO_DATETIME serve as the expected value for every notation column
    // of that row.
    const TTable truth = ReadRows(TEnv::Get().Source().GetConnection(),
                                  "select ISO_DATE, ISO_DATETIME from DB2INST1.DATE_TEXTS order by ID");
    std::string select = "select ID";
    for (const TDateColumn& column : kDateColumns) select += std::string(", ") + column.name;
    const TTable rows = ReadRows(target.Connection(), select + " from DT order by ID");
    ASSERT_EQ(rows.size(), truth.size());
    for (size_t row = 0; row < rows.size(); ++row) {
        for (size_t c = 0; c < kDateColumns.size(); ++c) {
            const TDateColumn& column = kDateColumns[c];
            // c + 1 skips the ID column at index 0.
            const TValue& value = rows[row][c + 1];
            const TValue& expected = truth[row][column.withTime ? 1 : 0];
            // A null reference means every notation column of that row must arrive as null.
            if (!expected) {
                EXPECT_FALSE(value.has_value()) << column.name << " row " << row + 1;
                continue;
            }
            ASSERT_TRUE(value.has_value()) << column.name << " row " << row + 1;
            std::vector<int> got = Numbers(*value);
            std::vector<int> want = Numbers(*expected);
            // E.g. "2024-01-15 10:30:00.000000" gives seven numbers against the reference's six,
            // so the extra one is dropped; a shorter result is not padded and fails.
            if (got.size() > want.size()) got.resize(want.size());  // a zero fraction or an offset
            EXPECT_EQ(got, want) << column.name << " row " << row + 1 << ": " << *value << " for " << *expected;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DateTexts, testing::Values("auto detect", "detect per record"),
                         [](const testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param) == "auto detect" ? "AutoDetect" : "DetectPerRecord";
                         });

}  // namespace
}  // namespace tessaport::e2e
