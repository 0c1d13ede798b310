// The delimited lists of session files: "SelectedItems" (comma lists with
// double quotes), "TableMaps" (rows of flag;source;destination) and
// "FieldsMaps" (per table, the "|"/";" field map). Each list reads back as
// it was written.
#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "session/delimited_text.h"
#include "session/dest_options.h"
#include "session/fields_map_translator.h"
#include "session/item_map_column_options.h"
#include "session/item_map_item.h"
#include "session/source_options.h"

namespace tessaport::fuzz {

namespace {

void SelectedItems(std::string_view text) {
    const std::vector<std::string> items = FromDelimitedText(text);
    const std::string written = ToDelimitedText(items);
    FuzzCheck(FromDelimitedText(written) == items, "a delimited list reads differently after writing", written);
}

void TableMaps(const std::string& text) {
    std::vector<TItemMapItem> items;
    try {
        items = ParseTableMaps(text, "");
    } catch (const TError&) {
        return;
    }
    if (items.empty()) return;  // an empty key is never parsed
    const std::string written = FormatTableMaps(items);
    FuzzCheck(ParseTableMaps(written, "") == items, "a table map reads differently after writing", written);
}

// The field maps of a Tables To Tables file, each through the translator
// as a run applies it; the translator's text is stable once written.
void FieldsMaps(const std::string& text) {
    const std::string file = ScratchPath("maps.ula");
    WriteScratchFile(file, "[Load]\nTableMaps=-1;A;B\nFieldsMaps=" + text + "\n");
    TIniFile ini(file);
    TTableItemMapDestColumnOptions options;
    try {
        options.LoadFromFile(ini, "Load");
    } catch (const TError&) {
        return;
    }
    TTableSourceOptions source;
    TTableDestOptions dest;
    TFieldsMapStringTranslator translator(source, dest);
    for (const std::string& entry : options.FieldsMaps) {
        const size_t equals = entry.find('=');
        std::string map;
        if (!options.FindFieldsMap(entry.substr(0, equals == std::string::npos ? 0 : equals), map)) continue;
        translator.FromFieldsMapString(map);
        source.ColumnNames.clear();
        for (const std::string_view part : SplitInput(map, '|'))
            source.ColumnNames.emplace_back(SplitInput(part, ';').size() > 1 ? SplitInput(part, ';')[1] : "");
        if (map.empty()) source.ColumnNames.clear();
        const std::string once = translator.ToFieldsMapString();
        translator.FromFieldsMapString(once);
        FuzzCheck(translator.ToFieldsMapString() == once, "a field map changes when read again", once);
    }
}

}  // namespace

// The first line goes to all three readers.
int FuzzDelimitedLists(const uint8_t* data, size_t size) {
    PrepareEnvironment();
    const std::string_view text = AsText(data, size);
    SelectedItems(text);
    const std::string line(SplitInput(SplitInput(text, '\n')[0], '\r')[0]);
    TableMaps(line);
    FieldsMaps(line);
    return 0;
}

}  // namespace tessaport::fuzz
