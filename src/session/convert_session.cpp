/*
 * TConvertSession holds the option groups of one conversion (type, source set, destination set,
 * item map, row selection and miscellaneous options) and drives a TConvertItem that does the
 * per-item work. options_ owns every group in a fixed order while the typed pointers reach the
 * same objects directly; saving, loading, comparing and debug output all walk options_ in that
 * order. Loading builds a fresh session from the file and swaps its options in, so a load that
 * throws leaves the current options as they were. Before each item runs, ConfigOne selects it in
 * the item map and hands the current source, destination and limits to the conversion item.
 */
#include "session/convert_session.h"

#include <algorithm>
#include <filesystem>

#include "log/log.h"
#include "convert/convert_item.h"
#include "convert/data_reader.h"
#include "db/table_struct.h"
#include "db/db_logon.h"
#include "db/db_object_factory.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "session/convert_type_options.h"
#include "session/dest_options.h"
#include "session/dest_set_options.h"
#include "session/item_map_options.h"
#include "session/row_select_options.h"
#include "session/session_file.h"
#include "session/session_object_factory.h"
#include "session/source_options.h"
#include "session/source_set_options.h"

namespace tessaport {

TConvertSession::TConvertSession(std::unique_ptr<TConvertTypeOptions> typeOptions,
                                 TConvertSessionObjectFactory& factory)
    : factory_(&factory) {
    // The type options are required and go into options_ first, so they hold position 0 when
    // groups are saved, loaded and compared.
    if (!typeOptions) throw TError("TConvertSession: no type options.");
    typeOptions_ = typeOptions.get();
    options_.push_back(std::move(typeOptions));

    auto sourceSet = factory.NewSourceSetOptions(*typeOptions_);
    auto destSet = factory.NewDestSetOptions(*typeOptions_);
    auto itemMap = factory.NewItemMapOptions(*typeOptions_);
    auto rowsSelect = std::make_unique<TConvertRowsSelectOptions>();
    auto misc = std::make_unique<TConvertMiscOptions>();
    // The item map is linked to the sets it maps between before ownership moves; the raw pointers
    // stay valid because moving a unique_ptr does not move the object.
    itemMap->SetSourceSet(sourceSet.get());
    itemMap->SetDestSet(destSet.get());

    sourceSet_ = sourceSet.get();
    destSet_ = destSet.get();
    itemMap_ = itemMap.get();
    rowsSelect_ = rowsSelect.get();
    misc_ = misc.get();
    // This push order fixes the order in which groups are saved, loaded and compared, and Equals
    // matches groups by position.
    options_.push_back(std::move(sourceSet));
    options_.push_back(std::move(destSet));
    options_.push_back(std::move(itemMap));
    options_.push_back(std::move(rowsSelect));
    options_.push_back(std::move(misc));
    convertItem_ = std::make_unique<TConvertItem>();
}

TConvertSession::~TConvertSession() = default;

void TConvertSession::SaveToFile(const std::string& fileName) {
    // The base session data is written first, then each option group into this session's section
    // of the same file.
    TTaskSession::SaveToFile(fileName);
    WriteOptions(fileName);
}

void TConvertSession::WriteOptions(const std::string& fileName) {
    const std::string section = GetSection();
    TSessionFileWriter writer(fileName);
    for (const auto& options : options_) options->SaveToFile(writer.File(), section);
    // Commit is called only after every group has written its values.
    writer.Commit();
}

void TConvertSession::LoadOptions(const std::string& fileName) {
    std::error_code error;
    // A missing file or a missing section throws before any group is loaded.
    if (!std::filesystem::is_regular_file(fileName, error))
        throw TError("Session file \"" + fileName + "\" does not exist.");
    const std::string section = GetSection();
    TIniFile file(fileName, TIniFile::kSessionValueLimit);
    if (!file.SectionExists(section))
        throw TError("Session file \"" + fileName + "\" has no section [" + section + "].");
    for (const auto& options : options_) {
        options->LoadFromFile(file, section);
        // Each group's AfterLoad runs right after its own load and before the next group loads.
        options->AfterLoad();
    }
    // A file that names no convert type gets one chosen by the factory from the file name's
    // extension, such as ".ini".
    if (typeOptions_->ConvertType.empty()) {
        const std::string extension = std::filesystem::path(fileName).extension().string();
        typeOptions_->ConvertType = factory_->GetConvertTypeByExt(extension);
    }
}

std::unique_ptr<TConvertSession> TConvertSession::NewEmpty() const {
    // The factory makes a session of the same kind with a clone of the type options and this
    // session's file setting; every other group starts new.
    auto copy = factory_->NewSession(typeOptions_->Clone());
    copy->ApplyFileSetting(FileSetting());
    return copy;
}

std::unique_ptr<TConvertSession> TConvertSession::LoadedCopy(const std::string& fileName) const {
    auto copy = NewEmpty();
    copy->LoadOptions(fileName);
    copy->SetFileName(fileName);
    return copy;
}

void TConvertSession::TakeOptions(TConvertSession& other) {
    // The owning list and every typed pointer are swapped together, so each pointer still points
    // into the list that owns it; the other session ends up with the old options and frees them
    // when it is destroyed. convertItem_ stays with this session.
    std::swap(options_, other.options_);
    std::swap(typeOptions_, other.typeOptions_);
    std::swap(sourceSet_, other.sourceSet_);
    std::swap(destSet_, other.destSet_);
    std::swap(itemMap_, other.itemMap_);
    std::swap(rowsSelect_, other.rowsSelect_);
    std::swap(misc_, other.misc_);
}

void TConvertSession::LoadFromFile(const std::string& fileName) {
    TakeLoaded(*LoadedCopy(fileName), fileName);
}

void TConvertSession::TakeLoaded(TConvertSession& loaded, const std::string& fileName) {
    // The conversion item points at the options about to go.
    convertItem_->SetSource(nullptr);
    convertItem_->SetDestination(nullptr);
    TakeOptions(loaded);
    // The base session loads its own data only after the new options are in place.
    TTaskSession::LoadFromFile(fileName);
}

bool TConvertSession::Equals(const TTaskSession& other) const {
    const auto* o = dynamic_cast<const TConvertSession*>(&other);
    // A session of another kind, or with a different number of groups, is unequal; otherwise
    // groups are compared pairwise by position.
    if (o == nullptr || options_.size() != o->options_.size()) return false;
    for (size_t i = 0; i < options_.size(); ++i) {
        if (!options_[i]->Equals(*o->options_[i])) return false;
    }
    return true;
}

bool TConvertSession::IsBlank() const {
    // A session with a file name is never blank; otherwise it is blank when the destination has no
    // display name or the item map has no items.
    if (!FileName().empty()) return false;
    if (destSet_->GetDisplayName().empty()) return true;
    return itemMap_->GetItemCount() == 0;
}

std::unique_ptr<TTaskSession> TConvertSession::CreateEmptyCopy() const {
    return NewEmpty();
}

std::string TConvertSession::GetDescription() const {
    return "From : " + sourceSet_->GetDescription() + "\r\nTo : " + destSet_->GetDisplayName();
}

int TConvertSession::GetItemCount() {
    return itemMap_->GetItemCount();
}

void TConvertSession::ConfigOne(int index) {
    // The item is selected before the source and destination options are read from the sets below.
    itemMap_->SelectItem(index);
    TLogger& logger = TLog::GetGlobalLogger();
    // The descriptions are built only when debug logging is on, so normal runs skip the string
    // work.
    if (logger.IsEnabled(TLogLevel::Debug)) {
        for (const auto& options : options_) logger.Debug(options->Describe());
    }
    convertItem_->SetSource(&sourceSet_->SourceOptions());
    convertItem_->SetDestination(&destSet_->DestOptions());
    TConvertItemLimits limits;
    limits.loadRowsType = rowsSelect_->LoadRowsType;
    limits.loadRows = rowsSelect_->LoadRows;
    limits.skipRows = rowsSelect_->SkipRows;
    limits.errorsToAllow = static_cast<int>(misc_->ErrorsToAllow);
    convertItem_->SetLimits(limits);
}

void TConvertSession::AfterConvertOne(int index) {
    itemMap_->FinishRun(index);
}

std::string TConvertSession::ItemDisplayName(int index) {
    // With an N-to-N item map, the index is translated to its original item and that item's source
    // name is shown; an exception from the lookup, such as at() out of range, gives an empty name.
    if (auto* map = dynamic_cast<TNToNItemMapOptions*>(itemMap_)) {
        auto& sourceSet = dynamic_cast<TNItemSourceSetOptions&>(*sourceSet_);
        try {
            return sourceSet.TableDisplayName(map->Items.at(static_cast<size_t>(map->GetOriginIndex(index))).SourceName);
        } catch (const std::exception&) {
            return {};
        }
    }
    // With a source set of several items, the index picks among the chosen items, and an index out
    // of range gives an empty name.
    if (auto* sourceSet = dynamic_cast<TNItemSourceSetOptions*>(sourceSet_)) {
        const auto& items = sourceSet->ChoiceOptions().SelectedItems();
        if (index < 0 || static_cast<size_t>(index) >= items.size()) return {};
        return sourceSet->TableDisplayName(items[static_cast<size_t>(index)]);
    }
    // Otherwise the current source's own display name is returned whatever the index.
    return sourceSet_->SourceOptions().GetDisplayName();
}

std::string TConvertSession::CurrentSourceItemName() {
    return sourceSet_->SourceOptions().GetItemName();
}

std::string TConvertSession::CurrentDestTableName() {
    return destSet_->DestOptions().GetItemName();
}

TDBConnection* TConvertSession::TargetConnection() {
    return destSet_->DestOptions().TargetConnection();
}

TDBDictionary* TConvertSession::SourceDictionary() {
    return sourceSet_->SourceOptions().SourceDictionary();
}

std::string TConvertSession::ItemsWord() {
    return tessaport::ItemsWord(typeOptions_->SourceType);
}

bool TConvertSession::VerifiesRuns() {
    return misc_->Verify;
}

void TConvertSession::SetWritesNothing(bool value) {
    itemMap_->SetWritesNothing(value);
}

TVerifyItem TConvertSession::VerificationItem(bool converted) {
    TVerifyItem item;
    TDestOptions& dest = destSet_->DestOptions();
    item.name = dest.GetItemName();
    auto* table = dynamic_cast<TTableDestOptions*>(&dest);
    // The checks run in order and the first that applies gives the reason: not a table, rows sent
    // to a SQL script file, a load type that writes no rows, or several source tables into one
    // target.
    if (table == nullptr) {
        item.notVerifiable = "the destination is not a table";
    } else if (!table->TableOptions.SqlFileName.empty()) {
        item.notVerifiable = "the rows went to the SQL script file " + table->TableOptions.SqlFileName;
    } else if (!dest.HasRows()) {
        item.notVerifiable = "the load type \"Struct Only\" writes no rows";
    } else if (dest.ManyToOne()) {
        item.notVerifiable = "the target table receives the rows of several source tables";
    }
    if (!item.notVerifiable.empty()) return item;
    // An item that was not converted in this run is prepared before its reader's SQL and table
    // structure are read below.
    if (!converted) convertItem_->Prepare();
    TSourceOptions& source = sourceSet_->SourceOptions();
    item.source = &source.SourceConnection();
    item.sourceSql = source.Reader().Sql();
    // Skip and load counts are copied only when a part of the rows is selected.
    if (rowsSelect_->IsPart()) {
        item.skipRows = rowsSelect_->SkipRows;
        item.loadRows = rowsSelect_->LoadRows;
    }
    item.target = &table->TargetDatabase();
    item.targetSchema = table->TableStruct().Schema;
    item.targetTable = table->TableStruct().TableName;
    const std::vector<std::string> sourceNames = source.SelectedColumnNames();
    const std::vector<std::string>& targetNames = table->TableStruct().FieldNames;
    // Columns pair by position up to the shorter list, so three source names and two target names
    // give two pairs.
    for (size_t i = 0; i < sourceNames.size() && i < targetNames.size(); ++i)
        item.columns.push_back({sourceNames[i], targetNames[i]});
    // A key of one column that is copied lets differing rows be found.
    TTableStruct& sourceTable = source.TableStruct();
    // A failure to read the unique fields counts as the table having none.
    try {
        sourceTable.ReadUniqueFields();
    } catch (const std::exception&) {
        sourceTable.UniqueFields.clear();
    }
    // The first unique field found, case-insensitively, among the copied source columns becomes
    // the single key column; if none is copied, no key is set.
    for (const std::string& key : sourceTable.UniqueFields) {
        if (std::any_of(item.columns.begin(), item.columns.end(),
                        [&](const TVerifyColumn& column) { return SameText(column.source, key); })) {
            item.keyColumns = {key};
            break;
        }
    }
    item.badFile = convertItem_->DataReader().BadFileName(item.name);
    return item;
}

}  // namespace tessaport
