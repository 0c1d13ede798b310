/*
 * Persists the destination side of a conversion session in an INI section: a target schema, a
 * single destination table with its load type and SQL script output, and the shared load type of a
 * batch session. Each class writes its keys in SaveToFile and reads them back in LoadFromFile,
 * falling back to older key names or values. Equals returns false whenever the other model is not
 * of the same class. The table load type is stored as a number through LoadTypeCode and
 * LoadTypeOfCode, while the batch load type is stored as text.
 */
#include "session/dest_part_options.h"

#include "db/db_global_store.h"
#include "db/access/db_access.h"
#include "db/db_dictionary.h"
#include "db/db_object_factory.h"
#include "platform/ini_file.h"
#include "platform/strings.h"

namespace tessaport {

// ---- TDestSchemaOptions

TDestSchemaOptions::TDestSchemaOptions() {
    // The default schema is asked of the global target factory only when that factory exists and
    // its connection is open; otherwise Schema stays empty.
    TDBObjectFactory* factory = UDBGlobalStore::targetFactory;
    try {
        if (factory != nullptr && factory->GetConnection().Connected())
            Schema = factory->GetDictionary().GetCurrentSchema();
    } catch (const std::exception&) {
        // A dictionary failure leaves the schema empty instead of failing construction.
        Schema.clear();
    }
}

void TDestSchemaOptions::SaveToFile(TIniFile& file, const std::string& section) {
    file.WriteString(section, "DestSchema", Schema);
}

void TDestSchemaOptions::LoadFromFile(TIniFile& file, const std::string& section) {
    Schema = file.ReadString(section, "DestSchema");
    // An empty "DestSchema", whether present or not, falls back to the older "Schema" key.
    if (Schema.empty()) Schema = file.ReadString(section, "Schema");
}

bool TDestSchemaOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = SameClass(*this, other);
    return o != nullptr && Schema == o->Schema;
}

// ---- TDestTableOptions

int TDestTableOptions::LoadTypeCode(const std::string& loadType) {
    // Example: "Upsert" gives 3; any text not matched below, "Replace" included, falls through to
    // 1.
    if (loadType == kLoadTypeAppend) return 0;
    if (loadType == kLoadTypeUpdate) return 2;
    if (loadType == kLoadTypeUpsert) return 3;
    // "Struct Only" needs a code of its own: without one, a file saved over
    // an older session kept that session's code and ran as a load again.
    if (loadType == kLoadTypeStructOnly) return 4;
    return 1;  // Replace, and an empty load type
}

std::string TDestTableOptions::LoadTypeOfCode(int64_t code) {
    switch (code) {
        case 0: return kLoadTypeAppend;
        case 1: return kLoadTypeReplace;
        case 2: return kLoadTypeUpdate;
        case 3: return kLoadTypeUpsert;
        case 4: return kLoadTypeStructOnly;
        // Unknown codes give an empty string, which LoadFromFile treats as keeping the current
        // load type.
        default: return {};
    }
}

void TDestTableOptions::SaveToFile(TIniFile& file, const std::string& section) {
    file.WriteString(section, "DestTable", TableName);
    // The load type is written as its number, so an empty LoadType is stored as 1 and reads back
    // as "Replace".
    file.WriteInteger(section, "LoadType", LoadTypeCode(LoadType));
    // UpdateKey is written only for Update and Upsert, though LoadFromFile reads it for every load
    // type.
    if (LoadType == kLoadTypeUpdate || LoadType == kLoadTypeUpsert) file.WriteString(section, "UpdateKey", UpdateKey);
    file.WriteString(section, "SaveToSqlFile", SqlFileName);
    file.WriteString(section, "SqlToSqlEncoding", SqlEncoding);
}

void TDestTableOptions::LoadFromFile(TIniFile& file, const std::string& section) {
    TableName = file.ReadString(section, "DestTable");
    if (TableName.empty()) TableName = file.ReadString(section, "Table");
    // An absent "LoadType" reads as 0 and so as "Append"; an unknown number leaves LoadType as it
    // was.
    const std::string loadType = LoadTypeOfCode(file.ReadInteger(section, "LoadType", 0));
    if (!loadType.empty()) LoadType = loadType;
    UpdateKey = file.ReadString(section, "UpdateKey");
    SqlFileName = file.ReadString(section, "SaveToSqlFile");
    SqlEncoding = file.ReadString(section, "SqlToSqlEncoding");
}

bool TDestTableOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = SameClass(*this, other);
    return o != nullptr && Schema == o->Schema && TableName == o->TableName && LoadType == o->LoadType &&
           UpdateKey == o->UpdateKey && SqlFileName == o->SqlFileName && SqlEncoding == o->SqlEncoding;
}

// ---- TDestBatchDBOptions

void TDestBatchDBOptions::SaveToFile(TIniFile& file, const std::string& section) {
    // Stored as text, unlike TDestTableOptions, which stores a number.
    file.WriteString(section, "LoadType", LoadType);
}

void TDestBatchDBOptions::LoadFromFile(TIniFile& file, const std::string& section) {
    LoadType = file.ReadString(section, "LoadType");
    // These older codes are the reverse of the TDestTableOptions numbers, where 0 is Append and 1
    // is Replace; any other text is kept as read.
    if (LoadType == "0")
        LoadType = kLoadTypeReplace;
    else if (LoadType == "1")
        LoadType = kLoadTypeAppend;
}

bool TDestBatchDBOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = SameClass(*this, other);
    return o != nullptr && LoadType == o->LoadType;
}

}  // namespace tessaport
