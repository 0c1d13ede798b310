// Table descriptions: the working description of a table, its date parser
// and sample steps, and filling it from SQLite files and the DB2 stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "log/log.h"
#include "values/date_format_parser.h"
#include "convert/date_format_parser_classes.h"
#include "db/access/db_access.h"
#include "db/db_dictionary.h"
#include "db/db_helper.h"
#include "db/db_logon.h"
#include "db/db_object_factory.h"
#include "db/options/db_logon_option.h"
#include "db/table_struct.h"
#include "platform/error.h"
#include "support/db2_standin_fixture.h"
#include "support/temp_dir.h"
#include "support/error_of.h"

namespace tessaport {
namespace {

using test::ErrorOf;

using Names = std::vector<std::string>;
using enum TFieldType;

// Registers the parser, helper, logon-option and dictionary classes once for the suite, because
// SetDBType and FillStruct look classes up by name, as the "Can not find class type" error further
// down shows.
class TableStruct : public testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterDateFormatParserClasses();
        RegisterDBHelperClasses();
        RegisterLogonOptionClasses();
        RegisterDictionaryClasses();
    }
};

// Clear empties every list and name but keeps DBType, and it sets LoadType back to "Replace", the
// value a fresh TTableStruct also starts with.
TEST_F(TableStruct, ClearEmptiesEverythingAndLeavesReplace) {
    TTableStruct table;
    table.SetDBType("Sqlite");
    table.Schema = "s";
    table.TableName = "t";
    table.KeyField = "id";
    table.LoadType = "Upsert";
    table.DateFormats.Set("d", "auto detect");
    table.NullMarkers.Set("n", "-");
    table.NumberFields = {"n"};
    table.DBFieldNames = {"n"};
    table.DBFieldTypes.Set("n", "integer");
    table.FieldKinds["n"] = ftInteger;
    table.FieldNames = {"n"};
    table.Clear();
    EXPECT_EQ(table.LoadType, "Replace");
    EXPECT_EQ(table.Schema + table.TableName + table.KeyField, "");
    EXPECT_TRUE(table.DateFormats.Empty() && table.NullMarkers.Empty() && table.DBFieldTypes.Empty());
    EXPECT_TRUE(table.NumberFields.empty() && table.DBFieldNames.empty() && table.FieldNames.empty());
    EXPECT_TRUE(table.FieldKinds.empty());
    EXPECT_EQ(table.DBType, "Sqlite");
    TTableStruct fresh;
    EXPECT_EQ(fresh.LoadType, "Replace");
}

// The parser's class follows DBType: the base TDateFormatParser when no kind is set,
// TSqliteDateFormatParser for "Sqlite" and TDB2DateFormatParser for "DB2".
TEST_F(TableStruct, DateParserFollowsTheKind) {
    TTableStruct table;
    EXPECT_EQ(table.DateParser().ClassName(), "TDateFormatParser");
    table.SetDBType("Sqlite");
    TDateFormatParser* sqliteParser = &table.DateParser();
    EXPECT_EQ(sqliteParser->ClassName(), "TSqliteDateFormatParser");
    // Sets a flag so the steps below can tell whether the parser object was kept or replaced.
    sqliteParser->SetTimeZoneFlag(true);
    // The same kind keeps the parser and its state.
    table.SetDBType("Sqlite");
    EXPECT_EQ(&table.DateParser(), sqliteParser);
    EXPECT_TRUE(table.DateParser().TimeZoneFlag());
    // A change of kind builds a new parser, so the flag set on the Sqlite one is gone.
    table.SetDBType("DB2");
    EXPECT_EQ(table.DateParser().ClassName(), "TDB2DateFormatParser");
    EXPECT_FALSE(table.DateParser().TimeZoneFlag());
    table.SetDBType("");
    EXPECT_EQ(table.DateParser().ClassName(), "TDateFormatParser");
    // A kind with no registered parser class throws, and the check after it expects DBType to stay
    // at its previous value "".
    EXPECT_EQ(ErrorOf([&] { table.SetDBType("Oracle"); }),
              "Can not find class type: UOracleDateFormatParser.TOracleDateFormatParser");
    EXPECT_EQ(table.DBType, "");
}

TEST_F(TableStruct, KindsOfTheColumnsInUse) {
    TTableStruct table;
    table.FieldNames = {"id", "born", "note"};
    // The kind key "ID" differs in case from the field name "id", yet id still reports ftInteger,
    // so kind lookups ignore case; "note" has no kind and reports ftUnknown.
    table.FieldKinds = {{"ID", ftInteger}, {"born", ftDateTime}};
    EXPECT_EQ(table.GetFieldKindNames(),
              (TNameValueList{{"id", "ftInteger"}, {"born", "ftDateTime"}, {"note", "ftUnknown"}}));
    EXPECT_TRUE(table.IsDateField("Born"));
    EXPECT_FALSE(table.IsDateField("id"));
    EXPECT_FALSE(table.IsDateField("missing"));
    // A sample is needed only when some date format is the auto-detect marker, and the marker
    // matches in any letter case, since "Auto Detect" counts as well as "auto detect".
    EXPECT_FALSE(table.NeedReadSourceSample());
    table.DateFormats.Set("born", "yyyy-mm-dd");
    EXPECT_FALSE(table.NeedReadSourceSample());
    table.DateFormats.Set("born", "Auto Detect");
    EXPECT_TRUE(table.NeedReadSourceSample());
}

TEST_F(TableStruct, ReadSourceSampleDetectsOnlyAutoDetectColumns) {
    TTableStruct table;
    table.SetDBType("Sqlite");
    table.FieldNames = {"id", "born", "paid"};
    table.DateFormats = {{"born", "auto detect"}, {"paid", "dd/mm/yyyy"}};
    // An empty sample leaves the marker as it is.
    table.ReadSourceSample({});
    EXPECT_EQ(table.DateFormats.Value("born"), "auto detect");
    // "born" is detected as "yyyy-mm-dd" from "2024-01-15" even though the next row holds "N/A";
    // "paid" has a fixed format and keeps it, although "x" would not parse.
    table.ReadSourceSample({{"1", "2024-01-15", "05/06/2020"}, {"2", "N/A", "x"}});
    EXPECT_EQ(table.DateFormats, (TNameValueList{{"born", "yyyy-mm-dd"}, {"paid", "dd/mm/yyyy"}}));
}

TEST_F(TableStruct, SamplesNarrowerThanTheColumnsFail) {
    TTableStruct table;
    table.FieldNames = {"id", "born"};
    table.DateFormats = {{"born", "auto detect"}};
    // "born" sits at index 1 and so needs two columns, but the row has one: both readers throw
    // with the field, its index and the column count, and the format stays the marker.
    EXPECT_EQ(ErrorOf([&] { table.ReadSourceSample({{"1"}}); }),
              "TTableStruct.ReadSourceSample, FieldName: born FieldIndex: 1 >  Source Column Count: 1 - 1");
    EXPECT_EQ(table.DateFormats.Value("born"), "auto detect");
    EXPECT_EQ(ErrorOf([&] { table.ReadSourceSampleForNToN({{"1"}, {"2"}}); }),
              "TTableStruct.ReadSourceSampleForNToN, FieldName: born FieldIndex: 1 >  Source Column Count: 1 - 1");
}

// Each case becomes one column, and the N-to-N read judges every column at once. A date format is
// given when all non-empty values share one. A number field is expected when the values are
// numbers (signs, spaces and exponents allowed), "N/A" or empty. The all-empty column counts as a
// number, while six-digit runs such as "202012" count as numbers, not dates.
TEST_F(TableStruct, NToNSampleFindsDateAndNumberColumns) {
    struct Case {
        const char* name;
        Names values;
        const char* dateFormat;  // empty: no date format
        bool number;
    };
    const std::vector<Case> cases = {
        {"iso", {"2024-01-15", "", "2023-12-31"}, "yyyy-mm-dd", false},
        {"us", {"05/06/2020", "12/25/2020"}, "mm/dd/yyyy", false},
        {"counted", {"12", "N/A", ""}, "", true},
        {"signed", {"-1.5", "+3", " 7 ", "1e3"}, "", true},
        {"mixed", {"12", "x"}, "", false},
        {"yearMonth", {"202012", "202101"}, "", true},
        {"compact", {"201231", "200101"}, "", true},
        {"serial", {"45000", "45001"}, "", true},
        {"empty", {"", ""}, "", true},
        {"text", {"abc", "N/A"}, "", false},
    };
    TTableStruct table;
    table.SetDBType("Sqlite");
    // Four rows, the length of the longest case ("signed"); shorter value lists are padded with
    // empty strings.
    TSampleRows sample(2 + 2);
    for (const auto& c : cases) {
        table.FieldNames.push_back(c.name);
        for (size_t row = 0; row < sample.size(); ++row) {
            sample[row].push_back(row < c.values.size() ? c.values[row] : std::string());
        }
    }
    // These entries name no column in FieldNames; the read is expected to drop them, so its
    // results replace the old lists instead of merging with them.
    table.DateFormats.Set("stale", "auto detect");
    table.NumberFields = {"stale"};
    table.ReadSourceSampleForNToN(sample);
    for (const auto& c : cases) {
        EXPECT_EQ(table.DateFormats.Value(c.name), c.dateFormat) << c.name;
        const bool isNumber =
            std::find(table.NumberFields.begin(), table.NumberFields.end(), c.name) != table.NumberFields.end();
        EXPECT_EQ(isNumber, c.number) << c.name;
    }
    EXPECT_FALSE(table.DateFormats.Contains("stale"));
    EXPECT_EQ(std::count(table.NumberFields.begin(), table.NumberFields.end(), "stale"), 0);
    // No sample leaves everything as it is.
    table.ReadSourceSampleForNToN({});
    EXPECT_EQ(table.DateFormats.Value("iso"), "yyyy-mm-dd");
}

// The repeated "a" is judged from column 0 ("1", "2") and is listed once in NumberFields, while
// "b" with ISO dates gets "yyyy-mm-dd".
TEST_F(TableStruct, DuplicateColumnNamesUseTheFirstPosition) {
    TTableStruct table;
    table.SetDBType("Sqlite");
    table.FieldNames = {"a", "b", "a"};
    // Only two sample columns: the second "a" reads column 0, not 2.
    table.ReadSourceSampleForNToN({{"1", "2024-01-15"}, {"2", "2024-02-01"}});
    EXPECT_EQ(table.NumberFields, (Names{"a"}));
    EXPECT_EQ(table.DateFormats, (TNameValueList{{"b", "yyyy-mm-dd"}}));
}

// ------------------------------------------------------------ from databases

TEST_F(TableStruct, FillStructFromASqliteTable) {
    // A temporary folder holds a new SQLite file, and ForceCreateDatabase lets Connect create it.
    test::TTempDir dir("struct");
    TDBObjectFactory factory("Sqlite");
    TDBConnection& connection = factory.GetConnection();
    connection.SetDatabase(dir.File("t.db"));
    connection.SetOption("ForceCreateDatabase", "True");
    connection.Connect();
    // The quote inside the table name checks the quoting: the log below expects the select to use
    // "[O'Brien]".
    connection.ExecSql("CREATE TABLE \"O'Brien\" (id INTEGER PRIMARY KEY, name VARCHAR(30), born DATETIME, "
                       "amount DECIMAL(9,2))");

    TDBTableStruct table;
    // SetFactory takes DBType and the matching date parser from the factory's kind, as the next
    // two checks expect.
    table.SetFactory(&factory);
    EXPECT_EQ(table.DBType, "Sqlite");
    EXPECT_EQ(table.DateParser().ClassName(), "TSqliteDateFormatParser");
    table.TableName = "O'Brien";
    // The memory appender is attached to the global log only around FillStruct, so the lines
    // checked below come from that call.
    TMemoryLogAppender log;
    TLog::GetGlobalLogger().AddAppender(&log);
    table.FillStruct();
    TLog::GetGlobalLogger().RemoveAppender(&log);
    // Declared types come back in lower case with their size arguments, and FieldNames is filled
    // to equal DBFieldNames.
    EXPECT_EQ(table.DBFieldTypes, (TNameValueList{{"id", "integer"}, {"name", "varchar(30)"}, {"born", "datetime"},
                                                  {"amount", "decimal(9,2)"}}));
    EXPECT_EQ(table.DBFieldNames, (Names{"id", "name", "born", "amount"}));
    EXPECT_EQ(table.FieldNames, table.DBFieldNames);
    EXPECT_EQ(table.FieldKind("id"), ftInteger);
    EXPECT_TRUE(table.IsDateField("born"));
    const std::string text = log.GetText();
    for (const char* line : {"TDBTableStruct.FillStruct, DBType: Sqlite",
                             "TDBTableStruct.FillStruct, GetFieldDBTypes: .O'Brien",
                             "TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: select * from [O'Brien] where 1=0"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }

    // A repeated alias keeps both "a" columns in their order; names are not de-duplicated.
    table.FetchFieldNamesAndTypes("select 1 as a, 'x' as b, 2 as a");
    EXPECT_EQ(table.FieldNames, (Names{"a", "b", "a"}));
    EXPECT_EQ(table.DBFieldNames, (Names{"a", "b", "a"}));
    // A query that fails throws with the SQLite error text.
    EXPECT_NE(ErrorOf([&] { table.FetchFieldNamesAndTypes("select * from missing"); }).find("no such table"),
              std::string::npos);
}

TEST_F(TableStruct, FillStructFromADb2Table) {
    auto logon = std::make_unique<TDBLogon>("DB2");
    test::TDb2Standin::Shared().Configure(logon->GetConnection());
    logon->GetConnection().Connect();
    TDBObjectFactory factory("DB2", std::move(logon));

    TDBTableStruct table;
    table.SetFactory(&factory);
    EXPECT_EQ(table.DateParser().ClassName(), "TDB2DateFormatParser");
    table.Schema = "SALES";
    table.TableName = "CUSTOMERS";
    table.FillStruct();
    EXPECT_EQ(table.DBFieldNames, (Names{"CUSTOMER_ID", "NAME", "CITY", "COUNTRY", "EMAIL", "CREATED_AT",
                                         "CREDIT_LIMIT", "ACTIVE", "STATUS"}));
    EXPECT_EQ(table.DBFieldTypes.Value("CREDIT_LIMIT"), "decimal(11,2)");
    EXPECT_EQ(table.DBFieldTypes.Value("NAME"), "varchar(80)");
    EXPECT_EQ(table.FieldKind("CUSTOMER_ID"), ftInteger);
    EXPECT_TRUE(table.IsDateField("CREATED_AT"));
    EXPECT_FALSE(table.IsDateField("NAME"));
}

}  // namespace
}  // namespace tessaport
