// The row loop converts every value of a column: neither detection nor a
// conversion may touch the heap once the parser's buffers have grown. The global
// allocation functions of this test program count while a test asks them to.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "values/date_format_detector.h"
#include "values/sqlite_date_format_parser.h"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
}  // namespace

// These are the replacement allocation functions themselves, so malloc and
// free are the matching pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

namespace tessaport {
namespace {

class TAllocationCount {
public:
    TAllocationCount() {
        gAllocations = 0;
        gCounting = true;
    }
    ~TAllocationCount() { gCounting = false; }
    long Count() const { return gAllocations.load(); }
};

TEST(DateConversionAllocationTest, DetectionAllocatesNothingPerValue) {
    TDateFormatDetector detector;
    const std::string values[] = {"2020-05-06 10:11:12.000123", "05/06/2020", "  \"06 Jan 2020\"  ", "garbage"};
    for (const std::string& value : values) detector.Detect(value);  // warm-up
    TAllocationCount count;
    for (int i = 0; i < 1000; ++i) {
        for (const std::string& value : values) detector.Detect(value);
    }
    EXPECT_EQ(count.Count(), 0);
}

TEST(DateConversionAllocationTest, ConversionAllocatesNothingPerValue) {
    TSqliteDateFormatParser parser(LocaleInfoFor("C"));
    const std::pair<std::string, std::string> cases[] = {
        {"2020-05-06-10.11.12.000123", "yyyy-mm-dd-hh24.mi.ss.ffffff"},  // result longer than the small-string buffer
        {"05/06/2020", "mm/dd/yyyy"},
        {"06 Jan 2020", "dd mon yyyy"},
        {"05/06/20 01:02:03 PM", "mm/dd/yy hh:mi:ss AM"},
        {"2020-05-06T10:11:12+05:30", "YYYY-MM-DDTHH24:MI:SSTZR"},
        {"05/06/2020", "detect per record"},
    };
    for (const auto& [value, format] : cases) parser.ConvertDate(value, format);  // warm-up
    size_t converted = 0;
    TAllocationCount count;
    for (int i = 0; i < 1000; ++i) {
        for (const auto& [value, format] : cases) converted += parser.ConvertDate(value, format).size();
    }
    EXPECT_EQ(count.Count(), 0);
    EXPECT_GT(converted, 0u);
}

}  // namespace
}  // namespace tessaport
