/*
 * Carries the run's display state from the conversion's thread to the window's widgets. Each
 * setter or AddLine only stores the value under the object's mutex and marks it pending. Flush,
 * called on the window's thread, copies and resets that pending state under the lock, then updates
 * the widgets outside it. TDisplayPoster calls every registered flush on a 50 ms timer between
 * Start and Stop, and once more at each of those two calls, so the first and last states written
 * are shown.
 */
#include "wizard/run/posted_display.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <algorithm>
#include <limits>

#include "workspace/qt_text.h"

namespace tessaport {

namespace {

// A QProgressBar counts in int; longer runs are shown at a coarser scale.
int BarValue(int64_t value, int64_t maximum) {
    constexpr int64_t kLimit = std::numeric_limits<int>::max();
    // Up to the int limit the value only needs clamping to 0..limit; above it both are scaled by
    // value/maximum, so a position of 3e9 out of 6e9 shows as about half of INT_MAX, and the
    // maximum itself maps to INT_MAX.
    if (maximum <= kLimit) return static_cast<int>(std::clamp<int64_t>(value, 0, kLimit));
    return static_cast<int>(static_cast<double>(value) / static_cast<double>(maximum) * static_cast<double>(kLimit));
}

void ShowText(QLabel* label, const std::string& text) {
    if (label == nullptr) return;
    const QString shown = ToQt(text);
    label->setText(shown);
    label->setToolTip(shown);
}

}  // namespace

TPostedProgressControls::TPostedProgressControls(QProgressBar& bar, QLabel& status, QLabel& percent, QLabel& notice)
    : bar_(&bar), status_(&status), percent_(&percent), notice_(&notice) {}

void TPostedProgressControls::SetBarMaximum(int64_t maximum) {
    std::lock_guard lock(mutex_);
    state_.maximum = maximum;
    dirty_ = true;
}

int64_t TPostedProgressControls::BarMaximum() const {
    std::lock_guard lock(mutex_);
    return state_.maximum;
}

void TPostedProgressControls::SetBarPosition(int64_t position) {
    std::lock_guard lock(mutex_);
    state_.position = position;
    dirty_ = true;
}

void TPostedProgressControls::SetStatusLabel(const std::string& text) {
    std::lock_guard lock(mutex_);
    state_.status = text;
    dirty_ = true;
}

std::string TPostedProgressControls::StatusLabel() const {
    std::lock_guard lock(mutex_);
    return state_.status;
}

void TPostedProgressControls::SetPercentLabel(const std::string& text) {
    std::lock_guard lock(mutex_);
    state_.percent = text;
    dirty_ = true;
}

void TPostedProgressControls::SetNoticeLabel(const std::string& text) {
    std::lock_guard lock(mutex_);
    state_.notice = text;
    dirty_ = true;
}

void TPostedProgressControls::Flush() {
    TState state;
    {
        std::lock_guard lock(mutex_);
        // Nothing was written since the last flush, so the widgets are left as they are; copying
        // under the lock and drawing after it keeps the worker's setters from waiting on widget
        // updates.
        if (!dirty_) return;
        state = state_;
        dirty_ = false;
    }
    if (bar_ != nullptr) {
        // A maximum of 0 makes the bar a busy indicator: the total is unknown.
        bar_->setMaximum(BarValue(state.maximum, state.maximum));
        // The position goes through the same scaling as the maximum, so both stay in the same
        // proportion.
        bar_->setValue(BarValue(state.position, state.maximum));
    }
    ShowText(status_, state.status);
    ShowText(percent_, state.percent);
    ShowText(notice_, state.notice);
}

TPostedMessageList::TPostedMessageList(QPlainTextEdit& memo) : memo_(&memo) {}

void TPostedMessageList::Clear() {
    std::lock_guard lock(mutex_);
    cleared_ = true;
    lines_.clear();
}

void TPostedMessageList::AddLine(const std::string& text) {
    std::lock_guard lock(mutex_);
    lines_.push_back(text);
}

void TPostedMessageList::Flush() {
    bool cleared = false;
    std::vector<std::string> lines;
    {
        std::lock_guard lock(mutex_);
        // Swapping with a false local reads and resets the pending clear in one step; a Clear
        // drops the lines queued before it, so the memo is emptied first and then shows only the
        // lines added after it.
        std::swap(cleared, cleared_);
        lines.swap(lines_);
    }
    // The pending lines are taken over even when the memo is gone, so they do not pile up; the
    // QPointer is null once the widget has been destroyed.
    if (memo_ == nullptr) return;
    if (cleared) memo_->clear();
    for (const std::string& line : lines) memo_->appendPlainText(ToQt(line));
}

TDisplayPoster::TDisplayPoster() {
    timer_.setInterval(kIntervalMs);
    timer_.setTimerType(Qt::PreciseTimer);
    // The lambda is bound to this object, so the connection ends when the poster is destroyed.
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { FlushNow(); });
}

void TDisplayPoster::Start() {
    FlushNow();
    timer_.start();
}

void TDisplayPoster::Stop() {
    timer_.stop();
    FlushNow();
}

void TDisplayPoster::FlushNow() {
    // Progress controls first, then message lists, then the other flushes, each in the order they
    // were added.
    for (TPostedProgressControls* controls : controls_) controls->Flush();
    for (TPostedMessageList* messages : messages_) messages->Flush();
    for (const auto& flush : flushes_) flush();
}

}  // namespace tessaport
