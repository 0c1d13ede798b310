/*
 * Drives a window's progress bar and its status, percent and notice labels through a
 * TProgressControls the caller attaches; until controls are attached every drawing method returns
 * at once, though SetTotal still records the total. SetTotal fixes the bar's maximum and whether
 * the total is unknown (-1). SetPosition draws only positions on the update step, with a status
 * line that shows counts and elapsed and remaining time. FinishAt draws the last value, and Reset
 * clears the bar and every label.
 */
#include "convert/progress_monitor.h"

#include <algorithm>

#include "convert/convert_status.h"

namespace tessaport {

// Rounds up so a run gets about 100 updates: a total of 250 gives (250 + 99) / 100 = 3. Below 100
// every position updates, and above 10000 the step stays at 100, so 50000 rows draw 500 times.
int64_t ProgressStepFor(int64_t total) {
    if (total < 100) return 1;
    if (total <= 10000) return (total + 99) / 100;
    return 100;
}

void TGUIProgressMonitor::AttachControls(TProgressControls* controls) {
    controls_ = controls;
    UnitWord = "records";
    // Clearing right after attaching wipes whatever the controls showed before.
    Reset();
}

void TGUIProgressMonitor::SetTotal(int64_t total) {
    total_ = total;
    // The maximum of 0 for an unknown total is only a start; SetBar raises it with each position.
    unknownTotal_ = total == -1;
    if (controls_ != nullptr) controls_->SetBarMaximum(unknownTotal_ ? 0 : total);
}

void TGUIProgressMonitor::SetBar(int64_t value) {
    if (controls_ == nullptr) return;
    // With no known total the maximum stays one past the value, so the bar never reads full until
    // FinishAt sets the maximum to the value itself.
    if (unknownTotal_) controls_->SetBarMaximum(value + 1);
    // Keeps the position within 0 and the maximum: with a maximum of 100, a value of 120 draws at
    // 100.
    controls_->SetBarPosition(std::clamp<int64_t>(value, 0, controls_->BarMaximum()));
}

void TGUIProgressMonitor::SetPosition(int64_t position) {
    // UpdateStep is never below 1 (SetUpdateStep clamps it), so the modulo cannot divide by zero;
    // with a step of 3, positions 4 and 5 draw nothing.
    if (position % UpdateStep() != 0 || controls_ == nullptr) return;
    SetBar(position);
    std::string totalText;
    if (total_ > 0) {
        // Integer percent: position 37 of 200 gives 3700 / 200 = 18 %.
        controls_->SetPercentLabel(std::to_string(position * 100 / total_) + " %");
        totalText = std::to_string(total_);
    } else {
        totalText = "> " + std::to_string(position);
    }
    const double elapsed = TickCount() - StartTick;
    // Scales elapsed time by total over position and subtracts the time already spent: 10 ticks at
    // position 250 of 1000 give 10 * 1000 / 250 - 10 = 30. It is 0 at position 0 or with no known
    // total.
    const double remaining = (position == 0 || total_ <= 0)
                                 ? 0
                                 : elapsed * static_cast<double>(total_) / static_cast<double>(position) - elapsed;
    // "1 table", not "1 tables": the unit word is plural.
    const auto counted = [this](int64_t count, const std::string& text) {
        // Drops the trailing 's' only for a count of exactly 1 and a unit word longer than one
        // letter: "records" becomes "record".
        const bool one = count == 1 && UnitWord.size() > 1 && UnitWord.back() == 's';
        return text + " " + (one ? UnitWord.substr(0, UnitWord.size() - 1) : UnitWord);
    };
    // An unknown total is passed as count 0, so its "> n" text keeps the plural word.
    controls_->SetStatusLabel(counted(position, std::to_string(position)) + " / " +
                              counted(total_ > 0 ? total_ : 0, totalText) +
                              "    Elapsed: " + ElapsedTimeText(elapsed) + "    Remaining: " +
                              ElapsedTimeText(remaining));
}

void TGUIProgressMonitor::FinishAt(int64_t value) {
    if (controls_ == nullptr) return;
    SetBar(value);
    // SetBar has just left the maximum at value + 1; lowering it to value shows the bar full.
    if (unknownTotal_) controls_->SetBarMaximum(value);
    if (total_ > 0) controls_->SetPercentLabel(std::to_string(value * 100 / total_) + " %");
}

void TGUIProgressMonitor::Reset() {
    if (controls_ == nullptr) return;
    controls_->SetBarPosition(0);
    controls_->SetStatusLabel("");
    controls_->SetPercentLabel("");
    controls_->SetNoticeLabel("");
}

void TGUIProgressMonitor::SetNotice(const std::string& text) {
    if (controls_ != nullptr) controls_->SetNoticeLabel(text);
}

void TGUIProgressMonitor::SetStatusText(const std::string& text) {
    if (controls_ != nullptr) controls_->SetStatusLabel(text);
}

void TGUIProgressMonitor::AppendStatus(const std::string& text) {
    // Reads the label's current text back and adds the new text after four spaces.
    if (controls_ != nullptr) controls_->SetStatusLabel(controls_->StatusLabel() + "    " + text);
}

}  // namespace tessaport
