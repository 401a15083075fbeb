// The reports window as it grows: where its controls go, the chart drawn
// anew at the size of its place, and the options and place it remembers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calculation/chart.h"
#include "calculation/tableforms.h"
#include "categories/combine.h"
#include "data/textforms.h"
#include "painting/chart.h"
#include "platform/listview.h"
#include "platform/settings.h"
#include "reports/report.h"
#include "support/report_diary.h"

namespace zorvan {
namespace {

void Flush() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void MouseClick(QWidget* target, QPoint pos, Qt::KeyboardModifiers mods = {}) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), QPointF(target->mapToGlobal(pos)),
                      Qt::LeftButton, Qt::LeftButton, mods);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), QPointF(target->mapToGlobal(pos)),
                        Qt::LeftButton, Qt::NoButton, mods);
    QApplication::sendEvent(target, &release);
}

void KeyClick(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void ClickRow(QTableView* list, int row, Qt::KeyboardModifiers mods = {}) {
    ASSERT_LT(row, list->model()->rowCount());
    MouseClick(list->viewport(), list->visualRect(list->model()->index(row, 0)).center(), mods);
    Flush();
}

struct Place {
    const char* name;
    QRect rect; // in the window's coordinates
};

class GrowingReports : public ::testing::Test {
  protected:
    void SetUp() override {
        main.resize(300, 200);
        main.show();
        comb = std::make_unique<TfrmComb>(nullptr, nullptr);
        window = std::make_unique<TfrmReport>(comb.get());
        const double monday = DateToSerial(2006, 1, 9);
        for (int week = 0; week < 4; ++week)
            diary.Day(monday + 7 * week, true, {{"A", 60 + 30 * week, 50}, {"B", 45, -20}});
    }
    void TearDown() override {
        window.reset();
        comb.reset();
    }

    void Open() {
        window->OpenFrom(&main, &diary.days, &diary.compounds);
        Flush();
    }

    template <class T> T* Control(const char* name) {
        T* control = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    platform::ListView* Weeks() { return Control<platform::ListView>("DayList"); }
    platform::TableView* Table() { return Control<platform::TableView>("Report"); }

    QRect InWindow(const char* name) {
        QWidget* w = Control<QWidget>(name);
        return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size());
    }

    // Every week and the rows A and Result.
    void SelectWeeksAndRows() {
        ClickRow(Weeks(), 0);
        ClickRow(Weeks(), 3, Qt::ShiftModifier);
        ClickRow(Table(), 0);
        ClickRow(Table(), 2, Qt::ControlModifier);
    }

    // The chart the core draws for the selection at the given size.
    QImage ExpectedChart(QSize size) {
        const TextTable table = VisibleTable(window->Model);
        ChartInput input;
        input.ColumnCount = static_cast<int>(table.front().size());
        input.ColumnCaptions = table.front();
        for (size_t r = 1; r < table.size(); ++r)
            input.Rows.push_back({table[r][0],
                                  {table[r].begin() + 1, table[r].end()},
                                  Table()->IsRowSelected(static_cast<int>(r) - 1)});
        const QFont font = ChartFont();
        return PaintChart(ComputeChart(input, QtFontMetrics(font), size.width(), size.height()),
                          font);
    }

    QWidget main;
    fixtures::ReportDiary diary;
    std::unique_ptr<TfrmComb> comb;
    std::unique_ptr<TfrmReport> window;
};

TEST_F(GrowingReports, ItsControlsFollowTheWindowAsAnchored) {
    Open();
    EXPECT_EQ(window->minimumSize(), QSize(773, 573));
    EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    struct Case {
        QSize size;
        std::vector<Place> places;
    };
    const Case cases[] = {
        {{773, 573},
         {{"DayList", {8, 10, 133, 397}},
          {"Label1", {8, 422, 0, 0}},
          {"DayOfWeek", {82, 418, 59, 0}},
          {"Time", {8, 456, 65, 21}},
          {"Percentage", {76, 456, 65, 21}},
          {"comb", {8, 502, 133, 25}},
          {"btnClose", {8, 544, 133, 25}},
          {"Selected", {148, 4, 621, 565}},
          {"Report", {156, 20, 605, 233}},
          {"Image1", {156, 258, 605, 303}}}},
        // 200 wider and 100 higher: the table and the chart take 50 each.
        {{973, 673},
         {{"DayList", {8, 10, 133, 497}},
          {"Label1", {8, 522, 0, 0}},
          {"DayOfWeek", {82, 518, 59, 0}},
          {"Time", {8, 556, 65, 21}},
          {"Percentage", {76, 556, 65, 21}},
          {"comb", {8, 602, 133, 25}},
          {"btnClose", {8, 644, 133, 25}},
          {"Selected", {148, 4, 821, 665}},
          {"Report", {156, 20, 805, 283}},
          {"Image1", {156, 308, 805, 353}}}},
        // An odd extra height: the table and the chart still meet as before.
        {{774, 574},
         {{"DayList", {8, 10, 133, 398}},
          {"btnClose", {8, 545, 133, 25}},
          {"Selected", {148, 4, 622, 566}},
          {"Report", {156, 20, 606, 234}},
          {"Image1", {156, 259, 606, 303}}}},
        // Smaller than the first size is not possible.
        {{500, 400},
         {{"DayList", {8, 10, 133, 397}},
          {"Selected", {148, 4, 621, 565}},
          {"Image1", {156, 258, 605, 303}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()));
        window->resize(c.size);
        EXPECT_EQ(window->size(), c.size.expandedTo(QSize(773, 573)));
        for (const Place& p : c.places) {
            const QRect now = InWindow(p.name);
            // A zero extent is one the control chose for itself.
            const QRect expected(p.rect.topLeft(),
                                 QSize(p.rect.width() ? p.rect.width() : now.width(),
                                       p.rect.height() ? p.rect.height() : now.height()));
            EXPECT_EQ(now, expected) << p.name;
        }
    }
}

TEST_F(GrowingReports, TheChartIsDrawnAnewAtTheSizeOfItsPlace) {
    Open();
    SelectWeeksAndRows();
    const QImage first = window->ChartImage();
    ASSERT_EQ(first.size(), QSize(605, 303));
    ASSERT_EQ(first, ExpectedChart(QSize(605, 303)));

    QSignalSpy charts(window.get(), &TfrmReport::ChartDrawn);
    // Several steps of one resizing are drawn once, at the last size.
    for (int step = 1; step <= 4; ++step)
        window->resize(773 + 100 * step, 573 + 50 * step);
    Flush();
    EXPECT_EQ(charts.count(), 1);
    QLabel* image = Control<QLabel>("Image1");
    EXPECT_EQ(image->size(), QSize(1005, 403));
    EXPECT_EQ(window->ChartImage().size(), QSize(1005, 403));
    EXPECT_EQ(window->ChartImage(), ExpectedChart(QSize(1005, 403)));
    EXPECT_EQ(image->pixmap().toImage().convertToFormat(first.format()), window->ChartImage());

    // Back at the first size, the chart is the first one again.
    window->resize(773, 573);
    Flush();
    EXPECT_EQ(charts.count(), 2);
    EXPECT_EQ(window->ChartImage(), first);

    // A size that changes nothing draws nothing.
    window->resize(773, 573);
    Flush();
    EXPECT_EQ(charts.count(), 2);

    // Without a selected row, the empty chart grows all the same.
    Table()->clearSelection();
    Flush();
    EXPECT_EQ(charts.count(), 3);
    window->resize(900, 700);
    Flush();
    EXPECT_EQ(charts.count(), 4);
    EXPECT_EQ(image->size(), QSize(732, 366));
    EXPECT_EQ(window->ChartImage(), ExpectedChart(QSize(732, 366)));
}

TEST_F(GrowingReports, MaximisedTheChartTakesTheRoom) {
    Open();
    SelectWeeksAndRows();
    window->showMaximized();
    Flush();
    ASSERT_TRUE(window->isMaximized());
    const QSize extra = window->size() - QSize(773, 573);
    ASSERT_GT(extra.height(), 0);
    // The table takes the larger half of an odd extra height.
    EXPECT_EQ(window->ChartImage().size(),
              QSize(605 + extra.width(), 303 + extra.height() - (extra.height() + 1) / 2));
}

TEST_F(GrowingReports, TheOptionsComeFromTheSettingsAndGoBackToThem) {
    platform::WindowSettings remembered;
    remembered.FirstDay = 0;
    remembered.Percentage = true;
    window->ApplySettings(remembered);
    Open();
    EXPECT_EQ(Control<QComboBox>("DayOfWeek")->currentIndex(), 0);
    EXPECT_TRUE(Control<QPushButton>("Percentage")->isChecked());
    EXPECT_FALSE(Control<QPushButton>("Time")->isChecked());
    // The weeks start on Sunday, the table is in percent.
    EXPECT_EQ(Weeks()->Text(0, 0), QStringLiteral("08.01.06 .. 14.01.06"));
    ClickRow(Weeks(), 0);
    EXPECT_EQ(Table()->RowTexts(0).last(), QStringLiteral("57.14%"));

    int told = 0;
    window->OnSettingsChanged = [&] { ++told; };
    // The user picks Tuesday with the keyboard, then Time with the mouse.
    QComboBox* days = Control<QComboBox>("DayOfWeek");
    KeyClick(days, Qt::Key_Down);
    KeyClick(days, Qt::Key_Down);
    MouseClick(Control<QPushButton>("Time"), QPoint(5, 5));
    Flush();
    EXPECT_EQ(told, 3);
    platform::WindowSettings now = remembered;
    window->StoreSettings(now);
    EXPECT_EQ(now.FirstDay, 2);
    EXPECT_FALSE(now.Percentage);
    EXPECT_EQ(now.Period, 0);
    EXPECT_FALSE(now.Averages);
    EXPECT_EQ(now.ReportsWindow.Geometry, window->geometry());

    // Closing tells too; being destroyed does not.
    KeyClick(Weeks(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(told, 4);
    window.reset();
    EXPECT_EQ(told, 4);
}

TEST_F(GrowingReports, ThePeriodAndAveragesComeFromTheSettingsAndGoBackToThem) {
    platform::WindowSettings remembered;
    remembered.Period = 2;
    remembered.Averages = true;
    window->ApplySettings(remembered);
    Open();
    EXPECT_EQ(window->Period(), zorvan::ReportPeriod::Year);
    EXPECT_TRUE(window->Averages());
    EXPECT_EQ(Weeks()->Text(0, 0), QStringLiteral("2006"));
    ClickRow(Weeks(), 0);
    const int columns = Table()->model()->columnCount();
    ASSERT_GT(columns, 2);
    EXPECT_EQ(Table()->model()->headerData(columns - 1, Qt::Horizontal).toString(),
              QStringLiteral("Average"));

    // Months, without averages, go back to the settings.
    window->SetPeriod(zorvan::ReportPeriod::Month);
    window->SetAverages(false);
    platform::WindowSettings now = remembered;
    window->StoreSettings(now);
    EXPECT_EQ(now.Period, 1);
    EXPECT_FALSE(now.Averages);
}

TEST_F(GrowingReports, ItOpensWhereItWasLeftWhenAScreenShowsIt) {
    // The main window leaves no room beside it on the offscreen screen, so a
    // window without a place of its own is centred on the screen.
    const QRect area = main.screen()->availableGeometry();
    const QPoint centred = area.center() - QPoint(773 / 2, 573 / 2);
    struct Case {
        const char* what;
        platform::WindowPlace place;
        std::optional<QRect> geometry; // none: centred
        bool maximized;
    };
    const Case cases[] = {
        {"nothing remembered", {}, std::nullopt, false},
        {"remembered", {QRect(20, 10, 780, 580), false}, QRect(20, 10, 780, 580), false},
        {"off every screen", {QRect(-4000, 3000, 780, 580), false}, std::nullopt, false},
        {"maximised", {QRect(20, 10, 780, 580), true}, QRect(20, 10, 780, 580), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window = std::make_unique<TfrmReport>(comb.get());
        platform::WindowSettings settings;
        settings.ReportsWindow = c.place;
        window->ApplySettings(settings);
        // Not shown yet, the window gives back the place it was given.
        platform::WindowSettings kept;
        window->StoreSettings(kept);
        EXPECT_EQ(kept.ReportsWindow, c.place);
        Open();
        EXPECT_EQ(window->isMaximized(), c.maximized);
        if (c.geometry)
            EXPECT_EQ(window->normalGeometry(), *c.geometry);
        else
            EXPECT_EQ(window->frameGeometry().topLeft(), centred);
        window->StoreSettings(kept);
        EXPECT_EQ(kept.ReportsWindow.Geometry, window->normalGeometry());
        EXPECT_EQ(kept.ReportsWindow.Maximized, c.maximized);
    }
}

TEST_F(GrowingReports, WithoutAPlaceOfItsOwnItOpensBesideTheMainWindow) {
    const QRect area = main.screen()->availableGeometry();
    // A main window narrow enough to leave room on its right, then one at
    // the right edge that leaves room on its left only.
    main.setGeometry(area.left() + 2, area.top() + 40, 12, 100);
    Open();
    EXPECT_EQ(window->frameGeometry().topLeft(),
              QPoint(main.frameGeometry().right() + 1, main.frameGeometry().top()));

    window = std::make_unique<TfrmReport>(comb.get());
    main.setGeometry(area.right() - 20, area.top() + 40, 12, 100);
    Open();
    EXPECT_EQ(window->frameGeometry().topRight(),
              QPoint(main.frameGeometry().left() - 1, main.frameGeometry().top()));
}

} // namespace
} // namespace zorvan
