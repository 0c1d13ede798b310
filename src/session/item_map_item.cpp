/*
 * Converts the Tables To Tables map between a list of rows and its one-line text form. When the
 * text is read back, older "#" separators are accepted, and only the selected rows are kept.
 */
#include "session/item_map_item.h"

#include "platform/error.h"
#include "platform/strings.h"

namespace tessaport {

std::string NormalizeMapSeparators(const std::string& text) {
    // If the text holds even one ";", it is used as it is, so a "#" inside a name there is kept;
    // only a text without any ";" has every "#" turned into ";".
    if (text.find(';') != std::string::npos) return text;
    return ReplaceAll(text, "#", ";");
}

std::string FormatTableMaps(const std::vector<TItemMapItem>& items) {
    std::vector<std::string> rows;
    rows.reserve(items.size());
    for (const TItemMapItem& item : items)
        rows.push_back(std::string(BoolToFlag(item.Selected)) + ";" + item.SourceName + ";" + item.DestName);
    return Join(rows, "|");
}

std::vector<TItemMapItem> ParseTableMaps(const std::string& text, const std::string& where) {
    std::vector<TItemMapItem> items;
    const std::vector<std::string> rows = Split(NormalizeMapSeparators(text), '|');
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::vector<std::string> parts = Split(rows[i], ';');
        // Parts after the third are never read.
        if (parts.size() < 3) {
            throw TError(where + "row " + std::to_string(i + 1) + " \"" + rows[i] +
                         "\" needs a flag, a source name and a destination name separated by \";\".");
        }
        const auto selected = ParseBool(parts[0]);
        if (!selected) {
            throw TError(where + "row " + std::to_string(i + 1) + " \"" + rows[i] + "\": \"" + parts[0] +
                         "\" is not a valid boolean value.");
        }
        // Unselected rows are dropped, so formatting after parsing writes back only the rows that
        // were selected.
        if (*selected) items.push_back({true, parts[1], parts[2]});
    }
    return items;
}

}  // namespace tessaport
