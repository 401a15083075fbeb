// Speed of the reports window over the 30-year diary, driven as a user drives
// it: Ctrl+A in the week list selects every week, and the time runs until the
// table and the chart are computed and the window has been painted. Runs on
// Qt's offscreen platform unless the environment asks for another.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPixmap>
#include <QTableView>
#include <cstdlib>
#include <memory>

#include "bench/generator.h"
#include "categories/combine.h"
#include "platform/application.h"
#include "platform/listview.h"
#include "reports/report.h"

namespace zorvan {
namespace {

struct ThirtyYears {
    TArray categories{&TCategory::Class};
    TDays days;
    TArray compounds{&TCombined::Class};
    ThirtyYears() { GenerateDiary({}, categories, days, compounds); }
};

// Works off the requests the window posted to itself, also those that
// handling others posts.
void Flush() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void SendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

void BM_SelectEveryWeek(benchmark::State& state) {
    static ThirtyYears diary;
    QWidget main;
    main.show();
    TfrmComb compoundDialog(nullptr, nullptr);
    TfrmReport window(&compoundDialog);
    window.OpenFrom(&main, &diary.days, &diary.compounds);
    Flush();
    auto* weeks = window.findChild<platform::ListView*>(QStringLiteral("DayList"));
    auto* table = window.findChild<QTableView*>(QStringLiteral("Report"));
    if (!weeks || !table || weeks->rowCount() == 0) {
        state.SkipWithError("the window has no week list");
        return;
    }
    // One week, and three table rows for the chart to draw.
    weeks->SelectOnly(0);
    Flush();
    for (int row = 0; row < 3; ++row)
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Flush();

    int drawings = 0;
    QObject::connect(&window, &TfrmReport::ChartDrawn, [&drawings] { ++drawings; });
    for (auto _ : state) {
        state.PauseTiming();
        weeks->SelectOnly(0);
        Flush();
        const int drawingsBefore = drawings;
        state.ResumeTiming();

        SendKey(weeks, Qt::Key_A, Qt::ControlModifier);
        Flush();
        benchmark::DoNotOptimize(window.grab());

        if (drawings != drawingsBefore + 1) state.SkipWithError("the chart was not drawn");
    }
    state.SetLabel(std::to_string(weeks->rowCount()) + " weeks, " +
                   std::to_string(table->model()->columnCount()) + " columns, " +
                   std::to_string(table->model()->rowCount()) + " rows");
}
BENCHMARK(BM_SelectEveryWeek)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
} // namespace zorvan

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
