#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tessaport {

// The status and events of one item run, shared with the outputers.
class TConvertStatus {
public:
    using TEvent = std::function<void()>;

    TEvent OnStart;
    TEvent OnEnd;
    TEvent OnError;
    TEvent OnMessage;
    TEvent OnProgress;
    TEvent OnNotice;

    int64_t TotalRows = -1;
    int64_t ProcessedRows = 0;
    int64_t ErrorCount = 0;
    double StartTick = 0;
    double EndTick = 0;
    std::string StopMessage;
    std::string ErrorText;
    std::string FromText;
    std::string ToText;
    std::string Notice;  // a line for the run's log from the writer
    // The item of the session being converted, set by the session executor:
    // its source name, its number (from 1) and the session's item count.
    std::string ItemName;
    int ItemNumber = 0;
    int ItemCount = 0;

    void Start();
    void Finish();
    // Milliseconds since Start.
    double Elapsed() const;
    // A run that ended without errors and without a stop converted exactly
    // the rows it passed; an unknown or stale count is corrected to that.
    void CorrectTotal(bool stopped);

    static void Fire(const TEvent& event) {
        if (event) event();
    }
};

// Milliseconds of a monotonic clock.
double TickCount();
// "hh:mm:ss" of milliseconds; each part has at least two digits.
std::string ElapsedTimeText(double milliseconds);

}  // namespace tessaport
