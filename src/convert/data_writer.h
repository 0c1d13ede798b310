#pragma once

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
