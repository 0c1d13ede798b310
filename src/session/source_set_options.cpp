/*
 * Carries out the source side of a session: either one item, or many tables of one schema. Both
 * kinds show the current item through a single TSourceOptions made by the session factory. A
 * one-item set passes loading and saving straight to its source options and previews after
 * loading. A many-item set stores a choice (a schema and the selected tables). Only for
 * SetTypeNTo1 does it also store the shared source options, in the same section. SelectItem then
 * moves that one source options from table to table: it copies the choice's schema in, sets the
 * item name and loads the preview. Equals for many-item sets looks only at the choice, so column
 * choices never make two sets differ.
 */
#include "session/source_set_options.h"

#include <algorithm>

#include "db/db_global_store.h"
#include "db/access/db_access.h"
#include "db/db_logon.h"
#include "db/db_object_factory.h"
#include "platform/error.h"
#include "platform/strings.h"
#include "session/session_object_factory.h"

namespace tessaport {

// ---- TSourceSetOptions

TSourceSetOptions::TSourceSetOptions(TConvertSessionObjectFactory& factory, std::string itemType)
    : itemType_(std::move(itemType)), sourceOptions_(factory.NewSourceOptions(itemType_)) {}

TSourceSetOptions::~TSourceSetOptions() = default;

// ---- T1ItemSourceSetOptions

void T1ItemSourceSetOptions::SaveToFile(TIniFile& file, const std::string& section) {
    SourceOptions().SaveToFile(file, section);
}

void T1ItemSourceSetOptions::LoadFromFile(TIniFile& file, const std::string& section) {
    SourceOptions().LoadFromFile(file, section);
    // Previewing right after the load makes ColumnNames and PreviewRows match the loaded item
    // before anything reads them.
    SourceOptions().LoadPreview();
}

bool T1ItemSourceSetOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = SameClass(*this, other);
    return o != nullptr && SourceOptions().Equals(o->SourceOptions());
}

std::string T1ItemSourceSetOptions::Describe() {
    // The base description, then CR LF, then the item's own description.
    return TDataConvertModel::Describe() + "\r\n" + SourceOptions().Describe();
}

// ---- TSchemaChoiceOptions

void TSchemaChoiceOptions::SaveToFile(TIniFile& file, const std::string& section) {
    SchemaOptions.SaveToFile(file, section);
    ItemsOptions.SaveToFile(file, section);
}

void TSchemaChoiceOptions::LoadFromFile(TIniFile& file, const std::string& section) {
    SchemaOptions.LoadFromFile(file, section);
    ItemsOptions.LoadFromFile(file, section);
}

bool TSchemaChoiceOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = SameClass(*this, other);
    return o != nullptr && SchemaOptions.Equals(o->SchemaOptions) && ItemsOptions.Equals(o->ItemsOptions);
}

// ---- TNItemSourceSetOptions

TNItemSourceSetOptions::TNItemSourceSetOptions(TConvertSessionObjectFactory& factory, const std::string& itemType,
                                               const std::string& setType)
    : TSourceSetOptions(factory, itemType), setType_(setType),
      choiceOptions_(factory.NewSourceSetChoiceOptions(itemType)) {
    // The source options learn which kind of set they belong to.
    SourceOptions().SetType = setType;
}

TNItemSourceSetOptions::~TNItemSourceSetOptions() = default;

void TNItemSourceSetOptions::SaveToFile(TIniFile& file, const std::string& section) {
    choiceOptions_->SaveToFile(file, section);
    // Similar tables share one column choice. Their options write the schema
    // keys again, so they hold the choice's schema first.
    if (setType_ != "SetTypeNTo1") return;
    // Only a table source gets the schema; for a query the cast fails and nothing is copied.
    // ShowViews is copied only when the choice is a TSchemaChoiceOptions.
    if (auto* table = dynamic_cast<TTableSourceOptions*>(&SourceOptions())) {
        table->SetSchema(choiceOptions_->Schema());
        if (const auto* choice = dynamic_cast<const TSchemaChoiceOptions*>(choiceOptions_.get()))
            table->SchemaOptions.ShowViews = choice->SchemaOptions.ShowViews;
    }
    // This must come after the choice's write. The table writes the same schema keys again, and
    // its values are the ones the file keeps.
    SourceOptions().SaveToFile(file, section);
}

void TNItemSourceSetOptions::LoadFromFile(TIniFile& file, const std::string& section) {
    choiceOptions_->LoadFromFile(file, section);
    // For SetTypeNToN the shared options are not loaded; SelectItem later gives each table its own
    // columns.
    if (setType_ == "SetTypeNTo1") SourceOptions().LoadFromFile(file, section);
    const std::vector<std::string>& items = choiceOptions_->SelectedItems();
    // The schema is set before the empty check, so even with no selected tables the table source
    // names the chosen schema.
    if (auto* table = dynamic_cast<TTableSourceOptions*>(&SourceOptions())) table->SetSchema(choiceOptions_->Schema());
    if (items.empty()) return;
    // The first selected table becomes current: with items {"A","B"}, "A" is previewed.
    SourceOptions().SetItemName(items.front());
    SourceOptions().LoadPreview();
}

bool TNItemSourceSetOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = SameClass(*this, other);
    return o != nullptr && choiceOptions_->Equals(*o->choiceOptions_);
}

std::string TNItemSourceSetOptions::Describe() {
    return TDataConvertModel::Describe() + "\r\n" + SourceOptions().Describe();
}

void TNItemSourceSetOptions::SelectItem(int index) {
    const std::vector<std::string>& items = choiceOptions_->SelectedItems();
    // With 2 selected tables, index 2 throws TError with "SelectItem(2)" in its message.
    if (index < 0 || static_cast<size_t>(index) >= items.size()) {
        throw TError("TNItemSourceSetOptions.SelectItem(" + std::to_string(index) + "): no such selected table.");
    }
    if (auto* table = dynamic_cast<TTableSourceOptions*>(&SourceOptions())) table->SetSchema(choiceOptions_->Schema());
    SourceOptions().SetItemName(items[static_cast<size_t>(index)]);
    // Each table of a Tables To Tables session has its own columns.
    if (setType_ == "SetTypeNToN") SourceOptions().SelectedColumns.clear();
    SourceOptions().LoadPreview();
    // Previewing before keeping means the next PrepareConvert reuses these first rows instead of
    // reading them again.
    SourceOptions().KeepPreviewForConvert();
}

int TNItemSourceSetOptions::GetItemCount() const {
    return static_cast<int>(choiceOptions_->SelectedItems().size());
}

// The index is ignored, so every item shows the same name.
std::string TNItemSourceSetOptions::GetDisplayName(int) const {
    const std::string schema = choiceOptions_->Schema();
    if (!schema.empty()) return schema;
    // Without a source factory the name is empty.
    if (UDBGlobalStore::sourceFactory == nullptr) return {};
    return UDBGlobalStore::sourceFactory->GetConnection().Database();
}

std::string TNItemSourceSetOptions::TableDisplayName(const std::string& table) const {
    std::string logon;
    if (UDBGlobalStore::sourceFactory != nullptr) logon = UDBGlobalStore::sourceFactory->GetLogon().ConnectionDisplayName();
    const std::string schema = Trim(choiceOptions_->Schema());
    // Logon "L", schema " S " and table "T " give "DB: L, Table: S.T". With an empty schema the
    // result is "DB: L, Table: T".
    return "DB: " + logon + ", Table: " + (schema.empty() ? std::string() : schema + ".") + Trim(table);
}

int TNItemSourceSetOptions::IndexOf(const std::string& name) const {
    const std::vector<std::string>& items = choiceOptions_->SelectedItems();
    // The first case-insensitive match among the choice's selected tables, whatever kind of choice
    // it is.
    const auto it = std::find_if(items.begin(), items.end(), [&](const std::string& item) { return SameText(item, name); });
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

}  // namespace tessaport
