#include "db/access/sqlite_provider.h"
#include "db/access/sqlite_exact_functions.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>

#include "db/access/memory_rows.h"
#include "platform/error.h"
#include "platform/strings.h"

namespace tessaport {

namespace {

using enum TFieldType;

// Declared column type -> field kind. Exact names first; then SQLite's own
// affinity rules (a name containing INT, CHAR, ...) for any other name.
// NUMERIC and DECIMAL are ftFMTBcd when a precision is given, else ftFloat.
struct TTypeRule {
    // The upper-case type name to compare with.
    std::string_view name;
    // False: the whole normalised name must equal name; true: it only has to contain it.
    bool contains;
    TFieldType kind;
};

// The loop in SqliteDeclaredTypeInfo takes the first rule that matches, so every exact rule wins
// over every substring rule, and the substring rules keep SQLite's affinity order. "BIGINT" is
// exact, so ftLargeint; "VARCHAR2" only contains "CHAR", so ftString; "FLOATING POINT" contains
// "INT" before "FLOA" is tried, so ftInteger.
constexpr std::array kTypeRules = {
    TTypeRule{"BIGINT", false, ftLargeint},     TTypeRule{"INT8", false, ftLargeint},
    TTypeRule{"UNSIGNED BIG INT", false, ftLargeint},
    TTypeRule{"INTEGER", false, ftInteger},     TTypeRule{"INT", false, ftInteger},
    TTypeRule{"SMALLINT", false, ftInteger},    TTypeRule{"TINYINT", false, ftInteger},
    TTypeRule{"MEDIUMINT", false, ftInteger},   TTypeRule{"INT2", false, ftInteger},
    TTypeRule{"INT4", false, ftInteger},
    TTypeRule{"CHAR", false, ftString},         TTypeRule{"CHARACTER", false, ftString},
    TTypeRule{"VARCHAR", false, ftString},      TTypeRule{"VARYING CHARACTER", false, ftString},
    TTypeRule{"NCHAR", false, ftWideString},    TTypeRule{"NATIVE CHARACTER", false, ftWideString},
    TTypeRule{"NVARCHAR", false, ftWideString},
    TTypeRule{"TEXT", false, ftMemo},           TTypeRule{"CLOB", false, ftMemo},
    TTypeRule{"NTEXT", false, ftWideMemo},      TTypeRule{"NCLOB", false, ftWideMemo},
    TTypeRule{"BLOB", false, ftBlob},           TTypeRule{"BINARY", false, ftBytes},
    TTypeRule{"VARBINARY", false, ftVarBytes},
    TTypeRule{"REAL", false, ftFloat},          TTypeRule{"FLOAT", false, ftFloat},
    TTypeRule{"DOUBLE", false, ftFloat},        TTypeRule{"DOUBLE PRECISION", false, ftFloat},
    TTypeRule{"NUMERIC", false, ftFMTBcd},      TTypeRule{"DECIMAL", false, ftFMTBcd},
    TTypeRule{"BOOLEAN", false, ftBoolean},     TTypeRule{"BOOL", false, ftBoolean},
    TTypeRule{"DATE", false, ftDate},           TTypeRule{"TIME", false, ftTime},
    TTypeRule{"DATETIME", false, ftDateTime},   TTypeRule{"TIMESTAMP", false, ftDateTime},
    TTypeRule{"INT", true, ftInteger},          TTypeRule{"CHAR", true, ftString},
    TTypeRule{"CLOB", true, ftMemo},            TTypeRule{"TEXT", true, ftMemo},
    TTypeRule{"BLOB", true, ftBlob},            TTypeRule{"REAL", true, ftFloat},
    TTypeRule{"FLOA", true, ftFloat},           TTypeRule{"DOUB", true, ftFloat},
};

// With UseUnicode, ftString becomes ftWideString and ftMemo becomes ftWideMemo; every other kind
// passes through unchanged.
TFieldType WideKind(TFieldType kind, bool useUnicode) {
    if (!useUnicode) return kind;
    if (kind == ftString) return ftWideString;
    if (kind == ftMemo) return ftWideMemo;
    return kind;
}

// The kind of a column without a declared type, by its first value.
TFieldType KindOfValue(int sqliteType, bool useUnicode) {
    // SQLITE_TEXT and SQLITE_NULL both fall to the default, so a column whose first value is NULL
    // is reported as a string.
    switch (sqliteType) {
        case SQLITE_INTEGER: return ftLargeint;
        case SQLITE_FLOAT: return ftFloat;
        case SQLITE_BLOB: return ftBlob;
        default: return WideKind(ftString, useUnicode);
    }
}

// Doubles each embedded quote, so my"db becomes "my""db", which keeps a schema name from ending
// the identifier early.
std::string Quoted(std::string_view name) { return "\"" + ReplaceAll(name, "\"", "\"\"") + "\""; }

class TSqliteConnection;

// Prepare creates stmt_, Execute takes the first row, Next the following ones, Close resets
// without finalizing, and Unprepare or the destructor finalizes. The connection is held by
// reference, so it has to outlive the statement.
class TSqliteStatement : public TDBStatement {
public:
    TSqliteStatement(TSqliteConnection& connection);
    ~TSqliteStatement() override { Finalize(); }

    void Prepare() override;
    // Close runs first so the row flags are cleared before the handle goes away.
    void Unprepare() override {
        Close();
        Finalize();
    }
    bool Prepared() const override { return stmt_ != nullptr; }
    void Execute() override;
    int64_t RowsAffected() const override { return rowsAffected_; }

    bool Active() const override { return active_; }
    bool Eof() const override { return eof_; }
    void Next() override;
    void Close() override;
    // Zero once the rows are exhausted, even if rows were read before.
    int64_t RecNo() const override { return eof_ ? 0 : recNo_; }
    const std::vector<TDBFieldDef>& FieldDefs() const override { return defs_; }

    // Goes through Row, so it throws like the value readers when there is no current row or the
    // index is out of range.
    bool IsNull(int index) override { return sqlite3_column_type(Row(index), index) == SQLITE_NULL; }
    std::string_view Text(int index) override;
    int64_t Int64(int index) override;
    double Float(int index) override;
    // Text already returns the raw bytes of a blob column, so one path serves both.
    std::string_view Bytes(int index) override { return Text(index); }

    // Drops the handle without a reset; with eof_ set, any later read throws "No current row".
    void ReleaseHandles() override {
        active_ = false;
        eof_ = true;
        Finalize();
    }

protected:
    // A new SQL text makes the prepared handle stale; the next Execute prepares it again.
    void SqlChanging() override { Unprepare(); }

private:
    // Guards every column read: a read after the last row or with a bad index throws instead of
    // reaching the engine.
    sqlite3_stmt* Row(int index) const {
        if (eof_) throw TError("No current row");
        if (index < 0 || index >= static_cast<int>(defs_.size())) {
            throw TError("Field index " + std::to_string(index) + " out of range");
        }
        return stmt_;
    }
    void Finalize() {
        if (stmt_ != nullptr) sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
    void Bind();
    [[noreturn]] void Fail();

    // Statements keep this reference for the handle, options and error text.
    TSqliteConnection& connection_;
    sqlite3_stmt* stmt_ = nullptr;
    std::vector<TDBFieldDef> defs_;
    // True for a column with no declared type; Execute sets its kind from the first row's value.
    std::vector<bool> kindByValue_;
    static constexpr size_t kNumberTextSize = 32;
    // One buffer per column for the number texts Text formats; a view it returns stays valid only
    // until the next Text call on the same column.
    std::vector<std::array<char, kNumberTextSize>> numberText_;
    std::vector<std::pair<int, int>> bindings_;  // sqlite parameter index, our parameter index
    bool active_ = false;
    bool eof_ = true;
    // 1 for the first row, counted up by Next.
    int64_t recNo_ = 0;
    // -1 until an Execute has finished a statement that returns no rows.
    int64_t rowsAffected_ = -1;
};

// Owns one sqlite3 handle, opened by Connect and closed by Disconnect or the destructor.
class TSqliteConnection : public TDBConnection {
public:
    ~TSqliteConnection() override { Disconnect(); }

    std::string ProviderName() const override { return "SQLite"; }

    // Reconnecting closes the old handle first. A non-blank password is refused because no
    // encryption is set up here.
    void Connect() override {
        if (db_ != nullptr) Disconnect();
        if (Trim(Database()).empty()) throw TError("Database is not specified");
        if (IsSqlitePasswordGiven(Password())) throw TError(kSqlitePasswordRefused);
        // One thread at a time per connection: no per-call locking.
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
        // Without this option a missing file fails to open instead of being created empty.
        if (OptionIsTrue("ForceCreateDatabase")) flags |= SQLITE_OPEN_CREATE;
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(Database().c_str(), &db, flags, nullptr);
        if (rc != SQLITE_OK) {
            // The open can fail yet still return a handle that carries the message; closing a null
            // handle does nothing, so both cases end here alike.
            const std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            sqlite3_close_v2(db);
            throw TError(message + ": " + Database());
        }
        const std::optional<int64_t> timeout = ParseInt(Trim(Option("BusyTimeout")));
        // A missing, unparseable or negative value gives the 5000 ms default. "0" means no wait at
        // all: the first call has count 0, and 0 * 20 >= 0 makes BusyWait give up at once.
        busyTimeoutMs_ = timeout && *timeout >= 0 ? static_cast<int>(*timeout) : kDefaultBusyTimeoutMs;
        // Passing this lets the static handler read this connection's timeout and cancel flag.
        sqlite3_busy_handler(db, &TSqliteConnection::BusyWait, this);
        RegisterExactDecimalFunctions(db);
        // An unreadable (for example encrypted) file fails here, not later.
        char* error = nullptr;
        if (sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error != nullptr ? error : sqlite3_errmsg(db);
            sqlite3_free(error);
            sqlite3_close_v2(db);
            throw TError(message + ": " + Database());
        }
        // Set only after every check has passed, so a failed Connect leaves Connected() false.
        db_ = db;
    }

    void Disconnect() override {
        if (db_ == nullptr) return;
        ReleaseStatements();
        // Collapses any nesting so one DoEndBulkWrite call restores the journal and sync settings
        // before the close; bulk_ is zeroed afterwards whatever happened.
        if (bulk_ > 0) bulk_ = 1;
        DoEndBulkWrite();
        sqlite3_close_v2(db_);
        db_ = nullptr;
        bulk_ = 0;
    }

    bool Connected() const override { return db_ != nullptr; }
    // There is no server; this is the linked library's version.
    std::string ServerVersion() override { return sqlite3_libversion(); }
    // sqlite3_interrupt is the engine's one call made for another thread;
    // it does not end a wait for another connection's lock, the flag does.
    void Cancel() override {
        cancelled_.store(true, std::memory_order_relaxed);
        // db_ is copied once, so the check and the call see the same handle.
        if (sqlite3* db = db_; db != nullptr) sqlite3_interrupt(db);
    }

    // A statement that needs a lock another connection holds waits for it
    // (five seconds, or the option "BusyTimeout" in milliseconds) as long as
    // nobody cancels, then fails with the engine's "database is locked".
    static int BusyWait(void* data, int count) {
        // With the 5000 ms default, counts 0 to 249 sleep 20 ms each, and count 250 reaches 5000
        // and returns 0, which makes the engine fail with SQLITE_BUSY after about five seconds.
        constexpr int kStepMs = 20;
        auto* connection = static_cast<TSqliteConnection*>(data);
        // A cancel from before this wait was meant for something else.
        if (count == 0) connection->cancelled_.store(false, std::memory_order_relaxed);
        if (connection->cancelled_.load(std::memory_order_relaxed) || count * kStepMs >= connection->busyTimeoutMs_)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
        return 1;
    }
    // The engine's message, and for a lock held elsewhere who holds it.
    std::string ErrorText() const {
        // Handle throws when not connected; the code checks below read db_ directly once that has
        // passed.
        std::string message = sqlite3_errmsg(Handle());
        if (sqlite3_errcode(db_) == SQLITE_BUSY || sqlite3_errcode(db_) == SQLITE_LOCKED) {
            if (const std::string holder = LockHolderText(); !holder.empty()) message += ". " + holder;
        }
        return message;
    }

    // Autocommit is off only while an explicit BEGIN is open.
    bool InTransactionNow() const { return db_ != nullptr && sqlite3_get_autocommit(db_) == 0; }

    // A commit in rollback-journal mode with synchronous=FULL waits for
    // several fsyncs; with a thousand commits per million rows that waiting
    // dominated a copy. During a bulk write the file uses write-ahead
    // logging with synchronous=NORMAL: a commit only appends to the log, the
    // file stays consistent after a crash, and only checkpoints wait for the
    // disk. The former journal mode and synchronous level come back at the
    // end (which checkpoints and removes the log).
    //
    // Calls nest: a run of many items holds the mode once around all of
    // them, so the items' own calls neither switch the journal nor wait for
    // a checkpoint per table.
    void DoBeginBulkWrite() override {
        if (db_ == nullptr) return;
        if (bulk_ > 0) {
            ++bulk_;
            return;
        }
        // Inside a transaction the journal mode cannot change; bulk_ stays 0, so the matching end
        // call does nothing either.
        if (InTransactionNow()) return;
        bulk_ = 1;
        restoreJournal_.clear();
        restoreSynchronous_.clear();
        const std::string journal = LowerCase(PragmaText("journal_mode"));
        // Only the rollback-journal modes are switched; WAL, memory and off are left as they are.
        if (journal == "delete" || journal == "truncate" || journal == "persist") {
            if (LowerCase(PragmaText("journal_mode=WAL")) == "wal") restoreJournal_ = journal;
        }
        // Fewer, larger checkpoints: each one waits for the disk.
        restoreCheckpoint_ = PragmaText("wal_autocheckpoint");
        PragmaText("wal_autocheckpoint=10000");
        const std::string synchronous = PragmaText("synchronous");
        // "2" and "3" are FULL and EXTRA; lower levels are already at least as fast and are left
        // alone.
        if (synchronous == "2" || synchronous == "3") {
            if (sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) == SQLITE_OK) {
                restoreSynchronous_ = synchronous;
            }
        }
    }
    void DoEndBulkWrite() override {
        if (db_ == nullptr || bulk_ == 0) return;
        if (bulk_ > 1) {
            --bulk_;
            return;
        }
        // At the outermost end inside a transaction this returns with bulk_ still 1, so a later
        // end call, such as the one in Disconnect, tries again.
        if (InTransactionNow()) return;
        bulk_ = 0;
        // Synchronous and the checkpoint interval come back first; leaving WAL is last because
        // that step checkpoints the log.
        if (!restoreSynchronous_.empty()) {
            sqlite3_exec(db_, ("PRAGMA synchronous=" + restoreSynchronous_).c_str(), nullptr, nullptr, nullptr);
        }
        if (!restoreCheckpoint_.empty()) PragmaText("wal_autocheckpoint=" + restoreCheckpoint_);
        // Fails (and the file stays in WAL mode) while another connection
        // has it open.
        if (!restoreJournal_.empty()) PragmaText("journal_mode=" + restoreJournal_);
        restoreJournal_.clear();
        restoreSynchronous_.clear();
        restoreCheckpoint_.clear();
    }


    bool IsCompleteStatement(std::string_view sql) const override {
        // sqlite3_complete wants a terminating semicolon, so one is appended: "select 1" counts as
        // complete, while "select 'a" stays incomplete because of the open string.
        const std::string text = std::string(sql) + ";";
        return sqlite3_complete(text.c_str()) != 0;
    }

    sqlite3* Handle() const {
        if (db_ == nullptr) throw TError("Not connected");
        return db_;
    }
    // Read from the options on each call, so a change takes effect at the next Prepare or Execute.
    bool UseUnicode() const { return OptionIsTrue("UseUnicode"); }

protected:
    std::unique_ptr<TDBRows> QueryMetadata(TMetaKind kind, const TNameValueList& restrictions) override;
    std::unique_ptr<TDBStatement> DoCreateStatement() override { return std::make_unique<TSqliteStatement>(*this); }
    void DoStartTransaction() override { Exec("BEGIN"); }
    void DoCommit() override { Exec("COMMIT"); }
    void DoRollback() override { Exec("ROLLBACK"); }
    bool DoInTransaction() const override { return InTransactionNow(); }

private:
    // Used for BEGIN, COMMIT and ROLLBACK; a failure throws the message with any lock-holder text.
    void Exec(const char* sql) {
        if (sqlite3_exec(Handle(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw TError(ErrorText());
    }
    // Runs a query with text parameters ?1, ?2, ... and returns its rows.
    std::vector<std::vector<std::optional<std::string>>> Query(const std::string& sql,
                                                              const std::vector<std::string>& params);
    std::vector<std::string> TableNames(const std::string& schema);

    // The first value of "PRAGMA <text>", empty when it fails.
    std::string PragmaText(const std::string& text) {
        // Uses db_ directly, so callers must already know the connection is open.
        sqlite3_stmt* stmt = nullptr;
        std::string value;
        if (sqlite3_prepare_v2(db_, ("PRAGMA " + text).c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            const unsigned char* first = sqlite3_column_text(stmt, 0);
            if (first != nullptr) value = reinterpret_cast<const char*>(first);
        }
        // On a failed prepare stmt is still null, and finalizing null does nothing.
        sqlite3_finalize(stmt);
        return value;
    }

    sqlite3* db_ = nullptr;
    // Atomic because Cancel is called from another thread while BusyWait reads it.
    std::atomic<bool> cancelled_ = false;
    static constexpr int kDefaultBusyTimeoutMs = 5000;
    int busyTimeoutMs_ = kDefaultBusyTimeoutMs;
    // Nesting depth of bulk-write calls; 0 means the normal settings are in force.
    int bulk_ = 0;
    // The journal, synchronous and checkpoint values to put back; empty means nothing to restore.
    std::string restoreJournal_;
    std::string restoreSynchronous_;
    std::string restoreCheckpoint_;
};

TSqliteStatement::TSqliteStatement(TSqliteConnection& connection)
    : TDBStatement(connection), connection_(connection) {}

void TSqliteStatement::Fail() {
    // The message is read first, before the reset can touch the connection's error state.
    const std::string message = connection_.ErrorText();
    if (stmt_ != nullptr) sqlite3_reset(stmt_);
    active_ = false;
    eof_ = true;
    throw TError(message);
}

void TSqliteStatement::Prepare() {
    // Does nothing while a prepared handle exists; Unprepare or a new SQL text clears it.
    if (stmt_ != nullptr) return;
    sqlite3* db = connection_.Handle();
    // SQLite looks up every named parameter among the names before it, which
    // makes preparing an insert of thousands of parameters slow; plain "?"
    // markers are numbered as they come.
    const bool positional = !MarkerParams().empty() && StrToBoolDef(Option("PositionalParams"), false);
    const std::string& text = positional ? PositionalSql() : Sql();
    const char* tail = nullptr;
    // The persistent flag tells the engine the statement will be reused many times.
    if (sqlite3_prepare_v3(db, text.data(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt_,
                           &tail) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        Finalize();
        throw TError(message);
    }
    // Any command left after the first one is an error; blanks or comments after it pass.
    if (tail != nullptr && !SplitSqlScript(std::string_view(tail)).empty()) {
        Finalize();
        throw TError("A statement holds more than one SQL command; run several as a script");
    }
    defs_.clear();
    kindByValue_.clear();
    numberText_.clear();
    bindings_.clear();
    // The engine gives no statement for text that holds only blanks or comments; Execute then
    // reports zero rows affected.
    if (stmt_ == nullptr) return;  // only blanks or comments
    const bool useUnicode = connection_.UseUnicode();
    const int columns = sqlite3_column_count(stmt_);
    for (int i = 0; i < columns; ++i) {
        TDBFieldDef def;
        const char* name = sqlite3_column_name(stmt_, i);
        def.name = name != nullptr ? name : "";
        const char* declared = sqlite3_column_decltype(stmt_, i);
        // Expressions and computed columns have no declared type, so their kind waits for the
        // first row.
        const bool byValue = declared == nullptr || Trim(declared).empty();
        if (!byValue) {
            const TSqliteTypeInfo info = SqliteDeclaredTypeInfo(declared, useUnicode);
            def.kind = info.kind;
            def.size = info.size;
            def.precision = info.precision;
            def.scale = info.scale;
        } else {
            // A placeholder until Execute reads the first row.
            def.kind = KindOfValue(SQLITE_TEXT, useUnicode);
        }
        defs_.push_back(std::move(def));
        kindByValue_.push_back(byValue);
        numberText_.emplace_back();
    }
    const int count = sqlite3_bind_parameter_count(stmt_);
    if (positional) {
        // Each "?" is the parameter the text named there.
        const std::vector<int>& markers = MarkerParams();
        // Every "?" must line up with one named parameter, or values would be bound to the wrong
        // markers.
        if (static_cast<size_t>(count) != markers.size()) {
            Finalize();
            throw TError("The statement's parameter markers do not match its named parameters");
        }
        bindings_.reserve(markers.size());
        // SQLite numbers markers from 1; markers[i] is our index of the parameter written at that
        // place.
        for (size_t i = 0; i < markers.size(); ++i) bindings_.emplace_back(static_cast<int>(i) + 1, markers[i]);
        return;
    }
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(stmt_, i);
        // Only ":name" markers are bound; markers of another form stay unbound, which the engine
        // reads as NULL.
        if (name == nullptr || name[0] != ':') continue;
        // Both number the parameters in the order of the text, so the
        // search (long for an insert of many rows) rarely runs.
        const int expected = static_cast<int>(bindings_.size());
        // The k-th named marker usually is the k-th parameter: with two bindings made, the next
        // marker is first compared with Param(2), and only a mismatch pays for FindParam; a
        // negative result leaves the marker unbound.
        const int param = expected < ParamCount() && SameText(Param(expected).name, name + 1) ? expected
                                                                                              : FindParam(name + 1);
        if (param >= 0) bindings_.emplace_back(i, param);
    }
}

// Only markers recorded by Prepare are bound; other parameters are ignored.
void TSqliteStatement::Bind() {
    auto& params = Params();
    for (const auto& [position, index] : bindings_) {
        const TDBParam& param = params[static_cast<size_t>(index)];
        int rc = SQLITE_OK;
        switch (param.state) {
            case TDBParam::TState::Unset:
            case TDBParam::TState::Null:
                rc = sqlite3_bind_null(stmt_, position);
                break;
            case TDBParam::TState::Text:
                // SQLITE_STATIC means the engine keeps the pointer instead of copying, so the
                // parameter bytes must stay unchanged until the statement has run.
                rc = sqlite3_bind_text64(stmt_, position, param.bytes.data(), param.bytes.size(), SQLITE_STATIC,
                                         SQLITE_UTF8);
                break;
            case TDBParam::TState::Int64:
            case TDBParam::TState::Boolean:
                rc = sqlite3_bind_int64(stmt_, position, param.int64Value);
                break;
            case TDBParam::TState::Float:
                rc = sqlite3_bind_double(stmt_, position, param.floatValue);
                break;
            case TDBParam::TState::Blob:
                // An empty vector may give a null data pointer, which binds NULL; a zero-length
                // zeroblob keeps the value an empty blob.
                rc = param.bytes.empty()
                         ? sqlite3_bind_zeroblob(stmt_, position, 0)
                         : sqlite3_bind_blob64(stmt_, position, param.bytes.data(), param.bytes.size(), SQLITE_STATIC);
                break;
        }
        if (rc != SQLITE_OK) Fail();
    }
}

void TSqliteStatement::Execute() {
    // Close ends any earlier run before Prepare and Bind.
    Close();
    Prepare();
    cachedRecordCount_ = -1;
    rowsAffected_ = -1;
    if (stmt_ == nullptr) {
        rowsAffected_ = 0;
        return;
    }
    Bind();
    // sqlite3_changes keeps the count of the last INSERT, UPDATE or DELETE
    // through other statements (DDL among them); only a statement that
    // changed something may report it.
    const sqlite3_int64 changesBefore = sqlite3_total_changes64(connection_.Handle());
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        active_ = true;
        eof_ = false;
        recNo_ = 1;
        const bool useUnicode = connection_.UseUnicode();
        for (size_t i = 0; i < defs_.size(); ++i) {
            // Columns without a declared type take the kind of this first row's value; a later row
            // of another type keeps that kind.
            if (kindByValue_[i]) defs_[i].kind = KindOfValue(sqlite3_column_type(stmt_, static_cast<int>(i)), useUnicode);
        }
        return;
    }
    if (rc != SQLITE_DONE) Fail();
    eof_ = true;
    // A query with columns but no rows is still an open, empty result; a statement without columns
    // is not.
    active_ = !defs_.empty();
    const bool changed = sqlite3_total_changes64(connection_.Handle()) != changesBefore;
    rowsAffected_ = defs_.empty() && changed ? sqlite3_changes64(connection_.Handle()) : 0;
    // The reset ends the statement so it holds no read or write lock after a DONE.
    sqlite3_reset(stmt_);
}

void TSqliteStatement::Next() {
    if (eof_) return;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        ++recNo_;
        return;
    }
    if (rc != SQLITE_DONE) Fail();
    eof_ = true;
    // Reset at the end so the finished statement releases its locks.
    sqlite3_reset(stmt_);
}

void TSqliteStatement::Close() {
    // Reset only if a run is open; an already finished or reset statement needs none.
    if (stmt_ != nullptr && active_) sqlite3_reset(stmt_);
    active_ = false;
    eof_ = true;
    recNo_ = 0;
}

// A returned view points into engine memory or the column's own buffer and is valid only until the
// next step, reset or read of that column.
std::string_view TSqliteStatement::Text(int index) {
    sqlite3_stmt* stmt = Row(index);
    switch (sqlite3_column_type(stmt, index)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER: {
            // Formatted here: the engine's own conversion allocates per value.
            char* buffer = numberText_[static_cast<size_t>(index)].data();
            // A 64-bit integer needs at most 20 characters, well inside the 32-byte buffer.
            const auto result = std::to_chars(buffer, buffer + kNumberTextSize, sqlite3_column_int64(stmt, index));
            return std::string_view(buffer, static_cast<size_t>(result.ptr - buffer));
        }
        case SQLITE_FLOAT: {
            // The shortest text that reads back as the same number: the
            // engine's own text keeps 15 digits only. A whole number keeps
            // the engine's ".0" (also before an exponent).
            char* buffer = numberText_[static_cast<size_t>(index)].data();
            const double value = sqlite3_column_double(stmt, index);
            // The last two bytes are left for the ".0" added below; the longest shortest text of a
            // double, such as -2.2250738585072014e-308, has 24 characters.
            char* end = std::to_chars(buffer, buffer + kNumberTextSize - 2, value).ptr;
            std::string_view text(buffer, static_cast<size_t>(end - buffer));
            // Traces: 3.0 gives "3" and becomes "3.0"; 1e20 gives "1e+20", the exponent found at
            // 1, becomes "1.0e+20"; 0.1 stays "0.1"; inf and nan are left as they are.
            if (std::isfinite(value) && text.find('.') == std::string_view::npos) {
                const size_t exponent = std::min(text.find('e'), text.size());
                std::memmove(buffer + exponent + 2, buffer + exponent, text.size() - exponent);
                buffer[exponent] = '.';
                buffer[exponent + 1] = '0';
                end += 2;
            }
            return std::string_view(buffer, static_cast<size_t>(end - buffer));
        }
        case SQLITE_BLOB: {
            const void* data = sqlite3_column_blob(stmt, index);
            const int size = sqlite3_column_bytes(stmt, index);
            // A zero-length blob comes back as a null pointer, read as an empty view.
            return data == nullptr ? std::string_view() : std::string_view(static_cast<const char*>(data), static_cast<size_t>(size));
        }
        default: {
            // The text is fetched before its byte count, as the engine requires for the count to
            // match the converted text.
            const unsigned char* text = sqlite3_column_text(stmt, index);
            const int size = sqlite3_column_bytes(stmt, index);
            return text == nullptr ? std::string_view()
                                   : std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
        }
    }
}

int64_t TSqliteStatement::Int64(int index) {
    sqlite3_stmt* stmt = Row(index);
    const int type = sqlite3_column_type(stmt, index);
    if (type == SQLITE_INTEGER) return sqlite3_column_int64(stmt, index);
    // NULL reads as 0; text and blob values are left to TDBRows::Int64.
    if (type == SQLITE_NULL) return 0;
    return TDBRows::Int64(index);
}

double TSqliteStatement::Float(int index) {
    sqlite3_stmt* stmt = Row(index);
    const int type = sqlite3_column_type(stmt, index);
    // Integers are widened to double; NULL reads as 0; other types go to TDBRows::Float.
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return sqlite3_column_double(stmt, index);
    if (type == SQLITE_NULL) return 0;
    return TDBRows::Float(index);
}

std::vector<std::vector<std::optional<std::string>>> TSqliteConnection::Query(const std::string& sql,
                                                                            const std::vector<std::string>& params) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(Handle(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        throw TError(sqlite3_errmsg(db_));
    }
    // The guard finalizes the statement on every exit, thrown errors included.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(stmt, sqlite3_finalize);
    for (size_t i = 0; i < params.size(); ++i) {
        // SQLITE_TRANSIENT makes the engine copy each text, so the parameters need not outlive the
        // call.
        sqlite3_bind_text(stmt, static_cast<int>(i) + 1, params[i].c_str(), -1, SQLITE_TRANSIENT);
    }
    std::vector<std::vector<std::optional<std::string>>> rows;
    const int columns = sqlite3_column_count(stmt);
    int rc = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<std::optional<std::string>> row;
        for (int c = 0; c < columns; ++c) {
            // NULL becomes nullopt; every other value, numbers included, is read back as the
            // engine's text.
            if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
                row.emplace_back();
            } else {
                const unsigned char* text = sqlite3_column_text(stmt, c);
                row.emplace_back(std::string(reinterpret_cast<const char*>(text),
                                             static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
            }
        }
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) throw TError(sqlite3_errmsg(db_));
    return rows;
}

std::vector<std::string> TSqliteConnection::TableNames(const std::string& schema) {
    std::vector<std::string> names;
    // Views are listed too; the schema name is quoted so any name, such as an attached database's,
    // is read as an identifier.
    for (auto& row : Query("select name from " + Quoted(schema) + ".sqlite_master where type in ('table','view') order by name", {})) {
        if (row[0]) names.push_back(*row[0]);
    }
    return names;
}

std::unique_ptr<TDBRows> TSqliteConnection::QueryMetadata(TMetaKind kind, const TNameValueList& restrictions) {
    // The schema defaults to "main"; names may arrive quoted and are unquoted first.
    std::string schema = UnquoteName(Trim(restrictions.Value("TABLE_SCHEMA")));
    if (schema.empty()) schema = "main";
    const std::string table = UnquoteName(Trim(restrictions.Value("TABLE_NAME")));
    std::vector<std::string> tables;
    // A given table name is used as it stands, without checking that it exists; an empty one lists
    // every table and view.
    if (kind != TMetaKind::Tables) tables = table.empty() ? TableNames(schema) : std::vector<std::string>{table};

    std::unique_ptr<TMemoryRows> result;
    switch (kind) {
        case TMetaKind::Tables: {
            result = std::make_unique<TMemoryRows>(
                std::vector<std::string>{"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"});
            const std::string type = Trim(restrictions.Value("TABLE_TYPE"));
            for (auto& row : Query("select name, upper(type) from " + Quoted(schema) +
                                       ".sqlite_master where type in ('table','view') order by name",
                                   {})) {
                // TABLE_TYPE compares case-insensitively with "TABLE" or "VIEW"; the table name
                // must match exactly.
                if (!type.empty() && !SameText(type, row[1].value_or(""))) continue;
                if (!table.empty() && row[0].value_or("") != table) continue;
                // Catalog and schema are left empty.
                result->AddRow({std::string(), std::string(), row[0], row[1]});
            }
            break;
        }
        case TMetaKind::Columns: {
            result = std::make_unique<TMemoryRows>(std::vector<std::string>{
                "TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME", "POSITION", "DATA_TYPE", "DATA_LENGTH",
                "DATA_PRECISION", "DATA_SCALE", "NULLABLE", "DEFAULT_VALUE"});
            const std::string column = UnquoteName(Trim(restrictions.Value("COLUMN_NAME")));
            for (const auto& name : tables) {
                for (auto& row : Query("select cid, name, type, \"notnull\", dflt_value from pragma_table_info(?1, ?2)",
                                       {name, schema})) {
                    if (!column.empty() && !SameText(column, row[1].value_or(""))) continue;
                    const std::string declared = Trim(row[2].value_or(""));
                    // "DECIMAL(10,2)" gives base DECIMAL, precision 10 and scale 2; "VARCHAR(40)"
                    // gives length 40; a type without parentheses gives NULL for all three.
                    const size_t paren = declared.find('(');
                    const std::string base = Trim(declared.substr(0, paren));
                    const TSqliteTypeInfo info = SqliteDeclaredTypeInfo(declared, false);
                    std::optional<std::string> length, precision, scale;
                    if (paren != std::string::npos) {
                        if (info.precision > 0) {
                            precision = std::to_string(info.precision);
                            scale = std::to_string(info.scale);
                        }
                        if (info.size > 0) length = std::to_string(info.size);
                    }
                    // POSITION is cid + 1, so it counts from 1; NULLABLE is "1" exactly when
                    // notnull is 0; the default is the text as declared.
                    result->AddRow({std::string(), name, row[1], std::to_string(StrToIntDef(row[0].value_or("0"), 0) + 1),
                                    base, length, precision, scale,
                                    std::string(row[3].value_or("0") == "0" ? "1" : "0"), row[4]});
                }
            }
            break;
        }
        case TMetaKind::Indexes:
        case TMetaKind::IndexColumns: {
            const bool columns = kind == TMetaKind::IndexColumns;
            result = std::make_unique<TMemoryRows>(
                columns ? std::vector<std::string>{"TABLE_SCHEMA", "TABLE_NAME", "INDEX_NAME", "COLUMN_NAME",
                                                   "COLUMN_POSITION", "SORT_ORDER", "UNIQUE"}
                        : std::vector<std::string>{"TABLE_SCHEMA", "TABLE_NAME", "INDEX_NAME", "UNIQUE"});
            const std::string index = UnquoteName(Trim(restrictions.Value("INDEX_NAME")));
            for (const auto& name : tables) {
                // Indexes are listed in descending seq order.
                for (auto& row : Query("select name, \"unique\" from pragma_index_list(?1, ?2) order by seq desc",
                                       {name, schema})) {
                    const std::string indexName = row[0].value_or("");
                    if (!index.empty() && !SameText(index, indexName)) continue;
                    const std::string unique = row[1].value_or("0") == "0" ? "0" : "1";
                    if (!columns) {
                        result->AddRow({std::string(), name, indexName, unique});
                        continue;
                    }
                    for (auto& part : Query("select seqno, name, \"desc\" from pragma_index_xinfo(?1, ?2) "
                                            "where key = 1 order by seqno",
                                            {indexName, schema})) {
                        result->AddRow({std::string(), name, indexName, part[1],
                                        std::to_string(StrToIntDef(part[0].value_or("0"), 0) + 1),
                                        std::string(part[2].value_or("0") == "0" ? "ASC" : "DESC"), unique});
                    }
                }
            }
            break;
        }
    }
    // The rows are opened here so the caller can read them at once.
    result->Open();
    return result;
}

}  // namespace

// Examples: "VARCHAR(40)" gives ftString with size 40; "DECIMAL(10,2)" gives ftFMTBcd, precision
// 10, scale 2; "NUMERIC" without arguments gives ftFloat; a name no rule matches, or an empty one,
// stays ftString.
TSqliteTypeInfo SqliteDeclaredTypeInfo(std::string_view declaredType, bool useUnicode) {
    TSqliteTypeInfo info;
    std::string text = UpperCase(Trim(declaredType));
    std::vector<int64_t> arguments;
    const size_t paren = text.find('(');
    if (paren != std::string::npos) {
        const size_t close = text.find(')', paren);
        // A missing ")" takes the rest of the text as the arguments.
        const std::string inside = text.substr(paren + 1, close == std::string::npos ? std::string::npos : close - paren - 1);
        for (const auto& part : Split(inside, ',')) arguments.push_back(StrToIntDef(part, 0));
        text = Trim(text.substr(0, paren));
    }
    // Blanks inside the name count as one.
    std::string base;
    // Leading blanks are skipped because base is still empty, so "double   precision" becomes
    // "DOUBLE PRECISION" and meets its exact rule.
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!base.empty() && base.back() != ' ') base.push_back(' ');
        } else {
            base.push_back(c);
        }
    }
    info.kind = ftString;
    for (const TTypeRule& rule : kTypeRules) {
        if (rule.contains ? base.find(rule.name) != std::string::npos : base == rule.name) {
            info.kind = rule.kind;
            break;
        }
    }
    if (info.kind == ftFMTBcd) {
        if (arguments.empty()) {
            info.kind = ftFloat;
        } else {
            info.precision = static_cast<int>(arguments[0]);
            info.scale = arguments.size() > 1 ? static_cast<int>(arguments[1]) : 0;
        }
    } else if (!arguments.empty()) {
        // Other kinds keep only the first argument as the size: "CHAR(10,5)" gives size 10.
        info.size = arguments[0];
    }
    // Widening comes last, so a rule's ftString or ftMemo also becomes wide under UseUnicode.
    info.kind = WideKind(info.kind, useUnicode);
    return info;
}

void ConfigureSqliteEngine() {
    // Refused once the engine is initialised: the process then keeps what it has.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

std::unique_ptr<TDBConnection> CreateSqliteConnection() { return std::make_unique<TSqliteConnection>(); }

bool IsSqlitePasswordGiven(std::string_view password) {
    // A password of blanks only counts as none given.
    return !Trim(password).empty();
}

}  // namespace tessaport
