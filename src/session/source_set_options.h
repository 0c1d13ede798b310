#pragma once

#include <memory>
#include <string>

#include "session/data_convert_model.h"
#include "session/source_options.h"
#include "session/source_part_options.h"

namespace tessaport {

class TConvertSessionObjectFactory;

// The source items of a session, presented one at a time through one
// TSourceOptions.
class TSourceSetOptions : public TDataConvertModel {
public:
    // itemType: "Table" or "Query"; the source options come from the
    // factory's NewSourceOptions for it.
    TSourceSetOptions(TConvertSessionObjectFactory& factory, std::string itemType);
    ~TSourceSetOptions() override;

    const std::string& ItemType() const { return itemType_; }
    TSourceOptions& SourceOptions() { return *sourceOptions_; }
    const TSourceOptions& SourceOptions() const { return *sourceOptions_; }

    // ---- virtual operations added
    virtual void SelectItem(int index) = 0;
    virtual int GetItemCount() const = 0;
    virtual std::string GetDisplayName(int index) const = 0;
    // The description of the whole source side.
    virtual std::string GetDescription() const { return GetDisplayName(0); }

private:
    std::string itemType_;
    std::unique_ptr<TSourceOptions> sourceOptions_;
};

// One item: everything passes to the source options.
class T1ItemSourceSetOptions : public TSourceSetOptions {
public:
    using TSourceSetOptions::TSourceSetOptions;

    void SaveToFile(TIniFile& file, const std::string& section) override;
    // Loads the source options and previews them.
    void LoadFromFile(TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    std::string Describe() override;

    void SelectItem(int) override {}
    int GetItemCount() const override { return 1; }
    std::string GetDisplayName(int) const override { return SourceOptions().GetDisplayName(); }
};

// The choice of several source items.
class TSourceSetChoiceOptions : public TDataConvertModel {
public:
    virtual std::string Schema() const = 0;
    virtual const std::vector<std::string>& SelectedItems() const = 0;
};

// A schema and the selected tables in it. Keys "SourceSchema", "ShowViews",
// "SelectedItems".
class TSchemaChoiceOptions : public TSourceSetChoiceOptions {
public:
    TSourceSchemaOptions SchemaOptions;
    TSourceItemsOptions ItemsOptions;

    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;

    std::string Schema() const override { return SchemaOptions.Schema; }
    const std::vector<std::string>& SelectedItems() const override { return ItemsOptions.Items; }
};

// Many tables of one schema: "SetTypeNTo1" (similar tables sharing one
// column choice) or "SetTypeNToN" (each table with its own columns).
class TNItemSourceSetOptions : public TSourceSetOptions {
public:
    TNItemSourceSetOptions(TConvertSessionObjectFactory& factory, const std::string& itemType,
                           const std::string& setType);
    ~TNItemSourceSetOptions() override;

    const std::string& SetType() const { return setType_; }
    TSourceSetChoiceOptions& ChoiceOptions() { return *choiceOptions_; }
    const TSourceSetChoiceOptions& ChoiceOptions() const { return *choiceOptions_; }

    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(TIniFile& file, const std::string& section) override;
    // The choice only.
    bool Equals(const TDataConvertModel& other) const override;
    std::string Describe() override;

    // Makes the index-th selected table current and previews it.
    void SelectItem(int index) override;
    int GetItemCount() const override;
    // The schema, or the source database's name when the schema is empty.
    std::string GetDisplayName(int index) const override;
    // Position of a table among the selected tables (letter case ignored),
    // -1 when absent.
    int IndexOf(const std::string& name) const;
    // "DB: " + the source logon's display name + ", Table: " + the table,
    // after the schema and "." when there is a schema.
    std::string TableDisplayName(const std::string& table) const;

private:
    std::string setType_;
    std::unique_ptr<TSourceSetChoiceOptions> choiceOptions_;
};

}  // namespace tessaport
