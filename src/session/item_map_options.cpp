/*
 * These are the item-map shapes that, during a run, make each source item current in turn and
 * point the destination set at its target. The base reaches both sets through pointers given by
 * SetSourceSet and SetDestSet, and throws when one is missing. The one-to-one and many-to-one
 * shapes keep no settings. The many-to-many shape holds the map rows and two column-option objects
 * that share those rows and follow the same sets. Callers pass successive indexes to SelectItem,
 * which reports the last one, and then call FinishRun.
 */
#include "session/item_map_options.h"

#include "log/log.h"
#include "db/rtti_util.h"
#include "platform/error.h"
#include "platform/strings.h"
#include "session/convert_type_options.h"
#include "session/dest_set_options.h"
#include "session/item_map_column_options.h"
#include "session/session_object_factory.h"
#include "session/source_set_options.h"

namespace tessaport {

// ---- TItemMapOptions

TSourceSetOptions& TItemMapOptions::CheckedSourceSet() const {
    if (sourceSet_ == nullptr) throw TError(ClassName() + ": no source set options.");
    return *sourceSet_;
}

TDestSetOptions& TItemMapOptions::CheckedDestSet() const {
    if (destSet_ == nullptr) throw TError(ClassName() + ": no destination set options.");
    return *destSet_;
}

int TItemMapOptions::GetItemCount() const {
    // The base count comes from the source set, so it throws when no source set was given.
    return CheckedSourceSet().GetItemCount();
}

bool T1To1ItemMapOptions::Equals(const TDataConvertModel& other) const {
    // This shape holds no settings, so any object of the same class is equal.
    return SameClass(*this, other) != nullptr;
}

bool TNTo1ItemMapOptions::Equals(const TDataConvertModel& other) const {
    return SameClass(*this, other) != nullptr;
}

bool TNTo1ItemMapOptions::SelectItem(int index) {
    CheckedSourceSet().SelectItem(index);
    const int count = GetItemCount();
    TDestOptions& dest = CheckedDestSet().DestOptions();
    dest.SetManyToOne(true);
    // With 3 source tables, index 0 flags the first table and index 2 flags the last and returns
    // true; index 1 clears both flags.
    dest.SetFirstOfMany(index == 0);
    dest.SetLastOfMany(index + 1 == count);
    return index + 1 == count;
}

// ---- TNToNItemMapOptions

TNToNItemMapOptions::TNToNItemMapOptions(TConvertSessionObjectFactory& factory, const TConvertTypeOptions& typeOptions)
    : sourceColumn_(factory.NewItemMapSourceColumnOptions(typeOptions.SourceType)),
      destColumn_(factory.NewItemMapDestColumnOptions(typeOptions.DestType)) {
    // Both column objects get the address of Items, so the rows they read or edit are the rows
    // held here.
    sourceColumn_->SetItems(&Items);
    destColumn_->SetItems(&Items);
}

TNToNItemMapOptions::~TNToNItemMapOptions() = default;

void TNToNItemMapOptions::SetSourceSet(TSourceSetOptions* sourceSet) {
    TItemMapOptions::SetSourceSet(sourceSet);
    sourceColumn_->SetSourceSet(sourceSet);
    // The destination column object needs the source set as well as the destination set.
    destColumn_->SetSourceSet(sourceSet);
}

void TNToNItemMapOptions::SetDestSet(TDestSetOptions* destSet) {
    TItemMapOptions::SetDestSet(destSet);
    destColumn_->SetDestSet(destSet);
}

void TNToNItemMapOptions::SaveToFile(TIniFile& file, const std::string& section) {
    sourceColumn_->SaveToFile(file, section);
    destColumn_->SaveToFile(file, section);
}

void TNToNItemMapOptions::LoadFromFile(TIniFile& file, const std::string& section) {
    sourceColumn_->LoadFromFile(file, section);
    destColumn_->LoadFromFile(file, section);
}

bool TNToNItemMapOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = SameClass(*this, other);
    // The source column objects are not compared.
    return o != nullptr && Items == o->Items && destColumn_->Equals(*o->destColumn_);
}

int TNToNItemMapOptions::GetItemCount() const {
    int count = 0;
    for (const TItemMapItem& item : Items) count += item.Selected ? 1 : 0;
    return count;
}

int TNToNItemMapOptions::GetOriginIndex(int index) const {
    // This maps a position among the selected rows to a position in Items. With rows selected,
    // unselected, selected, index 1 gives 2. A negative index, or one at or past the selected
    // count, reaches the throw.
    int seen = 0;
    for (size_t i = 0; i < Items.size(); ++i) {
        if (!Items[i].Selected) continue;
        if (seen == index) return static_cast<int>(i);
        ++seen;
    }
    throw TError("TNToNItemMapOptions.GetOriginIndex(" + std::to_string(index) + ")");
}

bool TNToNItemMapOptions::SelectItem(int index) {
    const size_t origin = static_cast<size_t>(GetOriginIndex(index));
    const std::string sourceName = Items[origin].SourceName;
    std::string destName = Items[origin].DestName;

    // The source set must be a TNItemSourceSetOptions, and the row's source table is looked up in
    // it by name.
    auto& sourceSet = CheckedCast<TNItemSourceSetOptions>(CheckedSourceSet(), "TSourceSetOptions", "TNItemSourceSetOptions");
    sourceSet.SelectItem(sourceSet.IndexOf(sourceName));

    const bool toBeCreated = SameText(destName, kToBeCreated);
    // A "To Be Created" row, in any letter case, stands for a table named like its source table.
    if (toBeCreated) destName = sourceName;
    // In a verification the map is left unchanged, and the table already in place is used.
    if (writesNothing_) {
        destColumn_->UseExistingTable(destName, toBeCreated);
    } else {
        // If preparing the table fails, the error is logged and the run goes on with the name
        // unchanged, and that name is still written back to the row.
        try {
            destName = destColumn_->PrepareDestTable(destName);
        } catch (const std::exception& error) {
            TLog::GetGlobalLogger().Error(error.what());
        }
        // After this, a "To Be Created" row holds the table's prepared name.
        Items[origin].DestName = destName;
    }

    TDestSetOptions& destSet = CheckedDestSet();
    destSet.SelectItem(destName);
    destSet.DestOptions().SetManyToMany(true);
    destColumn_->ApplyFieldsMap(sourceName);
    // The selected rows are counted again on each call, so the last-item answer follows the
    // current selection.
    return index + 1 == GetItemCount();
}

void TNToNItemMapOptions::FinishRun(int) {
    // The index is not used.
    destColumn_->FinishTableCreations();
}

}  // namespace tessaport
