/*
 * Converts between the field-map text of one source table and the live column selection of a
 * TSourceOptions together with the field infos of a TDestOptions.
 */
#include "session/fields_map_translator.h"

#include <algorithm>

#include "platform/strings.h"
#include "session/dest_options.h"
#include "session/source_options.h"

namespace tessaport {

std::string TFieldsMapStringTranslator::ToFieldsMapString() const {
    std::vector<std::string> entries;
    const std::vector<std::string>& selection = source_->SelectedColumns;
    for (size_t k = 0; k < source_->ColumnNames.size(); ++k) {
        // SelectedColumns holds column indexes as decimal text, and a column's position within
        // that list indexes its destination field info.
        const auto at = std::find(selection.begin(), selection.end(), std::to_string(k));
        const std::string& column = source_->ColumnNames[k];
        if (at == selection.end()) {
            entries.push_back("0;" + column + ";;;0");
            continue;
        }
        // Example: columns {A,B,C} with selection {"2","0"}: A uses FieldInfo(1), B is written
        // "0;B;;;0", and C uses FieldInfo(0).
        const TDestItemInfo info = dest_->FieldInfo(static_cast<int>(at - selection.begin()));
        entries.push_back(std::string("-1;") + column + ";" + info.FieldName + ";" + info.Format + ";" +
                          BoolToFlag(info.Flag));
    }
    return Join(entries, "|");
}

void TFieldsMapStringTranslator::FromFieldsMapString(const std::string& text) {
    source_->SelectedColumns.clear();
    dest_->ClearFieldInfos();
    if (text.empty()) return;
    const std::vector<std::string> entries = Split(text, '|');
    for (size_t k = 0; k < entries.size(); ++k) {
        const std::vector<std::string> parts = Split(entries[k], ';');
        if (!StrToBoolDef(parts[0], false)) continue;
        // The entry's position, not its column name, picks the column, so a reloaded selection is
        // in ascending column order with field infos appended to match.
        source_->SelectedColumns.push_back(std::to_string(k));
        TDestItemInfo info;
        if (parts.size() > 2) info.FieldName = parts[2];
        if (parts.size() > 3) info.Format = parts[3];
        if (parts.size() > 4) info.Flag = StrToBoolDef(parts[4], false);
        dest_->AddFieldInfo(info);
    }
}

}  // namespace tessaport
