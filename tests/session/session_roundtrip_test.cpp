// Sessions of the four kinds built in code against SAMPLE: saved, reloaded,
// compared, and seen as modified after a change.
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

#include "db/table_struct.h"
#include "platform/strings.h"
#include "convert/data_reader.h"
#include "convert/data_writer.h"
#include "convert/outputers.h"
#include "convert/session_executor.h"
#include "session/convert_session.h"
#include "session/convert_type_options.h"
#include "session/dest_set_options.h"
#include "session/item_map_column_options.h"
#include "session/item_map_options.h"
#include "session/row_select_options.h"
#include "session/source_set_options.h"
#include "session_env.h"
#include "support/temp_dir.h"

namespace tessaport {
namespace {

using test::TSessionEnv;

// Reference dynamic_cast throws std::bad_cast when the session's source is not a table source, so
// these helpers fit only kinds that have one.
TTableSourceOptions& TableSource(TConvertSession& session) {
    return dynamic_cast<TTableSourceOptions&>(session.SourceSetOptions().SourceOptions());
}

TTableDestOptions& TableDest(TConvertSession& session) {
    return dynamic_cast<TTableDestOptions&>(session.DestSetOptions().DestOptions());
}

// Only set kinds have a TNItemSourceSetOptions with a schema choice; other kinds throw here.
TSchemaChoiceOptions& Choice(TConvertSession& session) {
    auto& set = dynamic_cast<TNItemSourceSetOptions&>(session.SourceSetOptions());
    return dynamic_cast<TSchemaChoiceOptions&>(set.ChoiceOptions());
}

// Gives the row-selection and misc options values other than their defaults, so a save and reload
// must carry them: Part with 5 rows after skipping 1, 7 errors allowed, and a log file. The
// key-order test expects exactly these values.
void FillRunOptions(TConvertSession& session) {
    session.RowsSelectOptions().LoadRowsType = "Part";
    session.RowsSelectOptions().LoadRows = 5;
    session.RowsSelectOptions().SkipRows = 1;
    session.MiscOptions().ErrorsToAllow = 7;
    session.MiscOptions().LogFile = "/tmp/run.log";
}

// Points the dest at PRODUCTS as an Update keyed by PRODUCT_CODE, with PRICE given the null-if
// N/A. The third field of each entry is the null-if, as the saved "PRICE;type;;N/A" shows.
// LoadTableStruct reads the target table, which fills the DBFieldTypes that later appear in
// DestFields.
void AimAtProducts(TConvertSession& session) {
    TTableDestOptions& dest = TableDest(session);
    dest.TableOptions.TableName = "PRODUCTS";
    dest.TableOptions.LoadType = "Update";
    dest.TableOptions.UpdateKey = "PRODUCT_CODE";
    dest.AddFieldInfoAsIs({"PRODUCT_CODE", "", "", false});
    dest.AddFieldInfoAsIs({"PRICE", "", "N/A", false});
    dest.LoadTableStruct();
}

// build fills a new session of convertType. change then alters one saved value, so the session
// becomes modified and no longer equals its reloaded copy.
struct TKindCase {
    const char* convertType;
    const char* extension;
    std::function<void(TConvertSession&)> build;
    std::function<void(TConvertSession&)> change;
};

// Other tests pick entries by index ([0] table, [1] query, [2] table set to table), so this order
// must stay.
std::vector<TKindCase> KindCases() {
    return {
        {"TableToTable", "uld",
         [](TConvertSession& s) {
             TTableSourceOptions& source = TableSource(s);
             source.SetSchema("SALES");
             source.SetItemName("PRODUCTS");
             source.LoadPreview();
             source.SelectedColumns = {"0", "2"};
             AimAtProducts(s);
             FillRunOptions(s);
         },
         [](TConvertSession& s) { TableSource(s).SelectedColumns = {"0"}; }},
        {"QueryToTable", "ulq",
         [](TConvertSession& s) {
             auto& source = dynamic_cast<TQuerySourceOptions&>(s.SourceSetOptions().SourceOptions());
             source.QueryOptions.Sql = "select PRODUCT_CODE, PRICE\r\nfrom SALES.PRODUCTS;";
             source.LoadPreview();
             AimAtProducts(s);
             FillRunOptions(s);
         },
         [](TConvertSession& s) { s.MiscOptions().LogFile = "/tmp/other.log"; }},
        {"TableSetToTable", "uls",
         [](TConvertSession& s) {
             TSchemaChoiceOptions& choice = Choice(s);
             choice.SchemaOptions.Schema = "SALES";
             choice.ItemsOptions.Items = {"PRODUCTS", "Order Items"};
             TTableSourceOptions& source = TableSource(s);
             source.SetSchema("SALES");
             source.SetItemName("PRODUCTS");
             source.LoadPreview();
             source.SelectedColumns = {"0", "1"};
             AimAtProducts(s);
             FillRunOptions(s);
         },
         [](TConvertSession& s) { Choice(s).ItemsOptions.Items.pop_back(); }},
        {"TableSetToTableSet", "ula",
         [](TConvertSession& s) {
             TSchemaChoiceOptions& choice = Choice(s);
             choice.SchemaOptions.Schema = "SALES";
             choice.ItemsOptions.Items = {"PRODUCTS", "ORDER_LINES"};
             auto& dest = dynamic_cast<TNItemDestSetOptions&>(s.DestSetOptions());
             dynamic_cast<TSchemaContainOptions&>(dest.ContainOptions()).LoadTypeOptions.LoadType = "Append";
             auto& map = dynamic_cast<TNToNItemMapOptions&>(s.ItemMapOptions());
             map.Items = {{true, "PRODUCTS", "PRODUCTS"}, {true, "ORDER_LINES", "To Be Created"}};
             dynamic_cast<TTableItemMapDestColumnOptions&>(map.DestColumnOptions()).FieldsMaps = {
                 "PRODUCTS=-1;PRODUCT_CODE;PRODUCT_CODE;;0|0;DESCRIPTION;;;0|-1;PRICE;PRICE;;-1"};
             FillRunOptions(s);
         },
         [](TConvertSession& s) {
             auto& map = dynamic_cast<TNToNItemMapOptions&>(s.ItemMapOptions());
             // Swapping the two map rows counts as a change, so Equals compares Items in order.
             std::swap(map.Items[0], map.Items[1]);
         }},
    };
}

class SessionKinds : public testing::TestWithParam<TKindCase> {};

// Follows one session of each kind: it is blank when new, then built, saved, reloaded, compared
// both ways, and changed.
TEST_P(SessionKinds, SaveReloadCompareAndSeeChanges) {
    TSessionEnv& env = TSessionEnv::Get();
    const TKindCase& kind = GetParam();
    auto session = env.Factory().NewSession(TConvertTypeOptions::CreateByName(kind.convertType));
    EXPECT_TRUE(session->IsBlank());
    kind.build(*session);
    const std::string file = env.NewFolder() + "/session." + kind.extension;
    session->SaveToFile(file);

    // The saved file must have mode 0600, readable and writable by its owner only.
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    auto loaded = env.Factory().OpenSession(file);
    auto& reloaded = dynamic_cast<TConvertSession&>(*loaded);
    EXPECT_EQ(reloaded.TypeOptions().ConvertType, kind.convertType);
    // Equals is checked in both directions, so neither side can pass by comparing only a subset of
    // the other.
    EXPECT_TRUE(reloaded.Equals(*session));
    EXPECT_TRUE(session->Equals(reloaded));
    EXPECT_FALSE(session->IsModified());
    EXPECT_FALSE(reloaded.IsModified());
    EXPECT_FALSE(session->IsBlank());
    // Once a session has been loaded, its caption is its file name.
    EXPECT_EQ(reloaded.FileName(), file);
    EXPECT_EQ(reloaded.GetCaption(), file);

    kind.change(*session);
    EXPECT_TRUE(session->IsModified());
    EXPECT_FALSE(reloaded.Equals(*session));
}

// Each instance is named after its convertType, e.g. SessionKinds/.../TableToTable.
INSTANTIATE_TEST_SUITE_P(All, SessionKinds, testing::ValuesIn(KindCases()),
                         [](const testing::TestParamInfo<TKindCase>& param) { return param.param.convertType; });

// ---- names with commas and double quotes

const std::string kOddTable = "Odd, \"Names\"";
// Both the table name and these column names hold commas and double quotes, so delimited text must
// quote them and double their inner quotes.
const std::vector<std::string> kOddColumns = {"a,b", "say \"hi\"", "x, \"y\" z"};

// The source table in SAMPLE and a target table of the same names, made once.
void MakeOddTables() {
    // The static lambda runs the CREATE statements once per process, although every OddNames case
    // calls this. In the SQL, inner quotes of quoted identifiers are doubled. The source table
    // goes in SALES and the target table has no schema.
    static const bool made = [] {
        TSessionEnv& env = TSessionEnv::Get();
        env.Source().GetConnection().ExecSql(
            "CREATE TABLE SALES.\"Odd, \"\"Names\"\"\" (\"a,b\" INTEGER NOT NULL, \"say \"\"hi\"\"\" VARCHAR(20), "
            "\"x, \"\"y\"\" z\" VARCHAR(20))");
        env.TargetSql("CREATE TABLE \"Odd, \"\"Names\"\"\" (\"a,b\" INTEGER, \"say \"\"hi\"\"\" TEXT, \"x, \"\"y\"\" z\" TEXT)");
        return true;
    }();
    (void)made;
}

// The update key is the column named "a,b", so the key itself also has to survive quoting.
void AimAtOddTable(TConvertSession& session) {
    TTableDestOptions& dest = TableDest(session);
    dest.TableOptions.TableName = kOddTable;
    dest.TableOptions.LoadType = "Update";
    dest.TableOptions.UpdateKey = kOddColumns[0];
    for (const std::string& column : kOddColumns) dest.AddFieldInfoAsIs({column, "", "", false});
    dest.LoadTableStruct();
}

void ReadOddTable(TConvertSession& session) {
    TTableSourceOptions& source = TableSource(session);
    source.SetSchema("SALES");
    source.SetItemName(kOddTable);
    source.LoadPreview();
    source.SelectedColumns = {"0", "1", "2"};
}

// change is left empty because this suite never calls it.
std::vector<TKindCase> OddNameCases() {
    return {
        {"TableToTable", "uld",
         [](TConvertSession& s) {
             ReadOddTable(s);
             AimAtOddTable(s);
         },
         {}},
        {"QueryToTable", "ulq",
         [](TConvertSession& s) {
             auto& source = dynamic_cast<TQuerySourceOptions&>(s.SourceSetOptions().SourceOptions());
             source.QueryOptions.Sql = "select * from SALES.\"Odd, \"\"Names\"\"\"";
             source.LoadPreview();
             AimAtOddTable(s);
         },
         {}},
        {"TableSetToTable", "uls",
         [](TConvertSession& s) {
             TSchemaChoiceOptions& choice = Choice(s);
             choice.SchemaOptions.Schema = "SALES";
             choice.ItemsOptions.Items = {kOddTable, "Order Items"};
             ReadOddTable(s);
             AimAtOddTable(s);
         },
         {}},
        {"TableSetToTableSet", "ula",
         [](TConvertSession& s) {
             TSchemaChoiceOptions& choice = Choice(s);
             choice.SchemaOptions.Schema = "SALES";
             choice.ItemsOptions.Items = {kOddTable};
             auto& map = dynamic_cast<TNToNItemMapOptions&>(s.ItemMapOptions());
             // The entry maps "a,b" and say "hi" (the latter flagged -1 at the end) and leaves out
             // the third column, flagged 0.
             map.Items = {{true, kOddTable, kOddTable}};
             dynamic_cast<TTableItemMapDestColumnOptions&>(map.DestColumnOptions()).FieldsMaps = {
                 kOddTable + "=-1;a,b;a,b;;0|-1;say \"hi\";say \"hi\";;-1|0;x, \"y\" z;;;0"};
         },
         {}},
    };
}

class OddNames : public testing::TestWithParam<TKindCase> {};

// Every kind keeps table and column names holding commas and double quotes
// through a save and a reload, field maps included.
TEST_P(OddNames, SurviveSaveAndReload) {
    MakeOddTables();
    TSessionEnv& env = TSessionEnv::Get();
    const TKindCase& kind = GetParam();
    auto session = env.Factory().NewSession(TConvertTypeOptions::CreateByName(kind.convertType));
    kind.build(*session);
    const std::string file = env.NewFolder() + "/odd." + kind.extension;
    session->SaveToFile(file);
    auto loaded = env.Factory().OpenSession(file);
    auto& reloaded = dynamic_cast<TConvertSession&>(*loaded);
    // On failure the saved file is printed, so the damaged quoting can be seen.
    EXPECT_TRUE(reloaded.Equals(*session)) << test::ReadWholeFile(file);
    EXPECT_TRUE(session->Equals(reloaded));

    // The reloaded session configures its (first) item by those names.
    reloaded.ConfigOne(0);
    TTableDestOptions& dest = TableDest(reloaded);
    EXPECT_EQ(dest.GetItemName(), kOddTable);
    // For this kind the dest fields come from the field map: the two mapped columns, and the
    // second one flagged by its final -1.
    if (std::string(kind.convertType) == "TableSetToTableSet") {
        auto& map = dynamic_cast<TNToNItemMapOptions&>(reloaded.ItemMapOptions());
        EXPECT_EQ(dynamic_cast<TTableItemMapDestColumnOptions&>(map.DestColumnOptions()).FieldsMaps,
                  dynamic_cast<TTableItemMapDestColumnOptions&>(
                      dynamic_cast<TNToNItemMapOptions&>(session->ItemMapOptions()).DestColumnOptions())
                      .FieldsMaps);
        EXPECT_EQ(dest.FieldNames, (std::vector<std::string>{kOddColumns[0], kOddColumns[1]}));
        EXPECT_TRUE(dest.FieldInfo(1).Flag);
    } else {
        EXPECT_EQ(dest.FieldNames, kOddColumns);
        EXPECT_EQ(dest.TableOptions.UpdateKey, kOddColumns[0]);
    }
    // A query source has no table, so only the other kinds compare the source table and its
    // columns.
    if (std::string(kind.convertType) != "QueryToTable") {
        EXPECT_EQ(TableSource(reloaded).GetItemName(), kOddTable);
        // The selected source columns, by name, must line up with the dest fields one to one.
        EXPECT_EQ(TableSource(reloaded).SelectedColumnNames(), dest.FieldNames);
    }
}

INSTANTIATE_TEST_SUITE_P(All, OddNames, testing::ValuesIn(OddNameCases()),
                         [](const testing::TestParamInfo<TKindCase>& param) { return param.param.convertType; });

// The whole file is compared, so key order, LF line ends and empty keys written as "Key=" are all
// fixed. Columns is written one-based (0,2 becomes 1|3), Update is LoadType=2, and the column
// types come from the table struct, so the test does not hard-code them.
TEST(SessionFile, KeysOfATableToTableSessionInTheirOrder) {
    TSessionEnv& env = TSessionEnv::Get();
    auto session = env.Factory().NewSession(TConvertTypeOptions::CreateByName("TableToTable"));
    KindCases()[0].build(*session);
    const std::string file = env.NewFolder() + "/order.uld";
    session->SaveToFile(file);
    const TNameValueList& types = TableDest(*session).TableStruct().DBFieldTypes;
    EXPECT_EQ(test::ReadWholeFile(file),
              "[Load]\n"
              "ConvertType=TableToTable\nSourceType=Table\nDestType=Table\nSourceStoreType=\n"
              "Columns=1|3\nSourceSchema=SALES\nShowViews=0\nSourceTable=PRODUCTS\n"
              "SelectedFields=PRODUCT_CODE,PRICE\n"
              "DestSchema=\nDestTable=PRODUCTS\nLoadType=2\nUpdateKey=PRODUCT_CODE\nSaveToSqlFile=\n"
              "SqlToSqlEncoding=\nDestFields=PRODUCT_CODE;" + types.Value("PRODUCT_CODE") + ";;|PRICE;" +
                  types.Value("PRICE") + ";;N/A\n"
              "LoadRowsType=Part\nLoadRows=5\nSkipRows=1\nErrorsToAllow=7\nLogFile=/tmp/run.log\nVerify=0\n");
}

TEST(SessionFile, QueryLineBreaksAndDisplayName) {
    TSessionEnv& env = TSessionEnv::Get();
    auto session = env.Factory().NewSession(TConvertTypeOptions::CreateByName("QueryToTable"));
    KindCases()[1].build(*session);
    auto& source = dynamic_cast<TQuerySourceOptions&>(session->SourceSetOptions().SourceOptions());
    // StatementText drops the trailing ';' and keeps the CRLF. The preview supplies the column
    // names and four rows.
    EXPECT_EQ(source.StatementText(), "select PRODUCT_CODE, PRICE\r\nfrom SALES.PRODUCTS");
    EXPECT_EQ(source.ColumnNames, (std::vector<std::string>{"PRODUCT_CODE", "PRICE"}));
    EXPECT_EQ(source.PreviewRows.size(), 4u);
    const std::string file = env.NewFolder() + "/q.ulq";
    session->SaveToFile(file);
    // The CRLF is saved as {<br>}, which keeps the Sql on one line. The trailing ';' is written
    // too.
    EXPECT_NE(test::ReadWholeFile(file).find("Sql=select PRODUCT_CODE, PRICE{<br>}from SALES.PRODUCTS;\n"),
              std::string::npos);
    auto loaded = env.Factory().OpenSession(file);
    auto& again = dynamic_cast<TConvertSession&>(*loaded);
    // Reloading turns {<br>} back into CRLF, so the text matches exactly.
    EXPECT_EQ(dynamic_cast<TQuerySourceOptions&>(again.SourceSetOptions().SourceOptions()).QueryOptions.Sql,
              source.QueryOptions.Sql);

    // A 100-character statement is shown as its first 80 characters plus " ...", while 84
    // characters are shown whole, so the cut begins somewhere above 84.
    source.QueryOptions.Sql = std::string(100, 'x');
    EXPECT_EQ(source.GetDisplayName(), std::string(80, 'x') + " ...");
    source.QueryOptions.Sql = std::string(84, 'x');
    EXPECT_EQ(source.GetDisplayName(), std::string(84, 'x'));
}

TEST(SourceOptions, PreviewAndConversionStatementsOnSample) {
    TSessionEnv& env = TSessionEnv::Get();
    auto session = env.Factory().NewSession(TConvertTypeOptions::CreateByName("TableToTable"));
    TTableSourceOptions& source = TableSource(*session);
    source.SetSchema("SALES");
    source.SetItemName("PRODUCTS");
    source.LoadPreview();
    EXPECT_EQ(source.ColumnNames,
              (std::vector<std::string>{"PRODUCT_CODE", "DESCRIPTION", "PRICE", "WEIGHT_KG", "PICTURE", "SPEC_SHEET"}));
    ASSERT_EQ(source.PreviewRows.size(), 4u);
    // The first preview value is trimmed before the comparison, since the column may come back
    // padded.
    EXPECT_EQ(Trim(source.PreviewRows[0][0]), "P-100");
    EXPECT_EQ(source.GetItemName(), "PRODUCTS");
    // The display name holds the schema-qualified table after a ", Table: " label.
    EXPECT_NE(source.GetDisplayName().find(", Table: SALES.PRODUCTS"), std::string::npos);

    // A stale choice (a column beyond the table) is dropped: every column.
    source.SelectedColumns = {"0", "9"};
    source.PrepareConvert();
    EXPECT_EQ(source.SelectedColumns.size(), 6u);
    source.SelectedColumns = {"2", "0"};
    source.PrepareConvert();
    // The SELECT follows the order of the choice, "2" then "0", and quotes every identifier.
    EXPECT_EQ(source.BuildSelectSql(), "select \"PRICE\",\"PRODUCT_CODE\" from \"SALES\".\"PRODUCTS\"");
    EXPECT_EQ(source.TableStruct().FieldNames, (std::vector<std::string>{"PRICE", "PRODUCT_CODE"}));
    // The reader used for the conversion is the source's own table reader.
    EXPECT_EQ(&source.ConvertDataReader(), static_cast<TDataReader*>(&source.Reader()));
}

// The CUSTOMERS row is unchecked, so two items remain. GetOriginIndex maps an item index to its
// row in Items: item 1 is row 2. Item 2 does not exist, and the error names the index.
TEST(ItemMap, TablesToTablesSelectsRowsAndCreatesMissingTables) {
    TSessionEnv& env = TSessionEnv::Get();
    auto session = env.Factory().NewSession(TConvertTypeOptions::CreateByName("TableSetToTableSet"));
    TSchemaChoiceOptions& choice = Choice(*session);
    choice.SchemaOptions.Schema = "SALES";
    choice.ItemsOptions.Items = {"PRODUCTS", "CUSTOMERS", "Order Items"};
    auto& map = dynamic_cast<TNToNItemMapOptions&>(session->ItemMapOptions());
    map.Items = {{true, "PRODUCTS", "PRODUCTS"}, {false, "CUSTOMERS", "CUSTOMERS"}, {true, "Order Items", "to be created"}};
    auto& fields = dynamic_cast<TTableItemMapDestColumnOptions&>(map.DestColumnOptions());
    fields.FieldsMaps = {"PRODUCTS=-1;PRODUCT_CODE;PRODUCT_CODE;;0|0;DESCRIPTION;;;0|-1;PRICE;PRICE;;-1"};
    EXPECT_EQ(session->GetItemCount(), 2);
    EXPECT_EQ(map.GetOriginIndex(1), 2);
    EXPECT_EQ(test::ErrorOf([&] { map.GetOriginIndex(2); }), "TNToNItemMapOptions.GetOriginIndex(2)");

    // For PRODUCTS the columns flagged -1 are PRODUCT_CODE (0) and PRICE (2), giving "0","2".
    // PRICE's final -1 sets FieldInfo(1).Flag.
    session->ConfigOne(0);
    TTableSourceOptions& source = TableSource(*session);
    TTableDestOptions& dest = TableDest(*session);
    EXPECT_EQ(source.GetItemName(), "PRODUCTS");
    EXPECT_EQ(source.SelectedColumns, (std::vector<std::string>{"0", "2"}));
    EXPECT_EQ(dest.FieldNames, (std::vector<std::string>{"PRODUCT_CODE", "PRICE"}));
    EXPECT_TRUE(dest.FieldInfo(1).Flag);
    EXPECT_TRUE(dest.ManyToMany());
    EXPECT_EQ(session->ConvertItem().Source(), &source);

    // The third row: its table is created like the source table, all
    // columns map to it, and the map remembers the real name.
    session->ConfigOne(1);
    EXPECT_EQ(source.GetItemName(), "Order Items");
    EXPECT_FALSE(map.Items[2].DestName.empty());
    EXPECT_FALSE(SameText(map.Items[2].DestName, "To Be Created"));
    auto& container = dynamic_cast<TSchemaContainOptions&>(
        dynamic_cast<TNItemDestSetOptions&>(session->DestSetOptions()).ContainOptions());
    // The table list is refreshed before IsNewTable, so the newly created table is found.
    container.RefreshTableList();
    EXPECT_FALSE(container.IsNewTable(map.Items[2].DestName));
    EXPECT_EQ(source.SelectedColumns.size(), 4u);
    EXPECT_EQ(dest.FieldNames.size(), 4u);
    std::string stored;
    // The field map stored for Order Items has one '|'-separated part for each of its four
    // columns.
    EXPECT_TRUE(fields.FindFieldsMap("Order Items", stored));
    EXPECT_EQ(Split(stored, '|').size(), 4u);
    session->AfterConvertOne(1);
}

// Two similar tables load into one destination. ManyToOne holds for both; FirstOfMany is true only
// for item 0 and LastOfMany only for item 1.
TEST(ItemMap, SimilarTablesShareOneDestination) {
    TSessionEnv& env = TSessionEnv::Get();
    auto session = env.Factory().NewSession(TConvertTypeOptions::CreateByName("TableSetToTable"));
    KindCases()[2].build(*session);
    EXPECT_EQ(session->GetItemCount(), 2);
    TTableDestOptions& dest = TableDest(*session);
    session->ConfigOne(0);
    EXPECT_TRUE(dest.ManyToOne());
    EXPECT_TRUE(dest.FirstOfMany());
    EXPECT_FALSE(dest.LastOfMany());
    session->ConfigOne(1);
    EXPECT_EQ(TableSource(*session).GetItemName(), "Order Items");
    EXPECT_FALSE(dest.FirstOfMany());
    EXPECT_TRUE(dest.LastOfMany());
    // The column choice is shared by all similar tables.
    EXPECT_EQ(TableSource(*session).SelectedColumns, (std::vector<std::string>{"0", "1"}));
    // Each item's display name starts with "DB: " and names its own table, here the second one,
    // Order Items.
    EXPECT_EQ(session->ItemDisplayName(1).substr(0, 4), "DB: ");
    EXPECT_NE(session->ItemDisplayName(1).find(", Table: SALES.Order Items"), std::string::npos);
    EXPECT_EQ(session->ItemsWord(), "tables");
}

}  // namespace
}  // namespace tessaport

namespace tessaport {
namespace {

// PrepareConvert picks the writer. Without a SQL file name it writes to the database table, with
// the two fields and a description naming PRODUCTS. With a file name it writes the script,
// described as "To File: " and the path.
TEST(DestOptions, WritersFollowTheSqlFileSetting) {
    TSessionEnv& env = TSessionEnv::Get();
    auto session = env.Factory().NewSession(TConvertTypeOptions::CreateByName("TableToTable"));
    AimAtProducts(*session);
    TTableDestOptions& dest = TableDest(*session);
    dest.PrepareConvert();
    EXPECT_EQ(dest.ConvertDataWriter().FieldNames(), (std::vector<std::string>{"PRODUCT_CODE", "PRICE"}));
    EXPECT_NE(dest.ConvertDataWriter().Description().find("PRODUCTS"), std::string::npos);
    const std::string script = env.NewFolder() + "/out.sql";
    dest.TableOptions.SqlFileName = script;
    dest.PrepareConvert();
    EXPECT_EQ(dest.ConvertDataWriter().Description(), "To File: " + script);
    EXPECT_TRUE(dest.HasRows());
    // Struct Only creates the table but loads no rows, so HasRows turns false.
    dest.TableOptions.LoadType = "Struct Only";
    EXPECT_FALSE(dest.HasRows());

    // Saved over a session that loaded rows, it stays a structure-only run.
    const std::string file = env.NewFolder() + "/struct.uld";
    // The file already holds LoadType=0, a setting that loads rows. Saving over it must write
    // Struct Only, which the reload then shows.
    test::WriteWholeFile(file, "[Load]\nLoadType=0\n");
    dest.TableOptions.SqlFileName.clear();
    session->SaveToFile(file);
    auto reloaded = env.Factory().OpenSession(file);
    EXPECT_EQ(TableDest(dynamic_cast<TConvertSession&>(*reloaded)).TableOptions.LoadType, "Struct Only");
}

TEST(SessionRun, ASavedSessionRunsThroughTheRegisteredExecutor) {
    TSessionEnv& env = TSessionEnv::Get();
    // The target table is created first, so the Append run has a table to fill.
    env.TargetSql("CREATE TABLE RUN_PRODUCTS (PRODUCT_CODE TEXT, PRICE NUMERIC)");
    auto session = env.Factory().NewSession(TConvertTypeOptions::CreateByName("TableToTable"));
    TTableSourceOptions& source = TableSource(*session);
    source.SetSchema("SALES");
    source.SetItemName("PRODUCTS");
    source.SelectedColumns = {"0", "2"};
    TTableDestOptions& dest = TableDest(*session);
    dest.TableOptions.TableName = "RUN_PRODUCTS";
    dest.TableOptions.LoadType = "Append";
    dest.AddFieldInfoAsIs({"PRODUCT_CODE", "", "", false});
    dest.AddFieldInfoAsIs({"PRICE", "", "", false});
    const std::string folder = env.NewFolder();
    session->SaveToFile(folder + "/run.uld");

    // The factory is given creators for the executor and the log outputer. The log creator
    // receives the log file path passed to RunSession.
    TDBToDBSessionObjectFactory factory;
    factory.SetExecutorCreator([](const std::string&) { return std::make_unique<TConvertSessionExecutor>(); });
    factory.SetLogOutputerCreator([](const std::string&, const std::string& logFile) {
        auto outputer = std::make_unique<TLogConvertOutputer>();
        outputer->SetLogFile(logFile);
        return outputer;
    });
    // RunSession loads the saved file, runs it and writes the log. PRODUCTS has four rows, so the
    // log reports 4 converted records.
    EXPECT_TRUE(factory.RunSession(folder + "/run.uld", folder + "/run.log", nullptr));
    const std::string log = test::ReadWholeFile(folder + "/run.log");
    EXPECT_NE(log.find("Total Convert Records: 4"), std::string::npos) << log;
}

}  // namespace
}  // namespace tessaport
