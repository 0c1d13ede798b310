#include "convert/sql_writer.h"

#include "db/sql_creator.h"
#include "db/table_struct.h"
#include "platform/error.h"
#include "platform/strings.h"

namespace tessaport {

TSqlWriter::TSqlWriter() : creator_(std::make_unique<TSqlCreator>()) {
    creator_->SetNoticeHandler([this](const std::string& text) { Notice(text); });
}

TSqlWriter::~TSqlWriter() = default;

void TSqlWriter::SetTableStruct(TDBTableStruct* table) {
    table_ = table;
    creator_->SetTableStruct(table);
    SetFieldNames(table->FieldNames);
}

void TSqlWriter::InitBySourceTableStruct(TTableStruct& source) {
    TFileWriter::InitBySourceTableStruct(source);
    creator_->SetFieldKinds(source.FieldKinds);
}

void TSqlWriter::BeforeWork() {
    if (table_ == nullptr) throw TError("The script writer has no destination table.");
    OpenFile();
    creator_->Prepare();
    if (LowerCase(table_->LoadType) == "replace") WriteText(creator_->DeleteSql() + ";\r\n");
    pattern_ = creator_->ScriptSql() + ";\r\n";
}

void TSqlWriter::SetValue(int index, std::string_view value, bool isNull) {
    rowText_ = creator_->BindLiteral(rowText_, static_cast<size_t>(index), value, isNull);
}

}  // namespace tessaport
