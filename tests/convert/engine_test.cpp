// The item converter and the session executor over in-memory sources and
// destinations: the row loop, the error limit, bad-row files, the run log.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <utility>

#include "log/log.h"
#include "convert/bad_file_creator.h"
#include "convert/convert_item.h"
#include "convert/convert_status.h"
#include "convert/data_reader.h"
#include "convert/data_writer.h"
#include "convert/grid_data_converter.h"
#include "convert/outputers.h"
#include "convert/session_executor.h"
#include "platform/error.h"
#include "platform/user_folders.h"
#include "support/temp_dir.h"

namespace tessaport {
namespace {

// Rows of texts; std::nullopt is NULL.
using TRows = std::vector<std::vector<std::optional<std::string>>>;

// Serves fixed rows through the reader interface with a 1-based record index, so record index N
// reads rows_[N-1]; once the index passes the last row, HasNext turns false.
class TMemoryReader : public TDataReader {
public:
    TMemoryReader(std::vector<std::string> names, TRows rows, std::string badFile)
        : names_(std::move(names)), rows_(std::move(rows)), badFile_(std::move(badFile)) {}
    // Each Open rewinds to the first row and bumps opens, so a second open reads the rows again
    // from row 1.
    void Open() override {
        recordIndex_ = 1;
        ++opens;
    }
    void Close() override {}
    // Stops early at the end of the rows, so an index past the last row leaves the reader just
    // after the last row rather than failing.
    void GotoIndex(int64_t index) override {
        while (recordIndex_ < index && HasNext()) Next();
    }
    // True only for indexes 1..rows_.size(); with 3 rows, index 4 ends the loop.
    bool HasNext() override { return recordIndex_ >= 1 && static_cast<size_t>(recordIndex_) <= rows_.size(); }
    void Next() override { ++recordIndex_; }
    std::string FieldName(int index) override { return names_.at(static_cast<size_t>(index)); }
    // A NULL cell comes back as an empty view, so callers must ask IsNull to tell NULL from empty
    // text; the first test's row 5 holds "" and is written as "" rather than "<null>".
    std::string_view Value(int index) override {
        const auto& value = Current().at(static_cast<size_t>(index));
        return value ? std::string_view(*value) : std::string_view();
    }
    bool IsNull(int index) override { return !Current().at(static_cast<size_t>(index)).has_value(); }
    TFieldType FieldKind(int) override { return TFieldType::ftString; }
    // A total given through SetTotal wins over the real row count; a total of -1 stands for an
    // unknown total.
    int64_t TotalRows() override { return total_ ? *total_ : static_cast<int64_t>(rows_.size()); }
    int ColumnCount() override { return static_cast<int>(names_.size()); }
    std::string SourceDescription() override { return "From Table: MEM"; }
    std::string BadFileName(const std::string&) override { return badFile_; }
    void SetTotal(int64_t total) { total_ = total; }
    int opens = 0;

private:
    // Throws std::out_of_range through at() when read before Open or after the last row.
    const std::vector<std::optional<std::string>>& Current() const {
        return rows_.at(static_cast<size_t>(recordIndex_ - 1));
    }
    std::vector<std::string> names_;
    TRows rows_;
    std::string badFile_;
    std::optional<int64_t> total_;
};

// Keeps written rows; "bad" values fail SetValue, "nowrite" fails Write.
// With commitEvery set it writes in transactions like a database: rows stay
// pending until every commitEvery-th row, a "full" value fails its row and
// rolls the pending rows back, and failAfterWork loses the pending rows.
class TMemoryWriter : public TDataWriter {
public:
    explicit TMemoryWriter(std::vector<std::string> names) : names_(std::move(names)) {}
    std::vector<std::string> FieldNames() override { return names_; }
    void BeforeWork() override { ++beforeWork; }
    // A failing final commit counts every pending row as rolled back before throwing; otherwise
    // the pending rows are committed.
    void AfterWork() override {
        ++afterWork;
        if (failAfterWork) {
            rolledBack_ += static_cast<int64_t>(pending_.size());
            pending_.clear();
            throw TError("commit failed");
        }
        Commit();
    }
    void StartRow() override { row_.clear(); }
    // The throw comes before push_back, so a "bad" cell leaves the row short and the converter
    // sees the failure at that column.
    void SetValue(int, std::string_view value, bool isNull) override {
        if (value == "bad") throw TError("cannot convert 'bad'");
        row_.push_back(isNull ? "<null>" : std::string(value));
    }
    // Every cell is checked before the row is stored, so a failing row is never kept; "full" only
    // fails a row in transaction mode, and in that mode it also throws away the rows waiting to be
    // committed.
    void Write() override {
        for (const std::string& value : row_) {
            if (value == "nowrite") throw TError("constraint failed");
            if (value == "full" && commitEvery > 0) {
                rolledBack_ += static_cast<int64_t>(pending_.size());
                pending_.clear();
                throw TError("disk full");
            }
        }
        if (commitEvery == 0) {
            written.push_back(row_);
            return;
        }
        pending_.push_back(row_);
        // With commitEvery 3, rows 1-3 are committed when row 3 arrives, and rows 4 and 5 stay
        // pending until the next commit.
        if (pending_.size() == commitEvery) Commit();
    }
    std::string Description() override { return "To Table: OUT"; }
    // -1 marks a writer that has no transactions; 0 or more is the count of rows a rollback would
    // lose.
    int64_t UncommittedRows() const override { return commitEvery > 0 ? static_cast<int64_t>(pending_.size()) : -1; }
    // Hands back the rollback count once and resets it, so the same lost rows are never counted
    // twice.
    int64_t TakeRolledBackRows() override { return std::exchange(rolledBack_, 0); }
    // Moves pending rows into written and counts the commit; calling it with nothing pending only
    // raises commits.
    void Commit() override {
        ++commits;
        written.insert(written.end(), pending_.begin(), pending_.end());
        pending_.clear();
    }
    std::vector<std::vector<std::string>> written;
    int beforeWork = 0;
    int afterWork = 0;
    int commits = 0;
    bool failAfterWork = false;
    size_t commitEvery = 0;

private:
    std::vector<std::string> names_;
    std::vector<std::string> row_;
    std::vector<std::vector<std::string>> pending_;
    int64_t rolledBack_ = 0;
};

// Hands the reader to the converter with an empty table structure and no sample rows.
class TMemorySource : public TConvertItemSource {
public:
    explicit TMemorySource(TMemoryReader& reader) : reader_(reader) {}
    void PrepareConvert() override {
        // Lets a test make item preparation fail before any row is read.
        if (failPrepare) throw TError("table missing");
    }
    TDataReader& ConvertDataReader() override { return reader_; }
    TTableStruct& ConvertTableStruct() override { return table_; }
    const TSampleRows& ConvertSampleRows() override { return sample_; }
    std::string ConvertDescription() override { return "source"; }
    int SelectedColumnCount() override { return reader_.ColumnCount(); }
    int OriginColumnCount() override { return reader_.ColumnCount(); }
    bool failPrepare = false;

private:
    TMemoryReader& reader_;
    TTableStruct table_;
    TSampleRows sample_;
};

// The flags stand in for destinations that take no rows (hasRows false) or are shared by several
// items (manyToOne with first/last).
class TMemoryDestination : public TConvertItemDestination {
public:
    explicit TMemoryDestination(TMemoryWriter& writer) : writer_(writer) {}
    void PrepareConvert() override {}
    TDataWriter& ConvertDataWriter() override { return writer_; }
    std::string ConvertDescription() override { return "destination"; }
    std::string ConvertTableName() override { return "OUT"; }
    bool HasRows() override { return hasRows; }
    bool ManyToOne() const override { return manyToOne; }
    bool FirstOfMany() const override { return first; }
    bool LastOfMany() const override { return last; }
    bool hasRows = true;
    bool manyToOne = false;
    bool first = false;
    bool last = false;

private:
    TMemoryWriter& writer_;
};

// Row i gets ID "i" and NAME "v<i>" unless special names a value for i; NumberedRows(3, {{2,
// "bad"}}) gives {"1","v1"}, {"2","bad"}, {"3","v3"}. A special value is never NULL.
TRows NumberedRows(int count, const std::map<int, std::string>& special = {}) {
    TRows rows;
    for (int i = 1; i <= count; ++i) {
        const auto found = special.find(i);
        rows.push_back({std::to_string(i), found == special.end() ? std::optional<std::string>("v" + std::to_string(i))
                                                                    : std::optional<std::string>(found->second)});
    }
    return rows;
}

class Converter : public testing::Test {
protected:
    // Runs one item over the rows; returns the status.
    TConvertStatus& Run(TRows rows, TConvertItemLimits limits = {}) {
        // Every call builds a fresh reader, writer, source and destination, so a second Run in a
        // test starts with empty written rows; item and converter carry over between calls.
        reader = std::make_unique<TMemoryReader>(std::vector<std::string>{"ID", "NAME"}, std::move(rows), badFile());
        writer = std::make_unique<TMemoryWriter>(std::vector<std::string>{"ID", "NAME"});
        source = std::make_unique<TMemorySource>(*reader);
        destination = std::make_unique<TMemoryDestination>(*writer);
        item.SetSource(source.get());
        item.SetDestination(destination.get());
        item.SetLimits(limits);
        converter.SetConvertItem(&item);
        // Records each error text the converter reports, in order, so tests can compare the exact
        // messages.
        converter.Status().OnError = [this] { errors.push_back(converter.Status().ErrorText); };
        // A TError that ends the item is kept in failure rather than failing the test, so tests
        // can assert on its text.
        try {
            converter.Execute();
        } catch (const TError& error) {
            failure = error.what();
        }
        return converter.Status();
    }
    // The reader names this file as its bad-row file; tests that expect it to be written create
    // the "bad" folder first.
    std::string badFile() const { return dir.File("bad/mem_bad.csv"); }

    test::TTempDir dir;
    std::unique_ptr<TMemoryReader> reader;
    std::unique_ptr<TMemoryWriter> writer;
    std::unique_ptr<TMemorySource> source;
    std::unique_ptr<TMemoryDestination> destination;
    TConvertItem item;
    TGridDataConverter converter;
    std::vector<std::string> errors;
    std::string failure;
};

TEST_F(Converter, FailedRowsGoToTheBadFileAndTheRestAreWritten) {
    // The bad-row file is written into this folder, so it must exist before the run.
    std::filesystem::create_directories(dir.File("bad"));
    // Row 2 fails in SetValue, row 4 fails in Write, and row 5 carries an empty but non-NULL name
    // that must still be written.
    TConvertStatus& status = Run(NumberedRows(6, {{2, "bad"}, {4, "nowrite"}, {5, ""}}));
    EXPECT_EQ(failure, "");
    EXPECT_EQ(writer->written.size(), 4u);
    // Rows 1, 3, 5 and 6 are kept, so index 2 is row 5, which keeps its empty name.
    EXPECT_EQ(writer->written[2], (std::vector<std::string>{"5", ""}));
    EXPECT_EQ(status.ErrorCount, 2);
    EXPECT_EQ(status.ProcessedRows, 4);
    EXPECT_EQ(status.TotalRows, 6);
    ASSERT_EQ(errors.size(), 3u);  // two rows and the bad-file notice
    // The column number in the message starts at 0, so NAME is Col: 1, while the row number starts
    // at 1.
    EXPECT_EQ(errors[0], "Set Value Error, at  Row 2, Col: 1 [NAME], Value: bad\r\ncannot convert 'bad'");
    EXPECT_EQ(errors[1],
              "Write Data Error, at:  Row 4\r\nCol: 0  Value: 4  Length: 1\r\nCol: 1  Value: nowrite  Length: 7\r\n"
              "\r\nconstraint failed");
    // The notice gives the record index where the loop stopped, one past the 6 rows.
    EXPECT_EQ(errors[2], "On record index 7, Please see the Bad File: " + badFile() + ".");
    // Only the failed rows land in the file, each value in double quotes and each row ended by
    // CRLF, after the fixed leading bytes.
    EXPECT_EQ(test::ReadWholeFile(badFile()), "\xEF\xBB\xBF\"2\",\"bad\"\r\n\"4\",\"nowrite\"\r\n");
}

// Two schemas' tables of one name get two files; no name leads the file out
// of the documents folder or makes an invalid file name.
TEST(BadFilePath, NamedAfterSchemaAndTableInsideTheFolder) {
    // Every expected file sits directly in this subfolder of the documents folder.
    const std::string folder = DocumentsFolder() + "/Tessaport/";
    const std::pair<std::pair<std::string, std::string>, std::string> cases[] = {
        {{"HR", "EMPLOYEES"}, "hr.employees_bad.csv"},
        {{"SALES", "EMPLOYEES"}, "sales.employees_bad.csv"},
        {{"", "Order Items"}, "order items_bad.csv"},
        {{" ", "T"}, "t_bad.csv"},
        {{"..", "../../etc/passwd"}, "....._.._etc_passwd_bad.csv"},
        {{"S", "a\\b:c*d?e\"f<g>h|i\tj\nk"}, "s.a_b_c_d_e_f_g_h_i_j_k_bad.csv"},
        {{"", "Gr\xC3\xBC\xC3\x9F" "e"}, "gr\xC3\xBC\xC3\x9F" "e_bad.csv"},
        {{"", std::string(199, 'x') + "\xC3\xBC"}, std::string(199, 'x') + "_bad.csv"},  // whole characters
    };
    // Names are lowercased and joined as schema.table; an empty or blank schema drops the prefix.
    // Slashes, backslashes and the other listed characters become "_", and the last case expects
    // the name cut back to 199 bytes without leaving part of a multi-byte sequence.
    for (const auto& [names, file] : cases) {
        const std::string path = BadFilePath(names.first, names.second);
        EXPECT_EQ(path, folder + file) << names.second;
        // Checks the folder too, so a name that turns into a path with separators would fail here
        // even if the text matched.
        EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(folder).parent_path());
    }
}

TEST_F(Converter, ErrorLimitStopsBeforeTheRowAfterTheLimitIsExceeded) {
    std::map<int, std::string> bad;
    // Every row fails, so only the error limit can stop the loop early.
    for (int i = 1; i <= 10; ++i) bad[i] = "bad";
    TConvertItemLimits limits;
    limits.errorsToAllow = 3;
    TConvertStatus& status = Run(NumberedRows(10, bad), limits);
    // With 3 errors allowed the loop stops at the fourth failure, the first one past the limit.
    EXPECT_EQ(status.ErrorCount, 4);
    EXPECT_EQ(status.StopMessage, "Maxinum error count (3) exceeded. ");

    // An allowance of 0 sets no limit, so all 10 failures are counted.
    limits.errorsToAllow = 0;
    EXPECT_EQ(Run(NumberedRows(10, bad), limits).ErrorCount, 10);
}

TEST_F(Converter, ItemWithoutFailedRowsRemovesAnOldBadFile) {
    std::filesystem::create_directories(dir.File("bad"));
    // A bad-row file left from an earlier run must be deleted when this run has no failed rows.
    test::WriteWholeFile(badFile(), "old");
    Run(NumberedRows(3));
    EXPECT_FALSE(std::filesystem::exists(badFile()));
    EXPECT_EQ(writer->written.size(), 3u);
}

TEST_F(Converter, RowSelectionSkipsAndLimitsAndChecksTheSkipAgainstTheTotal) {
    TConvertItemLimits limits;
    // "Part" turns on skipRows and loadRows: skip 10 rows of 100, then load 5, which gives IDs 11
    // through 15.
    limits.loadRowsType = "Part";
    limits.skipRows = 10;
    limits.loadRows = 5;
    Run(NumberedRows(100), limits);
    ASSERT_EQ(writer->written.size(), 5u);
    EXPECT_EQ(writer->written.front()[0], "11");
    EXPECT_EQ(writer->written.back()[0], "15");

    // With only 10 rows, skipping 10 leaves nothing; the item fails with a TError before any row
    // is written.
    Run(NumberedRows(10), limits);
    EXPECT_EQ(failure, "Error: Skip rows (10) >= Total rows (10)");
    EXPECT_TRUE(writer->written.empty());
}

TEST_F(Converter, UnknownTotalIsCorrectedToTheRowsConverted) {
    reader = nullptr;
    TRows rows = NumberedRows(4);
    reader = std::make_unique<TMemoryReader>(std::vector<std::string>{"ID", "NAME"}, rows, badFile());
    // -1 stands for an unknown total; after the run the status total must equal the 4 rows
    // actually converted.
    reader->SetTotal(-1);
    writer = std::make_unique<TMemoryWriter>(std::vector<std::string>{"ID", "NAME"});
    source = std::make_unique<TMemorySource>(*reader);
    destination = std::make_unique<TMemoryDestination>(*writer);
    item.SetSource(source.get());
    item.SetDestination(destination.get());
    converter.SetConvertItem(&item);
    converter.Execute();
    EXPECT_EQ(converter.Status().TotalRows, 4);
    EXPECT_EQ(writer->written.size(), 4u);
}

TEST_F(Converter, FailedFinalCommitFailsTheItem) {
    reader = std::make_unique<TMemoryReader>(std::vector<std::string>{"ID", "NAME"}, NumberedRows(2), badFile());
    writer = std::make_unique<TMemoryWriter>(std::vector<std::string>{"ID", "NAME"});
    // With commitEvery at 0 the writer reports no uncommitted rows (-1), so a failed final commit
    // cannot be counted as lost rows and must fail the whole item.
    writer->failAfterWork = true;
    source = std::make_unique<TMemorySource>(*reader);
    destination = std::make_unique<TMemoryDestination>(*writer);
    item.SetSource(source.get());
    item.SetDestination(destination.get());
    converter.SetConvertItem(&item);
    EXPECT_THROW(converter.Execute(), TError);
}

// Rows a rollback took back are failed rows: counted, in the bad-row file
// before the row that caused it, and the processed rows are the rows kept.
TEST_F(Converter, RolledBackRowsCountAsFailedAndGoToTheBadFile) {
    std::filesystem::create_directories(dir.File("bad"));
    struct TCase {
        const char* what;
        std::map<int, std::string> special;
        bool failAfterWork;
        std::vector<std::string> kept;  // ID of the rows in the destination
        std::string bad;                // the bad-row file's rows
    };
    const TCase cases[] = {
        // Rows 1-3 committed; row 4 pending when row 5 fails; 6-8 go on.
        {"rollback in the loop", {{5, "full"}}, false, {"1", "2", "3", "6", "7", "8"},
         "\"4\",\"v4\"\r\n\"5\",\"full\"\r\n"},
        {"rollback right after a commit", {{4, "full"}}, false, {"1", "2", "3", "5", "6", "7", "8"},
         "\"4\",\"full\"\r\n"},
        // The final commit fails: rows 7 and 8 are lost.
        {"final commit", {}, true, {"1", "2", "3", "4", "5", "6"}, "\"7\",\"v7\"\r\n\"8\",\"v8\"\r\n"},
    };
    for (const TCase& c : cases) {
        reader = std::make_unique<TMemoryReader>(std::vector<std::string>{"ID", "NAME"}, NumberedRows(8, c.special),
                                                 badFile());
        writer = std::make_unique<TMemoryWriter>(std::vector<std::string>{"ID", "NAME"});
        // Transactions of three rows: rows commit at every third successful write.
        writer->commitEvery = 3;
        writer->failAfterWork = c.failAfterWork;
        source = std::make_unique<TMemorySource>(*reader);
        destination = std::make_unique<TMemoryDestination>(*writer);
        item.SetSource(source.get());
        item.SetDestination(destination.get());
        converter.SetConvertItem(&item);
        // Unlike the writer without transactions, a lost commit here is counted against rows and
        // does not end the item with a throw.
        EXPECT_NO_THROW(converter.Execute()) << c.what;
        std::vector<std::string> kept;
        for (const auto& row : writer->written) kept.push_back(row[0]);
        EXPECT_EQ(kept, c.kept) << c.what;
        EXPECT_EQ(converter.Status().ProcessedRows, static_cast<int64_t>(c.kept.size())) << c.what;
        // Each of the 8 rows is either kept or failed: the first case keeps 6 and fails 2 (row 4
        // rolled back, row 5 failing), the second fails only row 4 because nothing was pending,
        // and the third loses rows 7 and 8 at the final commit.
        EXPECT_EQ(converter.Status().ErrorCount, 8 - static_cast<int64_t>(c.kept.size())) << c.what;
        EXPECT_EQ(test::ReadWholeFile(badFile()), "\xEF\xBB\xBF" + c.bad) << c.what;
    }
}

// Items that share one destination commit their rows at their end, so a
// later item's rollback never takes an earlier item's rows.
TEST_F(Converter, AnItemSharingItsDestinationCommitsItsRowsAtItsEnd) {
    reader = std::make_unique<TMemoryReader>(std::vector<std::string>{"ID", "NAME"}, NumberedRows(5), badFile());
    writer = std::make_unique<TMemoryWriter>(std::vector<std::string>{"ID", "NAME"});
    writer->commitEvery = 3;
    source = std::make_unique<TMemorySource>(*reader);
    destination = std::make_unique<TMemoryDestination>(*writer);
    // A first item of several sharing this destination, but not the last one.
    destination->manyToOne = true;
    destination->first = true;
    item.SetSource(source.get());
    item.SetDestination(destination.get());
    converter.SetConvertItem(&item);
    converter.Execute();
    // AfterWork is left for the last item, yet no rows remain pending: rows 1-3 were committed at
    // row 3 and rows 4-5 at the item's end.
    EXPECT_EQ(writer->afterWork, 0);
    EXPECT_EQ(writer->written.size(), 5u);
    EXPECT_EQ(writer->UncommittedRows(), 0);
}

TEST(ElapsedTime, FormatsHoursMinutesAndRoundedSeconds) {
    // 3725000 ms is 3725 s, which is 1 h 2 min 5 s. 59600 ms shows as a full minute, 2500 ms shows
    // as 2 s, and 90000000 ms shows 25 hours, because hours do not wrap at 24.
    EXPECT_EQ(ElapsedTimeText(3725000), "01:02:05");
    EXPECT_EQ(ElapsedTimeText(0), "00:00:00");
    EXPECT_EQ(ElapsedTimeText(59600), "00:01:00");
    EXPECT_EQ(ElapsedTimeText(2500), "00:00:02");
    EXPECT_EQ(ElapsedTimeText(90000000), "25:00:00");
}

TEST(ProgressStep, GrowsWithTheTotal) {
    // The expected step is 1 below 100 rows and for an unknown total (-1), 2 at 150, and it stays
    // at 100 from 10000 up to 20000.
    for (const auto& [total, step] : std::vector<std::pair<int64_t, int64_t>>{
             {99, 1}, {150, 2}, {10000, 100}, {20000, 100}, {-1, 1}})
        EXPECT_EQ(ProgressStepFor(total), step) << total;
}

// A session of named items over in-memory tables; item "fail" cannot be
// configured, item "stop" asks the executor to stop after its first row.
class TMemorySession : public TExecutableSession {
public:
    // Each item's name goes into row 2's NAME, so "bad" fails row 2 in SetValue while names like
    // "a" pass.
    TMemorySession(std::vector<std::string> items, std::string badFile) : items_(std::move(items)), bad_(badFile) {}
    int GetItemCount() override { return static_cast<int>(items_.size()); }
    // Sets current_ before the possible throw, so the name lookups report the failing item.
    void ConfigOne(int index) override {
        current_ = index;
        if (items_[static_cast<size_t>(index)] == "fail") throw TError("Table fail not found");
        reader_ = std::make_unique<TMemoryReader>(std::vector<std::string>{"ID", "NAME"},
                                                  NumberedRows(3, {{2, items_[static_cast<size_t>(index)]}}), bad_);
        writer_ = std::make_unique<TMemoryWriter>(std::vector<std::string>{"ID", "NAME"});
        source_ = std::make_unique<TMemorySource>(*reader_);
        destination_ = std::make_unique<TMemoryDestination>(*writer_);
        // An item named "struct" claims no rows; the log test expects it to add no lines of its
        // own and no records, yet count as succeeded.
        destination_->hasRows = items_[static_cast<size_t>(index)] != "struct";
        item_.SetSource(source_.get());
        item_.SetDestination(destination_.get());
    }
    void AfterConvertOne(int) override {}
    TConvertItem& ConvertItem() override { return item_; }
    std::string ItemDisplayName(int index) override { return "DB: SAMPLE, Table: " + items_[static_cast<size_t>(index)]; }
    std::string CurrentSourceItemName() override { return items_[static_cast<size_t>(current_)]; }
    std::string CurrentDestTableName() override { return "T_" + items_[static_cast<size_t>(current_)]; }
    void WriteOptions(const std::string&) override {}
    std::string DefaultExtension() override { return "ula"; }
    std::string ItemsWord() override { return "tables"; }

private:
    std::vector<std::string> items_;
    std::string bad_;
    int current_ = 0;
    std::unique_ptr<TMemoryReader> reader_;
    std::unique_ptr<TMemoryWriter> writer_;
    std::unique_ptr<TMemorySource> source_;
    std::unique_ptr<TMemoryDestination> destination_;
    TConvertItem item_;
};

// Splits a log whose entries each start with "[" and end with CRLF, keeping the text after the
// first "] "; "[x] A\r\n[y] B\r\n" gives "A" and "B".
std::vector<std::string> LogTexts(const std::string& file) {
    std::vector<std::string> lines;
    const std::string text = test::ReadWholeFile(file);
    size_t pos = 0;
    while (pos < text.size()) {
        // Splitting only where CRLF is followed by "[" keeps multi-line entries whole, such as the
        // Write Data Error text.
        size_t end = text.find("\r\n[", pos);
        // The last entry has no following "[", so its own trailing CRLF is cut off.
        if (end == std::string::npos) end = text.size() - 2;
        const std::string line = text.substr(pos, end - pos);
        lines.push_back(line.substr(line.find("] ") + 2));
        pos = end + 2;
    }
    return lines;
}

TEST(Executor, LogsItemsFailuresAndTotals) {
    test::TTempDir dir;
    // Four items: "a" converts 3 rows, "fail" throws while being configured, "bad" loses row 2,
    // and "struct" has no rows.
    TMemorySession session({"a", "fail", "bad", "struct"}, dir.File("x_bad.csv"));
    TLogConvertOutputer outputer;
    outputer.SetLogFile(dir.File("run.log"));
    TConvertSessionExecutor executor;
    executor.SetSession(&session);
    executor.SetOutputer(&outputer);
    // Execute still returns true when items fail; AllSucceeded carries the failure.
    EXPECT_TRUE(executor.Execute());
    EXPECT_FALSE(executor.AllSucceeded());
    // 3 rows from "a" plus 2 from "bad"; the failed row and the unconfigured item add nothing.
    EXPECT_EQ(executor.TotalRecords(), 5);
    const std::vector<std::string> lines = LogTexts(dir.File("run.log"));
    // Elapsed lines depend on timing, so the expected list copies them and the prefix checks below
    // test them. The "bad" item's error lines come before its From/To lines.
    const std::vector<std::string> expected = {
        "Start Convert",
        "From Table: MEM",
        "To Table: OUT",
        lines.at(3),  // "3 records    Elapsed: 00:00:00"
        "Convert Failed",
        "ConvertSessionExecutor.Convert ConvertSession.ConfigOne(1) Exception",
        "Table fail not found",
        "Set Value Error, at  Row 2, Col: 1 [NAME], Value: bad\r\ncannot convert 'bad'",
        "On record index 4, Please see the Bad File: " + dir.File("x_bad.csv") + ".",
        "From Table: MEM",
        "To Table: OUT",
        lines.at(11),
        "Total Convert Records: 5",
        "End Convert",
        "Total 4 tables",
        "Converted 4 tables",
        "Succeeded 2 tables",
        "Failed (partly) 2 tables",
        "Failed (partly) tables:",
        "DB: SAMPLE, Table: fail",
        "DB: SAMPLE, Table: bad",
    };
    EXPECT_EQ(lines, expected);
    // rfind at 0 is a prefix test: both items finish in under ten seconds.
    EXPECT_EQ(lines.at(3).rfind("3 records    Elapsed: 00:00:0", 0), 0u);
    EXPECT_EQ(lines.at(11).rfind("2 records    Elapsed: 00:00:0", 0), 0u);
    EXPECT_NE(lines.at(11).find(".  1 rows can not convert."), std::string::npos);
}

TEST(Executor, OneItemRunHasNoPerItemTotals) {
    test::TTempDir dir;
    TMemorySession session({"a"}, dir.File("x_bad.csv"));
    TLogConvertOutputer outputer;
    outputer.SetLogFile(dir.File("run.log"));
    TConvertSessionExecutor executor;
    executor.SetSession(&session);
    executor.SetOutputer(&outputer);
    EXPECT_TRUE(executor.Execute());
    EXPECT_TRUE(executor.AllSucceeded());
    const std::vector<std::string> lines = LogTexts(dir.File("run.log"));
    // With one item, the run log holds Start Convert, the item's From, To and records lines, the
    // grand total and End Convert, with no per-table count block.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], "Total Convert Records: 3");
    EXPECT_EQ(lines[5], "End Convert");
}

// Keeps what the outputer asks of a progress display.
class TRecordingMonitor : public TProgressMonitor {
public:
    void SetCaption(const std::string& text) override { calls.push_back("caption " + text); }
    void SetTotal(int64_t total) override { calls.push_back("total " + std::to_string(total)); }
    // Positions are kept apart from the other calls so each sequence can be compared on its own.
    void SetPosition(int64_t position) override { positions.push_back(position); }
    void FinishAt(int64_t value) override { calls.push_back("finish " + std::to_string(value)); }
    void Reset() override { calls.emplace_back("reset"); }
    void SetNotice(const std::string& text) override { calls.push_back("notice " + text); }
    void SetStatusText(const std::string& text) override { calls.push_back("status " + text); }
    std::vector<std::string> calls;
    std::vector<int64_t> positions;
};

TEST(Executor, LogOutputerDrivesAProgressDisplayPerItemAndKeepsItOutOfTheLog) {
    test::TTempDir dir;
    // Three items, so captions carry "(n of 3)", where n is the item's place in the session.
    TMemorySession session({"a", "fail", "bad"}, dir.File("x_bad.csv"));
    TRecordingMonitor monitor;
    TLogConvertOutputer outputer;
    outputer.SetLogFile(dir.File("run.log"));
    outputer.SetProgressMonitor(&monitor);
    TConvertSessionExecutor executor;
    executor.SetSession(&session);
    executor.SetOutputer(&outputer);
    // "fail" throws before it starts and gets no display calls. "bad" finishes at 2, the rows
    // kept, not the 3 rows read.
    EXPECT_TRUE(executor.Execute());
    // The item that cannot be configured never starts; the numbers are the
    // items' places in the session.
    EXPECT_EQ(monitor.calls, (std::vector<std::string>{"caption a (1 of 3)", "total 3", "total 3", "finish 3",
                                                       "caption bad (3 of 3)", "total 3", "total 3", "finish 2"}));
    // The "bad" item's positions repeat 1 where row 2 fails, so the position follows kept rows.
    EXPECT_EQ(monitor.positions, (std::vector<int64_t>{0, 1, 2, 3, 0, 1, 1, 2}));
    const std::string log = test::ReadWholeFile(dir.File("run.log"));
    // Captions go only to the progress display, never into the log.
    EXPECT_EQ(log.find("(1 of 3)"), std::string::npos) << log;

    // One item: its name alone.
    TMemorySession single({"a"}, dir.File("y_bad.csv"));
    // The same executor and outputer are reused with a new session of one item.
    executor.SetSession(&single);
    monitor.calls.clear();
    EXPECT_TRUE(executor.Execute());
    EXPECT_EQ(monitor.calls.at(0), "caption a");
}

}  // namespace
}  // namespace tessaport
