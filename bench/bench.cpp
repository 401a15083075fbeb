// Speed of the work a long diary makes: loading and saving it, calculating
// its days, and the reports over it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/generator.h"
#include "calculation/calculate.h"
#include "calculation/chart.h"
#include "calculation/periods.h"
#include "calculation/report.h"
#include "calculation/weeks.h"
#include "data/datafile.h"
#include "data/diaryindex.h"
#include "data/indexcache.h"
#include "data/merge.h"
#include "data/paths.h"
#include "data/store.h"

namespace zorvan {
namespace {

Diary& Thirty() {
    static Diary* diary = [] {
        auto* d = new Diary;
        GenerateDiary({}, d->categories, d->days, d->compounds);
        return d;
    }();
    return *diary;
}

const std::string& DiaryFile() {
    static const std::string path = [] {
        std::string p = "/tmp/zorvan-bench-" + std::to_string(::getpid()) + ".dat";
        WriteFileAtomically(p, SaveTablesToBytes(Thirty()), false);
        return p;
    }();
    return path;
}

void BM_ReadAndScanBaseline(benchmark::State& state) {
    const std::string& path = DiaryFile();
    for (auto _ : state) {
        // One read of the whole file, then one pass over its bytes: the least
        // that any loader has to do.
        int fd = ::open(path.c_str(), O_RDONLY);
        struct stat st;
        ::fstat(fd, &st);
        std::unique_ptr<char[]> bytes(new char[static_cast<size_t>(st.st_size)]);
        ssize_t n = ::read(fd, bytes.get(), static_cast<size_t>(st.st_size));
        ::close(fd);
        size_t zeros = 0;
        for (ssize_t i = 0; i < n; ++i)
            zeros += bytes[i] == 0;
        benchmark::DoNotOptimize(zeros);
    }
}
BENCHMARK(BM_ReadAndScanBaseline)->Unit(benchmark::kMillisecond);

// Loading, on memory that earlier loads have used, as the baseline reads
// into memory it has used before.
void BM_Load(benchmark::State& state) {
    const std::string& path = DiaryFile();
    for (auto _ : state) {
        Diary d;
        LoadResult r = LoadTables(path, d);
        if (r.Status != LoadStatus::Complete) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(d.days.Count());
        state.PauseTiming(); // freeing the tables is not part of loading
        d.days.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

// Loading as the program does at start: every load on fresh memory, whose
// first touch the system pays for.
void BM_LoadFreshMemory(benchmark::State& state) {
    const std::string& path = DiaryFile();
    std::vector<std::unique_ptr<Diary>> loaded;
    for (auto _ : state) {
        auto d = std::make_unique<Diary>();
        LoadResult r = LoadTables(path, *d);
        if (r.Status != LoadStatus::Complete) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(d->days.Count());
        loaded.push_back(std::move(d));
    }
}
BENCHMARK(BM_LoadFreshMemory)->Iterations(8)->Unit(benchmark::kMillisecond);

// The reports' reading: one pass over the file through a small buffer, the
// days and their totals indexed, nothing built per record.
void BM_ReadIndex(benchmark::State& state) {
    const std::string& path = DiaryFile();
    for (auto _ : state) {
        DiaryIndex index;
        LoadResult r = index.ReadFile(path);
        if (r.Status != LoadStatus::Complete) state.SkipWithError("reading failed");
        benchmark::DoNotOptimize(index.Days().size());
    }
}
BENCHMARK(BM_ReadIndex)->Unit(benchmark::kMillisecond);

// The reading for a report of one week (Arg 7) or of 52 weeks (Arg 364) at
// the end of the diary: the whole file, as the first report does, and
// through the summary that reading keeps, as every later one does.
void ReadWeeks(benchmark::State& state, bool bySummary) {
    const std::string& path = DiaryFile();
    const std::string cache = path + ".index";
    const auto last = static_cast<int64_t>(
        static_cast<const TTimeArray*>(Thirty().days.Get(Thirty().days.Count() - 1))->Date);
    const int64_t first = last - state.range(0) + 1;
    const int64_t later = INT64_MAX / 2;
    if (bySummary) {
        DiaryIndex index;
        index.KeepOnly(first, last);
        ReadWithSummary(index, path, cache, later);
    }
    for (auto _ : state) {
        DiaryIndex index;
        index.KeepOnly(first, last);
        const SummaryReading r = bySummary ? ReadWithSummary(index, path, cache, later)
                                           : SummaryReading{index.ReadFile(path), false};
        if (r.Result.Status != LoadStatus::Complete || r.BySummary != bySummary)
            state.SkipWithError("reading failed");
        benchmark::DoNotOptimize(index.Days().size());
    }
    ::unlink(cache.c_str());
}
void BM_ReadWeeksWhole(benchmark::State& state) {
    ReadWeeks(state, false);
}
void BM_ReadWeeksBySummary(benchmark::State& state) {
    ReadWeeks(state, true);
}
BENCHMARK(BM_ReadWeeksWhole)->Arg(7)->Arg(364)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWeeksBySummary)->Arg(7)->Arg(364)->Unit(benchmark::kMicrosecond);

// What the reports window does before each table: the tables in memory indexed.
void BM_IndexTables(benchmark::State& state) {
    Diary& d = Thirty();
    for (auto _ : state) {
        DiaryIndex index;
        index.Index(d.days);
        benchmark::DoNotOptimize(index.Items().size());
    }
}
BENCHMARK(BM_IndexTables)->Unit(benchmark::kMillisecond);

void BM_SaveWithoutFlush(benchmark::State& state) {
    Diary& d = Thirty();
    const std::string path = "/tmp/zorvan-bench-save-" + std::to_string(::getpid()) + ".dat";
    for (auto _ : state) {
        SaveResult r = WriteFileAtomically(path, SaveTablesToBytes(d), false);
        if (!r.Ok) state.SkipWithError("save failed");
    }
    ::unlink(path.c_str());
}
BENCHMARK(BM_SaveWithoutFlush)->Unit(benchmark::kMillisecond);

// A save while the user works, on the window's thread: all it does there is
// take the snapshot. This is how long the window cannot answer per save.
void BM_AutosaveWindowThread(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(DiaryStore::Snapshot(Thirty()));
}
BENCHMARK(BM_AutosaveWindowThread)->Unit(benchmark::kMillisecond);

// The same save on the saving thread: the copies, the write and the flush to
// the disk, which the window does not wait for.
void BM_AutosaveSavingThread(benchmark::State& state) {
    const std::string bytes = DiaryStore::Snapshot(Thirty());
    DiaryStore store("/tmp/zorvan-bench-save-" + std::to_string(::getpid()) + "/base.dat");
    ::mkdir(SplitPath(store.DataPath()).Dir.c_str(), 0700);
    for (auto _ : state) {
        const SaveOutcome saved = store.Write(bytes);
        if (!saved.Ok) state.SkipWithError(saved.Message.c_str());
    }
}
BENCHMARK(BM_AutosaveSavingThread)->Iterations(10)->Unit(benchmark::kMillisecond);

// The thirty years as read from their stream form: a copy to change.
std::unique_ptr<Diary> ThirtyCopy() {
    auto copy = std::make_unique<Diary>();
    const std::string bytes = SaveTablesToBytes(Thirty());
    LoadTablesFromBytes(bytes.data(), bytes.size(), *copy);
    return copy;
}

// Two writers' versions of the thirty years, each with 50 days of its own
// changed since the version both started from: what a save merges when the
// window and a sync tool both worked on the diary.
void BM_MergeThirtyYearsDiffering100Days(benchmark::State& state) {
    const Diary& base = Thirty();
    std::unique_ptr<Diary> ours = ThirtyCopy(), theirs = ThirtyCopy();
    const int32_t count = base.days.Count(), step = count / 100;
    for (int i = 0; i < 100; ++i) {
        Diary& side = i % 2 == 0 ? *ours : *theirs;
        side.days.Get(i * step)->Name = "changed " + std::to_string(i);
    }
    Diary result;
    for (auto _ : state) {
        const MergeReport report = MergeDiaries(base, *ours, *theirs, result);
        if (!report.conflicts.empty() || !report.changed) state.SkipWithError("unexpected merge");
        benchmark::DoNotOptimize(result.days.Count());
    }
}
BENCHMARK(BM_MergeThirtyYearsDiffering100Days)->Unit(benchmark::kMillisecond);

// Another copy of the thirty years brought into an empty diary, and a
// copy made to hurt: N days of one date, each different from N days of ours
// of that date, and N categories of one name. Both must grow with N about
// as N log N, whatever the copy holds.
void BM_MergeIntoEmptyThirtyYears(benchmark::State& state) {
    for (auto _ : state) {
        Diary empty;
        const MergeReport report = MergeDiaryInto(empty, Thirty());
        benchmark::DoNotOptimize(report.daysIn.size());
    }
}
BENCHMARK(BM_MergeIntoEmptyThirtyYears)->Unit(benchmark::kMillisecond);

void BM_MergeHostileCopy(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Diary ours, other;
    for (int i = 0; i < n; ++i) {
        for (Diary* d : {&ours, &other}) {
            auto* day = d->days.At<TTimeArray>(d->days.Add());
            day->Date = 46000;
            day->Name = (d == &ours ? "ours " : "other ") + std::to_string(i);
            auto* category = d->categories.At<TCategory>(d->categories.Add());
            category->Name = "Same";
            category->Weight = d == &ours ? 1 : 2;
        }
    }
    for (auto _ : state) {
        Diary into;
        MergeDiaries(Diary(), ours, Diary(), into); // a copy of ours
        const MergeReport report = MergeDiaryInto(into, other);
        // The days of the date become one (no records to set apart), the
        // categories are n conflicts.
        if (report.conflicts.size() != static_cast<size_t>(n))
            state.SkipWithError("unexpected merge");
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_MergeHostileCopy)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 14)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// A save that finds the file as it last left it, with the same tables: the
// file is read and compared, and nothing is written.
void BM_SaveCheckWhenNothingChanged(benchmark::State& state) {
    std::string dir = "/tmp/zorvan-bench-check-XXXXXX";
    if (!::mkdtemp(dir.data())) {
        state.SkipWithError("no folder");
        return;
    }
    const std::string bytes = DiaryStore::Snapshot(Thirty());
    WriteFileAtomically(dir + "/base.dat", bytes, false);
    DiaryStore store(dir + "/base.dat");
    {
        Diary opened;
        if (store.Open(opened).Status != LoadStatus::Complete) state.SkipWithError("open failed");
    }
    for (auto _ : state) {
        const SaveOutcome saved = store.Write(bytes);
        if (!saved.Ok || saved.Written) state.SkipWithError("the save wrote or failed");
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_SaveCheckWhenNothingChanged)->Unit(benchmark::kMillisecond);

void BM_CalculateEveryDay(benchmark::State& state) {
    Diary& d = Thirty();
    for (auto _ : state) {
        for (int32_t i = 0; i < d.days.Count(); ++i)
            CalculateDay(*d.days.At<TTimeArray>(i), d.categories);
    }
}
BENCHMARK(BM_CalculateEveryDay)->Unit(benchmark::kMillisecond);

void BM_CollectReportCategories(benchmark::State& state) {
    Diary& d = Thirty();
    ReportModel model;
    for (auto _ : state)
        model.CollectReportCategories(d.days);
}
BENCHMARK(BM_CollectReportCategories)->Unit(benchmark::kMillisecond);

std::vector<double> AllWeekStarts(const TDays& days) {
    std::vector<double> starts;
    for (const WeekRow& w : BuildWeekList(days, 1))
        starts.push_back(w.Start);
    return starts;
}

void BM_WeekReportAllWeeks(benchmark::State& state) {
    Diary& d = Thirty();
    ReportModel model;
    model.CollectReportCategories(d.days);
    model.BuildRows(d.compounds);
    const std::vector<double> starts = AllWeekStarts(d.days);
    const auto mode = state.range(0) ? ReportMode::Percentage : ReportMode::Time;
    for (auto _ : state)
        model.ComputeTable(d.days, d.compounds, starts, mode, DefaultDayNames());
    state.SetLabel(std::to_string(starts.size()) + " weeks" +
                   (state.range(0) ? ", percentage" : ", time"));
}
BENCHMARK(BM_WeekReportAllWeeks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every year (or every month) of the list selected, as the reports window
// computes it by years or months: one column per period over all thirty
// years, the Average column with it.
void BM_PeriodReportAllPeriods(benchmark::State& state) {
    Diary& d = Thirty();
    ReportModel model;
    model.CollectReportCategories(d.days);
    model.BuildRows(d.compounds);
    const auto period = state.range(0) ? ReportPeriod::Month : ReportPeriod::Year;
    std::vector<double> starts;
    for (const WeekRow& row : BuildPeriodList(d.days, period, 1))
        starts.push_back(row.Start);
    for (auto _ : state)
        model.ComputeTable(d.days, d.compounds, starts, ReportMode::Time, DefaultDayNames(),
                           {period, true});
    state.SetLabel(std::to_string(starts.size()) + (state.range(0) ? " months" : " years"));
}
BENCHMARK(BM_PeriodReportAllPeriods)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DayReport(benchmark::State& state) {
    Diary& d = Thirty();
    ReportModel model;
    model.CollectReportCategories(d.days);
    model.BuildRows(d.compounds);
    const std::vector<double> starts = AllWeekStarts(d.days);
    const std::vector<double> one = {starts[starts.size() / 2]};
    for (auto _ : state)
        model.ComputeTable(d.days, d.compounds, one, ReportMode::Percentage, DefaultDayNames());
}
BENCHMARK(BM_DayReport)->Unit(benchmark::kMicrosecond);

struct FixedMetrics : FontMetrics {
    int TextWidth(const std::string& s) const override { return 6 * static_cast<int>(s.size()); }
    int TextHeight(const std::string&) const override { return 13; }
};

void BM_ChartTenRows(benchmark::State& state) {
    Diary& d = Thirty();
    ReportModel model;
    model.CollectReportCategories(d.days);
    model.BuildRows(d.compounds);
    const std::vector<double> starts = AllWeekStarts(d.days);
    model.ComputeTable(d.days, d.compounds, {starts[starts.size() / 2]}, ReportMode::Time,
                       DefaultDayNames());
    ChartInput input;
    input.ColumnCount = static_cast<int>(model.Columns.size());
    input.ColumnCaptions = model.Columns;
    for (size_t i = 0; i < model.Rows.size(); ++i)
        input.Rows.push_back({model.Rows[i].Caption, model.Rows[i].Cells, i < 10});
    FixedMetrics metrics;
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeChart(input, metrics));
}
BENCHMARK(BM_ChartTenRows)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace zorvan

BENCHMARK_MAIN();
