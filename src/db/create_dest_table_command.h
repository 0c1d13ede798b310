#pragma once

#include <memory>
#include <string>

#include "db/table_creator.h"
#include "db/type_map.h"
#include "platform/name_value_list.h"

namespace tessaport {

class TSqlExecutor;

// Creates a missing destination table during a run, without a dialog: from a
// source table (the table first, its indexes after the rows were loaded) or
// from the mapped columns of a query.
class TCreateDestTableCommand {
public:
    // kind: the destination database kind; executor: its SQL executor (not
    // owned); sourceInfo: reads the catalogue description of a source table.
    TCreateDestTableCommand(const std::string& kind, TSqlExecutor* executor,
                            TTableInfoMapper::TTableInfoReader sourceInfo);
    ~TCreateDestTableCommand();

    // Maps the source table's description and creates the table alone; its
    // index statements stay held for CreatePendingIndexes. outName receives
    // the created table's name (empty until it is created).
    void CreateFromSourceTable(const std::string& sourceKind, const std::string& sourceSchema, std::string& outName,
                               const std::string& destTable, const std::string& destSchema,
                               const std::string& destKind, const std::string& sourceTable);
    // columns: name=type entries; names are normalised, no keys or indexes.
    void CreateFromColumns(const std::string& schema, const std::string& tableName, std::string& outName,
                           const TNameValueList& columns);
    // Runs the index statements held from the last build.
    void CreatePendingIndexes();

    TTableCreator& Creator() { return *creator_; }

private:
    TSqlExecutor* executor_;
    TTableInfoMapper::TTableInfoReader sourceInfo_;
    std::unique_ptr<TTableCreator> creator_;
};

}  // namespace tessaport
