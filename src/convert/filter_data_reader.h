/*
 * Declares reader decorators. A base class forwards every call to an inner reader that it does not
 * own. One subclass maps column indexes through a selection, another shifts row indexes for a
 * window of rows, and a holder owns a column wrapper. The inner reader must outlive any wrapper,
 * and subclasses reach it through Inner(), overriding only the calls they reshape.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "convert/data_reader.h"

namespace tessaport {

// Forwards every operation to an inner reader (not owned).
class TFilterDataReader : public TDataReader {
public:
    // Stores the address only, so the referenced reader must stay alive as long as the wrapper.
    explicit TFilterDataReader(TDataReader& inner) : inner_(&inner) {}

    int64_t RecordIndex() const override { return inner_->RecordIndex(); }
    int64_t PositionIndex() const override { return inner_->PositionIndex(); }
    std::string PositionText() const override { return inner_->PositionText(); }
    bool HasHeaderRow() const override { return inner_->HasHeaderRow(); }
    std::string Describe() override;
    void Open() override { inner_->Open(); }
    void Close() override { inner_->Close(); }
    // A wrapper's first rows are its Open.
    void OpenFirst(int) override { Open(); }
    void GotoIndex(int64_t index) override { inner_->GotoIndex(index); }
    bool HasNext() override { return inner_->HasNext(); }
    void Next() override { inner_->Next(); }
    std::string FieldName(int index) override { return inner_->FieldName(index); }
    std::string_view Value(int index) override { return inner_->Value(index); }
    bool IsNull(int index) override { return inner_->IsNull(index); }
    std::string_view FilteredValue(int index) override { return inner_->FilteredValue(index); }
    TFieldType FieldKind(int index) override { return inner_->FieldKind(index); }
    // TPartRowDataReader overrides this to report only its window.
    int64_t TotalRows() override { return inner_->TotalRows(); }
    int ColumnCount() override { return inner_->ColumnCount(); }
    std::string SourceDescription() override { return inner_->SourceDescription(); }
    std::string BadFileName(const std::string& destTable) override { return inner_->BadFileName(destTable); }
    void RecountRows() override { inner_->RecountRows(); }
    bool ReadsOnAnyThread() override { return inner_->ReadsOnAnyThread(); }

protected:
    TDataReader& Inner() const { return *inner_; }

private:
    TDataReader* inner_;
};

// Exposes a selection of the inner reader's columns; each selection entry is
// a decimal column index of the inner reader.
class TPartColumnDataReader : public TFilterDataReader {
public:
    TPartColumnDataReader(TDataReader& inner, const std::vector<std::string>& selection);

    // Each index is translated through columns_ first: for the selection {"2","0"}, index 0 reads
    // inner column 2 and index 1 reads inner column 0.
    std::string FieldName(int index) override { return Inner().FieldName(Column(index)); }
    std::string_view Value(int index) override { return Inner().Value(Column(index)); }
    bool IsNull(int index) override { return Inner().IsNull(Column(index)); }
    std::string_view FilteredValue(int index) override { return Inner().FilteredValue(Column(index)); }
    TFieldType FieldKind(int index) override { return Inner().FieldKind(Column(index)); }
    // The selection's size, duplicates included, not the inner reader's column count.
    int ColumnCount() override { return static_cast<int>(columns_.size()); }

private:
    // at() throws std::out_of_range for an index outside the selection rather than reading past
    // it.
    int Column(int index) const { return columns_.at(static_cast<size_t>(index)); }

    std::vector<int> columns_;
};

// Exposes the rows SkipRows + 1 .. SkipRows + LoadRows of the inner reader.
class TPartRowDataReader : public TFilterDataReader {
public:
    // firstRow is one-based: firstRow 1 skips nothing, and firstRow 11 skips 10 rows.
    TPartRowDataReader(TDataReader& inner, int64_t firstRow, int64_t rowLimit)
        : TFilterDataReader(inner), skipped_(firstRow - 1), rowLimit_(rowLimit) {}

    // Indexes shift by the skipped count in both directions: with 10 skipped, inner record 15
    // reports as 5, and GotoIndex(5) moves to inner 15.
    int64_t RecordIndex() const override { return Inner().RecordIndex() - skipped_; }
    void GotoIndex(int64_t index) override { Inner().GotoIndex(index + skipped_); }
    int64_t TotalRows() override;

private:
    int64_t skipped_;
    int64_t rowLimit_;
};

// Holds at most one column-selecting wrapper.
class TPartColumnDataReaderAdapter {
public:
    TPartColumnDataReader& Wrap(TDataReader& inner, const std::vector<std::string>& selection);

private:
    // Owns only the wrapper; the inner reader stays owned by the caller.
    std::unique_ptr<TPartColumnDataReader> wrapper_;
};

}  // namespace tessaport
