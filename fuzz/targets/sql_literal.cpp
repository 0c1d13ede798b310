// Literal values in script statements: whatever the values, the insert
// statement they are bound into stays one statement. It runs against an
// in-memory SQLite table and either inserts one row or fails with an SQL
// error; it never holds a second statement or a parameter left unbound.
#include <sqlite3.h>

#include <map>
#include <memory>

#include "convert/date_format_parser_classes.h"
#include "db/sql_creator.h"
#include "db/table_struct.h"
#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "platform/error.h"

namespace tessaport::fuzz {

namespace {

struct TDatabaseClose {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct TStatementFinalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using TDatabase = std::unique_ptr<sqlite3, TDatabaseClose>;
using TStatement = std::unique_ptr<sqlite3_stmt, TStatementFinalize>;

constexpr const char* kColumns[] = {"txt", "num", "flag", "born", "plain"};

TDatabase OpenTable() {
    sqlite3* raw = nullptr;
    sqlite3_open(":memory:", &raw);
    TDatabase db(raw);
    FuzzCheck(sqlite3_exec(db.get(), "CREATE TABLE T (txt TEXT, num NUMERIC, flag INTEGER, born DATE, plain TEXT)",
                           nullptr, nullptr, nullptr) == SQLITE_OK,
              "the table of the literal target can not be created");
    return db;
}

// Prepares the first statement of the text; the rest must be empty (blanks,
// comments and semicolons only).
TStatement PrepareOnly(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, &tail) != SQLITE_OK) return nullptr;
    TStatement statement(raw);
    FuzzCheck(statement != nullptr, "a bound statement is empty", sql);
    while (tail != nullptr && *tail != '\0') {
        sqlite3_stmt* next = nullptr;
        const char* after = nullptr;
        if (sqlite3_prepare_v2(db, tail, -1, &next, &after) != SQLITE_OK) {
            FuzzCheck(false, "a bound statement has text after its end", sql);
        }
        const TStatement second(next);
        FuzzCheck(second == nullptr, "a bound statement holds a second statement", sql);
        tail = after;
    }
    return statement;
}

// The destination table of the flags' date kind and format, made once each
// (a description builds its date parser on first use).
TTableStruct& Table(uint8_t flags) {
    static std::map<int, std::unique_ptr<TTableStruct>> tables;
    std::unique_ptr<TTableStruct>& table = tables[(flags >> 1) & 7];
    if (table) return *table;
    table = std::make_unique<TTableStruct>();
    table->SetDBType("Sqlite");
    table->TableName = "T";
    table->LoadType = "Append";
    table->FieldNames.assign(std::begin(kColumns), std::end(kColumns));
    table->FieldKinds = {{"txt", TFieldType::ftString},
                         {"num", TFieldType::ftFloat},
                         {"flag", TFieldType::ftBoolean},
                         {"born", (flags & 2) != 0 ? TFieldType::ftDate : TFieldType::ftDateTime}};
    static const char* const kFormats[] = {"yyyy-mm-dd", "Auto Detect", "dd/mm/yyyy hh:mi:ss", "detect per record"};
    table->DateFormats.Set("born", kFormats[(flags >> 2) % 4]);
    table->NullMarkers.Set("plain", "-none-");
    return *table;
}

}  // namespace

// The first byte picks the decimal separator, the date format and which
// binding the text column uses; the values follow, separated by NUL bytes.
int FuzzSqlLiteral(const uint8_t* data, size_t size) {
    PrepareEnvironment();
    static const bool registered = (RegisterDateFormatParserClasses(), true);
    (void)registered;
    static const TDatabase db = OpenTable();
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    const std::vector<std::string_view> values = SplitInput(AsText(data + 1, size - 1), '\0');

    TTableStruct& table = Table(flags);
    TSqlCreator creator((flags & 1) != 0 ? ',' : '.');
    creator.SetTableStruct(&table);

    std::string sql;
    try {
        sql = creator.GetSql();
        for (size_t i = 0; i < std::size(kColumns); ++i) {
            const std::string_view value = i < values.size() ? values[i] : std::string_view();
            const std::string prepared = creator.PrepareLiteral(kColumns[i], value);
            if (i == 0) {
                // A prepared text value is the body of one string literal.
                const TStatement select = PrepareOnly(db.get(), "SELECT '" + prepared + "';");
                FuzzCheck(select != nullptr && sqlite3_column_count(select.get()) == 1,
                          "a prepared text value is not one string literal", prepared);
            }
            sql = (flags & 0x40) != 0 ? creator.BindLiteral(sql, i, value, (flags & 0x20) != 0 && i == 4)
                                      : creator.BindLiteral(sql, i, value);
        }
    } catch (const TError&) {
        return 0;  // a value the column's kind refuses
    }
    sql += ";\r\n";

    const TStatement statement = PrepareOnly(db.get(), sql);
    if (statement == nullptr) return 0;  // an SQL error
    FuzzCheck(sqlite3_bind_parameter_count(statement.get()) == 0, "a bound statement still has parameters", sql);
    const int before = sqlite3_total_changes(db.get());
    const int step = sqlite3_step(statement.get());
    if (step == SQLITE_DONE)
        FuzzCheck(sqlite3_total_changes(db.get()) - before == 1, "a bound insert did not insert one row", sql);
    else
        FuzzCheck(step != SQLITE_ROW, "a bound insert returned rows", sql);
    sqlite3_exec(db.get(), "DELETE FROM T", nullptr, nullptr, nullptr);
    return 0;
}

}  // namespace tessaport::fuzz
