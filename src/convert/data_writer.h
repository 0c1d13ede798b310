#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/table_struct.h"
#include "platform/object.h"

namespace tessaport {

// The row sink of a conversion: BeforeWork once, then per row StartRow,
// SetValue for each column in column order and Write, then AfterWork once.
// A value's NULL travels beside its text, so NULL and empty text stay apart.
class TDataWriter : public TObject {
public:
    virtual std::vector<std::string> FieldNames() = 0;
    virtual void BeforeWork() {}
    virtual void AfterWork() {}
    virtual void StartRow() {}
    virtual void SetValue(int index, std::string_view value, bool isNull) {
        (void)index;
        (void)value;
        (void)isNull;
    }
    virtual void Write() {}
    virtual std::string Description() { return {}; }
    // Rows written since the last commit, which a rollback of the
    // destination would take back; -1 when the writer keeps no such rows.
    virtual int64_t UncommittedRows() const { return -1; }
    // The rows that had been written but were taken back by the destination
    // (a transaction it rolled back) since the last call; a row whose own
    // SetValue or Write failed is not among them.
    virtual int64_t TakeRolledBackRows() { return 0; }
    // Makes the rows written so far permanent, for a destination that the
    // next item goes on writing to.
    virtual void Commit() {}
    virtual bool NeedInitBySourceTableStruct() { return true; }
    virtual void InitBySourceTableStruct(TTableStruct& source) { (void)source; }
    virtual bool NeedReadSourceSample() { return false; }
    virtual void ReadSourceSample(const TSampleRows& sample) { (void)sample; }

    std::string Describe() { return "DataWriter class " + ClassName() + "\r\n Desc: " + Description(); }
    int WriteColumnCount() { return static_cast<int>(FieldNames().size()); }

    // Where the writer tells the run's log what the user should know about
    // the stored values; nothing is told without one.
    using TNoticeHandler = std::function<void(const std::string& text)>;
    void SetNoticeHandler(TNoticeHandler handler) { onNotice_ = std::move(handler); }

protected:
    void Notice(const std::string& text) const {
        if (onNotice_) onNotice_(text);
    }

private:
    TNoticeHandler onNotice_;
};

}  // namespace tessaport
