// The progress line of a terminal, on a clock the test moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/text_progress_monitor.h"

namespace tessaport {
namespace {

// Fake clock in milliseconds, moved by the tests: adding 1000 is one second, as the 250 rows/s
// below shows.
double gNow = 0;
// Counts every clock read, so a test can check how seldom the monitor asks the time.
int gClockReads = 0;

// The clock handed to each monitor: it returns gNow and counts the call in gClockReads.
double TestClock() {
    ++gClockReads;
    return gNow;
}

// Each test starts at time 1000 with no clock reads counted, and every monitor it makes appends
// each drawn line to drawings.
class TextProgress : public testing::Test {
protected:
    TextProgress() {
        gNow = 1000;
        gClockReads = 0;
    }
    std::unique_ptr<TTextProgressMonitor> NewMonitor() {
        return std::make_unique<TTextProgressMonitor>([this](std::string_view text) { drawings.emplace_back(text); },
                                                      TestClock);
    }
    std::vector<std::string> drawings;
};

TEST_F(TextProgress, ShowsRowsRateAndTimeLeftAndReplacesItsLine) {
    auto monitor = NewMonitor();
    monitor->SetCaption("ORDERS (2 of 4)");
    monitor->SetTotal(1000);
    monitor->SetPosition(0);
    ASSERT_EQ(drawings.size(), 1u);
    // Every line starts with a carriage return and ends with the erase-to-end-of-line escape, so
    // each drawing overwrites the previous one on the same terminal line; at position 0 there is
    // no rate yet.
    EXPECT_EQ(drawings[0], "\rORDERS (2 of 4)  0 of 1000 rows\x1b[K");

    // One second later, 250 rows give 250 rows/s; the remaining 750 rows at that rate take 3
    // seconds, shown as 00:00:03.
    gNow += 1000;
    monitor->SetPosition(250);
    ASSERT_EQ(drawings.size(), 2u);
    EXPECT_EQ(drawings[1], "\rORDERS (2 of 4)  250 of 1000 rows  250 rows/s  00:00:03 left\x1b[K");

    // The next item replaces the line; an unknown total has no time left.
    gNow += 500;
    monitor->SetCaption("LINES (3 of 4)");
    monitor->SetTotal(-1);
    monitor->SetPosition(0);
    // The rate is measured from the new item's position 0 at time 2500: 5000 rows in 2000 ms give
    // 2500 rows/s.
    gNow += 2000;
    monitor->SetPosition(5000);
    EXPECT_EQ(drawings.back(), "\rLINES (3 of 4)  5000 rows  2500 rows/s\x1b[K");

    monitor->Clear();
    EXPECT_EQ(drawings.back(), "\r\x1b[K");
    // A second Clear, and then destroying the monitor, must both draw nothing more.
    const size_t count = drawings.size();
    monitor->Clear();
    monitor.reset();
    EXPECT_EQ(drawings.size(), count) << "a cleared line is not cleared again";
}

TEST_F(TextProgress, DrawsAtMostTenTimesASecondAndReadsTheClockEveryFewRows) {
    auto monitor = NewMonitor();
    monitor->SetCaption("BIG");
    monitor->SetTotal(2000000);
    // Two million rows at a microsecond each: two seconds.
    for (int64_t row = 0; row <= 2000000; ++row) {
        monitor->SetPosition(row);
        gNow += 0.001;
    }
    monitor->FinishAt(2000000);
    // Two million steps of 0.001 ms span two seconds; at ten lines a second that is about 20
    // drawings, plus the final one from FinishAt.
    EXPECT_LE(drawings.size(), 21u);
    EXPECT_GE(drawings.size(), 15u) << "about ten a second";
    EXPECT_LT(gClockReads, 2000000 / 100) << "the clock is read only every few rows";

    // A slow source: every row reads the clock, yet the line still waits.
    drawings.clear();
    monitor->SetCaption("SLOW");
    for (int64_t row = 0; row < 50; ++row) {
        monitor->SetPosition(row);
        gNow += 10;
    }
    // 50 rows 10 ms apart span 500 ms; at one drawing per 100 ms that leaves 5 drawings.
    EXPECT_EQ(drawings.size(), 5u);
}

TEST_F(TextProgress, CutsALongLineToTheTerminalWithoutSplittingACharacter) {
    auto monitor = NewMonitor();
    // Twelve columns leave room for eleven characters, counted as characters, so a letter of
    // several bytes is never cut in half.
    monitor->SetWidth(12);
    monitor->SetCaption("Größe_der_Tabelle");
    monitor->SetTotal(10);
    monitor->SetPosition(0);
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_EQ(drawings[0], "\rGröße_der_T\x1b[K") << "eleven characters on twelve columns";
}

// Creating and destroying a monitor without a caption or position draws nothing, not even a
// clearing line.
TEST_F(TextProgress, NothingIsWrittenBeforeTheFirstItem) {
    NewMonitor().reset();
    EXPECT_TRUE(drawings.empty());
}

}  // namespace
}  // namespace tessaport
