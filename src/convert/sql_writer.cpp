/*
 * Writes a table's rows as a SQL script file instead of loading the table. SetTableStruct must
 * come first, because BeforeWork throws without a table. BeforeWork opens the file, writes a
 * delete statement when the load type is "replace", and has the creator prepare its per-row
 * script. For each row, StartRow and SetValue fill the creator's values, and Write appends the
 * finished statement to an in-memory block. The block goes to the file whenever it reaches
 * kBlockSize, and AfterWork writes whatever is left before the base class finishes the file.
 */
#include "convert/sql_writer.h"

#include "db/sql_creator.h"
#include "db/table_struct.h"
#include "platform/error.h"
#include "platform/strings.h"

namespace tessaport {

TSqlWriter::TSqlWriter() : creator_(std::make_unique<TSqlCreator>()) {
    // Notices raised by the creator, such as date mismatches, reach the writer's own Notice.
    creator_->SetNoticeHandler([this](const std::string& text) { Notice(text); });
}

TSqlWriter::~TSqlWriter() {
    // A run that ends without AfterWork (a failing source) still leaves the
    // rows written so far in the file, as when each row went out alone.
    if (block_.empty()) return;
    try {
        WriteText(block_);
    } catch (const std::exception&) {
        // Nothing can be reported from a destructor.
    }
}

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
    creator_->SplitScript(creator_->ScriptSql() + ";\r\n");
    block_.clear();
    // The extra quarter leaves room for the row that pushes the block past kBlockSize, so that row
    // usually fits without a reallocation.
    block_.reserve(kBlockSize + kBlockSize / 4);
}

void TSqlWriter::StartRow() {
    creator_->StartScriptRow();
}

void TSqlWriter::SetValue(int index, std::string_view value, bool isNull) {
    creator_->SetScriptValue(static_cast<size_t>(index), value, isNull);
}

void TSqlWriter::Write() {
    creator_->AppendScriptRow(block_);
    // A row is appended whole before this check, so every flushed block ends on a row boundary.
    if (block_.size() < kBlockSize) return;
    WriteText(block_);
    block_.clear();
}

void TSqlWriter::AfterWork() {
    creator_->ReportDateMismatches();
    if (!block_.empty()) {
        std::string rest;
        // Swapping empties block_ before the write, so if WriteText throws, the destructor does
        // not write the same rows a second time.
        rest.swap(block_);
        WriteText(rest);
    }
    TFlatFileWriter::AfterWork();
}

}  // namespace tessaport
