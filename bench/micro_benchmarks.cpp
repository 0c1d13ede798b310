// Micro-benchmarks of what the row loop does per value: date detection and
// conversion per notation, number normalisation, the database writer's
// SetValue per column kind, and BindLiteral of the SQL script writer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "convert/class_registrations.h"
#include "values/date_format_detector.h"
#include "convert/date_format_parser_classes.h"
#include "values/number_format_parser.h"
#include "values/sqlite_date_format_parser.h"
#include "convert/uni_db_writer.h"
#include "db/access/db_access.h"
#include "db/db_logon.h"
#include "db/db_object_factory.h"
#include "db/sql_creator.h"
#include "db/table_struct.h"
#include "platform/locale_info.h"

namespace tessaport {
namespace {

// ---- dates

struct TNotation {
    const char* name;
    const char* value;
    const char* format;
};

// Each entry pairs a sample value with the format text given to ConvertDate; DateDetection reads
// only the value and, with its range ending at kNotationCount - 2, skips the last entry (index 7,
// "detect per record"), while DateConversion runs all eight.
const TNotation kNotations[] = {
    {"timestamp", "2022-01-08 00:00:37.825528", "yyyy-mm-dd hh24:mi:ss.ffffff"},
    {"iso_date", "2022-01-14", "yyyy-mm-dd"},
    {"db2_timestamp", "2020-05-06-10.11.12.000123", "yyyy-mm-dd-hh24.mi.ss.ffffff"},
    {"us_date", "05/06/2020", "mm/dd/yyyy"},
    {"month_name", "06 Jan 2020", "dd mon yyyy"},
    {"am_pm", "05/06/20 01:02:03 PM", "mm/dd/yy hh:mi:ss AM"},
    {"time_zone", "2020-05-06T10:11:12+05:30", "YYYY-MM-DDTHH24:MI:SSTZR"},
    {"per_record", "05/06/2020", "detect per record"},
};
// std::size gives 8 here; DenseRange bounds are inclusive, so kNotationCount - 1 is the last valid
// index.
constexpr int kNotationCount = static_cast<int>(std::size(kNotations));

void DateDetection(benchmark::State& state) {
    // The DenseRange argument is used directly as an index into kNotations, and each
    // registration's range keeps it in bounds.
    const TNotation& notation = kNotations[state.range(0)];
    TDateFormatDetector detector;
    const std::string value = notation.value;
    // Only the loop body is timed, so building the detector and copying the value are not
    // measured; DoNotOptimize keeps the result alive so the Detect call is not dropped.
    for (auto _ : state) benchmark::DoNotOptimize(detector.Detect(value));
    state.SetLabel(notation.name);
    // Reporting iterations as items makes the output show values per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DateDetection)->DenseRange(0, kNotationCount - 2);

void DateConversion(benchmark::State& state) {
    const TNotation& notation = kNotations[state.range(0)];
    // One parser in the C locale is built before the loop, so each iteration times only
    // ConvertDate.
    TSqliteDateFormatParser parser(LocaleInfoFor("C"));
    const std::string value = notation.value;
    const std::string format = notation.format;
    for (auto _ : state) benchmark::DoNotOptimize(parser.ConvertDate(value, format));
    state.SetLabel(notation.name);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DateConversion)->DenseRange(0, kNotationCount - 1);

// ---- numbers

void NumberNormalisation(benchmark::State& state) {
    // Six samples, indices 0 to 5, matching DenseRange(0, 5).
    static const char* const kValues[] = {"93351.69", "12", "1.234,56-", "2,468,024", "$1200.50", "7FFFFFFF"};
    const std::string value = kValues[state.range(0)];
    const TNumberFormatParser parser('.');
    for (auto _ : state) {
        // Each iteration detects the format and then normalises with it, so the time reported is
        // the sum of both steps for one value.
        const TNumberFormat format = parser.DetectFormat(value);
        benchmark::DoNotOptimize(parser.Normalize(value, format, "DB"));
    }
    state.SetLabel(value);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NumberNormalisation)->DenseRange(0, 5);

// ---- the database writer

// A writer bound to a table of every kind in a SQLite file of its own.
class TWriterBench {
public:
    // The steps run in order: registrations, then a logon to a fresh target.db, then the table is
    // created before FillStruct is called on it, and the field names, load type and date formats
    // are set before the writer gets the struct and BeforeWork runs.
    TWriterBench() {
        RegisterConversionClasses();
        // mkdtemp rewrites the trailing XXXXXX in place, so pattern then holds the created folder;
        // any setup failure aborts, since no benchmark can run without the table.
        char pattern[] = "/tmp/tessaport-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        folder_ = pattern;
        factory_ = std::make_unique<TDBObjectFactory>("Sqlite");
        if (!factory_->GetLogon().LoginFromCmd(TNameValueList{{"sqlite_database", folder_ + "/target.db"}})) {
            std::abort();
        }
        // Seven columns in the same order as kKinds and kValues in WriterSetValue, so index 0 to 6
        // picks both the column and its sample value.
        factory_->GetConnection().ExecSql(
            "create table T (I integer, F double, N numeric(12,2), D date, TS timestamp, S varchar(60), FLAG boolean)");
        table_ = std::make_unique<TDBTableStruct>();
        table_->SetFactory(factory_.get());
        table_->TableName = "T";
        table_->FillStruct();
        table_->SetFieldNames({"I", "F", "N", "D", "TS", "S", "FLAG"});
        table_->LoadType = "Append";
        // These formats match the samples written to D and TS, e.g. "2022-01-14" for yyyy-mm-dd.
        table_->DateFormats.Set("D", "yyyy-mm-dd");
        table_->DateFormats.Set("TS", "yyyy-mm-dd hh24:mi:ss.ffffff");
        writer_ = std::make_unique<TUniDBWriter>();
        writer_->SetConnection(&factory_->GetConnection());
        writer_->SetTableStruct(table_.get());
        writer_->BeforeWork();
    }
    ~TWriterBench() {
        // The writer is finished and released before the table struct and factory it holds
        // pointers to; the folder goes last, and errors from remove_all are ignored.
        writer_->AfterWork();
        writer_.reset();
        table_.reset();
        factory_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TUniDBWriter& Writer() { return *writer_; }

private:
    std::string folder_;
    std::unique_ptr<TDBObjectFactory> factory_;
    std::unique_ptr<TDBTableStruct> table_;
    std::unique_ptr<TUniDBWriter> writer_;
};

void WriterSetValue(benchmark::State& state) {
    static const char* const kKinds[] = {"integer", "double", "decimal", "date", "timestamp", "varchar", "boolean"};
    static const char* const kValues[] = {"12",         "64.095", "93351.69", "2022-01-14", "2022-01-08 00:00:37.825528",
                                          "call wrap gift noon with invoice with", "1"};
    const int column = static_cast<int>(state.range(0));
    // A fresh database and writer for each argument, built outside the timed loop.
    TWriterBench bench;
    const std::string value = kValues[column];
    // The column index chooses value and target alike: argument 3 writes "2022-01-14" into D; the
    // same call with true and an empty value is timed by WriterSetNull.
    for (auto _ : state) bench.Writer().SetValue(column, value, false);
    state.SetLabel(kKinds[column]);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(WriterSetValue)->DenseRange(0, 6);

void WriterSetNull(benchmark::State& state) {
    TWriterBench bench;
    // Column 5 is S, the varchar column.
    for (auto _ : state) bench.Writer().SetValue(5, {}, true);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(WriterSetNull);

// ---- literals of the SQL script writer

void BindLiteral(benchmark::State& state) {
    // The names follow FieldNames from index 1: argument column is bound as column + 1, so
    // argument 0 addresses txt and id is never bound.
    static const char* const kColumns[] = {"txt", "num", "flag", "born"};
    static const char* const kValues[] = {"O'Brien of the long note text", "93351.69", "true", "2022-01-14"};
    RegisterDateFormatParserClasses();
    TTableStruct table;
    table.SetDBType("Sqlite");
    table.TableName = "T";
    table.FieldNames = {"id", "txt", "num", "flag", "born"};
    table.FieldKinds = {{"id", TFieldType::ftInteger},
                        {"txt", TFieldType::ftString},
                        {"num", TFieldType::ftFloat},
                        {"flag", TFieldType::ftBoolean},
                        {"born", TFieldType::ftDate}};
    table.DateFormats.Set("born", "yyyy-mm-dd");
    TSqlCreator creator('.');
    creator.SetTableStruct(&table);
    // The SQL text is built once; each iteration binds one literal into that same text, so only
    // BindLiteral is timed.
    const std::string sql = creator.GetSql();
    const auto column = static_cast<size_t>(state.range(0));
    const std::string value = kValues[column];
    for (auto _ : state) benchmark::DoNotOptimize(creator.BindLiteral(sql, column + 1, value));
    state.SetLabel(kColumns[column]);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BindLiteral)->DenseRange(0, 3);

}  // namespace
}  // namespace tessaport

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
