/*
 * Draws and erases a one-line terminal progress display. SetCaption restarts the count and both
 * timers for a new item. SetPosition reads the clock only once the position reaches nextCheck_,
 * then re-paces the step so readings come about every kCheckInterval ms. DrawIfDue limits output
 * to one drawing per kRedrawInterval. Clear erases only a line that is shown, and the destructor
 * calls it.
 */
#include "convert/text_progress_monitor.h"

#include <algorithm>
#include <utility>

#include "convert/convert_status.h"

namespace tessaport {

namespace {

constexpr std::string_view kEraseToEnd = "\x1b[K";

// The text cut to at most `columns` characters (UTF-8 aware).
std::string_view CutToColumns(std::string_view text, int columns) {
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Continuation bytes are not counted, so a cut always falls before a lead byte; with 2
        // columns, "aéb" keeps "aé", 3 bytes.
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
        if (count == columns) return text.substr(0, i);
        ++count;
    }
    return text;
}

}  // namespace

TTextProgressMonitor::TTextProgressMonitor(TWriter writer, TClock clock)
    : writer_(std::move(writer)), clock_(clock != nullptr ? clock : TickCount) {
    UnitWord = "rows";
}

TTextProgressMonitor::~TTextProgressMonitor() {
    try {
        Clear();
    } catch (...) {  // NOLINT(bugprone-empty-catch): a destructor must not raise
    }
}

void TTextProgressMonitor::SetCaption(const std::string& text) {
    caption_ = text;
    position_ = 0;
    nextCheck_ = 0;
    checkStep_ = 1;
    lastCheckPosition_ = 0;
    // StartTick restarts too, so the rate and time left measure this item alone.
    lastCheck_ = clock_();
    StartTick = lastCheck_;
}

void TTextProgressMonitor::SetPosition(int64_t position) {
    position_ = position;
    // The fast path: one comparison and no clock reading.
    if (position < nextCheck_) return;
    const double now = clock_();
    // Aim at one clock reading per kCheckInterval at the current pace.
    const double since = now - lastCheck_;
    const int64_t rows = position - lastCheckPosition_;
    if (since > 0 && rows > 0) {
        // For example, 500 rows in 20 ms gives 500 * 10 / 20 = 250 rows until the next reading,
        // clamped to 1..256.
        const auto paced = static_cast<int64_t>(static_cast<double>(rows) * kCheckInterval / since);
        checkStep_ = std::clamp<int64_t>(paced, 1, kMaxCheckStep);
    }
    lastCheck_ = now;
    lastCheckPosition_ = position;
    nextCheck_ = position + checkStep_;
    DrawIfDue(now);
}

void TTextProgressMonitor::FinishAt(int64_t value) {
    position_ = value;
    DrawIfDue(clock_());
}

void TTextProgressMonitor::DrawIfDue(double now) {
    // The first drawing is never held back; everDrawn_ is not reset by Clear or SetCaption.
    if (everDrawn_ && now - lastDraw_ < kRedrawInterval) return;
    const std::string line = Line(now);
    buffer_.assign("\r");
    buffer_.append(width_ > 0 ? CutToColumns(line, width_ - 1) : std::string_view(line));
    buffer_.append(kEraseToEnd);
    writer_(buffer_);
    lastDraw_ = now;
    drawn_ = true;
    everDrawn_ = true;
}

void TTextProgressMonitor::Clear() {
    if (!drawn_) return;
    drawn_ = false;
    buffer_.assign("\r");
    buffer_.append(kEraseToEnd);
    writer_(buffer_);
}

std::string TTextProgressMonitor::Line(double now) const {
    std::string line = caption_;
    if (!line.empty()) line += "  ";
    line += std::to_string(position_);
    if (total_ >= 0) line += " of " + std::to_string(total_);
    line += " " + UnitWord;
    const double elapsed = now - StartTick;
    if (position_ > 0 && elapsed > 0) {
        // Elapsed time is in milliseconds: 3000 rows in 1500 ms make 2000 rows/s.
        const double perSecond = static_cast<double>(position_) * 1000.0 / elapsed;
        line += "  " + std::to_string(static_cast<int64_t>(perSecond + 0.5)) + " " + UnitWord + "/s";
        // Skipped when the total is unknown (-1) or already passed; with 5000 total, the 2000 rows
        // left at 2000/s take 1000 ms.
        if (total_ >= position_) {
            line += "  " + ElapsedTimeText(static_cast<double>(total_ - position_) * 1000.0 / perSecond) + " left";
        }
    }
    return line;
}

}  // namespace tessaport
