// The item converter and the session executor over in-memory sources and
// destinations: the row loop, the error limit, bad-row files, the run log.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app/log.h"
#include "convert/bad_file_creator.h"
#include "convert/convert_item.h"
#include "convert/convert_status.h"
#include "convert/data_reader.h"
#include "convert/data_writer.h"
#include "convert/grid_data_converter.h"
#include "convert/outputers.h"
#include "convert/session_executor.h"
#include "platform/error.h"
#include "support/temp_dir.h"

namespace tessaport {
namespace {

// Rows of texts; std::nullopt is NULL.
using TRows = std::vector<std::vector<std::optional<std::string>>>;

class TMemoryReader : public TDataReader {
public:
    TMemoryReader(std::vector<std::string> names, TRows rows, std::string badFile)
        : names_(std::move(names)), rows_(std::move(rows)), badFile_(std::move(badFile)) {}
    void Open() override {
        recordIndex_ = 1;
        ++opens;
    }
    void Close() override {}
    void GotoIndex(int64_t index) override {
        while (recordIndex_ < index && HasNext()) Next();
    }
    bool HasNext() override { return recordIndex_ >= 1 && static_cast<size_t>(recordIndex_) <= rows_.size(); }
    void Next() override { ++recordIndex_; }
    std::string FieldName(int index) override { return names_.at(static_cast<size_t>(index)); }
    std::string_view Value(int index) override {
        const auto& value = Current().at(static_cast<size_t>(index));
        return value ? std::string_view(*value) : std::string_view();
    }
    bool IsNull(int index) override { return !Current().at(static_cast<size_t>(index)).has_value(); }
    TFieldType FieldKind(int) override { return TFieldType::ftString; }
    int64_t TotalRows() override { return total_ ? *total_ : static_cast<int64_t>(rows_.size()); }
    int ColumnCount() override { return static_cast<int>(names_.size()); }
    std::string SourceDescription() override { return "From Table: MEM"; }
    std::string BadFileName() override { return badFile_; }
    void SetTotal(int64_t total) { total_ = total; }
    int opens = 0;

private:
    const std::vector<std::optional<std::string>>& Current() const {
        return rows_.at(static_cast<size_t>(recordIndex_ - 1));
    }
    std::vector<std::string> names_;
    TRows rows_;
    std::string badFile_;
    std::optional<int64_t> total_;
};

// Keeps written rows; "bad" values fail SetValue, "nowrite" fails Write.
class TMemoryWriter : public TDataWriter {
public:
    explicit TMemoryWriter(std::vector<std::string> names) : names_(std::move(names)) {}
    std::vector<std::string> FieldNames() override { return names_; }
    void BeforeWork() override { ++beforeWork; }
    void AfterWork() override {
        ++afterWork;
        if (failAfterWork) throw TError("commit failed");
    }
    void StartRow() override { row_.clear(); }
    void SetValue(int, std::string_view value, bool isNull) override {
        if (value == "bad") throw TError("cannot convert 'bad'");
        row_.push_back(isNull ? "<null>" : std::string(value));
    }
    void Write() override {
        for (const std::string& value : row_)
            if (value == "nowrite") throw TError("constraint failed");
        written.push_back(row_);
    }
    std::string Description() override { return "To Table: OUT"; }
    std::vector<std::vector<std::string>> written;
    int beforeWork = 0;
    int afterWork = 0;
    bool failAfterWork = false;

private:
    std::vector<std::string> names_;
    std::vector<std::string> row_;
};

class TMemorySource : public TConvertItemSource {
public:
    explicit TMemorySource(TMemoryReader& reader) : reader_(reader) {}
    void PrepareConvert() override {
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

class TMemoryDestination : public TConvertItemDestination {
public:
    explicit TMemoryDestination(TMemoryWriter& writer) : writer_(writer) {}
    void PrepareConvert() override {}
    TDataWriter& ConvertDataWriter() override { return writer_; }
    std::string ConvertDescription() override { return "destination"; }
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
        reader = std::make_unique<TMemoryReader>(std::vector<std::string>{"ID", "NAME"}, std::move(rows), badFile());
        writer = std::make_unique<TMemoryWriter>(std::vector<std::string>{"ID", "NAME"});
        source = std::make_unique<TMemorySource>(*reader);
        destination = std::make_unique<TMemoryDestination>(*writer);
        item.SetSource(source.get());
        item.SetDestination(destination.get());
        item.SetLimits(limits);
        converter.SetConvertItem(&item);
        converter.Status().OnError = [this] { errors.push_back(converter.Status().ErrorText); };
        try {
            converter.Execute();
        } catch (const TError& error) {
            failure = error.what();
        }
        return converter.Status();
    }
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
    std::filesystem::create_directories(dir.File("bad"));
    TConvertStatus& status = Run(NumberedRows(6, {{2, "bad"}, {4, "nowrite"}, {5, ""}}));
    EXPECT_EQ(failure, "");
    EXPECT_EQ(writer->written.size(), 4u);
    EXPECT_EQ(writer->written[2], (std::vector<std::string>{"5", ""}));
    EXPECT_EQ(status.ErrorCount, 2);
    EXPECT_EQ(status.ProcessedRows, 4);
    EXPECT_EQ(status.TotalRows, 6);
    ASSERT_EQ(errors.size(), 3u);  // two rows and the bad-file notice
    EXPECT_EQ(errors[0], "Set Value Error, at  Row 2, Col: 1 [NAME], Value: bad\r\ncannot convert 'bad'");
    EXPECT_EQ(errors[1],
              "Write Data Error, at:  Row 4\r\nCol: 0  Value: 4  Length: 1\r\nCol: 1  Value: nowrite  Length: 7\r\n"
              "\r\nconstraint failed");
    EXPECT_EQ(errors[2], "On record index 7, Please see the Bad File: " + badFile() + ".");
    EXPECT_EQ(test::ReadWholeFile(badFile()), "\xEF\xBB\xBF\"2\",\"bad\"\r\n\"4\",\"nowrite\"\r\n");
}

TEST_F(Converter, ErrorLimitStopsBeforeTheRowAfterTheLimitIsExceeded) {
    std::map<int, std::string> bad;
    for (int i = 1; i <= 10; ++i) bad[i] = "bad";
    TConvertItemLimits limits;
    limits.errorsToAllow = 3;
    TConvertStatus& status = Run(NumberedRows(10, bad), limits);
    EXPECT_EQ(status.ErrorCount, 4);
    EXPECT_EQ(status.StopMessage, "Maxinum error count (3) exceeded. ");

    limits.errorsToAllow = 0;
    EXPECT_EQ(Run(NumberedRows(10, bad), limits).ErrorCount, 10);
}

TEST_F(Converter, ItemWithoutFailedRowsRemovesAnOldBadFile) {
    std::filesystem::create_directories(dir.File("bad"));
    test::WriteWholeFile(badFile(), "old");
    Run(NumberedRows(3));
    EXPECT_FALSE(std::filesystem::exists(badFile()));
    EXPECT_EQ(writer->written.size(), 3u);
}

TEST_F(Converter, RowSelectionSkipsAndLimitsAndChecksTheSkipAgainstTheTotal) {
    TConvertItemLimits limits;
    limits.loadRowsType = "Part";
    limits.skipRows = 10;
    limits.loadRows = 5;
    Run(NumberedRows(100), limits);
    ASSERT_EQ(writer->written.size(), 5u);
    EXPECT_EQ(writer->written.front()[0], "11");
    EXPECT_EQ(writer->written.back()[0], "15");

    Run(NumberedRows(10), limits);
    EXPECT_EQ(failure, "Error: Skip rows (10) >= Total rows (10)");
    EXPECT_TRUE(writer->written.empty());
}

TEST_F(Converter, UnknownTotalIsCorrectedToTheRowsConverted) {
    reader = nullptr;
    TRows rows = NumberedRows(4);
    reader = std::make_unique<TMemoryReader>(std::vector<std::string>{"ID", "NAME"}, rows, badFile());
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
    writer->failAfterWork = true;
    source = std::make_unique<TMemorySource>(*reader);
    destination = std::make_unique<TMemoryDestination>(*writer);
    item.SetSource(source.get());
    item.SetDestination(destination.get());
    converter.SetConvertItem(&item);
    EXPECT_THROW(converter.Execute(), TError);
}

TEST(ElapsedTime, FormatsHoursMinutesAndRoundedSeconds) {
    EXPECT_EQ(ElapsedTimeText(3725000), "01:02:05");
    EXPECT_EQ(ElapsedTimeText(0), "00:00:00");
    EXPECT_EQ(ElapsedTimeText(59600), "00:01:00");
    EXPECT_EQ(ElapsedTimeText(2500), "00:00:02");
    EXPECT_EQ(ElapsedTimeText(90000000), "25:00:00");
}

TEST(ProgressStep, GrowsWithTheTotal) {
    for (const auto& [total, step] : std::vector<std::pair<int64_t, int64_t>>{
             {99, 1}, {150, 2}, {10000, 100}, {20000, 100}, {-1, 1}})
        EXPECT_EQ(ProgressStepFor(total), step) << total;
}

// A session of named items over in-memory tables; item "fail" cannot be
// configured, item "stop" asks the executor to stop after its first row.
class TMemorySession : public TExecutableSession {
public:
    TMemorySession(std::vector<std::string> items, std::string badFile) : items_(std::move(items)), bad_(badFile) {}
    int GetItemCount() override { return static_cast<int>(items_.size()); }
    void ConfigOne(int index) override {
        current_ = index;
        if (items_[static_cast<size_t>(index)] == "fail") throw TError("Table fail not found");
        reader_ = std::make_unique<TMemoryReader>(std::vector<std::string>{"ID", "NAME"},
                                                  NumberedRows(3, {{2, items_[static_cast<size_t>(index)]}}), bad_);
        writer_ = std::make_unique<TMemoryWriter>(std::vector<std::string>{"ID", "NAME"});
        source_ = std::make_unique<TMemorySource>(*reader_);
        destination_ = std::make_unique<TMemoryDestination>(*writer_);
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

std::vector<std::string> LogTexts(const std::string& file) {
    std::vector<std::string> lines;
    const std::string text = test::ReadWholeFile(file);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n[", pos);
        if (end == std::string::npos) end = text.size() - 2;
        const std::string line = text.substr(pos, end - pos);
        lines.push_back(line.substr(line.find("] ") + 2));
        pos = end + 2;
    }
    return lines;
}

TEST(Executor, LogsItemsFailuresAndTotals) {
    test::TTempDir dir;
    TMemorySession session({"a", "fail", "bad", "struct"}, dir.File("x_bad.csv"));
    TLogConvertOutputer outputer;
    outputer.SetLogFile(dir.File("run.log"));
    TConvertSessionExecutor executor;
    executor.SetSession(&session);
    executor.SetOutputer(&outputer);
    EXPECT_TRUE(executor.Execute());
    EXPECT_FALSE(executor.AllSucceeded());
    EXPECT_EQ(executor.TotalRecords(), 5);
    const std::vector<std::string> lines = LogTexts(dir.File("run.log"));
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
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], "Total Convert Records: 3");
    EXPECT_EQ(lines[5], "End Convert");
}

// Keeps what the outputer asks of a progress display.
class TRecordingMonitor : public TProgressMonitor {
public:
    void SetCaption(const std::string& text) override { calls.push_back("caption " + text); }
    void SetTotal(int64_t total) override { calls.push_back("total " + std::to_string(total)); }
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
    TMemorySession session({"a", "fail", "bad"}, dir.File("x_bad.csv"));
    TRecordingMonitor monitor;
    TLogConvertOutputer outputer;
    outputer.SetLogFile(dir.File("run.log"));
    outputer.SetProgressMonitor(&monitor);
    TConvertSessionExecutor executor;
    executor.SetSession(&session);
    executor.SetOutputer(&outputer);
    EXPECT_TRUE(executor.Execute());
    // The item that cannot be configured never starts; the numbers are the
    // items' places in the session.
    EXPECT_EQ(monitor.calls, (std::vector<std::string>{"caption a (1 of 3)", "total 3", "total 3", "finish 3",
                                                       "caption bad (3 of 3)", "total 3", "total 3", "finish 2"}));
    EXPECT_EQ(monitor.positions, (std::vector<int64_t>{0, 1, 2, 3, 0, 1, 1, 2}));
    const std::string log = test::ReadWholeFile(dir.File("run.log"));
    EXPECT_EQ(log.find("(1 of 3)"), std::string::npos) << log;

    // One item: its name alone.
    TMemorySession single({"a"}, dir.File("y_bad.csv"));
    executor.SetSession(&single);
    monitor.calls.clear();
    EXPECT_TRUE(executor.Execute());
    EXPECT_EQ(monitor.calls.at(0), "caption a");
}

}  // namespace
}  // namespace tessaport
