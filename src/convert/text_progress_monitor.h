#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "convert/progress_monitor.h"

namespace tessaport {

// A progress display of one line on a text terminal: the caption (the item
// being converted), rows done of the total when it is known, rows per second
// and the time left. Each drawing replaces the line ("\r", the text, erase to
// the end of the line); Clear removes it. The line is drawn at most once per
// kRedrawInterval, and the clock is read only every few positions (as many as
// pass in about kCheckInterval), so a fast row loop pays one comparison per
// row and nothing else.
class TTextProgressMonitor : public TProgressMonitor {
public:
    // Receives every drawing, escape sequences included.
    using TWriter = std::function<void(std::string_view text)>;
    // Milliseconds of a monotonic clock.
    using TClock = double (*)();

    static constexpr double kRedrawInterval = 100;
    static constexpr double kCheckInterval = 10;
    static constexpr int64_t kMaxCheckStep = 256;

    explicit TTextProgressMonitor(TWriter writer, TClock clock = nullptr);
    ~TTextProgressMonitor() override;
    TTextProgressMonitor(const TTextProgressMonitor&) = delete;
    TTextProgressMonitor& operator=(const TTextProgressMonitor&) = delete;

    // The terminal's columns: a longer line is cut to one less, so it never
    // wraps. 0: no limit.
    void SetWidth(int columns) { width_ = columns < 0 ? 0 : columns; }

    // A new item: its position and its start time start again.
    void SetCaption(const std::string& text) override;
    void SetTotal(int64_t total) override { total_ = total; }
    void SetPosition(int64_t position) override;
    void FinishAt(int64_t value) override;
    void Reset() override { Clear(); }
    void SetNotice(const std::string&) override {}
    void SetStatusText(const std::string&) override {}

    // Removes the line when one is shown.
    void Clear();
    // The line as it would be drawn at the given time.
    std::string Line(double now) const;

private:
    void DrawIfDue(double now);

    TWriter writer_;
    TClock clock_;
    std::string caption_;
    int width_ = 0;
    int64_t total_ = -1;
    int64_t position_ = 0;
    int64_t nextCheck_ = 0;
    int64_t checkStep_ = 1;
    int64_t lastCheckPosition_ = 0;
    double lastCheck_ = 0;
    double lastDraw_ = 0;
    bool drawn_ = false;  // since the last Clear: the line is on the screen
    bool everDrawn_ = false;
    std::string buffer_;
};

}  // namespace tessaport
