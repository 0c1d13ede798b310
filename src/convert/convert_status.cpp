/*
 * Keeps one run's counters, timing and callbacks. Start clears the counts and texts, stamps
 * StartTick and then fires OnStart, so a handler sees a fresh state. Finish stamps EndTick before
 * it fires OnEnd. Ticks are steady-clock milliseconds, so changes to the wall clock do not affect
 * them.
 */
#include "convert/convert_status.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace tessaport {

double TickCount() {
    using namespace std::chrono;
    return static_cast<double>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count()) / 1000.0;
}

std::string ElapsedTimeText(double milliseconds) {
    if (milliseconds < 0) milliseconds = 0;
    const auto whole = static_cast<int64_t>(milliseconds);
    const int64_t hours = whole / 3600000;
    const int64_t minutes = (whole % 3600000) / 60000;
    // Example: 3,659,600 ms gives 1 hour, 0 minutes and a rest of 59,600 ms. That is 59.6 s, which
    // rounds to 60 and carries, giving "01:01:00".
    const double rest = static_cast<double>(whole % 60000) + (milliseconds - static_cast<double>(whole));
    // Halves go to the even second; a rest of 59.5 s or more carries into
    // the minutes instead of showing 60 seconds.
    int64_t seconds = static_cast<int64_t>(std::nearbyint(rest / 1000.0));
    int64_t carriedMinutes = minutes;
    int64_t carriedHours = hours;
    if (seconds >= 60) {
        seconds -= 60;
        if (++carriedMinutes >= 60) {
            carriedMinutes -= 60;
            ++carriedHours;
        }
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", static_cast<long long>(carriedHours),
                  static_cast<long long>(carriedMinutes), static_cast<long long>(seconds));
    return buffer;
}

void TConvertStatus::Start() {
    ProcessedRows = 0;
    ErrorCount = 0;
    StopMessage.clear();
    ErrorText.clear();
    StartTick = TickCount();
    Fire(OnStart);
}

void TConvertStatus::Finish() {
    EndTick = TickCount();
    Fire(OnEnd);
}

double TConvertStatus::Elapsed() const {
    return TickCount() - StartTick;
}

void TConvertStatus::CorrectTotal(bool stopped) {
    // Example: with TotalRows -1, 120 rows processed and no stop or error, TotalRows becomes 120.
    if (!stopped && ErrorCount == 0 && ProcessedRows != TotalRows) TotalRows = ProcessedRows;
}

}  // namespace tessaport
