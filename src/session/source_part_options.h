#pragma once

#include <string>
#include <vector>

#include "session/data_convert_model.h"

namespace tessaport {

class TDBObjectFactory;

// The source schema and whether views are listed beside its tables.
// Key "SourceSchema" (older files: "Schema"), "ShowViews".
class TSourceSchemaOptions : public TDataConvertModel {
public:
    // Starts on the source dictionary's current schema (when the source
    // database is connected) and fills the table list.
    TSourceSchemaOptions();

    std::string Schema;
    bool ShowViews = false;
    // The schema's tables, then its views when ShowViews is set.
    std::vector<std::string> TableList;

    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;

    void RefreshTableList();

private:
    TDBObjectFactory* factory_;
};

// The source table. Key "SourceTable" (older files: "Table").
class TSourceTableOptions : public TDataConvertModel {
public:
    std::string TableName;
    std::string Schema;
    bool ShowViews = false;

    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
};

// The query text. Key "Sql": line breaks stored as "{<br>}".
class TSourceQueryOptions : public TDataConvertModel {
public:
    std::string Sql;

    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(TIniFile& file, const std::string& section) override;
    // Query texts equal after trimming both ends (line breaks of any style
    // count as equal).
    bool Equals(const TDataConvertModel& other) const override;
};

// The selected source tables of a set. Key "SelectedItems" (older files:
// "Tables", "Collections", or the selected rows of "TableMaps").
class TSourceItemsOptions : public TDataConvertModel {
public:
    std::vector<std::string> Items;

    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;

    // Position of a name (letter case ignored), -1 when absent.
    int IndexOf(const std::string& name) const;
};

// Line breaks of a stored text: "{<br>}" in the file, CR LF in memory.
std::string EscapeLineBreaks(const std::string& text);
std::string UnescapeLineBreaks(const std::string& text);

}  // namespace tessaport
