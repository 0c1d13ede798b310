#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "convert/progress_monitor.h"

namespace tessaport {

class TConvertStatus;

// A text sink with an optional log file.
class TOutputer {
public:
    virtual ~TOutputer() = default;
    virtual void AttachStatus() = 0;
    virtual void ClearOutput() {}
    // Appends a time-stamped line to the log file when one is set.
    virtual void OutputText(const std::string& text);
    void SetLogFile(const std::string& fileName) { logFile_ = fileName; }
    const std::string& LogFile() const { return logFile_; }

private:
    std::string logFile_;
};

// An outputer bound to the status of the item converter.
class TConvertOutputer : public TOutputer {
public:
    void SetConvertStatus(TConvertStatus* status) { status_ = status; }
    void AttachStatus() override;
    virtual void WriteError() = 0;
    virtual void WriteStopMessage() = 0;
    virtual void WriteStart() = 0;
    virtual void WriteEnd() = 0;
    virtual void WriteProgress() = 0;

protected:
    TConvertStatus& Status() const { return *status_; }
    // A progress display follows the item: its caption, total and start at
    // WriteStart, its position at WriteProgress, its end at WriteEnd.
    void StartMonitor(TProgressMonitor& monitor) const;
    void FinishMonitor(TProgressMonitor& monitor) const;
    // The item's name, with "n of m" in a session of more than one item.
    std::string ItemCaption() const;

private:
    TConvertStatus* status_ = nullptr;
};

// Writes the run to the log file (command-line runs), and drives a progress
// display when it is given one (a terminal's progress line); the display
// never writes to the log.
class TLogConvertOutputer : public TConvertOutputer {
public:
    // Not owned; null: no display.
    void SetProgressMonitor(TProgressMonitor* monitor) { monitor_ = monitor; }
    void WriteError() override;
    void WriteStopMessage() override;
    void WriteStart() override;
    void WriteEnd() override;
    void WriteProgress() override;

private:
    TProgressMonitor* monitor_ = nullptr;
};

// The message list of the run page.
class TMessageList {
public:
    virtual ~TMessageList() = default;
    virtual void Clear() = 0;
    virtual void AddLine(const std::string& text) = 0;
};

// Drives a progress display and the run page's message list.
class TProgressConvertOutputer : public TConvertOutputer {
public:
    TProgressConvertOutputer();
    void Bind(TProgressControls* controls, TMessageList* messages);
    TGUIProgressMonitor& Monitor() { return *monitor_; }

    void ClearOutput() override;
    void OutputText(const std::string& text) override;
    void WriteError() override;
    void WriteStopMessage() override {}
    void WriteStart() override;
    void WriteEnd() override;
    void WriteProgress() override;

private:
    std::unique_ptr<TGUIProgressMonitor> monitor_;
    TMessageList* messages_ = nullptr;
    // The database's message of the item's first failing row, for the notice.
    std::string firstError_;
};

// The per-item display of a multi-item run.
class TBatchOutputer {
public:
    virtual ~TBatchOutputer() = default;
    virtual void ItemStarted(const std::string& name) = 0;
    virtual void SetItemStatus(const std::string& word) = 0;
    virtual void SetItemRows(int64_t rows) = 0;
    virtual void SetItemDest(const std::string& name) = 0;
    virtual void ResetItems() = 0;
    virtual void SetItemCount(int count) = 0;
    virtual void ItemsDone(int64_t totalRecords) = 0;
};

// The grid of the run page: rows of items with named cells.
class TBatchGrid {
public:
    enum class TColumnKind { Text, List, Button };
    virtual ~TBatchGrid() = default;
    virtual int RowCount() const = 0;
    virtual std::string Cell(int column, int row) const = 0;
    virtual void SetCell(int column, int row, const std::string& text) = 0;
    virtual TColumnKind ColumnKind(int column) const = 0;
    // List columns: the cell's choices.
    virtual std::vector<std::string> Choices(int column, int row) const = 0;
    virtual void AddChoice(int column, int row, const std::string& choice) = 0;
};

// Per-item rows of a grid: status, rows and destination of each item.
class TGridBatchOutputer : public TBatchOutputer {
public:
    TGridBatchOutputer(TBatchGrid* grid, int nameColumn, int statusColumn, int rowsColumn, int destColumn);
    void ItemStarted(const std::string& name) override;
    void SetItemStatus(const std::string& word) override;
    void SetItemRows(int64_t rows) override;
    void SetItemDest(const std::string& name) override;
    void ResetItems() override;
    void SetItemCount(int) override {}
    void ItemsDone(int64_t) override {}
    int CurrentRow() const { return currentRow_; }

    // The colour (0xRRGGBB) of a status cell's text.
    static uint32_t StatusColour(const std::string& word);

private:
    TBatchGrid* grid_;
    int nameColumn_;
    int statusColumn_;
    int rowsColumn_;
    int destColumn_;
    std::string currentName_;
    int currentRow_ = 0;
};

// A second progress display over the items of a run.
class TProgressBatchOutputer : public TBatchOutputer {
public:
    TProgressBatchOutputer();
    void Bind(TProgressControls* controls, const std::string& unitWord);
    void ItemStarted(const std::string& name) override;
    void SetItemStatus(const std::string& word) override;
    void SetItemRows(int64_t rows) override;
    void SetItemDest(const std::string& name) override;
    void ResetItems() override;
    void SetItemCount(int count) override;
    void ItemsDone(int64_t totalRecords) override;
    TGUIProgressMonitor& Monitor() { return *monitor_; }

private:
    void Refresh();

    std::string itemName_;
    std::string destName_;
    int64_t itemsDone_ = 0;
    int64_t rows_ = 0;
    int itemCount_ = 0;
    std::unique_ptr<TGUIProgressMonitor> monitor_;
};

}  // namespace tessaport
