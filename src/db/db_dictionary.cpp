/*
 * Reads catalogue descriptions through a database connection: columns, indexes, keys,
 * auto-increment columns, table and schema lists. A generic base class has subclasses for DB2 and
 * SQLite. SetConnection picks a dialect helper by provider name; name quoting, literal escaping
 * and qualified names all go through that helper. Connection and Helper throw until SetConnection
 * has been called. GetTableInfo fills one description with columns, then indexes, then
 * constraints, which subclasses override. Between BeginColumnsSnapshot and EndColumnsSnapshot on
 * one thread, repeated lookups in one schema switch after a threshold from per-table queries to
 * one whole-schema query, cached until the outermost end.
 */
#include "db/db_dictionary.h"

#include <algorithm>
#include <exception>

#include "log/log.h"
#include "db/access/db_access.h"
#include "db/db_helper.h"
#include "db/db_kinds.h"
#include "db/options/db_logon_option.h"
#include "db/rtti_util.h"
#include "platform/error.h"
#include "platform/strings.h"

namespace tessaport {

namespace {

void LogInfo(const std::string& text) {
    TLogger& logger = TLog::GetGlobalLogger();
    if (logger.IsEnabled(TLogLevel::Info)) logger.Info(text);
}

// The dialect helper of a kind or provider name: the registered class of the
// role "DBHelper", or the built-in class of the two kinds of this system.
std::unique_ptr<TDBHelper> CreateHelperFor(const std::string& name) {
    // A registered class always wins; only an unregistered DB2 or SQLite kind gets a built-in
    // helper, and every other name goes to CreateAs as well.
    const std::string qualified = QualifiedClassName(name, "DBHelper");
    if (!TRttiUtil::IsRegistered(qualified)) {
        const std::string kind = KindCode(name);
        if (kind == "DB2") return std::make_unique<TDB2DBHelper>();
        if (kind == "Sqlite") return std::make_unique<TSqliteDBHelper>();
    }
    return TRttiUtil::CreateAs<TDBHelper>(qualified, "TDBHelper");
}

std::unique_ptr<TDBStatement> OpenQuery(TDBConnection& connection, const std::string& sql) {
    std::unique_ptr<TDBStatement> statement = connection.CreateStatement();
    statement->SetSql(sql);
    statement->Open();
    return statement;
}

// A statement that describes its result without fetching rows.
std::unique_ptr<TDBStatement> OpenForFields(TDBConnection& connection, const std::string& sql) {
    // Describes the result without counting or scrolling; at most one row is fetched.
    std::unique_ptr<TDBStatement> statement = connection.CreateStatement();
    statement->SetQueryRecCount(false);
    statement->SetForwardOnly(true);
    statement->SetFetchRows(1);
    statement->SetSql(sql);
    statement->Open();
    return statement;
}

std::string ValueText(TDBRows& rows, std::string_view column) {
    return rows.FieldByName(column).AsString();
}

// Exact, case-sensitive comparison; callers lowercase the kind first.
bool IsOneOf(const std::string& kind, std::initializer_list<const char*> kinds) {
    return std::any_of(kinds.begin(), kinds.end(), [&](const char* k) { return kind == k; });
}

}  // namespace

// ------------------------------------------------------------ TDBDictionary

TDBDictionary::TDBDictionary() = default;

TDBDictionary::~TDBDictionary() = default;

void TDBDictionary::SetConnection(TDBConnection& connection) {
    // The helper is chosen from the provider name, before the connection is stored.
    helper_ = CreateHelperFor(connection.ProviderName());
    connection_ = &connection;
}

TDBConnection& TDBDictionary::Connection() const {
    if (connection_ == nullptr) throw TError("TDBDictionary: no connection");
    return *connection_;
}

TDBHelper& TDBDictionary::Helper() const {
    if (helper_ == nullptr) throw TError("TDBDictionary: no connection");
    return *helper_;
}

std::string TDBDictionary::GetProviderName() const {
    return Connection().ProviderName();
}

bool TDBDictionary::SupportsSchemas() const {
    // The provider name is lowercased, so "SQLite" and "sqlite" both report no schemas.
    const std::string provider = LowerCase(GetProviderName());
    return provider != "sqlite" && provider != "access" && provider != "dbf";
}

std::string TDBDictionary::GetDatabaseName() const {
    return Connection().Database();
}

std::string TDBDictionary::QualifiedTableName(const std::string& schema, const std::string& table) const {
    return Helper().QualifiedName(schema, table);
}

std::string TDBDictionary::SelectAllSql(const std::string& schema, const std::string& table) const {
    return "select * from " + QualifiedTableName(schema, table);
}

std::string TDBDictionary::CountSql(const std::string& schema, const std::string& table) const {
    return "select count(1) from " + QualifiedTableName(schema, table);
}

bool TDBDictionary::CanUseRecordCount(const std::string& sql) const {
    return Helper().CanUseRecordCount(Connection(), sql);
}

std::string TDBDictionary::NormalizeName(const std::string& name) const {
    // The base passes names through unchanged; the DB2 dictionary quotes them through its helper.
    return name;
}

TNameValueList TDBDictionary::Restrictions(const std::string& schema, const std::string& table) const {
    TNameValueList restrictions;
    // A blank schema or table adds no restriction, so the catalogue query covers every schema or
    // every table.
    if (!Trim(schema).empty()) restrictions.Set("TABLE_SCHEMA", NormalizeName(schema));
    if (!Trim(table).empty()) restrictions.Set("TABLE_NAME", NormalizeName(table));
    return restrictions;
}

std::string TDBDictionary::EscapeLiteral(const std::string& text) const {
    return Helper().QuoteString(text);
}

std::vector<std::string> TDBDictionary::GetFieldNames(const std::string& schema, const std::string& table) {
    // "where 1=0" returns no rows, but the statement's field definitions still name every column.
    const std::string sql = SelectAllSql(schema, table) + " where 1=0";
    std::vector<std::string> names;
    try {
        std::unique_ptr<TDBStatement> statement = OpenForFields(Connection(), sql);
        for (const TDBFieldDef& def : statement->FieldDefs()) names.push_back(def.name);
    } catch (const std::exception&) {
        names.clear();
    }
    LogInfo("TDBDictionary.GetFieldNames: " + sql);
    return names;
}

namespace {

// A run asks for the columns of this many tables of a schema one by one
// before it asks for the whole schema's: a run of a few tables never pays
// for a large schema.
constexpr int kTablesBeforeSchemaColumns = 8;

}  // namespace

void TDBDictionary::BeginColumnsSnapshot() {
    // The thread of the outermost Begin owns the snapshot; nested Begin calls only raise the
    // depth.
    if (snapshotDepth_ == 0) snapshotThread_ = std::this_thread::get_id();
    ++snapshotDepth_;
}

void TDBDictionary::EndColumnsSnapshot() {
    // An End without a Begin does nothing; only the End that brings the depth to zero clears the
    // owner thread and both caches.
    if (snapshotDepth_ == 0 || --snapshotDepth_ > 0) return;
    snapshotThread_ = std::thread::id();
    snapshot_.clear();
    answers_.clear();
}

const std::vector<std::vector<std::string>>* TDBDictionary::SnapshotRows(
    const std::string& kind, const std::string& schema, const std::string& table,
    const std::function<TSchemaRows()>& readSchema) {
    // Other threads, calls outside a snapshot and calls with a blank schema or table get nullptr,
    // and the caller queries the one table.
    if (snapshotThread_.load() != std::this_thread::get_id() || snapshotDepth_ == 0 || Trim(schema).empty() ||
        Trim(table).empty())
        return nullptr;
    // Answers are keyed by kind and schema joined with a newline, so each kind keeps its own count
    // and cache per schema.
    TSchemaAnswer& answer = answers_[kind + "\n" + schema];
    if (!answer.loaded) {
        // With the threshold of 8, the first eight tables asked of a schema get nullptr; the ninth
        // call reads the whole schema once, and later calls only look the table up. A table
        // missing from that read gives nullptr.
        if (++answer.tablesAsked <= kTablesBeforeSchemaColumns) return nullptr;
        answer.loaded = true;
        answer.tables = readSchema();
    }
    const auto found = answer.tables.find(table);
    return found == answer.tables.end() ? nullptr : &found->second;
}

// Every field is copied as text, so numbers such as DATA_LENGTH are parsed, if at all, by callers.
std::vector<TDBDictionary::TColumnRow> TDBDictionary::ReadColumnRows(const TNameValueList& restrictions) const {
    std::vector<TColumnRow> columns;
    std::unique_ptr<TDBRows> rows = Connection().Metadata("Columns", restrictions);
    for (; !rows->Eof(); rows->Next()) {
        TColumnRow column;
        column.table = ValueText(*rows, "TABLE_NAME");
        column.name = ValueText(*rows, "COLUMN_NAME");
        column.dataType = ValueText(*rows, "DATA_TYPE");
        column.length = ValueText(*rows, "DATA_LENGTH");
        column.precision = ValueText(*rows, "DATA_PRECISION");
        column.scale = ValueText(*rows, "DATA_SCALE");
        column.nullable = ValueText(*rows, "NULLABLE");
        column.defaultValue = ValueText(*rows, "DEFAULT_VALUE");
        columns.push_back(std::move(column));
    }
    return columns;
}

const std::vector<TDBDictionary::TColumnRow>* TDBDictionary::SnapshotColumns(const std::string& schema,
                                                                             const std::string& table) {
    // Without a schema the table names of all schemas would meet.
    if (snapshotThread_.load() != std::this_thread::get_id() || snapshotDepth_ == 0 || Trim(schema).empty() ||
        Trim(table).empty())
        return nullptr;
    const std::string schemaKey = NormalizeName(schema);
    TSchemaColumns& columns = snapshot_[schemaKey];
    if (!columns.loaded) {
        // Columns use twice the threshold: tables 1 to 16 get nullptr, and the 17th call reads the
        // columns of the whole schema.
        if (++columns.tablesAsked <= kTablesBeforeSchemaColumns * 2) return nullptr;
        columns.loaded = true;
        // Rows are grouped by the catalogue's TABLE_NAME, keeping the order in which they came.
        for (TColumnRow& column : ReadColumnRows(Restrictions(schema, "")))
            columns.tables[column.table].push_back(std::move(column));
    }
    // The catalogue's own spelling: the name as a metadata query takes it.
    const auto found = columns.tables.find(UnquoteName(Trim(NormalizeName(table))));
    return found == columns.tables.end() ? nullptr : &found->second;
}

std::vector<TDBDictionary::TColumnRow> TDBDictionary::ColumnRows(const std::string& schema, const std::string& table) {
    // A snapshot hit is copied out; otherwise the catalogue is queried for this table alone.
    if (const std::vector<TColumnRow>* columns = SnapshotColumns(schema, table)) return *columns;
    return ReadColumnRows(Restrictions(schema, table));
}

void TDBDictionary::GetColumns(const std::string& schema, const std::string& table, TTableInfo& info) {
    for (const TColumnRow& column : ColumnRows(schema, table)) {
        const std::string& name = column.name;
        const std::string kind = LowerCase(column.dataType);
        std::string typeText = kind;
        // For example, decimal with precision 10 and scale 2 gives "decimal(10,2)", varchar of
        // length -1 gives "varchar(MAX)", and integer stays "integer".
        if (IsOneOf(kind, {"decimal", "numeric"})) {
            typeText = kind + "(" + column.precision + "," + column.scale + ")";
        } else if (IsOneOf(kind, {"varchar", "nvarchar", "varchar2", "nvarchar2", "vargraphic", "varbinary"})) {
            typeText = kind + "(" + (column.length == "-1" ? std::string("MAX") : column.length) + ")";
        } else if (IsOneOf(kind, {"char", "nchar"})) {
            typeText = kind + "(" + column.length + ")";
        }
        info.FieldNames.push_back(name);
        info.FieldTypes.Set(name, typeText);
        // NULLABLE "0" becomes the flag "-1"; any other text becomes "0".
        info.NullFlags.Set(name, column.nullable == "0" ? "-1" : "0");
        // IndexKinds holds entries keyed by column name here and by index name once GetIndexes has
        // run.
        info.IndexKinds.Set(name, "No");
        info.Defaults.Set(name, column.defaultValue);
    }
}

TNameValueList TDBDictionary::GetDBFieldTypes(const std::string& schema, const std::string& table) {
    LogInfo("TDBDictionary.GetDBFieldTypes: " + NormalizeName(schema) + "." + NormalizeName(table));
    TNameValueList types;
    for (const TColumnRow& column : ColumnRows(schema, table)) {
        const std::string kind = LowerCase(column.dataType);
        std::string typeText = kind;
        if (IsOneOf(kind, {"decimal", "numeric"})) {
            typeText = kind + "(" + column.precision + "," + column.scale + ")";
        } else if (IsOneOf(kind, {"varchar", "nvarchar", "char", "nchar", "vargraphic", "varbinary"})) {
            typeText = kind + "(" + column.length + ")";
        }
        types.Set(column.name, typeText);
    }
    return types;
}

void TDBDictionary::GetIndexes(const std::string& schema, const std::string& table, TTableInfo& info) {
    // One catalogue query (SQLStatistics for a CLI driver) gives the indexes,
    // their kinds and their columns.
    std::unique_ptr<TDBRows> columns = Connection().Metadata("IndexColumns", Restrictions(schema, table));
    for (; !columns->Eof(); columns->Next()) {
        const std::string index = ValueText(*columns, "INDEX_NAME");
        const std::string column = ValueText(*columns, "COLUMN_NAME");
        if (!info.IndexFields.Contains(index)) {
            // The index's first column: its kind, which every row repeats.
            const bool unique = StrToBoolDef(ValueText(*columns, "UNIQUE"), false);
            info.IndexKinds.Set(index, unique ? "UNIQUE" : "NON_UNIQUE");
            info.IndexFields.Set(index, column);
        } else {
            // Later rows append the column: rows (IX, A) and (IX, B) give IndexFields IX = "A,B"
            // with the kind taken from the first row.
            info.IndexFields.Set(index, info.IndexFields.Value(index) + "," + column);
        }
    }
}

// The base records no keys or auto-increment columns; the DB2 and SQLite dictionaries override
// this.
void TDBDictionary::GetConstraints(const std::string&, const std::string&, TTableInfo&) {}

TTableInfo TDBDictionary::GetTableInfo(const std::string& schema, const std::string& table) {
    LogInfo("TDBDictionary.GetTableInfo: " + NormalizeName(schema) + "." + NormalizeName(table));
    TTableInfo info;
    info.Schema = schema;
    info.TableName = table;
    // Columns come first; the constraint step then sets key and auto-increment flags for those
    // columns.
    GetColumns(schema, table, info);
    GetIndexes(schema, table, info);
    GetConstraints(schema, table, info);
    return info;
}

std::vector<std::string> TDBDictionary::GetUniqueIndexFields(const std::string& schema, const std::string& table) {
    // Only index data is read, so IndexKinds holds index names alone, without the per-column "No"
    // entries.
    TTableInfo scratch;
    GetIndexes(schema, table, scratch);
    std::vector<std::string> fields;
    for (const auto& entry : scratch.IndexKinds.Entries()) {
        if (entry.value != "UNIQUE") continue;
        const std::string columns = scratch.IndexFields.Value(entry.name);
        // Only single-column unique indexes count: "A" is kept and "A,B" is skipped.
        if (columns.find(',') == std::string::npos) fields.push_back(columns);
    }
    return fields;
}

// ------------------------------------------------------------ TUniDBDictionary

std::string TUniDBDictionary::GetConnectionText() const {
    const TDBConnection& connection = Connection();
    return TDBLogonOption::GenericDisplayName(connection.UserName(), connection.Server(), connection.Port(),
                                              connection.Database());
}

std::vector<std::string> TUniDBDictionary::TableList(const std::string& schema, const std::string& tableType) {
    TNameValueList restrictions;
    // The catalogue restriction is always the connection's database; the schema is added only when
    // it is not blank.
    restrictions.Set("TABLE_CATALOG", GetDatabaseName());
    if (!Trim(schema).empty()) restrictions.Set("TABLE_SCHEMA", NormalizeName(schema));
    restrictions.Set("TABLE_TYPE", tableType);
    std::vector<std::string> names;
    std::unique_ptr<TDBRows> rows = Connection().Metadata("Tables", restrictions);
    for (; !rows->Eof(); rows->Next()) names.push_back(ValueText(*rows, "TABLE_NAME"));
    return names;
}

std::vector<std::string> TUniDBDictionary::GetTables(const std::string& schema) {
    return TableList(schema, "TABLE");
}

std::vector<std::string> TUniDBDictionary::GetViews(const std::string& schema) {
    return TableList(schema, "VIEW");
}

// ------------------------------------------------------------ TDB2DBDictionary

std::string TDB2DBDictionary::NormalizeName(const std::string& name) const {
    // Names are quoted by the helper, and the catalogue lookups in SnapshotColumns unquote them
    // again.
    return Helper().QuoteName(name);
}

void TDB2DBDictionary::GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) {
    LogInfo("TDB2DBDictionary.GetConstraints: " + schema + "." + table);
    // "SYSCAT.COLUMNS catalog view": GENERATED is 'A' or 'D' for every kind of
    // generated column (row-change timestamps and expressions too); only
    // IDENTITY = 'Y' marks the identity column, whether ALWAYS or BY DEFAULT.
    // Each row: COLNAME, KEYSEQ, IDENTITY, in column order.
    const std::string inSchema = schema.empty() ? std::string() : "tabschema='" + EscapeLiteral(schema) + "'";
    auto read = [&](const std::string& sql, const std::function<void(TDBStatement&)>& take) {
        std::unique_ptr<TDBStatement> rows = OpenQuery(Connection(), sql);
        for (; !rows->Eof(); rows->Next()) take(*rows);
    };
    auto columnRow = [](TDBStatement& rows) {
        return std::vector<std::string>{ValueText(rows, "COLNAME"), ValueText(rows, "KEYSEQ"),
                                        ValueText(rows, "IDENTITY")};
    };
    std::vector<std::vector<std::string>> columns;
    // SnapshotRows calls this reader only for a non-blank schema, so inSchema is never empty in
    // this WHERE clause.
    const auto* snapshot = SnapshotRows("Constraints", schema, table, [&] {
        TSchemaRows tables;
        read("SELECT TABNAME, COLNAME, KEYSEQ, IDENTITY FROM syscat.COLUMNS WHERE " + inSchema +
                 " ORDER BY TABNAME, COLNO",
             [&](TDBStatement& rows) { tables[ValueText(rows, "TABNAME")].push_back(columnRow(rows)); });
        return tables;
    });
    if (snapshot != nullptr) {
        // The cached rows are copied, so later snapshot calls do not see changes made here.
        columns = *snapshot;
    } else {
        read("SELECT COLNAME, KEYSEQ, IDENTITY FROM syscat.COLUMNS WHERE " +
                 (inSchema.empty() ? std::string() : inSchema + " and ") + "tabname='" + EscapeLiteral(table) +
                 "' ORDER BY COLNO",
             [&](TDBStatement& rows) { columns.push_back(columnRow(rows)); });
    }
    std::vector<std::string> keys;
    std::string identity;
    for (const std::vector<std::string>& row : columns) {
        const std::string& column = row[0];
        const int64_t keySeq = StrToIntDef(row[1], 0);
        // A KEYSEQ above 0 marks a key column "-1". Every column is first reset to no
        // auto-increment. When several columns report IDENTITY 'Y', the last one wins.
        info.KeyFields.Set(column, keySeq > 0 ? "-1" : "0");
        info.AutoIncFields.Set(column, "0");
        if (keySeq > 0) keys.push_back(column);
        if (Trim(row[2]) == "Y") identity = column;
    }
    // An identity is numbered by the target only when it is the whole primary
    // key: then it becomes INTEGER PRIMARY KEY AUTOINCREMENT. Beside other key
    // columns, or in a table without a key, it stays a plain column, so that
    // the real key is kept and no copied value can collide with a key that
    // the source never had.
    if (!identity.empty() && keys.size() == 1 && keys.front() == identity) info.AutoIncFields.Set(identity, "-1");
}

std::vector<std::string> TDB2DBDictionary::GetSchemas() {
    std::vector<std::string> names;
    try {
        std::unique_ptr<TDBStatement> rows = OpenQuery(Connection(), "select name from sysibm.SYSSCHEMATA");
        // Names are trimmed of padding.
        for (; !rows->Eof(); rows->Next()) names.push_back(Trim(ValueText(*rows, "NAME")));
    } catch (const std::exception&) {
        // The list ends where the error happened.
    }
    return names;
}

std::string TDB2DBDictionary::GetCurrentSchema() {
    try {
        std::unique_ptr<TDBStatement> rows = OpenQuery(Connection(), "select CURRENT schema from sysibm.sysdummy1");
        // No row or no column gives an empty schema name instead of an error.
        if (rows->Eof() || rows->FieldCount() == 0) return {};
        return Trim(rows->Field(0).AsText());
    } catch (const std::exception&) {
        return {};
    }
}

// ------------------------------------------------------------ TSqliteDBDictionary

std::vector<std::string> TSqliteDBDictionary::GetTables(const std::string& schema) {
    std::vector<std::string> names = TUniDBDictionary::GetTables(schema);
    // The engine's own sequence table is dropped, matched case-insensitively.
    std::erase_if(names, [](const std::string& name) { return SameText(name, "sqlite_sequence"); });
    return names;
}

void TSqliteDBDictionary::GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) {
    LogInfo("TSqliteDBDictionary.GetConstraints: " + schema + "." + table);
    std::string lastKey;
    {
        std::unique_ptr<TDBStatement> rows =
            OpenQuery(Connection(), " PRAGMA table_info('" + EscapeLiteral(table) + "')");
        for (; !rows->Eof(); rows->Next()) {
            const std::string position = ValueText(*rows, "pk");
            if (position == "0") continue;
            lastKey = ValueText(*rows, "name");
            info.KeyFields.Set(lastKey, position);
        }
    }
    // Without a key column there is nothing to mark as auto-increment.
    if (lastKey.empty()) return;
    try {
        std::unique_ptr<TDBStatement> statement = Connection().CreateStatement();
        statement->SetSql("SELECT COUNT(1) c FROM sqlite_sequence WHERE name=:name");
        // The table name is bound as a parameter rather than spliced into the SQL.
        statement->SetText(statement->ParamIndex("name"), table);
        statement->Open();
        // The last key column in table order is marked "-1" when sqlite_sequence has a row for the
        // table.
        if (!statement->Eof() && StrToIntDef(ValueText(*statement, "c"), 0) > 0) info.AutoIncFields.Set(lastKey, "-1");
    } catch (const std::exception& error) {
        LogInfo(std::string("TSqliteDBDictionary.GetConstraints: ") + error.what());
    }
}

std::vector<std::string> TSqliteDBDictionary::GetUniqueIndexFields(const std::string& schema,
                                                                   const std::string& table) {
    LogInfo("TSqliteDBDictionary.GetUniqueIndexFields: " + schema + "." + table);
    std::vector<std::string> fields;
    std::unique_ptr<TDBStatement> rows = OpenQuery(Connection(), " PRAGMA table_info('" + EscapeLiteral(table) + "')");
    for (; !rows->Eof(); rows->Next()) {
        // Every primary-key column counts, composite keys included, unlike the base, which takes
        // single-column unique indexes; other unique indexes are not read.
        if (ValueText(*rows, "pk") != "0") fields.push_back(ValueText(*rows, "name"));
    }
    return fields;
}

// ------------------------------------------------------------ creation

std::unique_ptr<TDBDictionary> CreateDictionary(TDBConnection& connection) {
    // The class is looked up from the provider name and the role "DBDictionary"; SetConnection
    // then picks the matching helper.
    std::unique_ptr<TDBDictionary> dictionary = TRttiUtil::CreateAs<TDBDictionary>(
        QualifiedClassName(connection.ProviderName(), "DBDictionary"), "TDBDictionary");
    dictionary->SetConnection(connection);
    return dictionary;
}

void RegisterDictionaryClasses() {
    // These names are the ones CreateDictionary builds from the DB2 and SQLite provider names.
    TRttiUtil::Register<TDB2DBDictionary>("UDB2DBDictionary.TDB2DBDictionary");
    TRttiUtil::Register<TSqliteDBDictionary>("USqliteDBDictionary.TSqliteDBDictionary");
}

}  // namespace tessaport
