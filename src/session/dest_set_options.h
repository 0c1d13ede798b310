#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session/data_convert_model.h"
#include "session/dest_options.h"
#include "session/dest_part_options.h"

namespace tessaport {

class TConvertSessionObjectFactory;
class TDBObjectFactory;

// The destination tables of a session, presented one at a time through one
// TDestOptions.
class TDestSetOptions : public TDataConvertModel {
public:
    // itemType: "Table"; the destination options come from the factory's
    // NewDestOptions for it.
    TDestSetOptions(TConvertSessionObjectFactory& factory, std::string itemType);
    ~TDestSetOptions() override;

    const std::string& ItemType() const { return itemType_; }
    TDestOptions& DestOptions() { return *destOptions_; }
    const TDestOptions& DestOptions() const { return *destOptions_; }

    // ---- virtual operations added
    // Aims the destination at the table of a source item.
    virtual void SelectItem(const std::string& sourceItemName) = 0;
    // The description of the destination side; empty while none is chosen.
    virtual std::string GetDisplayName() const = 0;

private:
    std::string itemType_;
    std::unique_ptr<TDestOptions> destOptions_;
};

// One destination table: everything passes to the destination options.
class T1ItemDestSetOptions : public TDestSetOptions {
public:
    using TDestSetOptions::TDestSetOptions;

    void SaveToFile(TIniFile& file, const std::string& section) override;
    // Loads the destination options and describes their table.
    void LoadFromFile(TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    std::string Describe() override;

    void SelectItem(const std::string&) override {}
    std::string GetDisplayName() const override;
};

// Where the many destination tables of a session live.
class TDestSetContainOptions : public TDataConvertModel {
public:
    virtual void RefreshTableList() = 0;
    // Aims destination options at a table of the container.
    virtual void ConfigureDestOptions(TDestOptions& options, const std::string& tableName) = 0;
    virtual bool IsNewTable(const std::string& name) const = 0;
    virtual std::string GetDisplayName() const = 0;
    virtual std::string MakeTableName(const std::string& sourceItemName) const = 0;
};

// A schema of the target database with the common load type. Keys
// "DestSchema", "LoadType" (as text).
class TSchemaContainOptions : public TDestSetContainOptions {
public:
    TSchemaContainOptions();

    TDestSchemaOptions SchemaOptions;
    TDestBatchDBOptions LoadTypeOptions;
    std::vector<std::string> TableList;

    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;

    // The schema's tables (when the target database is connected).
    void RefreshTableList() override;
    // Schema, table and load type of the container; no field infos; the
    // table described.
    void ConfigureDestOptions(TDestOptions& options, const std::string& tableName) override;
    // The name is not among the schema's tables (letter case ignored).
    bool IsNewTable(const std::string& name) const override;
    // The schema, or the target database's name when the schema is empty.
    std::string GetDisplayName() const override;
    // Every "\" and "/" becomes "_".
    std::string MakeTableName(const std::string& sourceItemName) const override;

private:
    TDBObjectFactory* factory_;
};

// One destination table per source table, inside one container.
class TNItemDestSetOptions : public TDestSetOptions {
public:
    TNItemDestSetOptions(TConvertSessionObjectFactory& factory, const std::string& itemType);
    ~TNItemDestSetOptions() override;

    TDestSetContainOptions& ContainOptions() { return *containOptions_; }
    const TDestSetContainOptions& ContainOptions() const { return *containOptions_; }

    // The container only.
    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;

    void SelectItem(const std::string& sourceItemName) override;
    std::string GetDisplayName() const override { return containOptions_->GetDisplayName(); }

private:
    std::unique_ptr<TDestSetContainOptions> containOptions_;
};

}  // namespace tessaport
