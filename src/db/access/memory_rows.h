#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/access/db_access.h"

namespace tessaport {

// Rows held in memory, all columns text; the answer of metadata queries.
class TMemoryRows : public TDBRows {
public:
    explicit TMemoryRows(const std::vector<std::string>& columnNames);

    // Appends a row of the column count; nullopt is NULL.
    void AddRow(std::vector<std::optional<std::string>> values);
    // Positions on the first row.
    void Open();

    bool Active() const override { return active_; }
    bool Eof() const override { return !active_ || current_ >= rows_.size(); }
    void Next() override;
    void Close() override { active_ = false; }
    int64_t RecNo() const override { return Eof() ? 0 : static_cast<int64_t>(current_) + 1; }
    const std::vector<TDBFieldDef>& FieldDefs() const override { return defs_; }
    bool IsNull(int index) override;
    std::string_view Text(int index) override;

private:
    const std::optional<std::string>& Cell(int index) const;

    std::vector<TDBFieldDef> defs_;
    std::vector<std::vector<std::optional<std::string>>> rows_;
    size_t current_ = 0;
    bool active_ = false;
};

}  // namespace tessaport
