#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "convert/column_fingerprint.h"

namespace tessaport {

struct TVerifyItem;

// Finds the rows of a keyed table that differ between source and target the
// way data-diff tools do: both databases fingerprint a range of keys in SQL
// (row count and every column's aggregates); a range whose fingerprints
// differ is split at the source's median key until it is small enough to read
// from both sides and compare row by row. Memory stays bounded by one small
// range, whatever the table's size.
class TDifferingRowFinder {
public:
    // A range is read row by row once neither side has more rows than this.
    static constexpr int64_t kLeafRows = 64;

    // kinds: the fingerprint kind of each of the item's columns; key: the
    // index of the key among them.
    TDifferingRowFinder(const TVerifyItem& item, std::vector<TFingerprintKind> kinds, size_t key);
    void SetStopRequest(const std::atomic<bool>* request) { stop_ = request; }

    // Log lines naming at most `limit` differing rows with both values.
    std::vector<std::string> Find(int limit);

private:
    struct TBound {
        bool set = false;
        std::string value;
    };
    struct TRow {
        std::vector<std::string> values;
        std::vector<bool> nulls;
    };

    void Search(const TBound& low, const TBound& high, int depth);
    bool RangeDiffers(const TBound& low, const TBound& high, int64_t& sourceRows, int64_t& targetRows);
    std::string Median(const TBound& low, const TBound& high, int64_t sourceRows, int64_t targetRows);
    void CompareRows(const TBound& low, const TBound& high);
    std::string SourceRange(const TBound& low, const TBound& high) const;
    std::string TargetRange(const TBound& low, const TBound& high) const;
    int CompareKeys(const std::string& a, const std::string& b) const;
    std::string Describe(const TRow& row, size_t column) const;

    const TVerifyItem& item_;
    std::vector<TFingerprintKind> kinds_;
    size_t key_;
    std::string sourceKey_;
    std::string targetKey_;
    const std::atomic<bool>* stop_ = nullptr;
    int limit_ = 0;
    bool more_ = false;
    std::vector<std::string> found_;
};

}  // namespace tessaport
