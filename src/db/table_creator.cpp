/*
 * Turns a TTableInfo into a CREATE TABLE statement and its CREATE INDEX statements for DB2 or
 * SQLite, runs them through a TSqlExecutor, and cleans or checks user-typed table, field and index
 * names. A concrete subclass constructor calls Initialize, which fills the type and name lists and
 * makes the dialect helper. After SetTableInfo, BuildStatements first rewrites the description's
 * NullFlags, then builds the create text column by column, then the index texts. While building,
 * LoadColumn keeps one column in column_, and the dialect's virtual DefaultClause,
 * AutoIncrementClause and ColumnTypeText read it through CurrentColumn, so they are only
 * meaningful during BuildCreateTable.
 */
#include "db/table_creator.h"

#include <algorithm>

#include "platform/app_config.h"
#include "db/db_kinds.h"
#include "db/rtti_util.h"
#include "db/sql_executor.h"
#include "platform/error.h"
#include "platform/strings.h"
#include "platform/unicode.h"

namespace tessaport {

namespace {

const char* const kCrLf = "\r\n";

// A name absent from the list, or a value StrToBoolDef cannot read, counts as false.
bool FlagOf(const TNameValueList& list, const std::string& name) {
    return StrToBoolDef(list.Value(name), false);
}

std::string CutTo(const std::string& text, int maxLength) {
    // A negative limit acts as zero and gives an empty result; lengths are counted with
    // Utf8Length, so a multi-byte character is never split.
    const size_t limit = static_cast<size_t>(std::max(maxLength, 0));
    return Utf8Length(text) > limit ? std::string(Utf8Prefix(text, limit)) : text;
}

void RemoveAll(std::string& text, std::string_view part) {
    // The empty-part guard keeps ReplaceAll from being called with nothing to search for.
    if (!part.empty() && text.find(part) != std::string::npos) text = ReplaceAll(text, part, "");
}

void ReplaceWith(std::string& text, std::string_view part, std::string_view by) {
    if (!part.empty() && text.find(part) != std::string::npos) text = ReplaceAll(text, part, by);
}

// Index and constraint names go into the statement as they are; one that
// is not a plain identifier (a quote, a bracket, ...) is quoted instead of
// breaking the statement.
std::string NameInStatement(const TDBHelper& helper, const std::string& name) {
    // Bytes of 0x80 and above count as plain, so a name with UTF-8 letters goes in unquoted; an
    // empty name is never plain and is always passed to QuoteName.
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               static_cast<unsigned char>(c) >= 0x80;
    });
    return plain ? name : helper.QuoteName(name);
}

}  // namespace

// ---- TTableCreator

TTableCreator::TTableCreator() : random_(std::random_device{}()) {}

TTableCreator::~TTableCreator() = default;

void TTableCreator::Initialize() {
    FillDataTypes();
    FillNoKeyTypes();
    // NormalizeName strips quote and banned texts and turns separators into underscores; CheckName
    // reports banned and separator texts only, not quote texts.
    quoteTexts_ = {"\"", "[", "]"};
    bannedTexts_ = {"(", ")", "'", "#", "$"};
    separatorTexts_ = {" ", "\t", "/", ".", ",", ";", ":", "-", "+", "<br/>", "<br>"};
    wideBrackets_ = {"\xEF\xBC\x88", "\xEF\xBC\x89"};  // U+FF08, U+FF09
    // This runs after FillDataTypes, so a configured default type replaces the one the subclass
    // just set.
    if (!TAppConfig::DefaultFieldType().empty()) defaultFieldType_ = TAppConfig::DefaultFieldType();
    // Subclass constructors call Initialize, not the base constructor, because a virtual call made
    // during base construction would not reach the subclass overrides.
    helper_ = CreateDialectHelper();
}

TSqlExecutor& TTableCreator::Executor() const {
    // Building statements needs no executor; only running them does.
    if (executor_ == nullptr) throw TError("TTableCreator: no SQL executor to run the statements.");
    return *executor_;
}

void TTableCreator::BuildStatements() {
    if (info_ == nullptr) throw TError("TTableCreator: no table description to build the statements of.");
    PrepareNotNullFlags();
    BuildCreateTable();
    BuildIndexStatements();
}

bool TTableCreator::CreateTable() {
    BuildStatements();
    // Index statements are run only when the create statement succeeds.
    if (!Executor().Execute(createStatement_)) return false;
    CreateIndexes();
    return true;
}

bool TTableCreator::CreateTableOnly() {
    BuildStatements();
    return Executor().Execute(createStatement_);
}

void TTableCreator::CreateIndexes() {
    // The result of each Execute is ignored, so the loop goes on to every remaining index
    // statement.
    for (const std::string& statement : indexStatements_) Executor().Execute(statement);
}

std::string TTableCreator::StatementText() const {
    std::string text = createStatement_ + kCrLf;
    for (const std::string& statement : indexStatements_) text += statement + kCrLf;
    return text;
}

void TTableCreator::PrepareNotNullFlags() {
    TTableInfo& info = *info_;
    // A unique index lets a column hold NULLs; making it NOT NULL in the
    // target would reject source rows that are valid, so only a column the
    // description already marks as not null stays so.
    const TNameValueList described = info.NullFlags;
    // described is a copy because NullFlags is cleared and rebuilt from it here.
    info.NullFlags.Clear();
    if (keepNotNullChoices_)
        for (const auto& entry : described.Entries())
            if (StrToBoolDef(entry.value, false)) info.NullFlags.Set(entry.name, "-1");
    for (const auto& entry : info.KeyFields.Entries())
        if (StrToBoolDef(entry.value, false)) info.NullFlags.Set(entry.name, "-1");
    for (const auto& entry : info.IndexKinds.Entries()) {
        if (entry.value != "UNIQUE" || !info.IndexFields.Contains(entry.name)) continue;
        const std::string columns = info.IndexFields.Value(entry.name);
        // Only a unique index with a single column (no comma) counts, and only when the
        // description held exactly "-1" for that column; "true" or "1" there is not matched.
        if (columns.find(',') == std::string::npos && described.Value(columns) == "-1")
            info.NullFlags.Set(columns, "-1");
    }
}

void TTableCreator::LoadColumn(size_t index) {
    const TTableInfo& info = *info_;
    column_ = TFieldInfo();
    column_.Name = info.FieldNames.at(index);
    column_.TypeName = info.FieldTypes.Value(column_.Name);
    // An empty type means defaultFieldType_, so every column line carries a type.
    if (column_.TypeName.empty()) column_.TypeName = defaultFieldType_;
    column_.NotNull = FlagOf(info.NullFlags, column_.Name);
    column_.IsKey = FlagOf(info.KeyFields, column_.Name);
    column_.IsAutoInc = FlagOf(info.AutoIncFields, column_.Name);
    column_.DefaultValue = Trim(info.Defaults.Value(column_.Name));
}

void TTableCreator::BuildCreateTable() {
    const TTableInfo& info = *info_;
    std::string text = "create table " + helper_->QualifiedName(info.Schema, info.TableName) + " (" + kCrLf;
    std::string keys;
    for (size_t i = 0; i < info.FieldNames.size(); ++i) {
        LoadColumn(i);
        // ColumnTypeText can replace the type, as SQLite does for an auto-increment column.
        std::string line = helper_->QuoteName(column_.Name) + " " + ColumnTypeText(column_.TypeName);
        if (!column_.DefaultValue.empty()) line += DefaultClause();
        if (column_.NotNull) line += " not null ";
        if (column_.IsAutoInc) line += AutoIncrementClause();
        if (column_.IsKey) keys += helper_->QuoteName(column_.Name) + ",";
        // Each column line ends in ",\r\n", including the last; the branches below either keep it
        // before the constraint or strip it.
        text += line + "," + kCrLf;
    }
    // SQLite's AutoIncrementClause already writes PRIMARY KEY on the column, so a second key
    // constraint is not added; the key list is then dropped and the trailing comma removed.
    if (!keys.empty() && UpperCase(text).find("PRIMARY KEY") == std::string::npos) {
        keys.pop_back();
        // For table "My Table-x" the constraint becomes "pk_MyTable_x", then is cut to
        // MaxFieldNameLength.
        std::string constraint = "pk_" + ReplaceAll(ReplaceAll(info.TableName, " ", ""), "-", "_");
        constraint = CutTo(constraint, MaxFieldNameLength());
        text += "CONSTRAINT " + NameInStatement(*helper_, constraint) + " PRIMARY KEY(" + keys + ")";
    } else {
        // Trim removes the final CR LF, which exposes the trailing comma so it can be dropped.
        text = Trim(text);
        if (!text.empty() && text.back() == ',') text.pop_back();
    }
    text += kCrLf;
    text += ")" + TableOptionsText();
    createStatement_ = std::move(text);
}

std::string TTableCreator::MakeIndexName(const std::string& indexName) const {
    std::string name = indexName;
    // With KeepIndexNames false (both subclasses), index "idx name" on table "T1" becomes "idx
    // name_T1", then "idxname_T1" once spaces are removed; dots become underscores after the
    // length cut.
    if (!KeepIndexNames() && !EndsWithText(name, info_->TableName)) name += "_" + info_->TableName;
    RemoveAll(name, " ");
    name = CutTo(name, MaxFieldNameLength());
    ReplaceWith(name, ".", "_");
    return name;
}

bool TTableCreator::IndexCoversKey(const std::string& columns) const {
    for (const std::string& part : Split(Trim(columns), ','))
        if (info_->KeyFields.Contains(part) && FlagOf(info_->KeyFields, part)) return true;
    return false;
}

void TTableCreator::BuildIndexStatements() {
    const TTableInfo& info = *info_;
    indexStatements_.clear();
    std::vector<std::string> used;
    const auto isUsed = [&used](const std::string& name) {
        return std::any_of(used.begin(), used.end(), [&name](const std::string& u) { return SameText(u, name); });
    };
    std::uniform_int_distribution<int> number(0, 99);
    for (const auto& entry : info.IndexFields.Entries()) {
        // An index that includes any key column produces no statement.
        if (IndexCoversKey(entry.value)) continue;
        const std::string kind = info.IndexKinds.Value(entry.name);
        std::string name = MakeIndexName(entry.name);
        if (Utf8Length(name) > 3)
            while (isUsed(name)) name = name.substr(0, name.size() - 3) + "_" + std::to_string(number(random_));
        used.push_back(name);

        std::string columns;
        const std::vector<std::string> parts = Split(Trim(entry.value), ',');
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i > 0) columns += ",";
            columns += helper_->QuoteName(parts[i]);
        }
        // The index name goes through NameInStatement, and the columns are quoted one by one with
        // QuoteName.
        indexStatements_.push_back("create " + std::string(kind == "UNIQUE" ? "unique " : "") + "index " +
                                   NameInStatement(*helper_, name) + " on " + helper_->QualifiedName(info.Schema, info.TableName) + " (" + columns +
                                   ")");
    }
}

std::string TTableCreator::NormalizeName(const std::string& name, int maxLength) const {
    std::string text = Trim(name);
    // Quote and banned texts are removed before separators are replaced. For example, " Order
    // (Qty)/Unit " becomes "Order_Qty_Unit", which DB2 then upper-cases in TransformName.
    for (const std::string& part : quoteTexts_) RemoveAll(text, part);
    for (const std::string& part : bannedTexts_) RemoveAll(text, part);
    for (const std::string& part : separatorTexts_) ReplaceWith(text, part, "_");
    for (const std::string& part : wideBrackets_) ReplaceWith(text, part, "_");
    return TransformName(CutTo(text, maxLength));
}

std::string TTableCreator::NormalizeTableName(const std::string& name) const {
    return NormalizeName(name, MaxTableNameLength());
}

std::string TTableCreator::NormalizeFieldName(const std::string& name) const {
    return NormalizeName(name, MaxFieldNameLength());
}

std::string TTableCreator::CheckName(const std::string& name, int maxLength, const std::string& what) const {
    // The length check comes first and returns alone; otherwise every banned or separator text
    // found is listed, each followed by a space.
    if (Utf8Length(name) > static_cast<size_t>(std::max(maxLength, 0)))
        return what + " length can not > " + std::to_string(maxLength) + ".";
    std::string found;
    for (const auto* list : {&bannedTexts_, &separatorTexts_})
        for (const std::string& part : *list)
            if (name.find(part) != std::string::npos) found += part + " ";
    if (found.empty()) return {};
    return what + " can not contain char \" " + found + " \".";
}

std::string TTableCreator::CheckTableName(const std::string& name) const {
    return CheckName(name, MaxTableNameLength(), "Table Name");
}

std::string TTableCreator::CheckFieldName(const std::string& name) const {
    return CheckName(name, MaxFieldNameLength(), "Field Name");
}

std::string TTableCreator::CheckIndexName(const std::string& name) const {
    return CheckName(name, MaxFieldNameLength(), "Index Name");
}

// ---- TDB2TableCreator

TDB2TableCreator::TDB2TableCreator() {
    Initialize();
}

std::unique_ptr<TDBHelper> TDB2TableCreator::CreateDialectHelper() const {
    return std::make_unique<TDB2DBHelper>();
}

std::string TDB2TableCreator::DefaultClause() const {
    const TFieldInfo& column = CurrentColumn();
    // A timestamp column always gets CURRENT_TIMESTAMP, whatever default text it has.
    if (column.TypeName == "timestamp") return " DEFAULT CURRENT_TIMESTAMP ";
    if (const std::string special = DateTimeRegisterDefault(column.DefaultValue); !special.empty())
        return " DEFAULT " + special + " ";
    if (column.TypeName != "smallint") return " DEFAULT '" + Helper().QuoteString(column.DefaultValue) + "' ";
    const std::string lower = LowerCase(column.DefaultValue);
    if (lower == "false") return " DEFAULT 0 ";
    if (lower == "true") return " DEFAULT 1 ";
    // A number goes in bare; any other text typed as a default stays a
    // literal, so it can never extend the statement.
    const std::string& value = column.DefaultValue;
    // One leading sign is allowed. "-5" goes in bare, while "+" alone or "1.5" fails the digit
    // test and is quoted.
    const size_t digits = !value.empty() && (value[0] == '-' || value[0] == '+') ? 1 : 0;
    const bool number = value.size() > digits &&
                        std::all_of(value.begin() + static_cast<std::ptrdiff_t>(digits), value.end(),
                                    [](char c) { return c >= '0' && c <= '9'; });
    if (!number) return " DEFAULT '" + Helper().QuoteString(value) + "' ";
    return " DEFAULT " + value + " ";
}

std::string TDB2TableCreator::AutoIncrementClause() const {
    return " generated by default as identity (start with 1 increment by 1)";
}

void TDB2TableCreator::FillDataTypes() {
    dataTypes_ = {"smallint",  "integer",   "bigint",      "decimal(18, 2)", "real",         "double",
                  "char(254)", "varchar(255)", "nvarchar(255)", "graphic(127)", "vargraphic(1024)", "date",
                  "time",      "timestamp", "blob",        "clob",           "nclob",        "dbclob",
                  "long varchar", "long vargraphic"};
    // The subclass default type; Initialize replaces it with a configured one when set.
    defaultFieldType_ = "varchar(255)";
}

void TDB2TableCreator::FillNoKeyTypes() {
    noKeyTypes_ = {"blob", "clob", "dbclob", "long varchar", "long vargraphic"};
}

std::string TDB2TableCreator::TransformName(const std::string& name) const {
    return UpperCase(name);
}

// ---- TSqliteTableCreator

TSqliteTableCreator::TSqliteTableCreator() {
    Initialize();
}

std::unique_ptr<TDBHelper> TSqliteTableCreator::CreateDialectHelper() const {
    return std::make_unique<TSqliteDBHelper>();
}

std::string TSqliteTableCreator::ColumnTypeText(const std::string& type) const {
    // An auto-increment column typed "BIGINT" is written as "integer"; a type already equal to
    // "integer" in any case is kept as written.
    return CurrentColumn().IsAutoInc && !SameText(type, "integer") ? std::string("integer") : type;
}

std::string TSqliteTableCreator::DefaultClause() const {
    // A DB2 special register becomes SQLite's own keyword, not a text.
    if (const std::string special = DateTimeRegisterDefault(CurrentColumn().DefaultValue); !special.empty())
        return " DEFAULT " + special + " ";
    return " DEFAULT '" + Helper().QuoteString(CurrentColumn().DefaultValue) + "' ";
}

std::string TSqliteTableCreator::AutoIncrementClause() const {
    return " PRIMARY KEY AUTOINCREMENT";
}

void TSqliteTableCreator::FillDataTypes() {
    dataTypes_ = {"NVARCHAR(255)", "VARCHAR(255)", "NCHAR(255)", "CHAR(255)", "DATE", "DATETIME", "NUMERIC",
                  "INTEGER",       "BOOLEAN",      "REAL",       "TEXT",      "NTEXT", "BLOB",     "CLOB"};
    defaultFieldType_ = "NVARCHAR(255)";
}

void TSqliteTableCreator::FillNoKeyTypes() {
    noKeyTypes_ = {"BLOB", "CLOB", "TEXT", "NTEXT"};
}

// ---- special registers

// DB2 writes CURRENT TIMESTAMP, CURRENT DATE and CURRENT TIME with a blank
// or an underscore, and a timestamp with an optional precision (IBM Db2
// SQL reference, "CURRENT TIMESTAMP special register", r0005886).
std::string DateTimeRegisterDefault(const std::string& text) {
    std::string words;
    // Leading gaps are skipped and each run of blanks, underscores or tabs becomes one space. For
    // example, "current__timestamp (3)" becomes "CURRENT TIMESTAMP (3)".
    for (const char c : UpperCase(Trim(text))) {
        const bool gap = c == ' ' || c == '_' || c == '\t';
        if (gap && (words.empty() || words.back() == ' ')) continue;
        words += gap ? ' ' : c;
    }
    if (words == "CURRENT DATE") return "CURRENT_DATE";
    if (words == "CURRENT TIME") return "CURRENT_TIME";
    // This is a prefix test; 17 is the length of "CURRENT TIMESTAMP", so the rest is what follows
    // it, such as " (3)".
    if (words.rfind("CURRENT TIMESTAMP", 0) != 0) return {};
    std::string rest = Trim(words.substr(17));
    if (rest.empty()) return "CURRENT_TIMESTAMP";
    // Text after the register that is not a parenthesised part, such as "CURRENT TIMESTAMPX",
    // gives empty.
    if (rest.front() != '(' || rest.back() != ')') return {};
    rest = Trim(rest.substr(1, rest.size() - 2));
    // Only digits inside the parentheses are accepted. "(6)" maps to CURRENT_TIMESTAMP; "()" or
    // "(x)" gives empty.
    const bool precision =
        !rest.empty() && std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
    return precision ? "CURRENT_TIMESTAMP" : std::string();
}

// ---- creation by kind

std::unique_ptr<TTableCreator> CreateTableCreator(const std::string& kind) {
    // The class name is built from the kind by QualifiedClassName and looked up in TRttiUtil's
    // registry, where RegisterTableCreatorClasses puts the two creators of this file.
    return TRttiUtil::CreateAs<TTableCreator>(QualifiedClassName(kind, "TableCreator"), "TTableCreator");
}

void RegisterTableCreatorClasses() {
    TRttiUtil::Register<TDB2TableCreator>("UDB2TableCreator.TDB2TableCreator");
    TRttiUtil::Register<TSqliteTableCreator>("USqliteTableCreator.TSqliteTableCreator");
}

}  // namespace tessaport
