#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/field_type.h"
#include "platform/name_value_list.h"
#include "platform/strings.h"

namespace tessaport {

class TDateFormatParser;
class TDBObjectFactory;

// Sample rows read from a source: per row, the value texts of the columns
// in use.
using TSampleRows = std::vector<std::vector<std::string>>;

// The working description of a table or query that a conversion reads from
// or writes to.
class TTableStruct {
public:
    TTableStruct();
    virtual ~TTableStruct();
    TTableStruct(const TTableStruct&) = delete;
    TTableStruct& operator=(const TTableStruct&) = delete;

    std::string DBType;
    TNameValueList DateFormats;   // date column -> format, "auto detect" until detected
    TNameValueList NullMarkers;   // column -> the text that stands for NULL
    std::vector<std::string> NumberFields;
    std::vector<std::string> DBFieldNames;
    TNameValueList DBFieldTypes;  // column -> database type text
    std::map<std::string, TFieldType, TTextLess> FieldKinds;
    std::vector<std::string> FieldNames;  // the columns in use, in order
    std::string Schema;
    std::string TableName;
    std::string LoadType = "Replace";
    std::string KeyField;
    // Columns that alone identify a row: a one-column primary key or a
    // one-column UNIQUE index. Filled by ReadUniqueFields.
    std::vector<std::string> UniqueFields;

    // The date-format parser of DBType (a generic one when DBType is empty,
    // made on first use). SetDBType replaces it only when the kind changes,
    // and fails with the class registry's message for an unknown kind.
    TDateFormatParser& DateParser();

    void Clear();
    void SetDBType(const std::string& kind);
    void SetFieldNames(const std::vector<std::string>& names) { FieldNames = names; }
    TNameValueList GetFieldKindNames() const;
    TFieldType FieldKind(const std::string& name) const;
    bool IsDateField(const std::string& name) const;
    bool NeedReadSourceSample() const;
    void ReadSourceSample(const TSampleRows& sample);
    void ReadSourceSampleForNToN(const TSampleRows& sample);
    // Fills UniqueFields from the database; a description without one keeps
    // what it was given.
    virtual void ReadUniqueFields() {}

private:
    // The date-format parser of a database kind, the generic one for "".
    static std::unique_ptr<TDateFormatParser> CreateDateParser(const std::string& kind);

    std::unique_ptr<TDateFormatParser> dateParser_;
};

// A table structure read from a database through its factory.
class TDBTableStruct : public TTableStruct {
public:
    void SetFactory(TDBObjectFactory* factory);
    TDBObjectFactory* Factory() const { return factory_; }
    void FillStruct();
    void FetchFieldNamesAndTypes(const std::string& sql);
    void ReadUniqueFields() override;

private:
    TDBObjectFactory& CheckedFactory() const;

    TDBObjectFactory* factory_ = nullptr;
};

}  // namespace tessaport
