#pragma once

#include <string>
#include <vector>

namespace tessaport {

// One row of a Tables To Tables map: a source table and its destination
// table ("To Be Created" for a table made during the run).
struct TItemMapItem {
    bool Selected = false;
    std::string SourceName;
    std::string DestName;

    bool operator==(const TItemMapItem&) const = default;
};

// The "TableMaps" text: rows joined by "|", each "-1" or "0", ";", source
// name, ";", destination name.
std::string FormatTableMaps(const std::vector<TItemMapItem>& items);
// Reads a "TableMaps" text (older files use "#" in place of ";"), keeping
// the selected rows only. A row with a missing part or a flag that is not a
// boolean fails with an error naming the row; `where` starts the message.
std::vector<TItemMapItem> ParseTableMaps(const std::string& text, const std::string& where);

// Text whose parts are separated by ";" or, in older files that hold no ";",
// by "#".
std::string NormalizeMapSeparators(const std::string& text);

}  // namespace tessaport
