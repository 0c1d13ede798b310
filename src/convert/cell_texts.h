#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaport {

// The texts of rows of a fixed number of columns, back to back in one
// buffer: the rows read ahead of the converter, and the rows kept in case the
// destination takes them back. Clear keeps the buffers, so rows allocate
// nothing once the buffers have grown to the data's size.
class TCellTexts {
public:
    void Clear(size_t columns) {
        columns_ = columns;
        text_.clear();
        ends_.clear();
    }
    // Keeps the first rows only (and no values of a row begun after them).
    void Truncate(int64_t rows) {
        const size_t cells = static_cast<size_t>(rows) * columns_;
        if (cells >= ends_.size()) return;
        ends_.resize(cells);
        text_.resize(cells == 0 ? 0 : ends_.back());
    }
    // The next value of the row being added, in column order.
    void Add(std::string_view value) {
        text_.append(value);
        ends_.push_back(text_.size());
    }

    size_t Bytes() const { return text_.size(); }
    // Gives back a buffer that very large rows made grow past keepBytes.
    void Trim(size_t keepBytes) {
        if (text_.capacity() > keepBytes) std::string().swap(text_);
    }
    std::string_view Value(int64_t row, size_t column) const {
        const size_t cell = static_cast<size_t>(row) * columns_ + column;
        const size_t begin = cell == 0 ? 0 : ends_[cell - 1];
        return std::string_view(text_).substr(begin, ends_[cell] - begin);
    }

private:
    size_t columns_ = 0;
    std::string text_;
    std::vector<size_t> ends_;
};

}  // namespace tessaport
