// A table's indexes as the two separate catalogue questions answer them: the
// index list with the kinds, then the index columns.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "db/access/db_access.h"
#include "db/db_dictionary.h"
#include "platform/name_value_list.h"
#include "platform/strings.h"

namespace tessaport::test {

// Index -> "UNIQUE"/"NON_UNIQUE", and index -> its columns joined with ",".
inline std::pair<TNameValueList, TNameValueList> IndexesAskedApart(TDBDictionary& dictionary,
                                                                   const std::string& schema,
                                                                   const std::string& table) {
    TNameValueList restrictions;
    if (!schema.empty()) restrictions.Set("TABLE_SCHEMA", dictionary.NormalizeName(schema));
    restrictions.Set("TABLE_NAME", dictionary.NormalizeName(table));
    TNameValueList kinds, fields;
    auto indexes = dictionary.Connection().Metadata("Indexes", restrictions);
    for (; !indexes->Eof(); indexes->Next())
        kinds.Set(indexes->FieldByName("INDEX_NAME").AsString(),
                  StrToBoolDef(indexes->FieldByName("UNIQUE").AsString(), false) ? "UNIQUE" : "NON_UNIQUE");
    auto columns = dictionary.Connection().Metadata("IndexColumns", restrictions);
    for (; !columns->Eof(); columns->Next()) {
        const std::string index = columns->FieldByName("INDEX_NAME").AsString();
        const std::string column = columns->FieldByName("COLUMN_NAME").AsString();
        fields.Set(index, fields.Contains(index) ? fields.Value(index) + "," + column : column);
    }
    return {kinds, fields};
}

// The index entries of a table description (its columns' "No" left out).
inline TNameValueList IndexKindsOf(const TTableInfo& info) {
    TNameValueList kinds;
    for (const auto& entry : info.IndexKinds.Entries())
        if (entry.value != "No") kinds.Set(entry.name, entry.value);
    return kinds;
}

}  // namespace tessaport::test
