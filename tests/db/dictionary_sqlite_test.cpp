// The dictionary of SQLite databases, on real database files; the type-text
// rules also on a scripted catalogue.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "log/log.h"
#include "db/access/db_access.h"
#include "db/access/memory_rows.h"
#include "db/db_dictionary.h"
#include "db/db_helper.h"
#include "db/db_kinds.h"
#include "db/db_logon.h"
#include "db/db_object_factory.h"
#include "db/options/db_logon_option.h"
#include "db/rtti_util.h"
#include "platform/error.h"
#include "platform/strings.h"
#include "support/index_answers.h"
#include "support/temp_dir.h"
#include "support/log_capture.h"

namespace tessaport {
namespace {

using test::TLogCapture;

using Names = std::vector<std::string>;

// Makes the helper, logon option and dictionary classes creatable by name. It runs once per suite
// for the fixture and again in several standalone tests of the same run.
void RegisterClasses() {
    RegisterDBHelperClasses();
    RegisterLogonOptionClasses();
    RegisterDictionaryClasses();
}

// ForceCreateDatabase is set because the file in a fresh temporary directory does not exist yet.
// The whole script, which may hold several statements, runs through one script object.
std::unique_ptr<TDBConnection> OpenSqlite(const std::string& path, const std::string& script) {
    std::unique_ptr<TDBConnection> connection = CreateConnection("SQLite");
    connection->SetDatabase(path);
    connection->SetOption("ForceCreateDatabase", "True");
    connection->Connect();
    auto run = connection->CreateScript();
    run->SetSql(script);
    run->Execute();
    return connection;
}

// The schema supplies each case tested below. It has an AUTOINCREMENT key, whose insert gives
// sqlite_sequence a row, plus a unique and a two-column index, a composite key with blanks and
// mixed case, a name with a quote and a default with a doubled quote, and a view.
constexpr const char* kShopScript = R"sql(
CREATE TABLE customers (id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(80) NOT NULL, email varchar(120),
  credit DECIMAL(11,2) DEFAULT 1000.00, code CHAR(3) NOT NULL DEFAULT 'A', note TEXT, photo BLOB);
CREATE UNIQUE INDEX ux_customers_email ON customers (email);
CREATE INDEX ix_customers_place ON customers (code, name);
CREATE TABLE "Order Lines" ("Order Id" INTEGER NOT NULL, "lineNo" SMALLINT NOT NULL, qty NUMERIC(9,3),
  PRIMARY KEY ("Order Id", "lineNo"));
CREATE TABLE "O'Brien" (id INTEGER PRIMARY KEY, "Name" VARCHAR(20) DEFAULT 'O''Neil');
CREATE VIEW v_customers AS SELECT id, name FROM customers;
INSERT INTO customers (name) VALUES ('first');
)sql";

// Each test gets its own temporary directory, a freshly scripted shop.db and a dictionary created
// for that connection.
class SqliteDictionary : public testing::Test {
protected:
    static void SetUpTestSuite() { RegisterClasses(); }

    void SetUp() override {
        connection_ = OpenSqlite(dir_.File("shop.db"), kShopScript);
        dictionary_ = CreateDictionary(*connection_);
    }

    // Declared first so it is destroyed last, after the connection and dictionary that use its
    // file.
    test::TTempDir dir_{"dict"};
    std::unique_ptr<TDBConnection> connection_;
    // Declared after the connection so it is destroyed first; it refers to that connection, as
    // Connection() shows in the factory test.
    std::unique_ptr<TDBDictionary> dictionary_;
};

// SQLite has no schemas, so the schema list and current schema are empty. The database name and
// connection text are both the file path.
TEST_F(SqliteDictionary, IsMadeByProviderNameAndKnowsItsDatabase) {
    EXPECT_EQ(dictionary_->ClassName(), "TSqliteDBDictionary");
    EXPECT_EQ(dictionary_->Helper().ClassName(), "TSqliteDBHelper");
    EXPECT_EQ(dictionary_->GetProviderName(), "SQLite");
    EXPECT_FALSE(dictionary_->SupportsSchemas());
    EXPECT_EQ(dictionary_->GetDatabaseName(), dir_.File("shop.db"));
    EXPECT_EQ(dictionary_->GetConnectionText(), dir_.File("shop.db"));
    EXPECT_TRUE(dictionary_->GetSchemas().empty());
    EXPECT_EQ(dictionary_->GetCurrentSchema(), "");
    EXPECT_EQ(dictionary_->ChosenSchema, "");
    EXPECT_EQ(dictionary_->ChosenTable, "");
    EXPECT_TRUE(dictionary_->CanUseRecordCount("select 1"));
}

TEST_F(SqliteDictionary, ListsTablesWithoutSequenceTableAndViewsApart) {
    // sqlite_sequence exists because customers uses AUTOINCREMENT, yet it is not listed; the view
    // appears only among the views.
    EXPECT_EQ(dictionary_->GetTables(""), (Names{"O'Brien", "Order Lines", "customers"}));
    EXPECT_EQ(dictionary_->GetViews(""), (Names{"v_customers"}));
}

TEST_F(SqliteDictionary, DescribesColumnsKeysAutoIncrementAndIndexes) {
    TLogCapture log;
    const TTableInfo info = dictionary_->GetTableInfo("", "customers");
    EXPECT_EQ(info.Schema, "");
    EXPECT_EQ(info.TableName, "customers");
    EXPECT_EQ(info.FieldNames, (Names{"id", "name", "email", "credit", "code", "note", "photo"}));
    // Declared types come back lower-cased, with lengths, precision and scale kept.
    EXPECT_EQ(info.FieldTypes, (TNameValueList{{"id", "integer"}, {"name", "varchar(80)"}, {"email", "varchar(120)"},
                                               {"credit", "decimal(11,2)"}, {"code", "char(3)"}, {"note", "text"},
                                               {"photo", "blob"}}));
    // "-1" marks a NOT NULL column and "0" any other; id reads "0" because only name and code were
    // declared NOT NULL.
    EXPECT_EQ(info.NullFlags, (TNameValueList{{"id", "0"}, {"name", "-1"}, {"email", "0"}, {"credit", "0"},
                                              {"code", "-1"}, {"note", "0"}, {"photo", "0"}}));
    // A default is its SQL text: a string keeps its quotes, and a column without a default gives
    // empty text.
    EXPECT_EQ(info.Defaults.Value("credit"), "1000.00");
    EXPECT_EQ(info.Defaults.Value("code"), "'A'");
    EXPECT_EQ(info.Defaults.Value("note"), "");
    // SQLite gives key positions; the sequence table marks the last key column.
    EXPECT_EQ(info.KeyFields, (TNameValueList{{"id", "1"}}));
    EXPECT_EQ(info.AutoIncFields, (TNameValueList{{"id", "-1"}}));
    EXPECT_EQ(info.IndexKinds.Value("ux_customers_email"), "UNIQUE");
    EXPECT_EQ(info.IndexKinds.Value("ix_customers_place"), "NON_UNIQUE");
    // A column name looked up among the index kinds gives "No" rather than an empty value.
    EXPECT_EQ(info.IndexKinds.Value("email"), "No");
    EXPECT_EQ(info.IndexFields.Value("ux_customers_email"), "email");
    // Index columns are joined with commas in declared order, code before name.
    EXPECT_EQ(info.IndexFields.Value("ix_customers_place"), "code,name");
    // The log holds both the generic step and the SQLite constraint query, each naming
    // ".customers", the empty schema followed by the table.
    EXPECT_NE(log.Text().find("TDBDictionary.GetTableInfo: .customers"), std::string::npos);
    EXPECT_NE(log.Text().find("TSqliteDBDictionary.GetConstraints: .customers"), std::string::npos);
}

TEST_F(SqliteDictionary, CompositeKeyAndNamesWithBlanks) {
    const TTableInfo info = dictionary_->GetTableInfo("", "Order Lines");
    EXPECT_EQ(info.FieldNames, (Names{"Order Id", "lineNo", "qty"}));
    EXPECT_EQ(info.FieldTypes.Value("qty"), "numeric(9,3)");
    EXPECT_EQ(info.KeyFields, (TNameValueList{{"Order Id", "1"}, {"lineNo", "2"}}));
    // The table has no row in sqlite_sequence.
    EXPECT_TRUE(info.AutoIncFields.Empty());
    // A composite primary key gets SQLite's automatic index, listed like any unique index.
    EXPECT_EQ(info.IndexFields.Value("sqlite_autoindex_Order Lines_1"), "Order Id,lineNo");
    EXPECT_EQ(info.IndexKinds.Value("sqlite_autoindex_Order Lines_1"), "UNIQUE");
    EXPECT_EQ(dictionary_->GetUniqueIndexFields("", "Order Lines"), (Names{"Order Id", "lineNo"}));
}

TEST_F(SqliteDictionary, QuoteInTableNameIsPartOfTheName) {
    const TTableInfo info = dictionary_->GetTableInfo("", "O'Brien");
    EXPECT_EQ(info.FieldNames, (Names{"id", "Name"}));
    EXPECT_EQ(info.KeyFields, (TNameValueList{{"id", "1"}}));
    // The default keeps its doubled quote exactly as declared.
    EXPECT_EQ(info.Defaults.Value("Name"), "'O''Neil'");
    EXPECT_EQ(dictionary_->GetUniqueIndexFields("", "O'Brien"), (Names{"id"}));
    EXPECT_EQ(dictionary_->GetFieldNames("", "O'Brien"), (Names{"id", "Name"}));
    EXPECT_EQ(dictionary_->GetDBFieldTypes("", "O'Brien"), (TNameValueList{{"id", "integer"}, {"Name", "varchar(20)"}}));
    // A name that tries to end the literal stays a name.
    EXPECT_TRUE(dictionary_->GetTableInfo("", "x') ; drop table customers; --").KeyFields.Empty());
    // Still three tables, so the crafted name dropped nothing.
    EXPECT_EQ(dictionary_->GetTables("").size(), 3u);
}

// Names that hold every quoting character of SQLite stay names: each
// statement the dictionary builds finds exactly that table and no other.
TEST_F(SqliteDictionary, NamesWithQuotesBracketsAndSemicolonsStayNames) {
    // The table name holds a closing bracket, a double quote, an opening bracket, a semicolon, a
    // comment marker and non-ASCII UTF-8 bytes.
    const std::string table = "Tab]\"[; drop table customers; -- \xC3\x84rger";
    const Names columns = {"c]1", "c\"2", "[c3", "c;4", "Gr\xC3\xBC\xC3\x9F" "e x"};
    // In the DDL each embedded double quote is doubled, the quoting the dictionary's own
    // statements must reproduce.
    connection_->ExecSql("CREATE TABLE \"Tab]\"\"[; drop table customers; -- \xC3\x84rger\" (\"c]1\" INTEGER PRIMARY KEY, "
                         "\"c\"\"2\" TEXT, \"[c3\" TEXT, \"c;4\" TEXT, \"Gr\xC3\xBC\xC3\x9F" "e x\" TEXT)");
    connection_->ExecSql("CREATE UNIQUE INDEX \"ux]\"\"\" ON \"Tab]\"\"[; drop table customers; -- \xC3\x84rger\" (\"c;4\")");
    connection_->ExecSql("INSERT INTO \"Tab]\"\"[; drop table customers; -- \xC3\x84rger\" VALUES (1, 'a', 'b', 'c', 'd')");
    const TTableInfo info = dictionary_->GetTableInfo("", table);
    EXPECT_EQ(info.FieldNames, columns);
    EXPECT_EQ(info.KeyFields, (TNameValueList{{"c]1", "1"}}));
    // The index name itself holds a bracket and a double quote.
    EXPECT_EQ(info.IndexFields.Value("ux]\""), "c;4");
    EXPECT_EQ(info.IndexKinds.Value("ux]\""), "UNIQUE");
    EXPECT_EQ(dictionary_->GetFieldNames("", table), columns);
    // The key column c]1 is returned, not c;4 of the unique index.
    EXPECT_EQ(dictionary_->GetUniqueIndexFields("", table), (Names{"c]1"}));
    EXPECT_EQ(dictionary_->GetDBFieldTypes("", table).Value("c\"2"), "text");
    // Since the name holds "]", brackets cannot enclose it, so the count uses double quotes with
    // each inner quote doubled.
    EXPECT_EQ(dictionary_->CountSql("", table), "select count(1) from \"" + ReplaceAll(table, "\"", "\"\"") + "\"");
    auto count = connection_->CreateStatement();
    count->SetSql(dictionary_->CountSql("", table));
    count->Open();
    // The count finds the one inserted row, so the statement reached this very table.
    EXPECT_EQ(count->Text(0), "1");
    // Four tables now, the new one added and customers kept.
    EXPECT_EQ(dictionary_->GetTables("").size(), 4u);
}

// One index-column query gives the indexes with their kinds and columns, as
// the index list and the index-column list say when asked apart.
TEST_F(SqliteDictionary, IndexesFromOneCatalogueQueryMatchTheSeparateLists) {
    // An index may bear the name of a column, whose own entry says "No".
    connection_->ExecSql("CREATE TABLE codes (code TEXT, n INTEGER)");
    // The index is named code, like the column it covers.
    connection_->ExecSql("CREATE UNIQUE INDEX code ON codes (code, n)");
    // Each table is paired with the fewest indexes it must show. O'Brien's INTEGER PRIMARY KEY is
    // the rowid alias, which has no automatic index, so zero is allowed.
    for (const auto& [table, atLeast] : {std::pair<std::string, size_t>{"customers", 2}, {"Order Lines", 1},
                                         {"O'Brien", 0}, {"codes", 1}}) {
        const TTableInfo info = dictionary_->GetTableInfo("", table);
        // The test support gathers kinds and columns with the separate index list and index-column
        // list.
        const auto [kinds, fields] = test::IndexesAskedApart(*dictionary_, "", table);
        EXPECT_EQ(test::IndexKindsOf(info), kinds) << table;
        EXPECT_EQ(info.IndexFields, fields) << table;
        EXPECT_GE(kinds.Count(), atLeast) << table;
    }
}

TEST_F(SqliteDictionary, StatementTexts) {
    EXPECT_EQ(dictionary_->SelectAllSql("", "Order Lines"), "select * from [Order Lines]");
    // A blank schema is dropped, and the quote in O'Brien needs no escaping inside brackets.
    EXPECT_EQ(dictionary_->CountSql(" ", "O'Brien"), "select count(1) from [O'Brien]");
    // A given schema is bracketed on its own and joined to the table with a dot.
    EXPECT_EQ(dictionary_->QualifiedTableName("main", "customers"), "[main].[customers]");
}

TEST_F(SqliteDictionary, FieldNamesOfAMissingTableAreEmpty) {
    TLogCapture log;
    EXPECT_TRUE(dictionary_->GetFieldNames("", "missing").empty());
    // A missing table gives an empty list rather than an error. The log shows names are asked for
    // with "where 1=0", which yields columns but no rows.
    EXPECT_NE(log.Text().find("TDBDictionary.GetFieldNames: select * from [missing] where 1=0"), std::string::npos);
}

// Without AUTOINCREMENT this file has no sqlite_sequence table. The query for it fails, and the
// failure is only logged.
TEST(SqliteDictionaryWithoutSequence, KeysAreFoundAndTheFailedSequenceQueryOnlyLogs) {
    RegisterClasses();
    test::TTempDir dir("dict");
    auto connection = OpenSqlite(dir.File("plain.db"), "CREATE TABLE t (a INTEGER NOT NULL, b TEXT, PRIMARY KEY (b, a))");
    auto dictionary = CreateDictionary(*connection);
    TLogCapture log;
    const TTableInfo info = dictionary->GetTableInfo("", "t");
    // Positions follow the PRIMARY KEY clause, b first and a second, while the list itself is in
    // column order.
    EXPECT_EQ(info.KeyFields, (TNameValueList{{"a", "2"}, {"b", "1"}}));
    EXPECT_TRUE(info.AutoIncFields.Empty());
    EXPECT_NE(log.Text().find("TSqliteDBDictionary.GetConstraints: no such table: sqlite_sequence"), std::string::npos);
    EXPECT_EQ(dictionary->GetTables(""), (Names{"t"}));
}

// The factory's connection is created for kind code "Sqlite", and the dictionary it hands out is
// bound to that same object, as the address check shows.
TEST(SqliteDictionaryFactory, TheObjectFactoryOwnsTheDictionaryOfItsConnection) {
    RegisterClasses();
    test::TTempDir dir("dict");
    TDBObjectFactory factory("Sqlite");
    TDBConnection& connection = factory.GetConnection();
    connection.SetDatabase(dir.File("f.db"));
    connection.SetOption("ForceCreateDatabase", "True");
    connection.Connect();
    connection.ExecSql("CREATE TABLE t (x INTEGER)");
    TDBDictionary& dictionary = factory.GetDictionary();
    EXPECT_EQ(dictionary.ClassName(), "TSqliteDBDictionary");
    EXPECT_EQ(&dictionary.Connection(), &connection);
    EXPECT_EQ(dictionary.GetTables(""), (Names{"t"}));
}

// A dictionary created from its qualified name alone exists without a connection. Its first
// catalogue query then throws TError with the no-connection message.
TEST(DictionaryCreation, ByQualifiedNameAndWithoutConnection) {
    RegisterClasses();
    EXPECT_EQ(QualifiedClassName("SQLite", "DBDictionary"), "USqliteDBDictionary.TSqliteDBDictionary");
    EXPECT_EQ(QualifiedClassName("DB2", "DBDictionary"), "UDB2DBDictionary.TDB2DBDictionary");
    auto made = TRttiUtil::CreateAs<TDBDictionary>("UDB2DBDictionary.TDB2DBDictionary", "TDBDictionary");
    EXPECT_EQ(made->ClassName(), "TDB2DBDictionary");
    EXPECT_FALSE(made->HasConnection());
    try {
        (void)made->GetTables("");
        ADD_FAILURE() << "no error";
    } catch (const TError& error) {
        EXPECT_STREQ(error.what(), "TDBDictionary: no connection");
    }
}

// ------------------------------------------------------------ type texts

// A connection whose "Columns" catalogue is a scripted list of rows.
class TScriptedCatalog : public TDBConnection {
public:
    // One catalogue row's type fields, all as text, as the Columns query returns them.
    struct Column {
        std::string name, type, length, precision, scale;
    };
    explicit TScriptedCatalog(std::vector<Column> columns) : columns_(std::move(columns)) {}

    // Connecting and transactions do nothing, and statements throw, so every answer the dictionary
    // gives must come through QueryMetadata.
    std::string ProviderName() const override { return "DB2"; }
    void Connect() override {}
    void Disconnect() override {}
    bool Connected() const override { return true; }
    std::string ServerVersion() override { return "11"; }
    void DoStartTransaction() override {}
    void DoCommit() override {}
    void DoRollback() override {}
    bool DoInTransaction() const override { return false; }
    std::unique_ptr<TDBStatement> DoCreateStatement() override { throw TError("no statements"); }

    // The restrictions of the latest metadata query, kept for the test to check how schema and
    // table were quoted.
    TNameValueList lastRestrictions;

protected:
    // It records the restrictions, then returns every scripted column as schema S, table T,
    // position 1, nullable and without default. The restrictions do not filter the rows.
    std::unique_ptr<TDBRows> QueryMetadata(TMetaKind, const TNameValueList& restrictions) override {
        lastRestrictions = restrictions;
        auto rows = std::make_unique<TMemoryRows>(Names{"TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME", "POSITION",
                                                        "DATA_TYPE", "DATA_LENGTH", "DATA_PRECISION", "DATA_SCALE",
                                                        "NULLABLE", "DEFAULT_VALUE"});
        for (const auto& c : columns_) {
            rows->AddRow({"S", "T", c.name, "1", c.type, c.length, c.precision, c.scale, "1", std::nullopt});
        }
        // The rows are opened before they are returned, so the caller starts on the first row.
        rows->Open();
        return rows;
    }

private:
    std::vector<Column> columns_;
};

// One catalogue answer yields two type texts. Length -1 reads MAX in the columns text for varchar,
// nvarchar and varbinary but stays -1 in the field types, and char keeps -1 in both. Varchar2 and
// nvarchar2 show a length only in the columns text. Graphic, timestamp and long varchar never show
// one.
TEST(DictionaryTypeTexts, ColumnsAndDatabaseFieldTypesFollowTheirOwnRules) {
    RegisterClasses();
    struct Case {
        TScriptedCatalog::Column column;
        const char* columnsText;
        const char* fieldTypesText;
    };
    const Case cases[] = {
        {{"a", "DECIMAL", "15", "15", "4"}, "decimal(15,4)", "decimal(15,4)"},
        {{"b", "Numeric", "9", "9", "0"}, "numeric(9,0)", "numeric(9,0)"},
        {{"c", "VARCHAR", "50", "50", ""}, "varchar(50)", "varchar(50)"},
        {{"d", "VARCHAR", "-1", "-1", ""}, "varchar(MAX)", "varchar(-1)"},
        {{"e", "NVARCHAR", "-1", "", ""}, "nvarchar(MAX)", "nvarchar(-1)"},
        {{"f", "VARCHAR2", "20", "", ""}, "varchar2(20)", "varchar2"},
        {{"g", "NVARCHAR2", "20", "", ""}, "nvarchar2(20)", "nvarchar2"},
        {{"h", "VARGRAPHIC", "40", "", ""}, "vargraphic(40)", "vargraphic(40)"},
        {{"i", "VARBINARY", "-1", "", ""}, "varbinary(MAX)", "varbinary(-1)"},
        {{"j", "CHAR", "-1", "", ""}, "char(-1)", "char(-1)"},
        {{"k", "NCHAR", "3", "", ""}, "nchar(3)", "nchar(3)"},
        {{"l", "GRAPHIC", "10", "", ""}, "graphic", "graphic"},
        {{"m", "TIMESTAMP", "26", "26", "6"}, "timestamp", "timestamp"},
        {{"n", "LONG VARCHAR", "32700", "", ""}, "long varchar", "long varchar"},
    };
    std::vector<TScriptedCatalog::Column> columns;
    for (const auto& c : cases) columns.push_back(c.column);
    TScriptedCatalog catalog(columns);
    TDB2DBDictionary dictionary;
    dictionary.SetConnection(catalog);

    TTableInfo info;
    dictionary.GetColumns("MySchema", "My Table", info);
    // Both restrictions are double-quoted identifiers, keeping the blank of "My Table" inside the
    // quotes.
    EXPECT_EQ(catalog.lastRestrictions, (TNameValueList{{"TABLE_SCHEMA", "\"MySchema\""}, {"TABLE_NAME", "\"My Table\""}}));
    const TNameValueList fieldTypes = dictionary.GetDBFieldTypes("MySchema", "My Table");
    // One entry per case, so no column was dropped or merged by name.
    ASSERT_EQ(info.FieldTypes.Count(), std::size(cases));
    ASSERT_EQ(fieldTypes.Count(), std::size(cases));
    for (const auto& c : cases) {
        EXPECT_EQ(info.FieldTypes.Value(c.column.name), c.columnsText) << c.column.type;
        EXPECT_EQ(fieldTypes.Value(c.column.name), c.fieldTypesText) << c.column.type;
    }
}

}  // namespace
}  // namespace tessaport
