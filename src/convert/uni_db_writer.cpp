#include "convert/uni_db_writer.h"

#include <algorithm>

#include "log/log.h"
#include "db/access/db_access.h"
#include "db/db_helper.h"
#include "db/db_kinds.h"
#include "db/rtti_util.h"
#include "db/sql_creator.h"
#include "db/table_struct.h"
#include "platform/error.h"
#include "platform/strings.h"

namespace tessaport {

namespace {

// A failing write among the first rows logs the dates of its row.
constexpr int64_t kDateTraceRows = 20;
const char* const kRolledBack = "The database rolled back the rows written since the last commit.";

}  // namespace

// ---- TDBWriter

TDBWriter::TDBWriter() : creator_(std::make_unique<TSqlCreator>()) {
    creator_->SetNoticeHandler([this](const std::string& text) { Notice(text); });
}

TDBWriter::~TDBWriter() = default;

void TDBWriter::SetTableStruct(TDBTableStruct* table) {
    table_ = table;
    creator_->SetTableStruct(table);
}

TDBTableStruct& TDBWriter::TableStruct() const {
    if (table_ == nullptr) throw TError("The writer has no destination table.");
    return *table_;
}

std::vector<std::string> TDBWriter::FieldNames() {
    return TableStruct().FieldNames;
}

bool TDBWriter::NeedReadSourceSample() {
    return TableStruct().NeedReadSourceSample();
}

void TDBWriter::ReadSourceSample(const TSampleRows& sample) {
    TableStruct().ReadSourceSample(sample);
}

const std::string& TDBWriter::LoadType() const {
    return TableStruct().LoadType;
}

// ---- TUniDBWriter

TUniDBWriter::TUniDBWriter() = default;

TUniDBWriter::~TUniDBWriter() {
    try {
        ReleaseStatement();
        EndBulkWrite();
    } catch (const std::exception&) {
        // Nothing can be reported from a destructor.
    }
}

void TUniDBWriter::SetConnection(TDBConnection* connection) {
    connection_ = connection;
    helper_ = TRttiUtil::CreateAs<TDBHelper>(QualifiedClassName(connection->ProviderName(), "DBHelper"), "TDBHelper");
}

std::string TUniDBWriter::Description() {
    return "To Table: " + Creator().QualifiedTableName();
}

void TUniDBWriter::FailWith(const std::string& message) const {
    throw TError((oneRow_ ? oneRow_->Sql() : std::string()) + "\r\n" + message);
}

void TUniDBWriter::BeforeWork() {
    if (connection_ == nullptr) throw TError("The writer has no connection.");
    providerName_ = LowerCase(connection_->ProviderName());
    dateTrace_.clear();
    writeCount_ = 0;
    uncommitted_ = 0;
    rolledBack_ = 0;
    held_ = 0;
    commitInterval_ = helper_->CommitCount();
    useTransaction_ = helper_->UseTransaction();
    names_ = FieldNames();
    columnCount_ = names_.size();
    if (columnCount_ == 0) throw TError("FieldNames is not init.");
    useUnicode_ = StrToBoolDef(connection_->Option("UseUnicode"), false);
    Creator().Prepare();
    if (LowerCase(LoadType()) == "replace") {
        const std::string deleteSql = Creator().DeleteSql();
        try {
            connection_->ExecSql(deleteSql);
        } catch (const std::exception& error) {
            throw TError(deleteSql + "\r\n" + error.what());
        }
    }
    // Many small commits follow: the connection may make them cheaper.
    if (!bulkWrite_) {
        connection_->BeginBulkWrite();
        bulkWrite_ = true;
    }
    PrepareStatement();
}

void TUniDBWriter::PrepareStatement() {
    ReleaseStatement();
    oneRow_ = connection_->CreateStatement();
    statement_ = oneRow_.get();
    statement_->SetSql(Creator().GetSql());
    try {
        // Large objects are bound as parameters like every other value: one
        // prepared statement serves all rows of every table.
        statement_->Prepare();
        if (Creator().InsertsWhenNothingUpdated()) {
            insertStatement_ = connection_->CreateStatement();
            insertStatement_->SetSql(Creator().InsertSql());
            insertStatement_->Prepare();
        }
        if (useTransaction_) connection_->StartTransaction();
        oneRowParams_.assign(columnCount_, -1);
        insertParams_.assign(insertStatement_ ? columnCount_ : 0, -1);
        kinds_.assign(columnCount_, TFieldType::ftUnknown);
        rules_.assign(columnCount_, TValueRule::Other);
        for (size_t i = 0; i < columnCount_; ++i) {
            oneRowParams_[i] = statement_->ParamIndex(Creator().GetParamName(i));
            if (insertStatement_) insertParams_[i] = insertStatement_->ParamIndex(Creator().GetParamName(i));
            const TFieldType kind = Creator().GetFieldKind(i);
            kinds_[i] = kind;
            statement_->SetParamKind(oneRowParams_[i], kind);
            switch (kind) {
                case TFieldType::ftMemo:
                case TFieldType::ftFmtMemo:
                case TFieldType::ftWideMemo:
                case TFieldType::ftOraClob:
                    rules_[i] = useUnicode_ ? TValueRule::WideLob : TValueRule::TextLob;
                    break;
                case TFieldType::ftBytes:
                case TFieldType::ftVarBytes:
                case TFieldType::ftBlob:
                case TFieldType::ftGraphic:
                case TFieldType::ftOraBlob:
                case TFieldType::ftTypedBinary: rules_[i] = TValueRule::BinaryLob; break;
                case TFieldType::ftSmallint:
                case TFieldType::ftInteger:
                case TFieldType::ftWord:
                case TFieldType::ftAutoInc: rules_[i] = TValueRule::SmallInteger; break;
                case TFieldType::ftBoolean: rules_[i] = TValueRule::Boolean; break;
                case TFieldType::ftFloat:
                case TFieldType::ftCurrency:
                case TFieldType::ftBCD:
                case TFieldType::ftFMTBcd:  // NUMERIC(p,s) and DECIMAL(p,s)
                case TFieldType::ftLargeint: rules_[i] = TValueRule::Float; break;
                default: rules_[i] = IsDateTimeKind(kind) ? TValueRule::Date : TValueRule::Other; break;
            }
        }
    } catch (const std::exception& error) {
        FailWith(error.what());
    }
    params_ = oneRowParams_.data();
    PrepareRowsStatement();
}

void TUniDBWriter::PrepareRowsStatement() {
    rowsPerInsert_ = 1;
    rowsWanted_ = 1;
    manyRowsFrom_ = 0;
    manyRows_.reset();
    savepoint_.reset();
    release_.reset();
    manyRowsParams_.clear();
    shortRows_.reset();
    shortRowsCount_ = 0;
    lastShortCount_ = 0;
    const std::string loadType = LowerCase(LoadType());
    if (!useTransaction_ || insertStatement_ || loadType == "update" || loadType == "upsert") return;
    // The connection's option "RowsPerInsert" overrides the dialect's
    // choice; 1 stores every row by itself.
    const std::optional<int64_t> chosen = ParseInt(connection_->Option("RowsPerInsert"));
    const int64_t wanted = chosen && *chosen > 0 ? *chosen : helper_->InsertRowsPerStatement();
    rowsWanted_ = std::min<size_t>(static_cast<size_t>(std::max<int64_t>(wanted, 1)),
                                   static_cast<size_t>(helper_->MaxStatementParams()) / columnCount_);
    // Preparing an insert of many rows costs about what it saves on a few
    // thousand rows: by default the rows up to the first commit go one by
    // one, so a small table never pays for it. A chosen count starts at once.
    manyRowsFrom_ = chosen && *chosen > 0 ? 0 : commitInterval_;
}

void TUniDBWriter::PrepareManyRowsInsert() {
    const size_t rows = rowsWanted_;
    rowsWanted_ = 1;
    try {
        if (rows < 2 || !PrepareInsertOf(rows, manyRows_, manyRowsParams_)) return;
    } catch (const std::exception& error) {
        // The rows go on one by one, as they always may.
        TLog::GetGlobalLogger().Debug("TUniDBWriter: no insert of " + std::to_string(rows) + " rows: " + error.what());
        return;
    }
    rowsPerInsert_ = rows;
    TLog::GetGlobalLogger().Debug("TUniDBWriter: " + std::to_string(rows) + " rows per insert");
}

bool TUniDBWriter::PrepareInsertOf(size_t rows, std::unique_ptr<TDBStatement>& insert, std::vector<int>& params) {
    insert.reset();
    params.clear();
    auto statement = connection_->CreateStatement();
    try {
        statement->SetSql(Creator().InsertRowsSql(rows));
        statement->SetOption("PositionalParams", "True");
        statement->Prepare();
        params.resize(rows * columnCount_);
        for (size_t row = 0; row < rows; ++row) {
            for (size_t i = 0; i < columnCount_; ++i) {
                // The parameters come in the order of the text: look where
                // each should be first.
                const size_t at = row * columnCount_ + i;
                const auto expected = static_cast<int>(at);
                const std::string name = TSqlCreator::RowParamName(row, Creator().GetParamName(i));
                const int param = expected < statement->ParamCount() && SameText(statement->Param(expected).name, name)
                                      ? expected
                                      : statement->ParamIndex(name);
                params[at] = param;
                statement->SetParamKind(param, kinds_[i]);
            }
        }
    } catch (const std::exception& error) {
        // The rows then go one by one, as they always may.
        TLog::GetGlobalLogger().Debug("TUniDBWriter: no insert of " + std::to_string(rows) + " rows: " + error.what());
        params.clear();
        return false;
    }
    insert = std::move(statement);
    return true;
}

void TUniDBWriter::StartRow() {
    if (rowsWanted_ > 1 && holdsRows_ && writeCount_ >= manyRowsFrom_) PrepareManyRowsInsert();
    const size_t limit = HoldLimit();
    if (limit > 1 && held_ < limit) {
        statement_ = manyRows_.get();
        params_ = &manyRowsParams_[held_ * columnCount_];
    } else {
        statement_ = oneRow_.get();
        params_ = oneRowParams_.data();
    }
}

size_t TUniDBWriter::HoldLimit() const {
    // The first rows, whose failures log their dates, go one by one; an
    // insert ends where a commit falls.
    if (!holdsRows_ || rowsPerInsert_ < 2 || writeCount_ < kDateTraceRows || commitInterval_ <= 0) return 1;
    return static_cast<size_t>(
        std::min<int64_t>(static_cast<int64_t>(rowsPerInsert_), commitInterval_ - writeCount_ % commitInterval_));
}

void TUniDBWriter::SetNullParam(size_t index) {
    statement_->SetNull(params_[index], kinds_[index]);
}

void TUniDBWriter::SetValue(int index, std::string_view value, bool isNull) {
    const auto column = static_cast<size_t>(index);
    try {
        if (column >= columnCount_) throw TError("Column index " + std::to_string(index) + " out of range");
        // NULL travels beside the text; a column's null marker still means NULL.
        if (isNull || (Creator().HasNullMarkers() && Creator().IsNullMarker(names_[column], value))) {
            SetNullParam(column);
            return;
        }
        SetValueByRule(column, value);
    } catch (const std::exception& error) {
        throw TError("Set value to field " + (column < names_.size() ? names_[column] : std::to_string(index)) +
                     "\r\n" + error.what());
    }
}

void TUniDBWriter::SetValueByRule(size_t index, std::string_view value) {
    const int param = params_[index];
    const TFieldType kind = kinds_[index];
    switch (rules_[index]) {
        case TValueRule::WideLob:
            statement_->SetText(param, value, kind == TFieldType::ftOraClob ? TFieldType::ftWideMemo : kind);
            return;
        case TValueRule::TextLob:
        case TValueRule::Other:
            statement_->SetText(param, value, useUnicode_ && rules_[index] == TValueRule::Other
                                                   ? TFieldType::ftWideString
                                                   : kind);
            return;
        case TValueRule::BinaryLob:
            // Bytes arrive as they were read: no text conversion touches them.
            statement_->SetBlob(param, value, kind);
            return;
        case TValueRule::SmallInteger:
        case TValueRule::Float: {
            using TKind = TSqlCreator::TNumberValue::TKind;
            const auto& number = Creator().ReadNumber(index, value, rules_[index] == TValueRule::SmallInteger);
            switch (number.kind) {
                case TKind::Null: SetNullParam(index); return;
                case TKind::Integer: statement_->SetInt64(param, number.integer); return;
                case TKind::Float: statement_->SetFloat(param, number.real); return;
                // Every digit reaches the column; its type decides what SQLite keeps.
                case TKind::Text: statement_->SetText(param, number.text, kind); return;
            }
            return;
        }
        case TValueRule::Boolean: {
            const std::optional<bool> truth = TSqlCreator::ReadBoolean(value);
            if (truth) statement_->SetBoolean(param, *truth);
            else SetNullParam(index);
            return;
        }
        case TValueRule::Date: {
            // Only the first rows' failures log the row's dates.
            if (writeCount_ < kDateTraceRows)
                dateTrace_.append(names_[index]).append("=>\"").append(value).append("\"    ");
            if (TSqlCreator::IsNullDate(value)) {
                SetNullParam(index);
                return;
            }
            statement_->SetText(param, Creator().ConvertDate(index, names_[index], value), kind);
            return;
        }
    }
}

void TUniDBWriter::Write() {
    if (manyRows_ && statement_ == manyRows_.get()) {
        ++held_;
        statement_ = oneRow_.get();
        params_ = oneRowParams_.data();
        return;
    }
    StoreRow();
}

bool TUniDBWriter::WriteHeldRows(std::string& rolledBackReason) {
    const size_t rows = held_;
    held_ = 0;
    statement_ = oneRow_.get();
    params_ = oneRowParams_.data();
    rolledBackReason.clear();
    if (rows == 0) return true;
    TDBStatement* insert = manyRows_.get();
    if (rows != rowsPerInsert_) {
        // Fewer rows (the end of an item, a commit or the error limit
        // near): an insert of that many, kept while the count repeats.
        if (shortRowsCount_ != rows) {
            // Preparing an insert costs more than storing its rows one by
            // one once: only a count that repeats gets one.
            const bool repeated = lastShortCount_ == rows;
            lastShortCount_ = rows;
            if (!repeated) return false;
            shortRowsCount_ = 0;
            if (rows < 2 || !PrepareInsertOf(rows, shortRows_, shortRowsParams_)) return false;
            shortRowsCount_ = rows;
        }
        for (size_t at = 0; at < rows * columnCount_; ++at)
            shortRows_->SetParamValue(shortRowsParams_[at], manyRows_->Param(manyRowsParams_[at]));
        insert = shortRows_.get();
    }
    // A savepoint makes the insert all or nothing whatever the table's
    // conflict clauses say (ON CONFLICT FAIL keeps the rows before the
    // failing one), so that the rows can go again one by one.
    // Only a failed commit after the rows leaves here by an exception: the
    // caller takes that to mean the rows were stored.
    if (!TryRun(savepoint_, "savepoint tessaport_rows")) return false;
    try {
        insert->Execute();
    } catch (const std::exception& error) {
        if (!connection_->InTransaction()) {
            // The database took back the whole transaction.
            rolledBack_ += uncommitted_;
            uncommitted_ = 0;
            rolledBackReason = oneRow_->Sql() + "\r\n" + error.what() + "\r\n" + kRolledBack;
            try {
                connection_->StartTransaction();
            } catch (const std::exception&) {
                // Each row's own write then reports the database's state.
            }
            return false;
        }
        TryExecSql("rollback to tessaport_rows");
        TryExecSql("release tessaport_rows");
        return false;
    }
    if (!TryRun(release_, "release tessaport_rows")) {
        TryExecSql("rollback to tessaport_rows");
        TryExecSql("release tessaport_rows");
        return false;
    }
    writeCount_ += static_cast<int64_t>(rows);
    uncommitted_ += static_cast<int64_t>(rows);
    if (writeCount_ % commitInterval_ == 0) CommitTransaction(true, true);
    return true;
}

bool TUniDBWriter::TryExecSql(const char* sql) {
    std::unique_ptr<TDBStatement> once;
    return TryRun(once, sql);
}

bool TUniDBWriter::TryRun(std::unique_ptr<TDBStatement>& statement, const char* sql) {
    try {
        if (!statement) {
            statement = connection_->CreateStatement();
            statement->SetSql(sql);
            statement->Prepare();
        }
        statement->Execute();
        return true;
    } catch (const std::exception& error) {
        TLog::GetGlobalLogger().Debug(std::string("TUniDBWriter: ") + sql + ": " + error.what());
        return false;
    }
}

void TUniDBWriter::WriteHeldRow(size_t row) {
    const int* held = &manyRowsParams_.at(row * columnCount_);
    for (size_t i = 0; i < columnCount_; ++i) oneRow_->SetParamValue(oneRowParams_[i], manyRows_->Param(held[i]));
    StoreRow();
}

void TUniDBWriter::StoreRow() {
    ++writeCount_;
    try {
        ExecuteRow();
    } catch (const std::exception& error) {
        if (writeCount_ <= kDateTraceRows && !dateTrace_.empty()) {
            TLog::GetGlobalLogger().Error("In TUniDBWriter.Write, All Date: " + dateTrace_);
            dateTrace_.clear();
        }
        // Some failures (a full disk) make the database roll the whole
        // transaction back: the rows since the last commit are gone, and the
        // next rows need a transaction of their own again.
        if (useTransaction_ && !connection_->InTransaction()) {
            rolledBack_ += uncommitted_;
            uncommitted_ = 0;
            connection_->StartTransaction();
            FailWith(std::string(error.what()) + "\r\n" + kRolledBack);
        }
        FailWith(error.what());
    }
    dateTrace_.clear();
    if (!useTransaction_) return;
    ++uncommitted_;
    if (writeCount_ % commitInterval_ == 0) CommitTransaction(true, true);
}

void TUniDBWriter::CommitTransaction(bool restart, bool reportedRow) {
    try {
        connection_->Commit();
    } catch (const std::exception& error) {
        const std::string message = error.what();
        try {
            if (connection_->InTransaction()) connection_->Rollback();
        } catch (const std::exception&) {
            // The rows are lost either way.
        }
        rolledBack_ += uncommitted_ - (reportedRow && uncommitted_ > 0 ? 1 : 0);
        uncommitted_ = 0;
        if (restart) connection_->StartTransaction();
        throw TError(message + "\r\n" + kRolledBack);
    }
    uncommitted_ = 0;
    if (restart) connection_->StartTransaction();
}

int64_t TUniDBWriter::TakeRolledBackRows() {
    const int64_t rows = rolledBack_;
    rolledBack_ = 0;
    return rows;
}

void TUniDBWriter::Commit() {
    if (useTransaction_ && connection_ != nullptr && connection_->InTransaction()) CommitTransaction(true, false);
}

void TUniDBWriter::ExecuteRow() {
    oneRow_->Execute();
    if (!insertStatement_ || oneRow_->RowsAffected() != 0) return;
    for (size_t i = 0; i < columnCount_; ++i)
        insertStatement_->SetParamValue(insertParams_[i], oneRow_->Param(oneRowParams_[i]));
    try {
        insertStatement_->Execute();
    } catch (const std::exception& error) {
        throw TError(insertStatement_->Sql() + "\r\n" + error.what());
    }
}

void TUniDBWriter::FinishStatement() {
    if (useTransaction_ && connection_->InTransaction()) CommitTransaction(false, false);
    if (oneRow_ && oneRow_->Prepared()) oneRow_->Unprepare();
    if (insertStatement_ && insertStatement_->Prepared()) insertStatement_->Unprepare();
    manyRows_.reset();
    savepoint_.reset();
    release_.reset();
    shortRows_.reset();
    shortRowsCount_ = 0;
}

void TUniDBWriter::ReleaseStatement() {
    // Only a transaction of this writer's is rolled back: without a prepared
    // statement it started none, and the transaction open on the connection
    // is a user's.
    if (oneRow_ && oneRow_->Prepared() && connection_ != nullptr && connection_->InTransaction())
        connection_->Rollback();
    if (oneRow_ && oneRow_->Prepared()) oneRow_->Unprepare();
    insertStatement_.reset();
    manyRows_.reset();
    savepoint_.reset();
    release_.reset();
    shortRows_.reset();
    shortRowsCount_ = 0;
    rowsPerInsert_ = 1;
    rowsWanted_ = 1;
    held_ = 0;
    statement_ = oneRow_.get();
    params_ = oneRowParams_.data();
}

void TUniDBWriter::AfterWork() {
    Creator().ReportDateMismatches();
    try {
        FinishStatement();
    } catch (const std::exception&) {
        // The statement and the bulk mode end also when the final commit
        // fails; that failure is the one to report.
        try {
            ReleaseStatement();
            EndBulkWrite();
        } catch (const std::exception&) {
        }
        dateTrace_.clear();
        throw;
    }
    ReleaseStatement();
    EndBulkWrite();
    dateTrace_.clear();
}

void TUniDBWriter::EndBulkWrite() {
    if (!bulkWrite_ || connection_ == nullptr) return;
    bulkWrite_ = false;
    connection_->EndBulkWrite();
}

}  // namespace tessaport
