#pragma once

#include <string>
#include <vector>

#include "platform/name_value_list.h"

namespace tessaport {

// The catalogue view of one existing table, filled by the dictionary and
// read by type mapping and table creation. Flags in the lists are "-1" for
// true and "0" for false.
struct TTableInfo {
    std::string Schema;  // empty for SQLite
    std::string TableName;
    std::vector<std::string> FieldNames;  // table order
    TNameValueList FieldTypes;            // column -> type text, e.g. "DECIMAL(10,2)"
    TNameValueList NullFlags;             // column -> "-1" when the column does not accept nulls
    TNameValueList KeyFields;             // column -> "-1"/"0" (DB2) or key position (SQLite)
    TNameValueList AutoIncFields;         // column -> "-1" when generated or auto-incremented
    TNameValueList Defaults;              // column -> default text as the catalogue gives it
    TNameValueList IndexFields;           // index -> its columns joined by ","
    TNameValueList IndexKinds;            // index -> "UNIQUE"/"NON_UNIQUE"; every column -> "No"

    void Clear() { *this = TTableInfo(); }
};

// The current column while a CREATE TABLE statement is built.
struct TFieldInfo {
    std::string Name;
    std::string TypeName;
    bool NotNull = false;
    bool IsKey = false;
    bool IsAutoInc = false;
    std::string DefaultValue;
};

}  // namespace tessaport
