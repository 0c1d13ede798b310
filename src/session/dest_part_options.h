#pragma once

#include <string>

#include "session/data_convert_model.h"

namespace tessaport {

// The load types of a destination table.
inline constexpr const char* kLoadTypeReplace = "Replace";
inline constexpr const char* kLoadTypeAppend = "Append";
inline constexpr const char* kLoadTypeUpdate = "Update";
inline constexpr const char* kLoadTypeUpsert = "Upsert";
inline constexpr const char* kLoadTypeStructOnly = "Struct Only";

// The destination schema. Key "DestSchema" (older files: "Schema").
class TDestSchemaOptions : public TDataConvertModel {
public:
    // Starts on the target dictionary's current schema (none for SQLite).
    TDestSchemaOptions();

    std::string Schema;

    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
};

// The destination table and how it is loaded. Keys "DestTable" (older
// files: "Table"), "LoadType" as a number (0 Append, 1 Replace, 2 Update,
// 3 Upsert; nothing for "Struct Only"), "UpdateKey" (Update and Upsert
// only), "SaveToSqlFile", "SqlToSqlEncoding".
class TDestTableOptions : public TDataConvertModel {
public:
    std::string Schema;
    std::string TableName;
    // "Replace", "Append", "Update", "Upsert" or "Struct Only"; empty is
    // saved as "Replace".
    std::string LoadType;
    std::string UpdateKey;
    // An SQL script file written in place of loading the table; empty means
    // the database.
    std::string SqlFileName;
    std::string SqlEncoding;

    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;

    // The number of a load type in the file; 4 for "Struct Only".
    static int LoadTypeCode(const std::string& loadType);
    // The load type of a number; empty for an unknown one.
    static std::string LoadTypeOfCode(int64_t code);
};

// The common load type of a Tables To Tables session. Key "LoadType" as
// text; the older values "0" and "1" read as "Replace" and "Append".
class TDestBatchDBOptions : public TDataConvertModel {
public:
    std::string LoadType;

    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
};

}  // namespace tessaport
