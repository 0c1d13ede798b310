/*
 * Turns the converter's status events into log lines, message-list lines and progress displays,
 * and shows the items of a multi-item run. TConvertOutputer::AttachStatus points the status's
 * callbacks at the Write methods, so each TConvertStatus::Fire in the converter lands in the
 * outputer bound to that status. Text goes through OutputText, where a subclass adds its own sink
 * before the log file. The batch outputers keep the current item: the grid one finds that item's
 * row by name and fills its cells, and the progress one counts the items that did not fail.
 */
#include "convert/outputers.h"

#include "log/log.h"
#include "convert/convert_status.h"
#include "platform/strings.h"

#include <algorithm>

namespace tessaport {

// With no log file set this writes nothing, so subclasses call it after feeding their own sink.
void TOutputer::OutputText(const std::string& text) {
    if (!logFile_.empty()) AppendLineToFile(logFile_, text);
}

// Each handler captures this, so the outputer has to outlive the status's use of them; any
// handlers set on these events before are replaced.
void TConvertOutputer::AttachStatus() {
    status_->OnError = [this] { WriteError(); };
    status_->OnMessage = [this] { WriteStopMessage(); };
    status_->OnStart = [this] { WriteStart(); };
    status_->OnEnd = [this] { WriteEnd(); };
    status_->OnProgress = [this] { WriteProgress(); };
    status_->OnNotice = [this] { OutputText(status_->Notice); };
}

// The update step is derived from the item's TotalRows, so a short item and a long one are
// refreshed at different row intervals.
void TConvertOutputer::StartMonitor(TProgressMonitor& monitor) const {
    monitor.StartTick = TickCount();
    monitor.SetCaption(ItemCaption());
    monitor.SetTotal(status_->TotalRows);
    monitor.SetUpdateStep(ProgressStepFor(status_->TotalRows));
    monitor.SetPosition(0);
}

void TConvertOutputer::FinishMonitor(TProgressMonitor& monitor) const {
    monitor.SetTotal(status_->TotalRows);
    monitor.FinishAt(status_->ProcessedRows);
}

// ItemName "orders", ItemNumber 2, ItemCount 3 gives "orders (2 of 3)"; an ItemCount of 0 or 1
// gives "orders" alone.
std::string TConvertOutputer::ItemCaption() const {
    if (status_->ItemCount <= 1) return status_->ItemName;
    return status_->ItemName + " (" + std::to_string(status_->ItemNumber) + " of " +
           std::to_string(status_->ItemCount) + ")";
}

// ---- TLogConvertOutputer

void TLogConvertOutputer::WriteStart() {
    if (monitor_ != nullptr) StartMonitor(*monitor_);
}

void TLogConvertOutputer::WriteProgress() {
    if (monitor_ != nullptr) monitor_->SetPosition(Status().ProcessedRows);
}

void TLogConvertOutputer::WriteError() {
    OutputText(Status().ErrorText);
}

void TLogConvertOutputer::WriteStopMessage() {
    OutputText(Status().StopMessage);
}

void TLogConvertOutputer::WriteEnd() {
    const TConvertStatus& status = Status();
    if (monitor_ != nullptr) FinishMonitor(*monitor_);
    // Source and target lines are written only as a pair, when both texts are set.
    if (!status.FromText.empty() && !status.ToText.empty()) {
        OutputText(status.FromText);
        OutputText(status.ToText);
    }
    // 120 processed rows and 3 errors give "120 records    Elapsed: ….  3 rows can not convert."
    std::string text =
        std::to_string(status.ProcessedRows) + " records" + "    Elapsed: " + ElapsedTimeText(status.Elapsed());
    if (status.ErrorCount > 0) text += ".  " + std::to_string(status.ErrorCount) + " rows can not convert.";
    OutputText(text);
}

// ---- TProgressConvertOutputer

TProgressConvertOutputer::TProgressConvertOutputer() : monitor_(std::make_unique<TGUIProgressMonitor>()) {}

void TProgressConvertOutputer::Bind(TProgressControls* controls, TMessageList* messages) {
    monitor_->AttachControls(controls);
    messages_ = messages;
}

void TProgressConvertOutputer::ClearOutput() {
    if (messages_ != nullptr) messages_->Clear();
    monitor_->Reset();
}

void TProgressConvertOutputer::OutputText(const std::string& text) {
    if (messages_ != nullptr) messages_->AddLine(text);
    TConvertOutputer::OutputText(text);
}

// Only the first error of an item is kept, and only its last line, trimmed. "Write Data Error, at:
// …\r\nCol: 0 …\r\nduplicate key" keeps "duplicate key"; a text with no '\n' is kept whole.
void TProgressConvertOutputer::WriteError() {
    // An error text ends with the database's own message.
    if (firstError_.empty()) {
        const std::string& text = Status().ErrorText;
        const size_t lineEnd = text.find_last_of('\n');
        firstError_ = Trim(lineEnd == std::string::npos ? text : text.substr(lineEnd + 1));
    }
    OutputText(Status().ErrorText);
}

void TProgressConvertOutputer::WriteStart() {
    // Clearing here lets the next item record its own first error.
    firstError_.clear();
    StartMonitor(*monitor_);
}

void TProgressConvertOutputer::WriteProgress() {
    monitor_->SetPosition(Status().ProcessedRows);
}

void TProgressConvertOutputer::WriteEnd() {
    const TConvertStatus& status = Status();
    FinishMonitor(*monitor_);
    std::string text =
        std::to_string(status.ProcessedRows) + " records" + ",    Elapsed: " + ElapsedTimeText(status.Elapsed());
    if (!status.FromText.empty() && !status.ToText.empty()) text += ".    " + status.FromText + ",    " + status.ToText;
    text += ".    ";
    if (status.ErrorCount > 0) text += std::to_string(status.ErrorCount) + " rows can not convert.";
    monitor_->SetStatusText(text);
    OutputText(text);
    std::string notice;
    // The notice has an error part only when ErrorText is set; it falls back to the log hint when
    // the kept first error trimmed to nothing. The stop message follows, and an empty notice
    // leaves the display as it was.
    if (!status.ErrorText.empty())
        notice = firstError_.empty() ? "Error, please see log.    "
                                     : "First error: " + firstError_ + "  (all errors are in the log)    ";
    notice += status.StopMessage;
    if (!notice.empty()) monitor_->SetNotice(notice);
}

// ---- TGridBatchOutputer

TGridBatchOutputer::TGridBatchOutputer(TBatchGrid* grid, int nameColumn, int statusColumn, int rowsColumn,
                                       int destColumn)
    : grid_(grid), nameColumn_(nameColumn), statusColumn_(statusColumn), rowsColumn_(rowsColumn),
      destColumn_(destColumn) {}

// An exact name match is looked for first, then a second pass uses SameText. If neither pass
// matches, currentRow_ keeps the previous item's row, and the Set calls write to that row.
void TGridBatchOutputer::ItemStarted(const std::string& name) {
    currentName_ = name;
    for (int row = 0; row < grid_->RowCount(); ++row) {
        if (grid_->Cell(nameColumn_, row) == name) {
            currentRow_ = row;
            return;
        }
    }
    for (int row = 0; row < grid_->RowCount(); ++row) {
        if (SameText(grid_->Cell(nameColumn_, row), name)) {
            currentRow_ = row;
            return;
        }
    }
}

void TGridBatchOutputer::SetItemStatus(const std::string& word) {
    grid_->SetCell(statusColumn_, currentRow_, word);
}

void TGridBatchOutputer::SetItemRows(int64_t rows) {
    grid_->SetCell(rowsColumn_, currentRow_, std::to_string(rows));
}

void TGridBatchOutputer::SetItemDest(const std::string& name) {
    // A destColumn_ of -1 turns the destination column off.
    if (destColumn_ == -1) return;
    // In a list column the name is added as a choice first, so the cell's new value is one of its
    // own choices.
    if (grid_->ColumnKind(destColumn_) == TBatchGrid::TColumnKind::List) {
        const auto choices = grid_->Choices(destColumn_, currentRow_);
        if (std::find(choices.begin(), choices.end(), name) == choices.end())
            grid_->AddChoice(destColumn_, currentRow_, name);
    }
    grid_->SetCell(destColumn_, currentRow_, name);
}

// Only the status and rows cells are cleared; the names and destinations stay for the next run.
void TGridBatchOutputer::ResetItems() {
    for (int row = 0; row < grid_->RowCount(); ++row) {
        grid_->SetCell(statusColumn_, row, "");
        grid_->SetCell(rowsColumn_, row, "");
    }
}

uint32_t TGridBatchOutputer::StatusColour(const std::string& word) {
    if (word == "Failed") return 0xFF0000;
    if (word == "Partly") return 0x800080;
    if (word == "Success") return 0x008000;
    // Any other word, the empty one included, gets this colour.
    return 0x808000;
}

// ---- TProgressBatchOutputer

TProgressBatchOutputer::TProgressBatchOutputer() : monitor_(std::make_unique<TGUIProgressMonitor>()) {}

void TProgressBatchOutputer::Bind(TProgressControls* controls, const std::string& unitWord) {
    monitor_->AttachControls(controls);
    monitor_->UnitWord = unitWord;
    // A step of 1 moves the display at each finished item.
    monitor_->SetUpdateStep(1);
}

void TProgressBatchOutputer::ResetItems() {
    monitor_->Reset();
    monitor_->StartTick = TickCount();
    itemName_.clear();
    destName_.clear();
    itemsDone_ = 0;
    rows_ = 0;
}

void TProgressBatchOutputer::SetItemCount(int count) {
    monitor_->SetTotal(count);
    itemCount_ = count;
}

void TProgressBatchOutputer::ItemStarted(const std::string& name) {
    itemName_ = name;
    destName_.clear();
    rows_ = 0;
}

void TProgressBatchOutputer::SetItemStatus(const std::string& word) {
    // Every status but "Failed" counts as done, "Partly" included.
    if (word != "Failed") ++itemsDone_;
    Refresh();
}

void TProgressBatchOutputer::SetItemRows(int64_t rows) {
    rows_ = rows;
    Refresh();
}

void TProgressBatchOutputer::SetItemDest(const std::string& name) {
    destName_ = name;
    Refresh();
}

void TProgressBatchOutputer::ItemsDone(int64_t totalRecords) {
    monitor_->AppendStatus("Total Records: " + std::to_string(totalRecords));
}

void TProgressBatchOutputer::Refresh() {
    // ItemStarted clears the destination, so the position waits until SetItemDest has named one
    // for the new item.
    if (!itemName_.empty() && !destName_.empty()) monitor_->SetPosition(itemsDone_);
}

}  // namespace tessaport
