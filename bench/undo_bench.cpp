// Undo and redo on the 30-year diary in the main window: what 1,000 changes
// add to the memory, and how long one undo or redo keeps the window's thread
// busy, from the Edit menu's entry to the lists showing the result. Runs on
// Qt's offscreen platform unless the environment asks for another.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

#include "bench/generator.h"
#include "calculation/calculate.h"
#include "data/datafile.h"
#include "data/diaryedit.h"
#include "mainwindow/main.h"
#include "mainwindow/progr.h"
#include "platform/application.h"
#include "platform/listview.h"

namespace zorvan {
namespace {

// The resident memory of this process, in bytes.
double ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// The main window over the 30-year diary, written to a folder of its own.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<TForm1> window;
    Fixture() {
        Diary diary;
        GenerateDiary({}, diary.categories, diary.days, diary.compounds);
        const std::string path = (dir.path() + "/base.dat").toStdString();
        WriteFileAtomically(path, SaveTablesToBytes(diary), false);
        TfrmPrg::LoadWaitMs = 0;
        window = std::make_unique<TForm1>(path);
        window->show();
        QCoreApplication::processEvents();
    }
};

// The window the undo benchmarks share; it goes before the application does.
std::unique_ptr<Fixture> shared;

// One change of each kind the user makes, on days spread over the diary.
void Change(TForm1& w, std::mt19937& random, int i) {
    DiaryEditor& editor = w.Document->Editor();
    const int32_t days = w.Document->Days().Count();
    const int32_t day = static_cast<int32_t>(random() % static_cast<uint32_t>(days));
    auto* target = w.Document->Days().At<TTimeArray>(day);
    switch (i % 8) {
    case 0:
    case 1:
        if (target->Count() > 0) {
            TRecord record;
            record.Assign(target->Get(0));
            record.Comment = "changed " + std::to_string(i);
            editor.SetRecord(day, 0, record);
            break;
        }
        [[fallthrough]];
    case 2: {
        TRecord record;
        record.Name = "Work";
        record.Start = 600;
        record.Stop = 660;
        editor.AddRecord(day, record);
        break;
    }
    case 3:
        if (target->Count() > 1) {
            editor.ExchangeRecords(day, 0, 1);
            break;
        }
        [[fallthrough]];
    case 4:
        editor.ExchangeDays(day, day > 0 ? day - 1 : day + 1);
        break;
    case 5:
        editor.CloseDay(day, [&w](TTimeArray& d) { CalculateDay(d, w.Document->Categories()); });
        break;
    case 6:
        if (i % 16 == 6)
            editor.AddDay(DateToSerial(2027, 1, 1), "new");
        else
            editor.DeleteDay(days - 1);
        break;
    default: {
        TArray work(&TCategory::Class);
        work.Assign(&w.Document->Categories());
        work.At<TCategory>(work.Add())->Name = "Category " + std::to_string(i);
        editor.ReplaceTable(w.Document->Categories(), work);
        break;
    }
    }
}

void BM_ThousandChanges(benchmark::State& state) {
    for (auto _ : state) {
        Fixture fixture;
        TForm1& w = *fixture.window;
        std::mt19937 random(20261215);
        const double before = ResidentBytes();
        for (int i = 0; i < 1000; ++i)
            Change(w, random, i);
        state.counters["history_MB"] = static_cast<double>(w.Document->Editor().HistoryBytes()) / 1e6;
        state.counters["resident_growth_MB"] = (ResidentBytes() - before) / 1e6;
    }
}
BENCHMARK(BM_ThousandChanges)->Unit(benchmark::kMillisecond)->Iterations(1);

// The time of one undo and one redo of a change of the given kind, taken
// through the Edit menu's entries, as Ctrl+Z and Ctrl+Y take them.
void UndoRedo(benchmark::State& state, const std::function<void(TForm1&)>& change) {
    if (!shared) shared = std::make_unique<Fixture>();
    TForm1& w = *shared->window;
    // A day in the middle of the diary selected, as a user would have it.
    w.DayList->SelectOnly(w.Document->Days().Count() / 2);
    change(w);
    for (auto _ : state) {
        w.Undo->trigger();
        w.Redo->trigger();
    }
    state.SetLabel(w.Undo->text().toStdString());
    // Nothing stays waiting for the next benchmark's changes.
    w.Undo->trigger();
}

void BM_UndoRedoEditRecord(benchmark::State& state) {
    UndoRedo(state, [](TForm1& w) {
        const int32_t day = w.Document->Days().Count() / 3;
        TRecord record;
        record.Assign(w.Document->Days().At<TTimeArray>(day)->Get(0));
        record.Comment = "changed";
        w.Document->Editor().SetRecord(day, 0, record);
    });
}

void BM_UndoRedoCalculate(benchmark::State& state) {
    UndoRedo(state, [](TForm1& w) {
        // The generated diary leaves about one day in a hundred open.
        int32_t day = w.Document->Days().Count() / 3;
        while (w.Document->Days().At<TTimeArray>(day)->Closed)
            ++day;
        w.Document->Editor().CloseDay(day, [&w](TTimeArray& d) { CalculateDay(d, w.Document->Categories()); });
    });
}

void BM_UndoRedoDayUp(benchmark::State& state) {
    UndoRedo(state, [](TForm1& w) { w.Document->Editor().ExchangeDays(100, 99); });
}

// The day list is built anew when a day comes or goes.
void BM_UndoRedoDeleteDay(benchmark::State& state) {
    UndoRedo(state, [](TForm1& w) { w.Document->Editor().DeleteDay(w.Document->Days().Count() / 3); });
}

void BM_UndoRedoCategories(benchmark::State& state) {
    UndoRedo(state, [](TForm1& w) {
        TArray work(&TCategory::Class);
        work.Assign(&w.Document->Categories());
        work.MoveDown(0);
        w.Document->Editor().ReplaceTable(w.Document->Categories(), work);
    });
}

BENCHMARK(BM_UndoRedoEditRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedoCalculate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedoDayUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedoDeleteDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedoCategories)->Unit(benchmark::kMillisecond);

// What every change, undo and redo costs the window's thread a second later:
// the snapshot of the whole diary that the saving thread writes.
void BM_SaveSnapshot(benchmark::State& state) {
    Diary diary;
    GenerateDiary({}, diary.categories, diary.days, diary.compounds);
    for (auto _ : state)
        benchmark::DoNotOptimize(DiaryStore::Snapshot(diary));
}
BENCHMARK(BM_SaveSnapshot)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zorvan

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    zorvan::shared.reset();
    benchmark::Shutdown();
    return 0;
}
