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
    // A writer may hold rows back and store several at once, which costs the
    // destination less per row, once its caller allows it (AllowHeldRows:
    // the caller then stores the held rows before it reports anything of a
    // later row, commits or ends the work). HoldLimit, asked before a row starts and
    // constant while rows are held: how many rows Write may hold before they
    // must be stored; 1 means Write stores its row. HeldRows: rows held and
    // not yet stored.
    virtual void AllowHeldRows(bool allow) { (void)allow; }
    virtual size_t HoldLimit() const { return 1; }
    virtual size_t HeldRows() const { return 0; }
    // Stores the held rows together and holds none afterwards. False when
    // that failed and none of them is stored: the caller then stores each
    // alone with WriteHeldRow, in order, each succeeding or failing as Write
    // would have (rolledBackReason is set when the failure made the
    // destination take back earlier rows, see TakeRolledBackRows). Fails as
    // Write does, for the last held row, when the commit after it fails.
    virtual bool WriteHeldRows(std::string& rolledBackReason) {
        (void)rolledBackReason;
        return true;
    }
    virtual void WriteHeldRow(size_t row) { (void)row; }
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
