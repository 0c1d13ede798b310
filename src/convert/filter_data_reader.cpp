/*
 * Implements the describing, column-parsing and row-counting parts of the reader wrappers, and the
 * adapter that owns a column wrapper.
 */
#include "convert/filter_data_reader.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/strings.h"

namespace tessaport {

std::string TFilterDataReader::Describe() {
    // Nests the inner reader's description, so a chain of wrappers lists every level.
    return "FilterDataReader class " + ClassName() + "\r\n " + inner_->Describe();
}

TPartColumnDataReader::TPartColumnDataReader(TDataReader& inner, const std::vector<std::string>& selection)
    : TFilterDataReader(inner) {
    columns_.reserve(selection.size());
    for (const std::string& entry : selection) {
        // Each entry must parse as a non-negative integer; indexes past the inner reader's columns
        // are not checked here.
        const auto column = ParseInt(entry);
        if (!column || *column < 0) throw TError("'" + entry + "' is not a valid column index");
        columns_.push_back(static_cast<int>(*column));
    }
}

int64_t TPartRowDataReader::TotalRows() {
    // Counts rows after the skip, capped at the limit and never negative. With 100 inner rows,
    // firstRow 91 (90 skipped) and limit 20, the result is min(10, 20) = 10.
    const int64_t rows = std::min(Inner().TotalRows() - skipped_, rowLimit_);
    return rows < 0 ? 0 : rows;
}

TPartColumnDataReader& TPartColumnDataReaderAdapter::Wrap(TDataReader& inner,
                                                          const std::vector<std::string>& selection) {
    // Replaces any earlier wrapper, which is destroyed; references returned by earlier calls then
    // no longer refer to a live object.
    wrapper_ = std::make_unique<TPartColumnDataReader>(inner, selection);
    return *wrapper_;
}

}  // namespace tessaport
