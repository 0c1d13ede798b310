#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "db/table_info.h"
#include "platform/name_value_list.h"

namespace tessaport {

// Translates column type texts of one database kind into those of another
// through a generic vocabulary: a source table (source base name -> generic
// name) and a target table (generic name -> destination type). Kinds are
// given as kind names ("DB2", "Sqlite") or provider names ("SQLite").
class TDBFieldTypeMap {
public:
    TDBFieldTypeMap();

    // Keeps the text and selects the table of its code; a code without a
    // table leaves the selection as it was.
    void SelectSourceKind(const std::string& kind);
    void SelectTargetKind(const std::string& kind);

    // name=type list -> name=converted type list; a copy when the two kind
    // texts are equal; columns whose type converts to nothing are left out.
    TNameValueList ConvertTypes(const TNameValueList& types) const;
    // Empty when either table is not selected.
    std::string ConvertType(const std::string& typeText) const;

    // Trimmed and lower-cased, without a "(...)" part unless it holds "(max)".
    static std::string BaseTypeName(const std::string& typeText);
    // Bare varchar/char kinds get "(255)"; a sized varchar whose size is
    // neither a whole number nor MAX gets "(255)" instead.
    static std::string AdjustLength(const std::string& typeText);
    // The lower-cased kind code: "db2", "sqlite".
    static std::string KindCodeOf(const std::string& kind);

    const std::string& SourceKind() const { return sourceKind_; }
    const std::string& TargetKind() const { return targetKind_; }
    bool HasSource() const { return source_ != nullptr; }
    bool HasTarget() const { return target_ != nullptr; }

private:
    std::map<std::string, TNameValueList> sourceTables_;
    std::map<std::string, TNameValueList> targetTables_;
    std::string sourceKind_;
    std::string targetKind_;
    std::string sourceCode_;
    std::string targetCode_;
    const TNameValueList* source_ = nullptr;
    const TNameValueList* target_ = nullptr;
};

// The destination type of a query column from its field kind only.
class TFieldKindTypeMap {
public:
    TFieldKindTypeMap();

    // Keeps the text and selects the table of its code; a code without a
    // table leaves the selection as it was.
    void SelectKind(const std::string& kind);
    // Empty when nothing is selected; else the entry of the kind (its name
    // lower-cased without "ft"), or the "unknown" entry.
    std::string TypeForFieldKind(const std::string& fieldKindName) const;

    const std::string& Kind() const { return kind_; }

private:
    std::map<std::string, TNameValueList> tables_;
    std::string kind_;
    const TNameValueList* selected_ = nullptr;
};

// Copies the catalogue description of a source table and rewrites it for a
// destination database: names, defaults, column types, keys.
class TTableInfoMapper {
public:
    // Fills the catalogue description of a table of the source database
    // (the source dictionary's GetTableInfo).
    using TTableInfoReader =
        std::function<void(const std::string& schema, const std::string& table, TTableInfo& info)>;

    explicit TTableInfoMapper(TTableInfoReader sourceInfo);

    std::unique_ptr<TTableInfo> Map(const std::string& sourceKind, const std::string& sourceSchema,
                                    const std::string& destTable, const std::string& destSchema,
                                    const std::string& destKind, const std::string& sourceTable);

    // 'abc' -> abc, ((1)) -> 1, N'x' -> x, nextval('s'::regclass) -> empty.
    static std::string SimplifyDefaultValue(const std::string& text);

    TDBFieldTypeMap& TypeMap() { return typeMap_; }

private:
    void ConvertDefaultValuesBySourceDBType(TTableInfo& info) const;
    void ConvertFieldTypes(TTableInfo& info);
    void AdjustFieldTypes(TTableInfo& info) const;
    void ConvertDefaultValuesByDestDBType(TTableInfo& info) const;
    void AdjustKeysAndIndexes(TTableInfo& info) const;

    TTableInfoReader sourceInfo_;
    TDBFieldTypeMap typeMap_;
    std::string sourceKind_;
    std::string destKind_;
    std::string sourceCode_;
    std::string destCode_;
};

}  // namespace tessaport
