#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session/data_convert_model.h"
#include "session/item_map_item.h"

namespace tessaport {

class TConvertSessionObjectFactory;
class TConvertTypeOptions;
class TDestSetOptions;
class TItemMapDestColumnOptions;
class TItemMapSourceColumnOptions;
class TSourceSetOptions;

// Ties the source items of a session to its destination tables and makes
// each item current in turn during a run.
class TItemMapOptions : public TDataConvertModel {
public:
    // ---- virtual operations added, in slot order
    virtual void SetSourceSet(TSourceSetOptions* sourceSet) { sourceSet_ = sourceSet; }
    virtual void SetDestSet(TDestSetOptions* destSet) { destSet_ = destSet; }
    // Base: the source set's item count.
    virtual int GetItemCount() const;
    // Makes item i current; true when it is the last item.
    virtual bool SelectItem(int index) = 0;
    // After every item of a run.
    virtual void FinishRun(int) {}
    // While set, making an item current creates no table and changes no
    // row of the map (a verification of an earlier run).
    void SetWritesNothing(bool value) { writesNothing_ = value; }

    TSourceSetOptions* SourceSet() const { return sourceSet_; }
    TDestSetOptions* DestSet() const { return destSet_; }

protected:
    TSourceSetOptions& CheckedSourceSet() const;
    TDestSetOptions& CheckedDestSet() const;

    TSourceSetOptions* sourceSet_ = nullptr;
    TDestSetOptions* destSet_ = nullptr;
    bool writesNothing_ = false;
};

// One item; the column map lives in the source and destination options.
class T1To1ItemMapOptions : public TItemMapOptions {
public:
    void SaveToFile(TIniFile&, const std::string&) override {}
    void LoadFromFile(TIniFile&, const std::string&) override {}
    bool Equals(const TDataConvertModel& other) const override;
    bool SelectItem(int) override { return true; }
};

// Many similar source tables into one destination table.
class TNTo1ItemMapOptions : public TItemMapOptions {
public:
    void SaveToFile(TIniFile&, const std::string&) override {}
    void LoadFromFile(TIniFile&, const std::string&) override {}
    bool Equals(const TDataConvertModel& other) const override;
    // The source table i; the destination shared, first and last flagged.
    bool SelectItem(int index) override;
};

// Rows of (source table, destination table), each with its own field map.
class TNToNItemMapOptions : public TItemMapOptions {
public:
    static constexpr const char* kToBeCreated = "To Be Created";

    TNToNItemMapOptions(TConvertSessionObjectFactory& factory, const TConvertTypeOptions& typeOptions);
    ~TNToNItemMapOptions() override;

    std::vector<TItemMapItem> Items;

    void SaveToFile(TIniFile& file, const std::string& section) override;
    void LoadFromFile(TIniFile& file, const std::string& section) override;
    // Same rows in the same order and the same field maps.
    bool Equals(const TDataConvertModel& other) const override;

    void SetSourceSet(TSourceSetOptions* sourceSet) override;
    void SetDestSet(TDestSetOptions* destSet) override;
    // The number of selected rows.
    int GetItemCount() const override;
    bool SelectItem(int index) override;
    void FinishRun(int index) override;

    // The position in Items of the i-th selected row.
    int GetOriginIndex(int index) const;

    TItemMapSourceColumnOptions& SourceColumnOptions() { return *sourceColumn_; }
    TItemMapDestColumnOptions& DestColumnOptions() { return *destColumn_; }

private:
    std::unique_ptr<TItemMapSourceColumnOptions> sourceColumn_;
    std::unique_ptr<TItemMapDestColumnOptions> destColumn_;
};

}  // namespace tessaport
