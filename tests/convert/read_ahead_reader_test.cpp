// The read-ahead reader over an in-memory source: it hands out the source's
// rows, indexes and failures exactly where the source raises them, across
// many blocks, and stops when asked.
#include <gtest/gtest.h>

#include <string>

#include "convert/read_ahead_reader.h"
#include "platform/error.h"

namespace tessaport {
namespace {

// Rows 1..rows of three columns: row * 10 + column as text, column 2 NULL
// in every third row. Value(1) of row badValueAt fails; Next onto row
// failNextAt fails.
class TCountingReader : public TDataReader {
public:
    TCountingReader(int rows, int failNextAt = -1, int badValueAt = -1)
        : rows_(rows), failNextAt_(failNextAt), badValueAt_(badValueAt) {
        recordIndex_ = 1;
    }
    void Open() override {}
    void Close() override {}
    void GotoIndex(int64_t) override {}
    bool HasNext() override { return recordIndex_ <= rows_; }
    void Next() override {
        ++recordIndex_;
        if (recordIndex_ == failNextAt_) throw TError("fetch failed");
    }
    int64_t PositionIndex() const override { return recordIndex_ + 100; }
    std::string FieldName(int index) override { return "C" + std::to_string(index); }
    std::string_view Value(int index) override {
        if (recordIndex_ == badValueAt_ && index == 1) throw TError("bad value");
        text_ = std::to_string(recordIndex_ * 10 + index);
        return text_;
    }
    bool IsNull(int index) override { return index == 2 && recordIndex_ % 3 == 0; }
    TFieldType FieldKind(int) override { return TFieldType::ftString; }
    int64_t TotalRows() override { return rows_; }
    int ColumnCount() override { return 3; }
    std::string SourceDescription() override { return "From Table: COUNT"; }
    std::string BadFileName(const std::string&) override { return {}; }

private:
    int rows_;
    int failNextAt_;
    int badValueAt_;
    std::string text_;
};

TEST(ReadAheadReader, HandsOutEveryRowWithItsIndexesAndAFailedValueAtItsColumn) {
    TCountingReader source(2000, -1, 700);
    TReadAheadReader rows(source, -1);
    EXPECT_EQ(rows.ColumnCount(), 3);
    EXPECT_EQ(rows.FieldName(2), "C2");
    EXPECT_EQ(rows.SourceDescription(), "From Table: COUNT");
    int64_t row = 0;
    while (rows.HasNext()) {
        ++row;
        ASSERT_EQ(rows.RecordIndex(), row);
        ASSERT_EQ(rows.PositionText(), " Row " + std::to_string(row + 100));
        ASSERT_EQ(rows.Value(0), std::to_string(row * 10));
        if (row == 700) {
            EXPECT_THROW(rows.Value(1), TError);
            EXPECT_THROW(rows.IsNull(2), TError);
        } else {
            ASSERT_EQ(rows.FilteredValue(1), std::to_string(row * 10 + 1));
            ASSERT_EQ(rows.IsNull(2), row % 3 == 0);
        }
        rows.Next();
    }
    EXPECT_EQ(row, 2000);
    EXPECT_EQ(rows.RecordIndex(), 2001);
    EXPECT_EQ(rows.PositionIndex(), 2101);
}

TEST(ReadAheadReader, FailingNextIsRaisedByTheNextAfterTheLastRowRead) {
    TCountingReader source(5000, 1001);
    TReadAheadReader rows(source, -1);
    int64_t row = 0;
    try {
        while (rows.HasNext()) {
            ++row;
            rows.Next();
        }
        FAIL() << "no failure";
    } catch (const TError& error) {
        EXPECT_EQ(std::string(error.what()), "fetch failed");
    }
    EXPECT_EQ(row, 1000);
}

TEST(ReadAheadReader, StopsAfterTheRowLimitWithTheSourceStillHavingRows) {
    TCountingReader source(5000);
    TReadAheadReader rows(source, 777);
    int64_t row = 0;
    while (rows.HasNext() && rows.RecordIndex() <= rows.TotalRows()) {
        ++row;
        rows.Next();
    }
    EXPECT_EQ(row, 777);
    EXPECT_EQ(rows.RecordIndex(), 778);
    EXPECT_TRUE(rows.HasNext());
}

TEST(ReadAheadReader, FinishStopsTheReadingAndKeepsThePlace) {
    TCountingReader source(100000);
    TReadAheadReader rows(source, -1);
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(rows.HasNext());
        rows.Next();
    }
    rows.Finish();
    EXPECT_EQ(rows.RecordIndex(), 301);
    // The source was not read to its end.
    EXPECT_LT(source.RecordIndex(), 100000);
}

// One reading thread serves reader after reader: a reader left in the
// middle (a stop) gives the next one no stale rows, and every reader's rows,
// indexes and limit are its own.
TEST(ReadAheadReader, StartedAgainReadsTheNextReaderFromItsFirstRow) {
    TReadAheadReader rows;
    struct TCase {
        int rows;
        int64_t limit;
        int64_t taken;  // rows read before the next Start; -1: all
        int64_t expected;
    };
    const TCase cases[] = {{5000, -1, 300, 300}, {2000, -1, -1, 2000}, {3, -1, -1, 3}, {5000, 777, -1, 777},
                           {0, -1, -1, 0},       {100000, -1, 1, 1},   {600, -1, -1, 600}};
    for (const TCase& c : cases) {
        TCountingReader source(c.rows);
        rows.Start(source, c.limit);
        int64_t row = 0;
        while ((c.taken < 0 || row < c.taken) && rows.HasNext() &&
               (c.limit < 0 || rows.RecordIndex() <= rows.TotalRows())) {
            ++row;
            ASSERT_EQ(rows.RecordIndex(), row) << c.rows;
            ASSERT_EQ(rows.Value(1), std::to_string(row * 10 + 1)) << c.rows;
            rows.Next();
        }
        EXPECT_EQ(row, c.expected) << c.rows;
        rows.Finish();
        EXPECT_EQ(rows.RecordIndex(), row + 1) << c.rows;
    }
}

}  // namespace
}  // namespace tessaport
