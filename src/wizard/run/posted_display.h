#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "convert/outputers.h"
#include "convert/progress_monitor.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace tessaport {

// The run's displays are written by the conversion on its worker thread and
// shown by the window's thread. Writers only record the latest state under a
// lock; the window takes it over when a TDisplayPoster flushes, so however
// often the row loop reports, the widgets change at most once a tick and the
// last state written is what stays on screen.

// A progress bar with its status, percent and notice labels.
class TPostedProgressControls : public TProgressControls {
public:
    TPostedProgressControls(QProgressBar& bar, QLabel& status, QLabel& percent, QLabel& notice);

    void SetBarMaximum(int64_t maximum) override;
    int64_t BarMaximum() const override;
    void SetBarPosition(int64_t position) override;
    void SetStatusLabel(const std::string& text) override;
    std::string StatusLabel() const override;
    void SetPercentLabel(const std::string& text) override;
    void SetNoticeLabel(const std::string& text) override;

    // Window thread: shows what was written since the last flush.
    void Flush();

private:
    struct TState {
        int64_t maximum = 100;
        int64_t position = 0;
        std::string status;
        std::string percent;
        std::string notice;
    };

    mutable std::mutex mutex_;
    TState state_;
    bool dirty_ = false;
    QPointer<QProgressBar> bar_;
    QPointer<QLabel> status_;
    QPointer<QLabel> percent_;
    QPointer<QLabel> notice_;
};

// The run page's output memo.
class TPostedMessageList : public TMessageList {
public:
    explicit TPostedMessageList(QPlainTextEdit& memo);

    void Clear() override;
    void AddLine(const std::string& text) override;

    // Window thread: applies the clearing and the lines written since the
    // last flush, in order.
    void Flush();

private:
    std::mutex mutex_;
    bool cleared_ = false;
    std::vector<std::string> lines_;
    QPointer<QPlainTextEdit> memo_;
};

// Flushes the displays of a run on a fixed tick while the run goes on.
class TDisplayPoster : public QObject {
public:
    // Never more often than this.
    static constexpr int kIntervalMs = 50;

    TDisplayPoster();
    void Add(TPostedProgressControls& controls) { controls_.push_back(&controls); }
    void Add(TPostedMessageList& messages) { messages_.push_back(&messages); }
    // Any other display, by its flush.
    void Add(std::function<void()> flush) { flushes_.push_back(std::move(flush)); }
    void Start();
    // Stops the tick and shows the last state.
    void Stop();
    void FlushNow();

private:
    QTimer timer_;
    std::vector<TPostedProgressControls*> controls_;
    std::vector<TPostedMessageList*> messages_;
    std::vector<std::function<void()>> flushes_;
};

}  // namespace tessaport
