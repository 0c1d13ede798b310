#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session/data_convert_model.h"
#include "session/item_map_item.h"

namespace tessaport {

class TCreateDestTableCommand;
class TDestSetOptions;
class TFieldsMapStringTranslator;
class TSourceSetOptions;

// The source column of a Tables To Tables map; shares the map's rows.
class TItemMapSourceColumnOptions : public TDataConvertModel {
public:
    void SetItems(std::vector<TItemMapItem>* items) { items_ = items; }
    void SetSourceSet(TSourceSetOptions* sourceSet) { sourceSet_ = sourceSet; }

    // Writes nothing.
    void SaveToFile(TIniFile&, const std::string&) override {}
    bool Equals(const TDataConvertModel& other) const override;

protected:
    std::vector<TItemMapItem>* items_ = nullptr;
    TSourceSetOptions* sourceSet_ = nullptr;
};

// Source tables: the rows are the selected tables ("SelectedItems", older
// files "SelectedTables" or "Tables"), each selected, without destination.
class TTableItemMapSourceColumnOptions : public TItemMapSourceColumnOptions {
public:
    void LoadFromFile(TIniFile& file, const std::string& section) override;
};

// The destination column of a Tables To Tables map: destination tables,
// their creation during a run and the per-table field maps.
class TItemMapDestColumnOptions : public TDataConvertModel {
public:
    void SetItems(std::vector<TItemMapItem>* items) { items_ = items; }
    virtual void SetSourceSet(TSourceSetOptions* sourceSet) { sourceSet_ = sourceSet; }
    virtual void SetDestSet(TDestSetOptions* destSet) { destSet_ = destSet; }

    // ---- virtual operations added, in slot order
    // Puts the field map of a source table into the current source and
    // destination options.
    virtual void ApplyFieldsMap(const std::string& sourceName) = 0;
    // Creates the table when the container lacks it; returns the name to use.
    virtual std::string PrepareDestTable(const std::string& name) = 0;
    // Runs what the last table creation left for after its rows.
    virtual void FinishTableCreations() = 0;
    // Uses a table that must exist, creating nothing; createdFromSource: the
    // map row says "To Be Created", so an earlier run made the table with
    // the source's columns.
    virtual void UseExistingTable(const std::string& name, bool createdFromSource) = 0;
    virtual std::string GetDestName(int index) const;

protected:
    std::vector<TItemMapItem>* items_ = nullptr;
    TSourceSetOptions* sourceSet_ = nullptr;
    TDestSetOptions* destSet_ = nullptr;
};

// Destination tables of the target database. Keys "TableMaps", "FieldsMaps".
class TTableItemMapDestColumnOptions : public TItemMapDestColumnOptions {
public:
    TTableItemMapDestColumnOptions();
    ~TTableItemMapDestColumnOptions() override;

    // Per source table: name, "=", its field map.
    std::vector<std::string> FieldsMaps;

    void SaveToFile(TIniFile& file, const std::string& section) override;
    // "TableMaps" is required: its rows replace the map's rows.
    void LoadFromFile(TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;

    void ApplyFieldsMap(const std::string& sourceName) override;
    std::string PrepareDestTable(const std::string& name) override;
    void FinishTableCreations() override;
    void UseExistingTable(const std::string& name, bool createdFromSource) override;

    // The stored field map of a source table; false when there is none.
    bool FindFieldsMap(const std::string& sourceName, std::string& fieldsMap) const;
    void SetFieldsMap(const std::string& sourceName, const std::string& fieldsMap);
    bool IsNewTable() const { return newTable_; }

private:
    TCreateDestTableCommand& Command();

    std::unique_ptr<TCreateDestTableCommand> command_;
    bool newTable_ = false;
    bool createdFromSource_ = false;
};

}  // namespace tessaport
