#pragma once

// The database-access layer: connections, statements, scripts and metadata
// queries, with one provider per database ("DB2" over a CLI library loaded at
// run time, "SQLite" over the linked engine). Everything above this layer
// works on these interfaces only.
//
// Hot-path rules: moving to the next row, reading a value's text, setting a
// parameter and executing a prepared statement allocate nothing per value once
// the buffers have grown to the data's size.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/field_type.h"
#include "platform/name_value_list.h"

namespace tessaport {

class TDBConnection;
class TDBRows;

// A date, time or time stamp value broken into its parts. fraction is in
// nanoseconds; the offset is only set for time stamps with a time zone.
struct TDBDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    uint32_t fraction = 0;
    int offsetHours = 0;
    int offsetMinutes = 0;
};

// The description of one result column.
struct TDBFieldDef {
    std::string name;
    TFieldType kind = TFieldType::ftUnknown;
    int64_t size = 0;  // characters of text, bytes of binary; 0 when not limited or not known
    int precision = 0;
    int scale = 0;
    bool nullable = true;
};

// A light handle on one column of a row cursor; it reads the current row.
class TDBField {
public:
    TDBField(TDBRows& rows, int index) : rows_(&rows), index_(index) {}

    int Index() const { return index_; }
    const std::string& Name() const;
    TFieldType Kind() const;
    int64_t Size() const;
    int Precision() const;
    int Scale() const;

    bool IsNull() const;
    // The value as text (empty for NULL); see TDBRows::Text for its life.
    std::string_view AsText() const;
    std::string AsString() const { return std::string(AsText()); }
    int64_t AsInt64() const;
    double AsFloat() const;
    bool AsBoolean() const;
    std::string_view AsBytes() const;
    std::optional<TDBDateTime> AsDateTime() const;

private:
    TDBRows* rows_;
    int index_;
};

// A forward cursor over rows: a statement's result or a metadata result.
class TDBRows {
public:
    virtual ~TDBRows() = default;

    // True while a result is open (also when it has no rows).
    virtual bool Active() const = 0;
    // No current row: the result is empty or the last row has been passed.
    virtual bool Eof() const = 0;
    virtual void Next() = 0;
    virtual void Close() = 0;
    // 1-based number of the current row; 0 before the first.
    virtual int64_t RecNo() const = 0;

    virtual const std::vector<TDBFieldDef>& FieldDefs() const = 0;
    int FieldCount() const { return static_cast<int>(FieldDefs().size()); }
    const TDBFieldDef& FieldDef(int index) const;
    // Index of the first column with that name (any letter case), or -1.
    int FindField(std::string_view name) const;
    TDBField Field(int index);
    // Fails with "Field '<name>' not found" when there is no such column.
    TDBField FieldByName(std::string_view name);

    // Value access on the current row by column index.
    virtual bool IsNull(int index) = 0;
    // The value's text: empty for NULL; the raw bytes for binary values;
    // canonical "yyyy-mm-dd", "hh:nn:ss", "yyyy-mm-dd hh:nn:ss" and
    // "yyyy-mm-dd hh:nn:ss.f" (fraction digits without trailing zeros, at
    // least one) for dates, times and time stamps read as such; numbers in
    // their shortest exact form. The view stays valid until the cursor moves
    // or closes, or the same column's text is read again.
    virtual std::string_view Text(int index) = 0;
    // IsNull and Text together, for readers that take every value of a row.
    virtual std::string_view Read(int index, bool& isNull) {
        isNull = IsNull(index);
        return isNull ? std::string_view() : Text(index);
    }
    virtual int64_t Int64(int index);  // fails when the text is not an integer
    virtual double Float(int index);   // fails when the text is not a number
    virtual std::string_view Bytes(int index) { return Text(index); }
    // nullopt for NULL; fails when the value is not a date or time.
    virtual std::optional<TDBDateTime> DateTime(int index);
};

// A statement parameter: its name, kind and current value.
struct TDBParam {
    enum class TState { Unset, Null, Text, Int64, Float, Boolean, Blob };
    std::string name;  // without the leading ":"
    TFieldType kind = TFieldType::ftUnknown;
    TState state = TState::Unset;
    std::string bytes;  // text or blob value; its capacity is reused
    int64_t int64Value = 0;
    double floatValue = 0;
};

// One SQL statement on a connection: prepared once, executed any number of
// times with named parameters (":name"), rows fetched in blocks.
class TDBStatement : public TDBRows {
public:
    explicit TDBStatement(TDBConnection& connection);
    ~TDBStatement() override;
    TDBStatement(const TDBStatement&) = delete;
    TDBStatement& operator=(const TDBStatement&) = delete;

    TDBConnection& Connection() const;

    // Replaces the SQL text: closes and unprepares, finds the parameters
    // (":name" outside quotes and comments; "::" is not a parameter).
    void SetSql(std::string_view sql);
    const std::string& Sql() const { return sql_; }

    // Compiles the statement so that later executions reuse it.
    virtual void Prepare() = 0;
    virtual void Unprepare() = 0;
    virtual bool Prepared() const = 0;

    // Runs the statement. A statement with result columns is then Active and
    // positioned on its first row (Eof when there is none); any other
    // statement only sets RowsAffected. Open and Execute are the same.
    virtual void Execute() = 0;
    void Open() { Execute(); }
    // Rows changed by the last statement without a result; -1 when unknown.
    virtual int64_t RowsAffected() const = 0;
    // Rows of the open result, counted by "select count(*) from (sql)" when
    // the database cannot say; cached until the next execution.
    virtual int64_t RecordCount();

    // Rows per block fetch (at least 1); takes effect at the next execution.
    void SetFetchRows(int rows) { fetchRows_ = rows < 1 ? 1 : rows; }
    int FetchRows() const { return fetchRows_; }
    void SetForwardOnly(bool value) { forwardOnly_ = value; }
    bool ForwardOnly() const { return forwardOnly_; }
    // Fixed-width text is never trimmed by this layer; the flag is kept for
    // callers that state it.
    void SetTrimFixedChar(bool value) { trimFixedChar_ = value; }
    bool TrimFixedChar() const { return trimFixedChar_; }
    void SetQueryRecCount(bool value) { queryRecCount_ = value; }
    bool QueryRecCount() const { return queryRecCount_; }
    // Provider-specific statement options ("FetchAll", "PositionalParams", ...),
    // kept as text.
    void SetOption(std::string_view name, std::string_view value) { options_.Set(name, value); }
    std::string Option(std::string_view name) const { return options_.Value(name); }

    // Parameters, in the order of their first occurrence in the SQL text.
    int ParamCount() const { return static_cast<int>(params_.size()); }
    const TDBParam& Param(int index) const { return params_.at(static_cast<size_t>(index)); }
    // Index of the parameter (any letter case, with or without ":"), or -1.
    int FindParam(std::string_view name) const;
    // Fails with "Parameter '<name>' not found".
    int ParamIndex(std::string_view name) const;
    void SetParamKind(int index, TFieldType kind);
    void SetNull(int index, TFieldType kind = TFieldType::ftUnknown);
    void SetText(int index, std::string_view text, TFieldType kind = TFieldType::ftString);
    void SetInt64(int index, int64_t value);
    void SetFloat(int index, double value);
    void SetBoolean(int index, bool value);
    void SetBlob(int index, std::string_view bytes, TFieldType kind = TFieldType::ftBlob);
    // The kind and value of another statement's parameter (its name stays).
    void SetParamValue(int index, const TDBParam& value);
    // Every parameter back to unset (bound as NULL).
    void ClearParams();

    // Called by the connection when it disconnects: drop database handles.
    virtual void ReleaseHandles() = 0;

protected:
    // The SQL text with each parameter replaced by "?" and, per "?" in order,
    // the index of its parameter; for providers with positional markers.
    const std::string& PositionalSql() const { return positionalSql_; }
    const std::vector<int>& MarkerParams() const { return markerParams_; }
    std::vector<TDBParam>& Params() { return params_; }
    // Called by SetSql before the text changes.
    virtual void SqlChanging() = 0;

    int64_t cachedRecordCount_ = -1;

private:
    friend class TDBConnection;
    TDBParam& ParamAt(int index);

    TDBConnection* connection_;
    std::string sql_;
    std::string positionalSql_;
    std::vector<int> markerParams_;
    std::vector<TDBParam> params_;
    TNameValueList options_;
    int fetchRows_ = 50;
    bool forwardOnly_ = true;
    bool trimFixedChar_ = false;
    bool queryRecCount_ = false;
};

class TDBScript;
struct TLeaseState;

// One connection to a database, created for a provider name.
//
// A connection is used by one thread at a time. Whoever runs SQL on it from
// a thread of its own first takes its lease (connection_lease.h); while a
// lease is held, statements, metadata queries and transactions started by
// any other thread fail with the busy text. A worker that must not share the
// connection at all routes it to a connection of its own (TConnectionRoute).
class TDBConnection {
public:
    TDBConnection();
    virtual ~TDBConnection();
    TDBConnection(const TDBConnection&) = delete;
    TDBConnection& operator=(const TDBConnection&) = delete;

    // "DB2" or "SQLite".
    virtual std::string ProviderName() const = 0;

    void SetServer(std::string_view value) { server_ = value; }
    const std::string& Server() const { return server_; }
    void SetPort(int value) { port_ = value; }
    int Port() const { return port_; }
    void SetDatabase(std::string_view value) { database_ = value; }
    const std::string& Database() const { return database_; }
    void SetUserName(std::string_view value) { userName_ = value; }
    const std::string& UserName() const { return userName_; }
    void SetPassword(std::string_view value) { password_ = value; }
    const std::string& Password() const { return password_; }
    // Server, port, database, user, password and provider options of another
    // connection of the same provider.
    void CopySettings(const TDBConnection& other);

    // What the user calls this database in messages ("Source", "Target");
    // the provider name until set.
    void SetLabel(std::string_view label);
    std::string Label() const;

    // Provider options by name with text values ("UseUnicode",
    // "ForceCreateDatabase", "EncryptionKey", ...).
    void SetOption(std::string_view name, std::string_view value) { options_.Set(name, value); }
    std::string Option(std::string_view name) const { return options_.Value(name); }
    bool OptionIsTrue(std::string_view name) const;
    const TNameValueList& Options() const { return options_; }

    // Fails with the database's message.
    virtual void Connect() = 0;
    // Closes every statement's database handles first.
    virtual void Disconnect() = 0;
    virtual bool Connected() const = 0;
    virtual std::string ServerVersion() = 0;

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;
    // Asks the statement running on this connection to stop; it then fails
    // with the database's message and the connection stays usable. The one
    // call that may come from another thread than the one running it.
    // Nothing by default.
    virtual void Cancel() {}
    // A run of many small transactions begins or ends (a writer committing
    // every so many rows). Meanwhile a provider may make each commit cheaper
    // as long as every commit stays atomic and the file consistent; called
    // outside a transaction. Calls may nest; the outermost pair counts.
    void BeginBulkWrite();
    void EndBulkWrite();

    std::unique_ptr<TDBStatement> CreateStatement();
    std::unique_ptr<TDBScript> CreateScript();
    // Runs one statement without a result.
    void ExecSql(std::string_view sql);

    // Metadata query of a kind ("Tables", "Columns", "Indexes",
    // "IndexColumns") with restrictions by name; names of the restrictions
    // may be double-quoted to be taken exactly. Result columns:
    //   Tables:       TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE
    //                 (restrictions TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME,
    //                 TABLE_TYPE "TABLE" or "VIEW")
    //   Columns:      TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, POSITION,
    //                 DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE,
    //                 NULLABLE ("1"/"0"), DEFAULT_VALUE
    //                 (restrictions TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME)
    //   Indexes:      TABLE_SCHEMA, TABLE_NAME, INDEX_NAME, UNIQUE ("1"/"0")
    //   IndexColumns: TABLE_SCHEMA, TABLE_NAME, INDEX_NAME, COLUMN_NAME,
    //                 COLUMN_POSITION, SORT_ORDER ("ASC"/"DESC"), UNIQUE
    //                 (restrictions TABLE_SCHEMA, TABLE_NAME, INDEX_NAME)
    std::unique_ptr<TDBRows> Metadata(std::string_view kind, const TNameValueList& restrictions);

    // Whether a piece of a script ending before a ";" is a whole statement
    // (false inside a trigger body); used to split scripts.
    virtual bool IsCompleteStatement(std::string_view sql) const;

    // The lease's bookkeeping (connection_lease.h).
    TLeaseState& Lease() const { return *lease_; }
    // Fails with the busy text when another thread holds the lease.
    void CheckUse() const;
    // Another connection to the same database whose user keeps it locked
    // (an open transaction or a result still being read), said as a
    // sentence for a "database is locked" message; empty when none is known.
    std::string LockHolderText() const;

protected:
    enum class TMetaKind { Tables, Columns, Indexes, IndexColumns };
    virtual std::unique_ptr<TDBRows> QueryMetadata(TMetaKind kind, const TNameValueList& restrictions) = 0;
    virtual std::unique_ptr<TDBStatement> DoCreateStatement() = 0;
    virtual void DoStartTransaction() = 0;
    virtual void DoCommit() = 0;
    virtual void DoRollback() = 0;
    virtual bool DoInTransaction() const = 0;
    virtual void DoBeginBulkWrite() {}
    virtual void DoEndBulkWrite() {}
    // Tells every live statement to drop its handles.
    void ReleaseStatements();

private:
    friend class TDBStatement;
    friend class TConnectionLease;
    // This connection, or the one the calling thread routed it to.
    TDBConnection& Routed();
    const TDBConnection& Routed() const;
    // Whether a statement's result is open and not yet read to its end.
    bool HasOpenResult() const;

    std::vector<TDBStatement*> statements_;
    std::string server_;
    int port_ = 0;
    std::string database_;
    std::string userName_;
    std::string password_;
    TNameValueList options_;
    std::unique_ptr<TLeaseState> lease_;
};

// While it lives, the thread that made it runs everything it asks of
// `shared` on `own` instead: its statements, metadata queries and
// transactions. A worker of the window that must not share a connection
// with the window (a conversion) opens one of its own from the same logon
// and routes the logon's connection to it; the code it runs stays unaware.
class TConnectionRoute {
public:
    TConnectionRoute(TDBConnection& shared, TDBConnection& own);
    ~TConnectionRoute();
    TConnectionRoute(const TConnectionRoute&) = delete;
    TConnectionRoute& operator=(const TConnectionRoute&) = delete;

private:
    TDBConnection& shared_;
};

// What a script does after a statement failed.
enum class TScriptErrorAction { Fail, Continue };

// Runs a text of several statements one by one on a connection. The
// statements run on one statement object, which keeps the rows of the last.
class TDBScript {
public:
    using TErrorHandler =
        std::function<TScriptErrorAction(const std::string& statement, const std::string& message)>;
    using TStatementDone = std::function<void(const std::string& statement, TDBStatement& done)>;

    explicit TDBScript(TDBConnection& connection);

    void SetSql(std::string_view sql) { sql_ = sql; }
    const std::string& Sql() const { return sql_; }
    // The statement that runs the script's statements and keeps the last
    // one's rows; not owned. Without one the script uses its own.
    void SetDataSet(TDBStatement* statement) { external_ = statement; }
    // Called with the failing statement and the database's message; without
    // a handler, or when it answers Fail, the script stops and Execute fails
    // with the message.
    void SetErrorHandler(TErrorHandler handler) { onError_ = std::move(handler); }
    void SetStatementDone(TStatementDone handler) { onDone_ = std::move(handler); }

    // The statements of the text, as they will run.
    std::vector<std::string> Statements() const;
    void Execute();

    // The statement holding the last statement's rows.
    TDBStatement& DataSet();
    // Hands the script's own statement (with the last rows) to the caller.
    std::unique_ptr<TDBStatement> TakeDataSet();

private:
    TDBConnection* connection_;
    std::string sql_;
    TDBStatement* external_ = nullptr;
    std::unique_ptr<TDBStatement> own_;
    TErrorHandler onError_;
    TStatementDone onDone_;
};

// A connection of the provider "DB2" or "SQLite" (any letter case); fails
// with "Unknown database provider: <name>".
std::unique_ptr<TDBConnection> CreateConnection(std::string_view providerName);

// The pieces of a script between ";" outside quotes and comments, trimmed,
// without empty or comment-only pieces and without leading "DEFINE" lines.
// isComplete, when given, joins pieces until it answers true.
std::vector<std::string> SplitSqlScript(std::string_view script,
                                        const std::function<bool(std::string_view)>& isComplete = {});

// The parameter names (without ":") in order of first occurrence, the text
// with "?" in their place, and per "?" the index into the names.
struct TParsedParams {
    std::vector<std::string> names;
    std::string positionalSql;
    std::vector<int> markers;
};
TParsedParams ParseNamedParams(std::string_view sql);

// A name as given, or its content when it is quoted with "..." ("" inside
// becomes "), [...] or `...`.
std::string UnquoteName(std::string_view name);

// The canonical text of a date/time value of the kind (see TDBRows::Text),
// written into buffer; returns the written part.
std::string_view FormatDateTime(const TDBDateTime& value, TFieldType kind, char (&buffer)[48]);
// Reads "yyyy-mm-dd", "hh:nn:ss" and "yyyy-mm-dd[ T]hh:nn:ss[.f]" texts.
std::optional<TDBDateTime> ParseDateTime(std::string_view text);

}  // namespace tessaport
