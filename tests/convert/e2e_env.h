// What the end-to-end conversion tests share: the DB2 stand-in's SAMPLE as
// the source, a fresh SQLite file per target, sessions of every kind built in
// code, runs through the executor with the log outputer (the command line's
// way), the run log split into its lines, and the global log captured.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/db_global_store.h"
#include "convert/convert_global_store.h"
#include "log/log.h"
#include "support/core_startup.h"
#include "convert/grid_data_converter.h"
#include "convert/outputers.h"
#include "convert/session_executor.h"
#include "db/access/db_access.h"
#include "db/db_dictionary.h"
#include "db/db_logon.h"
#include "db/db_object_factory.h"
#include "db/table_creator.h"
#include "platform/error.h"
#include "platform/strings.h"
#include "session/convert_session.h"
#include "session/convert_type_options.h"
#include "session/dest_options.h"
#include "session/dest_set_options.h"
#include "session/item_map_column_options.h"
#include "session/item_map_options.h"
#include "session/row_select_options.h"
#include "session/session_object_factory.h"
#include "session/source_options.h"
#include "session/source_set_options.h"
#include "support/db2_standin_fixture.h"
#include "support/pg_server.h"
#include "support/temp_dir.h"
#include "support/log_capture.h"

namespace tessaport::e2e {

using test::TLogCapture;

// The source (SAMPLE) and the session factory, published in the
// process-wide stores as the application does; built once.
class TEnv {
public:
    static TEnv& Get() {
        static TEnv env;
        return env;
    }
    TDBObjectFactory& Source() { return *source_; }
    TDBToDBSessionObjectFactory& Sessions() { return *sessions_; }

private:
    TEnv() {
        StartCoreForTests();
        RegisterDictionaryClasses();
        RegisterTableCreatorClasses();
        // The DB2-to-SQLite application reads dates as text.
        UConvertGlobalStore::readsDatesAsText = true;
        source_ = std::make_unique<TDBObjectFactory>("DB2");
        test::TDb2Standin::Shared().Configure(source_->GetLogon().GetConnection());
        source_->GetLogon().GetConnection().Connect();
        sessions_ = std::make_unique<TDBToDBSessionObjectFactory>();
        UDBGlobalStore::sourceFactory = source_.get();
        UConvertGlobalStore::sessionObjectFactory = sessions_.get();
    }

    std::unique_ptr<TDBObjectFactory> source_;
    std::unique_ptr<TDBToDBSessionObjectFactory> sessions_;
};

// A fresh folder with an SQLite target file, published as the target of the
// sessions made while it lives.
class TTarget {
public:
    TTarget() {
        TEnv::Get();
        factory_ = std::make_unique<TDBObjectFactory>("Sqlite");
        if (!factory_->GetLogon().LoginFromCmd(TNameValueList{{"sqlite_database", File()}}))
            throw TError("SQLite logon failed");
        UDBGlobalStore::targetFactory = factory_.get();
    }
    ~TTarget() {
        if (UDBGlobalStore::targetFactory == factory_.get()) UDBGlobalStore::targetFactory = nullptr;
    }
    std::string File() const { return dir_.File("target.db"); }
    std::string Path(const std::string& name) const { return dir_.File(name); }
    TDBObjectFactory& Factory() { return *factory_; }
    TDBConnection& Connection() { return factory_->GetConnection(); }
    void Exec(const std::string& sql) { Connection().ExecSql(sql); }

private:
    test::TTempDir dir_{"e2e"};
    std::unique_ptr<TDBObjectFactory> factory_;
};

// A private source database that a test may damage: BENCH.ORDERS with the
// given number of rows, and the tables a script creates (by default two small
// ones, BENCH.SMALL with two rows and an empty BENCH.TINY). It is the source
// of the sessions made while it lives.
class TPrivateSource {
public:
    static constexpr const char* kSmallTables =
        "create table BENCH.SMALL (ID INTEGER NOT NULL, PRIMARY KEY (ID));\n"
        "insert into BENCH.SMALL values (1), (2);\n"
        "create table BENCH.TINY (ID INTEGER NOT NULL, PRIMARY KEY (ID));\n";

    TPrivateSource(const std::string& name, int orders, const std::string& sql = kSmallTables) : name_(name) {
        TEnv::Get();
        const test::TDb2Standin& standin = test::TDb2Standin::Shared();
        try {
            standin.Tool({"drop-database", name});  // left by an earlier run
        } catch (const std::exception&) {
        }
        standin.CreateDatabase(name);
        standin.Tool({"create-orders", "--rows", std::to_string(orders), name});
        const std::string script = standin.Home() + "/" + name + "_tables.sql";
        test::WriteWholeFile(script, sql);
        standin.Tool({"sql", name, test::TDb2Standin::kUser, test::TDb2Standin::kPassword, script});
        factory_ = std::make_unique<TDBObjectFactory>("DB2");
        standin.Configure(factory_->GetLogon().GetConnection(), name);
        factory_->GetLogon().GetConnection().Connect();
        previous_ = UDBGlobalStore::sourceFactory;
        UDBGlobalStore::sourceFactory = factory_.get();
    }
    ~TPrivateSource() {
        UDBGlobalStore::sourceFactory = previous_;
        factory_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(Folder(), ignored);
    }
    TPrivateSource(const TPrivateSource&) = delete;
    TPrivateSource& operator=(const TPrivateSource&) = delete;

    std::string Folder() const { return test::TDb2Standin::Shared().Home() + "/" + name_; }
    TDBConnection& Connection() { return factory_->GetConnection(); }
    // Every file of the database emptied and removed while it is open.
    void Destroy() const {
        for (const auto& entry : std::filesystem::directory_iterator(Folder()))
            if (entry.is_regular_file()) std::filesystem::resize_file(entry.path(), 0);
        std::filesystem::remove_all(Folder());
    }

private:
    std::string name_;
    std::unique_ptr<TDBObjectFactory> factory_;
    TDBObjectFactory* previous_ = nullptr;
};

// One value as read through a connection: NULL, or its text or bytes.
using TValue = std::optional<std::string>;
using TTable = std::vector<std::vector<TValue>>;

inline TTable ReadRows(TDBConnection& connection, const std::string& sql) {
    auto statement = connection.CreateStatement();
    statement->SetSql(sql);
    statement->Open();
    TTable rows;
    for (; !statement->Eof(); statement->Next()) {
        std::vector<TValue> row;
        for (int i = 0; i < statement->FieldCount(); ++i)
            row.push_back(statement->IsNull(i) ? TValue() : TValue(std::string(statement->Bytes(i))));
        rows.push_back(std::move(row));
    }
    return rows;
}

// The rows of a query as "a|b" texts, NULL shown as <null>.
inline std::vector<std::string> RowTexts(TDBConnection& connection, const std::string& sql) {
    std::vector<std::string> out;
    for (const auto& row : ReadRows(connection, sql)) {
        std::string text;
        for (size_t i = 0; i < row.size(); ++i) text += (i ? "|" : "") + (row[i] ? *row[i] : "<null>");
        out.push_back(text);
    }
    return out;
}

inline std::string Scalar(TDBConnection& connection, const std::string& sql) {
    const TTable rows = ReadRows(connection, sql);
    if (rows.empty() || rows[0].empty() || !rows[0][0]) return "<null>";
    return *rows[0][0];
}

// Every value of a table as the sqlite3 shell quotes it, in row order.
inline std::string QuotedRows(const std::string& database, const std::string& table) {
    std::string columns;
    std::string output;
    EXPECT_EQ(test::RunProgram({"sqlite3", database, "select group_concat('quote(\"' || replace(name, '\"', '\"\"') || '\")', ' || ''|'' || ') "
                                                      "from pragma_table_info('" + table + "')"},
                               columns),
              0);
    EXPECT_EQ(test::RunProgram({"sqlite3", database, "select " + Trim(columns) + " from \"" + table + "\" order by rowid"},
                               output),
              0)
        << output;
    return output;
}

// The run log's texts, one per logged line, without the time stamps.
inline std::vector<std::string> LogTexts(const std::string& file) {
    std::vector<std::string> lines;
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return lines;
    const std::string text = test::ReadWholeFile(file);
    size_t pos = 0;
    while (pos + 2 <= text.size()) {
        size_t end = text.find("\r\n[", pos);
        if (end == std::string::npos) end = text.size() - 2;
        const std::string line = text.substr(pos, end - pos);
        const size_t open = line.find("] ");
        lines.push_back(open == std::string::npos ? line : line.substr(open + 2));
        pos = end + 2;
    }
    return lines;
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line == text) return true;
    return false;
}

// The outcome of a run through the executor and the log outputer.
struct TRunResult {
    bool executed = false;
    bool allSucceeded = false;
    int64_t totalRecords = 0;
    std::vector<std::string> failedNames;
    std::vector<std::string> log;
};

// Runs the session as the command line does; the log goes to logFile.
// onProgress, when set, is called after each row with the executor.
inline TRunResult RunSession(TConvertSession& session, const std::string& logFile,
                      std::function<void(TConvertSessionExecutor&)> onProgress = {}) {
    std::filesystem::remove(logFile);
    TLogConvertOutputer outputer;
    outputer.SetLogFile(logFile);
    TConvertSessionExecutor executor;
    executor.SetSession(&session);
    executor.SetOutputer(&outputer);
    // The converter calls the event pump after every row, as in the window.
    static std::function<void()> pumpCall;
    if (onProgress) {
        pumpCall = [&executor, onProgress] { onProgress(executor); };
        SetEventPump([] { pumpCall(); });
    }
    struct TPumpReset {
        ~TPumpReset() {
            SetEventPump(nullptr);
            pumpCall = nullptr;
        }
    } pumpReset;
    TRunResult result;
    result.executed = executor.Execute();
    result.allSucceeded = executor.AllSucceeded();
    result.totalRecords = executor.TotalRecords();
    result.failedNames = executor.FailedNames();
    result.log = LogTexts(logFile);
    return result;
}

// ---- sessions of the four kinds

inline std::unique_ptr<TConvertSession> NewSession(const std::string& convertType) {
    return TEnv::Get().Sessions().NewSession(TConvertTypeOptions::CreateByName(convertType));
}

inline TTableSourceOptions& TableSource(TConvertSession& session) {
    return dynamic_cast<TTableSourceOptions&>(session.SourceSetOptions().SourceOptions());
}
inline TQuerySourceOptions& QuerySource(TConvertSession& session) {
    return dynamic_cast<TQuerySourceOptions&>(session.SourceSetOptions().SourceOptions());
}
inline TTableDestOptions& TableDest(TConvertSession& session) {
    return dynamic_cast<TTableDestOptions&>(session.DestSetOptions().DestOptions());
}
inline TSchemaChoiceOptions& Choice(TConvertSession& session) {
    auto& set = dynamic_cast<TNItemSourceSetOptions&>(session.SourceSetOptions());
    return dynamic_cast<TSchemaChoiceOptions&>(set.ChoiceOptions());
}
inline TNToNItemMapOptions& NToNMap(TConvertSession& session) {
    return dynamic_cast<TNToNItemMapOptions&>(session.ItemMapOptions());
}
inline TSchemaContainOptions& Container(TConvertSession& session) {
    auto& dest = dynamic_cast<TNItemDestSetOptions&>(session.DestSetOptions());
    return dynamic_cast<TSchemaContainOptions&>(dest.ContainOptions());
}

// Tables To Tables: the tables of a schema, each into a table of the same
// name created in the target.
inline std::unique_ptr<TConvertSession> TablesToNewTables(const std::string& schema,
                                                          const std::vector<std::string>& tables,
                                                          const std::string& loadType = "Replace") {
    auto session = NewSession("TableSetToTableSet");
    Choice(*session).SchemaOptions.Schema = schema;
    Choice(*session).ItemsOptions.Items = tables;
    Container(*session).LoadTypeOptions.LoadType = loadType;
    for (const std::string& table : tables) NToNMap(*session).Items.push_back({true, table, "To Be Created"});
    return session;
}

// Table To Table into an existing target table, columns by name.
inline std::unique_ptr<TConvertSession> TableToTable(const std::string& schema, const std::string& table,
                                                     const std::vector<std::string>& sourceColumns,
                                                     const std::string& destTable,
                                                     const std::vector<TDestItemInfo>& destFields,
                                                     const std::string& loadType, const std::string& key = "") {
    auto session = NewSession("TableToTable");
    TTableSourceOptions& source = TableSource(*session);
    source.SetSchema(schema);
    source.SetItemName(table);
    source.LoadPreview();
    source.SelectedColumns.clear();
    for (const std::string& column : sourceColumns) {
        const auto found = std::find(source.ColumnNames.begin(), source.ColumnNames.end(), column);
        if (found == source.ColumnNames.end()) throw TError("no source column " + column);
        source.SelectedColumns.push_back(std::to_string(found - source.ColumnNames.begin()));
    }
    TTableDestOptions& dest = TableDest(*session);
    dest.TableOptions.TableName = destTable;
    dest.TableOptions.LoadType = loadType;
    dest.TableOptions.UpdateKey = key;
    for (const TDestItemInfo& field : destFields) dest.AddFieldInfoAsIs(field);
    dest.LoadTableStruct();
    return session;
}

// Query To Table into an existing target table, columns by name.
inline std::unique_ptr<TConvertSession> QueryToTable(const std::string& sql, const std::string& destTable,
                                                     const std::vector<std::string>& destColumns,
                                                     const std::string& loadType) {
    auto session = NewSession("QueryToTable");
    TQuerySourceOptions& source = QuerySource(*session);
    source.QueryOptions.Sql = sql;
    source.LoadPreview();
    TTableDestOptions& dest = TableDest(*session);
    dest.TableOptions.TableName = destTable;
    dest.TableOptions.LoadType = loadType;
    for (const std::string& name : destColumns) dest.AddFieldInfoAsIs({name, "", "", false});
    dest.LoadTableStruct();
    return session;
}

}  // namespace tessaport::e2e
