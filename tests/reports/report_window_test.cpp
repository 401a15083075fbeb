// The reports window driven like a user: clicks on the week list and the
// table, keys released in its controls, the mode buttons, the compound dialog.
#include "reports/report.h"

#include <gtest/gtest.h>

#include "support/report_diary.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "calculation/chart.h"
#include "categories/combine.h"
#include "data/diaryedit.h"
#include "data/help.h"
#include "data/locale.h"
#include "data/textforms.h"
#include "painting/chart.h"
#include "platform/listview.h"
#include "platform/messagebox.h"

namespace zorvan {
namespace {

using Strings = std::vector<std::string>;

using fixtures::Item;
using Diary = fixtures::ReportDiary;

// Runs the reports window on small diaries built in memory and compares what its controls show
// with fixed texts or with the core's own results. A test fills the diary, calls Open, sends key
// and mouse events, lets Flush run the work they posted, and then reads the lists, the chart or
// the model. Modal dialogs and menus block the call that opens them, so their steps are queued on
// a zero timer beforehand. ReportWindow owns the windows and records help calls, and ReportPeriods
// builds on it for months, years and averages. The help handler is global, so it is set and
// removed around each test.
const double kSun = DateToSerial(2006, 1, 8);
// The day after kSun. With weeks starting on Monday the two days fall into different weeks, with
// weeks starting on Sunday into the same one.
const double kMon = DateToSerial(2006, 1, 9);

// Real key and mouse events, delivered as the application delivers them:
// through the event filters, and on to the parents when a control leaves a
// key alone.
void KeyClick(QWidget* target, int key, Qt::KeyboardModifiers mods = {}) {
    // Printable keys carry their text, as the keyboard gives it.
    const QString text = key >= 0x20 && key < 0x7f && !(mods & Qt::ControlModifier)
                             ? QString(QChar(key)).toLower()
                             : QString();
    // Sending the event straight to the widget passes by Qt's shortcut matching. Tests of
    // window-wide shortcuts therefore use QTest::keyClick instead.
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &release);
}

// The left button is the one that changes in every event, while buttons is the state after the
// change: held on a press, none on a release.
void MouseEvent(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons,
                Qt::KeyboardModifiers mods) {
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), Qt::LeftButton,
                      buttons, mods);
    QApplication::sendEvent(target, &event);
}

void MouseClick(QWidget* target, QPoint pos, Qt::KeyboardModifiers mods = {}) {
    MouseEvent(target, QEvent::MouseButtonPress, pos, Qt::LeftButton, mods);
    MouseEvent(target, QEvent::MouseButtonRelease, pos, Qt::NoButton, mods);
}

// Follows the order Qt delivers: press, release, double click, release. The first click thus
// selects the row before the double click arrives.
void MouseDClick(QWidget* target, QPoint pos) {
    MouseClick(target, pos);
    MouseEvent(target, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, {});
    MouseEvent(target, QEvent::MouseButtonRelease, pos, Qt::NoButton, {});
}

// Processes the posted requests, also those that handling others posts.
void Flush() {
    // A handler may post further events, so one pass is not enough. The fixed count also ends the
    // loop if something keeps posting.
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class ReportWindow : public ::testing::Test {
  protected:
    // The compound dialog gets null for its two helper dialogs, so tests may change its WorkTable
    // but must not press buttons that open those helpers.
    void SetUp() override {
        main.setWindowTitle(QStringLiteral("Main"));
        main.resize(300, 200);
        main.show();
        comb = std::make_unique<TfrmComb>(nullptr, nullptr);
        window = std::make_unique<TfrmReport>(comb.get());
        SetHelpHandler([this](const void* w, int32_t context) {
            helpTopics.push_back(context);
            helpWindows.push_back(w);
        });
    }

    void TearDown() override {
        // The handler captures this fixture, so it must be gone before the fixture is. The window
        // follows, then the dialog it points to.
        SetHelpHandler({});
        window.reset();
        comb.reset();
    }

    // The usual diary: Sunday 08.01.2006 and Monday 09.01.2006 closed, an
    // open day on Tuesday, a compound of A and B and a closed day two weeks
    // later.
    void StandardDiary() {
        // With Monday as first weekday this gives four rows: 02.01, 09.01, 16.01 and 23.01. Row 2
        // has no days at all but is listed, because the list runs without gaps from the first
        // closed day to the last.
        diary.Day(kSun, true, {{"A", 120, 50}, {"B", 60, -20}});
        diary.Day(kMon, true, {{"A", 60, 50}, {"C", 30, 100}});
        diary.Day(kMon + 1, false);
        diary.Day(kMon + 14, true, {{"B", 240, -20}, {"A", 30, 50}});
        diary.Compound("AB", {"A", "B"});
    }

    void Open() {
        // Opening posts some of its work, so the lists are ready to read only after Flush.
        window->OpenFrom(&main, &diary.days, &diary.compounds);
        Flush();
    }

    // Opens the compound dialog with its button and closes it with OK after
    // a compound AC of A and C was added to its copy.
    void AddCompoundInTheDialog() {
        // Queued before the click, this runs inside the dialog's event loop. By then the dialog
        // has its working copy, and accept hands the copy on to the diary's compounds.
        QTimer::singleShot(0, [this] {
            auto* added = comb->WorkTable.At<TCombined>(comb->WorkTable.Add());
            added->Name = "AC";
            added->Members = {"A", "C"};
            comb->accept();
        });
        // Returns only after the timer has closed the dialog.
        MouseClick(Control<QPushButton>("comb"), QPoint(5, 5));
        Flush();
    }

    // Reports a missing name but still returns the null pointer, because an ASSERT cannot be used
    // in a function that returns a value.
    template <class T> T* Control(const char* name) {
        T* control = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    platform::ListView* Weeks() { return Control<platform::ListView>("DayList"); }
    platform::TableView* Table() { return Control<platform::TableView>("Report"); }

    // Item views take mouse events on their viewport, so the click goes there. Without a column
    // there is no cell to aim at, which is why the column count is checked first. A failed ASSERT
    // leaves this helper, not the calling test.
    static void ClickRow(QTableView* list, int row, Qt::KeyboardModifiers mods = {}) {
        ASSERT_LT(row, list->model()->rowCount());
        ASSERT_GT(list->model()->columnCount(), 0);
        MouseClick(list->viewport(), RowPoint(list, row), mods);
        Flush();
    }

    // The point is in viewport coordinates, so a row far down must be scrolled into view before it
    // is clicked.
    static QPoint RowPoint(QTableView* list, int row) {
        return list->visualRect(list->model()->index(row, 0)).center();
    }

    static QStringList Column0(platform::ListView* list) {
        QStringList texts;
        for (int r = 0; r < list->rowCount(); ++r)
            texts << list->Text(r, 0);
        return texts;
    }

    // What the table list shows, header first, as VisibleTable lays it out.
    std::vector<Strings> Shown() {
        // Reads the widget rather than window->Model, so comparing the two shows that the model's
        // content really reached the screen.
        std::vector<Strings> table;
        platform::TableView* list = Table();
        Strings header;
        for (int c = 0; c < list->columnCount(); ++c)
            header.push_back(list->model()->headerData(c, Qt::Horizontal).toString().toStdString());
        table.push_back(header);
        for (int r = 0; r < list->rowCount(); ++r) {
            Strings line;
            for (int c = 0; c < list->columnCount(); ++c)
                line.push_back(list->Text(r, c).toStdString());
            table.push_back(line);
        }
        return table;
    }

    // Declared before the window, so main outlives it when the fixture is destroyed.
    QWidget main;
    Diary diary;
    std::unique_ptr<TfrmComb> comb;
    std::unique_ptr<TfrmReport> window;
    std::vector<int32_t> helpTopics;
    std::vector<const void*> helpWindows;
    // Stands in for the user at message boxes and file dialogs: Shown collects the messages, and
    // SaveFileName supplies the path a test wants chosen.
    platform::StandIn user;
};

// The sizes are exact pixels, so a moved control or a changed margin fails here before it shows up
// in the chart's size.
TEST_F(ReportWindow, LaysOutItsControlsAsDesigned) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Reports"));
    EXPECT_EQ(window->size(), QSize(773, 573));
    EXPECT_EQ(window->minimumSize(), QSize(773, 573));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);

    struct Place {
        const char* name;
        QRect rect;
    };
    for (const Place& p :
         {Place{"DayList", {8, 10, 133, 397}}, Place{"Time", {8, 456, 65, 21}},
          Place{"Percentage", {76, 456, 65, 21}}, Place{"comb", {8, 502, 133, 25}},
          Place{"btnClose", {8, 544, 133, 25}}, Place{"Selected", {148, 4, 621, 565}},
          Place{"Report", {156, 20, 605, 233}}}) {
        QWidget* w = Control<QWidget>(p.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), p.rect) << p.name;
    }
    QWidget* image = Control<QLabel>("Image1");
    // The label's place is mapped to the window, because geometry() would give it relative to its
    // direct parent.
    EXPECT_EQ(QRect(image->mapTo(window.get(), QPoint(0, 0)), image->size()),
              QRect(156, 258, 605, 303));
    // The height is left out because the style decides it.
    EXPECT_EQ(Control<QComboBox>("DayOfWeek")->geometry().topLeft(), QPoint(82, 418));
    EXPECT_EQ(Control<QComboBox>("DayOfWeek")->width(), 59);
    EXPECT_EQ(Control<QLabel>("Label1")->text(), QStringLiteral("week starts at:"));
    EXPECT_EQ(Control<QPushButton>("comb")->text(), QStringLiteral("Compound categories..."));
    EXPECT_EQ(Control<QPushButton>("btnClose")->text(), QStringLiteral("Close"));
    EXPECT_TRUE(Control<QPushButton>("btnClose")->isDefault());
    EXPECT_EQ(Control<QGroupBox>("Selected")->title(), QStringLiteral("Selected"));
    QLabel* label2 = Control<QLabel>("Label2");
    EXPECT_TRUE(label2->font().bold());
    EXPECT_TRUE(label2->isHidden());

    QComboBox* days = Control<QComboBox>("DayOfWeek");
    ASSERT_EQ(days->count(), 7);
    // The entries run from Sunday at 0 to Saturday at 6, so 1 means Monday.
    EXPECT_EQ(days->currentIndex(), 1);
    const DayNames names = LocaleDayNames();
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(days->itemText(i).toStdString(), names[static_cast<size_t>(i)]);
    EXPECT_TRUE(Control<QPushButton>("Time")->isChecked());
    EXPECT_FALSE(Control<QPushButton>("Percentage")->isChecked());
    EXPECT_EQ(Weeks()->horizontalHeaderItem(0)->text(), QStringLiteral("Week"));
    EXPECT_EQ(Weeks()->columnWidth(0), 112);
    EXPECT_EQ(Table()->columnCount(), 0);
    EXPECT_EQ(Weeks()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(Table()->selectionMode(), QAbstractItemView::ExtendedSelection);

    // Tab goes round the controls in the designed order.
    const char* order[] = {"DayList", "DayOfWeek", "Time",  "Percentage",
                           "comb",    "btnClose",  "Report"};
    QWidget* w = Control<QWidget>(order[0]);
    for (int i = 1; i < 7; ++i) {
        // The focus chain also holds widgets that take no focus, such as labels, and Tab passes
        // over them, so the loop does too.
        w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus)
            w = w->nextInFocusChain();
        EXPECT_EQ(w->objectName().toStdString(), order[i]);
    }
}

// The Sunday closes the week from 02.01 and the Monday opens the next, which makes two rows. Once
// weeks start on Sunday, both days fall into the single week from 08.01.
TEST_F(ReportWindow, ListsEveryWeekFromTheFirstWeekday) {
    diary.Day(kSun, true, {{"A", 60, 0}});
    diary.Day(kMon, true, {{"A", 60, 0}});
    diary.Day(kMon + 70, false); // open days make no week
    Open();
    EXPECT_EQ(Column0(Weeks()), QStringList({"02.01.06 .. 08.01.06", "09.01.06 .. 15.01.06"}));
    // Each row carries the serial of its first day. 08.01 less six days is Monday 02.01.
    EXPECT_EQ(Weeks()->RowData(0).toDouble(), kSun - 6);

    // One key up in the closed drop-down list: Sunday.
    KeyClick(Control<QComboBox>("DayOfWeek"), Qt::Key_Up);
    Flush();
    EXPECT_EQ(Control<QComboBox>("DayOfWeek")->currentIndex(), 0);
    EXPECT_EQ(Column0(Weeks()), QStringList({"08.01.06 .. 14.01.06"}));
    EXPECT_EQ(Weeks()->RowData(0).toDouble(), kSun);
}

// The table keeps its rows but has no columns, so it appears empty although the model holds Result
// and AB.
TEST_F(ReportWindow, WithoutClosedDaysListsNothing) {
    diary.Day(kMon, false);
    diary.Compound("AB", {"A", "B"});
    Open();
    EXPECT_EQ(Weeks()->rowCount(), 0);
    EXPECT_EQ(Control<QGroupBox>("Selected")->title(), QStringLiteral("Selected"));
    EXPECT_EQ(Table()->columnCount(), 0);
    // No category rows: only Result and the compound.
    EXPECT_EQ(window->Model.Rows.size(), 2u);
    EXPECT_EQ(Table()->rowCount(), 2);
}

// A change of the first weekday restores the selection by row number, not by date, so row 1 stays
// selected while its week becomes another one.
TEST_F(ReportWindow, ChangingTheFirstWeekdayKeepsTheSelectedPositions) {
    StandardDiary();
    Open();
    ASSERT_EQ(Weeks()->rowCount(), 4);
    ClickRow(Weeks(), 1);
    EXPECT_EQ(Control<QGroupBox>("Selected")->title(),
              QStringLiteral("Day report: 09.01.06 Mon .. 15.01.06 Sun (1 day)"));

    // Saturday: the second row is now the week from 07.01.06.
    QComboBox* days = Control<QComboBox>("DayOfWeek");
    KeyClick(days, Qt::Key_End);
    Flush();
    ASSERT_EQ(days->currentIndex(), 6);
    EXPECT_EQ(Weeks()->SelectedRows(), QList<int>({1}));
    // Row 0 now runs from 07.01 to 13.01 and holds both early closed days. Row 1 follows it and
    // has none, hence the 0 days in the title.
    EXPECT_EQ(Weeks()->Text(1, 0), QStringLiteral("14.01.06 .. 20.01.06"));
    EXPECT_EQ(Control<QGroupBox>("Selected")->title(),
              QStringLiteral("Day report: 14.01.06 Sat .. 20.01.06 Fri (0 days)"));
}

// Here rows are matched by their start date. The new closed day is 25.12.05, so the list starts at
// 19.12.05 and the week from 09.01 moves from row 1 to row 3.
TEST_F(ReportWindow, TablesReadAnewKeepTheSelectedWeeksByTheirStart) {
    StandardDiary();
    Open();
    ClickRow(Weeks(), 1);
    const QString selected = Weeks()->Text(1, 0);
    // Another machine's copy brings a closed day two weeks earlier: the
    // week list grows at its top.
    diary.Day(kSun - 14, true, {{"A", 60, 50}});
    window->TablesReloaded();
    Flush();
    ASSERT_EQ(Weeks()->SelectedRows().size(), 1);
    EXPECT_EQ(Weeks()->Text(Weeks()->SelectedRows()[0], 0), selected);
    EXPECT_GT(Weeks()->SelectedRows()[0], 1);
}

// One selected week gives a column for each day, several give a column for each week.
TEST_F(ReportWindow, ADayReportFromOneWeekAWeekReportFromMore) {
    StandardDiary();
    Open();
    ClickRow(Weeks(), 1);
    EXPECT_EQ(Shown(), VisibleTable(window->Model));
    // Tuesday is in the diary but still open, so it shows n/c. Days the diary lacks show a dash.
    EXPECT_EQ(Table()->RowTexts(0),
              QStringList({"A", "01:00", "n/c", "-", "-", "-", "-", "-", "01:00"}));
    // B took no time on the closed Monday, so that cell is empty, while its sum is still written
    // as 00:00.
    EXPECT_EQ(Table()->RowTexts(1),
              QStringList({"B", "", "n/c", "-", "-", "-", "-", "-", "00:00"}));
    // Counts A, B and C. Result and the compound rows come after them and are not included.
    EXPECT_EQ(window->CategoryRowCount, 3);

    // Shift takes rows 1 to 3, so the empty week from 16.01 gets a column of its own. Name, three
    // weeks and the sum make five columns.
    ClickRow(Weeks(), 3, Qt::ShiftModifier);
    EXPECT_EQ(Control<QGroupBox>("Selected")->title(),
              QStringLiteral("Week report: 09.01.06 Mon .. 29.01.06 Sun (2 days)"));
    EXPECT_EQ(Table()->columnCount(), 5);
    EXPECT_EQ(Table()->RowTexts(3), QStringList({"Result", "01:30", "00:00", "04:30", "06:00"}));
    EXPECT_EQ(Shown(), VisibleTable(window->Model));
}

// The window's table is the table the core computes for the same weeks, and
// so the lines zorvan-cli prints for them.
TEST_F(ReportWindow, ShowsWhatTheCoreComputesForTheSameSelection) {
    StandardDiary();
    struct Case {
        std::vector<int> rows;
        bool percentage;
    };
    // The cases cover one week and two weeks with a gap, in both modes between them, and no
    // selection at all.
    for (const Case& c : {Case{{0}, false}, Case{{1}, true}, Case{{0, 2}, false},
                          Case{{0, 2}, true}, Case{{}, false}}) {
        SCOPED_TRACE(testing::Message() << c.rows.size() << " weeks, " << c.percentage);
        // A new window for each case, so no selection or mode is carried over from the case
        // before.
        window = std::make_unique<TfrmReport>(comb.get());
        Open();
        if (c.percentage) MouseClick(Control<QPushButton>("Percentage"), QPoint(5, 5));
        Flush();
        std::vector<double> starts;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            // The first click replaces the selection and the next ones add to it, so rows 0 and 2
            // are selected without row 1.
            ClickRow(Weeks(), c.rows[i], i ? Qt::ControlModifier : Qt::NoModifier);
            starts.push_back(Weeks()->RowData(c.rows[i]).toDouble());
        }
        // A second model takes the same steps in the same order: categories, then rows, then the
        // cells for the chosen weeks.
        ReportModel model;
        model.CollectReportCategories(diary.days);
        model.BuildRows(diary.compounds);
        model.ComputeTable(diary.days, diary.compounds, starts,
                           c.percentage ? ReportMode::Percentage : ReportMode::Time,
                           LocaleDayNames());
        if (!c.rows.empty()) {
            EXPECT_EQ(Control<QGroupBox>("Selected")->title().toStdString(), model.PeriodCaption);
        }
        const std::vector<Strings> expected = VisibleTable(model);
        // With no week selected the window removes its columns, so there is no table to compare
        // with the model's.
        if (c.rows.empty()) {
            EXPECT_EQ(Table()->columnCount(), 0);
            continue;
        }
        EXPECT_EQ(Shown(), expected);
    }
}

TEST_F(ReportWindow, ResultRowIsBoldOnTheLight3DColour) {
    StandardDiary();
    Open();
    ClickRow(Weeks(), 0);
    platform::TableView* table = Table();
    ASSERT_EQ(table->Text(3, 0), QStringLiteral("Result"));
    auto look = [table](int row, int column, int role) {
        return table->model()->index(row, column).data(role);
    };
    // Row 2, the last category, serves as the contrast: it must have neither the bold font nor a
    // background.
    for (int c = 0; c < table->columnCount(); ++c) {
        EXPECT_TRUE(look(3, c, Qt::FontRole).value<QFont>().bold()) << c;
        EXPECT_EQ(look(3, c, Qt::BackgroundRole).value<QBrush>().color(), platform::Light3DColor())
            << c;
        EXPECT_FALSE(look(2, c, Qt::FontRole).value<QFont>().bold()) << c;
        EXPECT_EQ(look(2, c, Qt::BackgroundRole).value<QBrush>().style(), Qt::NoBrush) << c;
    }
    // Columns added by a wider report get the same look.
    ClickRow(Weeks(), 2, Qt::ShiftModifier);
    // Weeks 0 to 2 make Name, three weeks and the sum, so column 4 below is the sum.
    ASSERT_EQ(table->columnCount(), 5);
    EXPECT_TRUE(look(3, 4, Qt::FontRole).value<QFont>().bold());
}

TEST_F(ReportWindow, OneClickComputesTheTableOnceAndDrawsTheChartOnce) {
    StandardDiary();
    Open();
    ClickRow(Weeks(), 0);
    ClickRow(Table(), 0);
    ClickRow(Table(), 3, Qt::ControlModifier);
    // The spies are attached after the preparing clicks, so they count only what follows.
    QSignalSpy tables(window.get(), &TfrmReport::TableComputed);
    QSignalSpy charts(window.get(), &TfrmReport::ChartDrawn);

    // Refilling the table also touches its row selection, which could ask for further charts. The
    // counts show that all of it ends in one computation and one drawing.
    ClickRow(Weeks(), 1);
    EXPECT_EQ(tables.count(), 1);
    EXPECT_EQ(charts.count(), 1);
    // The table rows stay selected in the new week.
    EXPECT_EQ(Table()->SelectedRows(), QList<int>({0, 3}));

    // A click on a table row draws the chart and computes nothing.
    ClickRow(Table(), 4, Qt::ControlModifier);
    EXPECT_EQ(tables.count(), 1);
    EXPECT_EQ(charts.count(), 2);
    // RowSelection follows the table's own selection by row number: the Ctrl click added row 4,
    // and row 1 was not clicked.
    EXPECT_TRUE(window->RowSelection[4]);
    EXPECT_FALSE(window->RowSelection[1]);
}

// The new mode must show without another click on a week, and the two buttons must exclude each
// other.
TEST_F(ReportWindow, SwitchingTheModeRecomputesAtOnce) {
    StandardDiary();
    Open();
    ClickRow(Weeks(), 1);
    QSignalSpy tables(window.get(), &TfrmReport::TableComputed);
    MouseClick(Control<QPushButton>("Percentage"), QPoint(5, 5));
    Flush();
    EXPECT_EQ(tables.count(), 1);
    EXPECT_TRUE(Control<QPushButton>("Percentage")->isChecked());
    EXPECT_FALSE(Control<QPushButton>("Time")->isChecked());
    // A 60 of 90 minutes; the Result cell is the day's value.
    EXPECT_EQ(Table()->Text(0, 1), QStringLiteral("66.67%"));
    // The day's value weighs each category by its time: (60 * 50 + 30 * 100) / 90 is 66.67, by
    // chance the same number as A's share of the time.
    EXPECT_EQ(Table()->Text(3, 1), QStringLiteral("66.67%"));
    MouseClick(Control<QPushButton>("Time"), QPoint(5, 5));
    Flush();
    EXPECT_EQ(tables.count(), 2);
    EXPECT_EQ(Table()->Text(0, 1), QStringLiteral("01:00"));
}

// Hiding the window keeps its selected weeks and rows, and the next OpenFrom reads the diary again
// and applies them to the new lists.
TEST_F(ReportWindow, ReopeningRestoresTheSelectionsAndRecomputes) {
    StandardDiary();
    Open();
    ClickRow(Weeks(), 1);
    ClickRow(Table(), 2);
    KeyClick(Weeks(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());

    // A day closed meanwhile shows in the cells, not yet as a row.
    diary.Day(kMon + 2, true, {{"D", 45, 0}});
    QSignalSpy tables(window.get(), &TfrmReport::TableComputed);
    Open();
    EXPECT_TRUE(window->isVisible());
    // Restoring two selections still costs a single computation.
    EXPECT_EQ(tables.count(), 1);
    EXPECT_EQ(Weeks()->SelectedRows(), QList<int>({1}));
    // D is placed after C and before Result, so the remembered row 2 still means C. Selected rows
    // below that point would now stand for others.
    EXPECT_EQ(Table()->SelectedRows(), QList<int>({2}));
    EXPECT_EQ(Table()->Text(3, 0), QStringLiteral("D")); // shown again: D has its row now
    EXPECT_EQ(Table()->Text(3, 3), QStringLiteral("00:45"));
    EXPECT_EQ(Control<QGroupBox>("Selected")->title(),
              QStringLiteral("Day report: 09.01.06 Mon .. 15.01.06 Sun (2 days)"));
}

// OpenFrom reads the diary only when the window was hidden. While it is visible, the week from
// 30.01 and the category E stay out, and nothing is computed or drawn.
TEST_F(ReportWindow, ReportsWhileVisibleOnlyRaisesTheWindow) {
    StandardDiary();
    Open();
    ClickRow(Weeks(), 0);
    QSignalSpy tables(window.get(), &TfrmReport::TableComputed);
    QSignalSpy charts(window.get(), &TfrmReport::ChartDrawn);
    diary.Day(kMon + 21, true, {{"E", 60, 0}}); // would add a week and a row
    window->OpenFrom(&main, &diary.days, &diary.compounds);
    Flush();
    EXPECT_EQ(Weeks()->rowCount(), 4);
    EXPECT_EQ(window->Model.Rows.size(), 5u);
    EXPECT_EQ(tables.count(), 0);
    EXPECT_EQ(charts.count(), 0);
    EXPECT_EQ(window->MainForm, &main);

    // Minimised, it comes back.
    window->showMinimized();
    Flush();
    window->OpenFrom(&main, &diary.days, &diary.compounds);
    Flush();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(Weeks()->rowCount(), 4);
}

TEST_F(ReportWindow, EscapeInAnyListedControlHides) {
    StandardDiary();
    for (const char* name :
         {"DayList", "DayOfWeek", "Time", "Percentage", "comb", "btnClose", "Report"}) {
        // Escape hid the window in the round before, so it is opened again for each control.
        Open();
        ASSERT_TRUE(window->isVisible());
        KeyClick(Control<QWidget>(name), Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible()) << name;
    }
}

// The window acts on a key only if it saw the press as well. Otherwise the key that ended a dialog
// would close the window behind it too.
TEST_F(ReportWindow, AReleaseWithoutItsPressDoesNothing) {
    StandardDiary();
    Open();
    // The Escape that closed a dialog over the window is released here.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(Weeks(), &release);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ReportWindow, CloseAndEnterHide) {
    StandardDiary();
    Open();
    MouseClick(Control<QPushButton>("btnClose"), QPoint(5, 5));
    EXPECT_FALSE(window->isVisible());
    Open();
    // The key goes to the week list, not to the button. Close is the default button, so Enter
    // means the same as pressing it.
    KeyClick(Weeks(), Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ReportWindow, F1OpensTheReportsTopic) {
    StandardDiary();
    Open();
    KeyClick(Table(), Qt::Key_F1);
    // Comparing the whole lists also proves that the topic was opened exactly once.
    EXPECT_EQ(helpTopics, std::vector<int32_t>({kHelpReports}));
    EXPECT_EQ(helpWindows, std::vector<const void*>({window.get()}));
}

// The main window is minimised first, so the key has to restore it and not merely activate it. The
// reports window stays open behind it.
TEST_F(ReportWindow, CtrlTabBringsBackTheMainWindow) {
    StandardDiary();
    Open();
    main.showMinimized();
    Flush();
    ASSERT_TRUE(main.isMinimized());
    KeyClick(Control<QWidget>("DayOfWeek"), Qt::Key_Tab, Qt::ControlModifier);
    Flush();
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &main);
}

// Closes the compound dialog when it opens and remembers which compound it
// showed selected.
struct DialogWatch {
    bool opened = false;
    // Starts at a value that matches none of the expected rows, so a dialog that did not open
    // cannot pass as one with the right selection.
    int selected = -2;
    // The timer holds a pointer to this object, so the object must live until the next run of the
    // event loop. If no modal window is up by then, nothing is recorded.
    void Arm(TfrmComb* comb) {
        QTimer::singleShot(0, [this, comb] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = modal == comb;
                if (auto* list = comb->findChild<platform::ListView*>("List"))
                    selected = list->SelectedRow();
                comb->reject();
            }
        });
    }
};

// The index handed to the dialog is the table row less the rows ahead of the compounds. With three
// categories and Result that is 4: row 5 gives 1, Result gives -1 and row 0 gives -4. Negative
// indexes open no dialog.
TEST_F(ReportWindow, DoubleClickOrSpaceOnACompoundOpensTheDialogAtIt) {
    StandardDiary();
    diary.Compound("BC", {"B", "C"});
    Open();
    ClickRow(Weeks(), 0);
    struct Case {
        int row;
        bool space;
        bool opens;
        int32_t selectIndex;
    };
    // Rows: A, B, C, Result, AB, BC.
    for (const Case& c : {Case{4, false, true, 0}, Case{5, true, true, 1},
                          Case{3, false, false, -1}, Case{0, true, false, -4}}) {
        SCOPED_TRACE(c.row);
        // A value no row can give, so the check below shows that it was set anew.
        comb->SelectIndex = 99;
        // Space acts on the selected row, so the row is clicked first. A double click selects its
        // row by itself.
        if (c.space) ClickRow(Table(), c.row);
        DialogWatch watch;
        watch.Arm(comb.get());
        if (c.space) {
            KeyClick(Table(), Qt::Key_Space);
        } else {
            MouseDClick(Table()->viewport(), RowPoint(Table(), c.row));
        }
        Flush();
        EXPECT_EQ(watch.opened, c.opens);
        if (c.opens) {
            EXPECT_EQ(watch.selected, c.selectIndex);
        } else {
            EXPECT_EQ(comb->SelectIndex, c.selectIndex);
        }
        EXPECT_TRUE(window->isVisible());
    }
}

TEST_F(ReportWindow, CompoundsChangedInTheDialogGetTheirRows) {
    StandardDiary();
    Open();
    ClickRow(Weeks(), 1);
    ClickRow(Table(), 4);
    QSignalSpy tables(window.get(), &TfrmReport::TableComputed);
    // The dialog is closed with OK after a compound was added to its copy.
    AddCompoundInTheDialog();
    // The dialog works with the window's own list of categories, so it offers the names the report
    // knows.
    EXPECT_EQ(comb->CategoryList, &window->ReportCategories);
    ASSERT_EQ(diary.compounds.Count(), 2);
    EXPECT_EQ(tables.count(), 1);
    // AC joins A's 60 and C's 30 minutes to 01:30. New compounds go to the end, so the selected
    // row 4 is still AB.
    EXPECT_EQ(Table()->RowTexts(5),
              QStringList({"AC", "01:30", "n/c", "-", "-", "-", "-", "-", "01:30"}));
    EXPECT_EQ(Table()->SelectedRows(), QList<int>({4}));

    // Cancel changes nothing.
    QTimer::singleShot(0, [this] { comb->reject(); });
    MouseClick(Control<QPushButton>("comb"), QPoint(5, 5));
    Flush();
    EXPECT_EQ(tables.count(), 1);
}

TEST_F(ReportWindow, ChartShowsTheSelectedRowsAsTheCoreDrawsThem) {
    StandardDiary();
    Open();
    ClickRow(Weeks(), 0);
    ClickRow(Weeks(), 2, Qt::ShiftModifier);
    ClickRow(Table(), 0);
    ClickRow(Table(), 1, Qt::ControlModifier);
    ClickRow(Table(), 4, Qt::ControlModifier);

    ChartInput input;
    const std::vector<Strings> table = VisibleTable(window->Model);
    input.ColumnCount = static_cast<int>(table.front().size());
    input.ColumnCaptions = table.front();
    for (size_t r = 1; r < table.size(); ++r) {
        ChartRow row;
        row.Caption = table[r][0];
        row.Cells.assign(table[r].begin() + 1, table[r].end());
        // Row 0 of this table is the header, so 1, 2 and 5 are the clicked rows 0, 1 and 4.
        row.Selected = r == 1 || r == 2 || r == 5;
        input.Rows.push_back(row);
    }
    const QFont font = ChartFont();
    const QImage expected = PaintChart(ComputeChart(input, QtFontMetrics(font)), font);
    EXPECT_EQ(window->ChartImage(), expected);
    QLabel* image = Control<QLabel>("Image1");
    // A pixmap may come back in another pixel format, and images of different formats do not
    // compare equal, so it is converted first.
    EXPECT_EQ(image->pixmap().toImage().convertToFormat(expected.format()), expected);

    // Nothing selected: background and frame only.
    ClickRow(Weeks(), 1);
    Table()->clearSelection();
    Flush();
    // The input keeps the captions of the three-week table although one week is selected now.
    // Without rows the captions do not matter, so the images still match.
    input.Rows.clear();
    EXPECT_EQ(
        window->ChartImage(),
        PaintChart(ComputeChart(ChartInput{input.ColumnCount, input.ColumnCaptions, {}, false},
                                QtFontMetrics(font)),
                   font));
}

// A change from one week to another keeps the selected table rows, but passing through no week at
// all forgets them. Selecting a week again then starts with none.
TEST_F(ReportWindow, NoWeekSelectedClearsTheTableAndItsSelection) {
    StandardDiary();
    Open();
    ClickRow(Weeks(), 0);
    ClickRow(Table(), 1);
    KeyClick(Weeks(), Qt::Key_A, Qt::ControlModifier); // all weeks
    Flush();
    Weeks()->clearSelection();
    Flush();
    EXPECT_EQ(Control<QGroupBox>("Selected")->title(), QStringLiteral("Period: [not selected]"));
    EXPECT_EQ(Table()->columnCount(), 0);
    for (bool selected : window->RowSelection)
        EXPECT_FALSE(selected);
    ClickRow(Weeks(), 0);
    EXPECT_EQ(Table()->SelectedCount(), 0);
}

// The header line is copied in both cases. With no row selected, the whole table follows,
// including B's empty Monday cell, which leaves two tabs side by side.
TEST_F(ReportWindow, CtrlCCopiesTheSelectedRowsOrTheWholeTable) {
    StandardDiary();
    Open();
    ClickRow(Weeks(), 1);
    const QString header =
        "Name\t09.01 Mon\t10.01 Tue\t11.01 Wed\t12.01 Thu\t13.01 Fri\t14.01 Sat\t15.01 Sun\tSum\n";
    QGuiApplication::clipboard()->clear();
    KeyClick(Table(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), header +
                                                        "A\t01:00\tn/c\t-\t-\t-\t-\t-\t01:00\n"
                                                        "B\t\tn/c\t-\t-\t-\t-\t-\t00:00\n"
                                                        "C\t00:30\tn/c\t-\t-\t-\t-\t-\t00:30\n"
                                                        "Result\t01:30\tn/c\t-\t-\t-\t-\t-\t01:30\n"
                                                        "AB\t01:00\tn/c\t-\t-\t-\t-\t-\t01:00\n");

    // Result is clicked before A, but the copy has A first: the lines follow the table's order,
    // not the order of the clicks.
    ClickRow(Table(), 3);
    ClickRow(Table(), 0, Qt::ControlModifier);
    KeyClick(Table(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              header + "A\t01:00\tn/c\t-\t-\t-\t-\t-\t01:00\n"
                       "Result\t01:30\tn/c\t-\t-\t-\t-\t-\t01:30\n");
}

TEST_F(ReportWindow, ExportsTheTableAsCsv) {
    // The names hold a comma, quotes and a line break, the characters that force a CSV field into
    // quotes.
    diary.Day(kMon, true, {{"Sleep, \"deep\"", 420, 10}, {"Work", 60, 80}});
    diary.Compound("Line\nbreak", {"Work"});
    Open();
    ClickRow(Weeks(), 0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("report.csv");
    QStringList captions;
    user.SaveFileName = [&](const QString& caption) {
        captions << caption;
        return path;
    };

    // Through the table's context menu.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Export CSV...")) action->trigger();
        menu->close();
    });
    const QPoint at = RowPoint(Table(), 0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, Table()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(Table()->viewport(), &event);
    Flush();

    EXPECT_EQ(captions, QStringList({"Export CSV"}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Quotes inside a field are doubled. Records end in CR LF, while the line break inside the
    // compound's name stays a bare LF within its quotes.
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              "Name,09.01 Mon,10.01 Tue,11.01 Wed,12.01 Thu,13.01 Fri,14.01 Sat,15.01 Sun,Sum\r\n"
              "\"Sleep, \"\"deep\"\"\",07:00,-,-,-,-,-,-,07:00\r\n"
              "Work,01:00,-,-,-,-,-,-,01:00\r\n"
              "Result,08:00,-,-,-,-,-,-,08:00\r\n"
              "\"Line\nbreak\",01:00,-,-,-,-,-,-,01:00\r\n");
    EXPECT_TRUE(user.Shown.empty());

    // A cancelled file dialog writes nothing; a file that cannot be written
    // is reported.
    user.SaveFileName = [](const QString&) { return QString(); };
    window->ExportCsv();
    EXPECT_TRUE(user.Shown.empty());
    // The folder in this path does not exist, so opening the file fails. The single message must
    // name the file the user chose.
    user.SaveFileName = [&](const QString&) { return dir.filePath("missing/report.csv"); };
    window->ExportCsv();
    ASSERT_EQ(user.Shown.size(), 1u);
    EXPECT_TRUE(user.Shown[0].text.contains("missing/report.csv"));
}

// Both images are brought to one format before the comparison, because a loaded PNG need not have
// the format of the drawn chart.
TEST_F(ReportWindow, SavesTheChartAsPng) {
    StandardDiary();
    Open();
    ClickRow(Weeks(), 1);
    ClickRow(Table(), 0);
    QTemporaryDir dir;
    const QString path = dir.filePath("chart.png");
    user.SaveFileName = [&](const QString&) { return path; };
    window->SavePicture();
    QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(605, 303));
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
              window->ChartImage().convertToFormat(QImage::Format_RGB32));
}

TEST_F(ReportWindow, FixedTextsFitTheirControls) {
    // Closing it only hides it; it does not keep the program running.
    EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose));
    // Qt styles leave the focus margin plus one pixel on each side of an item's text, so a text
    // needs its own width plus twice that much.
    const int padding = 2 * (window->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    const QFontMetrics weeks(Weeks()->font());
    EXPECT_LE(weeks.horizontalAdvance("28.12.08 .. 03.01.09") + padding, Weeks()->columnWidth(0));
    QLabel* label = Control<QLabel>("Label1");
    // The label sizes itself, so its wanted width is checked against the left edge of the
    // drop-down list beside it.
    EXPECT_LE(label->x() + label->sizeHint().width(), Control<QComboBox>("DayOfWeek")->x());
    for (const char* name : {"Time", "Percentage", "comb", "btnClose"}) {
        auto* button = Control<QPushButton>(name);
        EXPECT_LT(button->fontMetrics().horizontalAdvance(button->text()), button->width() - 6)
            << name;
    }

    // A long category name widens the name column instead of being cut.
    diary.Day(kMon, true, {{"A rather long category name", 60, 0}, {"B", 30, 0}});
    Open();
    ClickRow(Weeks(), 0);
    const QFontMetrics table(Table()->font());
    EXPECT_LE(table.horizontalAdvance("A rather long category name") + padding,
              Table()->columnWidth(0));
    // Only the name column grows. The day columns keep their fixed width.
    EXPECT_EQ(Table()->columnWidth(1), 65);
}

// The last closed day lies 300 weeks after the first, which gives 301 rows. Row 270 can be
// selected and reported, but the remembered selection covers rows 0 to 255, so only row 1 is back
// after reopening.
TEST_F(ReportWindow, OnlyTheFirst256WeekRowsKeepTheirSelection) {
    diary.Day(kMon, true, {{"A", 60, 0}});
    diary.Day(kMon + 7 * 300, true, {{"A", 30, 0}});
    Open();
    ASSERT_EQ(Weeks()->rowCount(), 301);
    ClickRow(Weeks(), 1);
    // Without scrolling, row 270 has no point inside the viewport to click at.
    Weeks()->ScrollToRow(270);
    ClickRow(Weeks(), 270, Qt::ControlModifier);
    ASSERT_EQ(Weeks()->SelectedRows(), QList<int>({1, 270}));
    // The report runs from the first selected week to the last, so weeks 1 to 270 get columns
    // although only two are selected.
    EXPECT_EQ(Table()->columnCount(), 272); // Name, 270 weeks, Sum
    EXPECT_TRUE(window->WeekSelection[1]);

    KeyClick(Weeks(), Qt::Key_Escape);
    Open();
    EXPECT_EQ(Weeks()->SelectedRows(), QList<int>({1}));
    EXPECT_EQ(Control<QGroupBox>("Selected")->title(),
              QStringLiteral("Day report: 16.01.06 Mon .. 22.01.06 Sun (0 days)"));
}

TEST_F(ReportWindow, UndoAndRedoKeysTakeBackACompoundChangeAndTheRowsFollow) {
    StandardDiary();
    DiaryEditor editor(diary);
    // Sends the dialog's OK through the editor, which can then take the replaced table back as one
    // step.
    comb->Commit = [&](TArray& table, const TArray& work) { editor.ReplaceTable(table, work); };
    // As the program wires it: the main window undoes and redoes, this
    // window shows the result.
    window->OnUndo = [&] {
        editor.Undo();
        // Undo changes the diary behind the window's back, so the window has to rebuild its lists
        // from it.
        window->FormShow();
    };
    window->OnRedo = [&] {
        editor.Redo();
        window->FormShow();
    };
    Open();
    ClickRow(Weeks(), 1);
    const int rows = Table()->rowCount();
    AddCompoundInTheDialog();
    ASSERT_EQ(diary.compounds.Count(), 2);
    ASSERT_EQ(Table()->rowCount(), rows + 1);

    // The keys act whichever control has the focus.
    QApplication::setActiveWindow(window.get());
    struct Press {
        QWidget* control;
        int key;
        Qt::KeyboardModifiers mods;
        // The count expected after the key. It goes 2, 1, 2, 1, 2, as Ctrl+Z undoes while Ctrl+Y
        // and Ctrl+Shift+Z both redo, so the order of the entries matters.
        int compounds;
    } presses[] = {
        {Weeks(), Qt::Key_Z, Qt::ControlModifier, 1},
        {Table(), Qt::Key_Y, Qt::ControlModifier, 2},
        {Control<QWidget>("DayOfWeek"), Qt::Key_Z, Qt::ControlModifier, 1},
        {Control<QWidget>("Time"), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 2},
    };
    for (const Press& press : presses) {
        QTest::keyClick(press.control, static_cast<Qt::Key>(press.key), press.mods);
        Flush();
        EXPECT_EQ(diary.compounds.Count(), press.compounds)
            << press.control->objectName().toStdString();
        // rows was counted with one compound, so one compound gives rows again and two give one
        // more.
        EXPECT_EQ(Table()->rowCount(), rows - 1 + press.compounds);
        EXPECT_EQ(Weeks()->SelectedRow(), 1) << "the week stays selected";
    }
    EXPECT_TRUE(window->isVisible());
}

} // namespace
} // namespace zorvan

// ---- periods and averages: the week list's context menu and shortcuts ----

namespace zorvan {
namespace {

// Reuses the window, diary and helpers of ReportWindow, adds a day in another month and year, and
// counts how often the window reports a changed option. PeriodDiary must run first in each test,
// because it opens the window and connects that counter.
class ReportPeriods : public ReportWindow {
  protected:
    // The usual diary and a closed day of December 2005.
    void PeriodDiary() {
        StandardDiary();
        // The week of this day runs from 26.12.05 to 01.01.06 and becomes row 0. The rows of the
        // usual diary move down by one, so the week from 09.01 is row 2 here.
        diary.Day(DateToSerial(2005, 12, 30), true, {{"A", 30, 50}});
        window->OnSettingsChanged = [this] { ++optionChanges; };
        Open();
        QApplication::setActiveWindow(window.get());
    }

    // What the week list's menu offers when it opens, the choice of text
    // taken in it.
    struct MenuSeen {
        bool opened = false;
        QStringList texts;
        QStringList keys;
        QStringList checked;
    };
    // The menu blocks open() until it closes, so the timer is queued first. Flush runs a timer
    // that found no menu while seen still exists, and opened then stays false.
    MenuSeen TakeFromMenu(const QString& choice, const std::function<void()>& open) {
        MenuSeen seen;
        QTimer::singleShot(0, [&seen, choice] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            seen.opened = true;
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                seen.texts << action->text();
                seen.keys << action->shortcut().toString();
                if (action->isChecked()) seen.checked << action->text();
                if (action->text() == choice) chosen = action;
            }
            // The menu is closed before the choice is triggered, so the action runs with no popup
            // in the way. An unknown choice just closes the menu.
            menu->close();
            if (chosen) chosen->trigger();
        });
        open();
        Flush();
        // A window manager gives the window back its activation when the
        // popup closes; the offscreen platform leaves that to the test.
        QApplication::setActiveWindow(window.get());
        return seen;
    }

    QString ListCaption() { return Weeks()->horizontalHeaderItem(0)->text(); }

    int optionChanges = 0;
};

TEST_F(ReportPeriods, ShortcutsSwitchTheListAnywhereInTheWindow) {
    PeriodDiary();
    // Kept so that the last key can show that going back to weeks brings the same list again.
    const QStringList weeks = Column0(Weeks());
    ASSERT_EQ(weeks.front(), QStringLiteral("26.12.05 .. 01.01.06"));
    ClickRow(Weeks(), 1);
    ASSERT_GT(Table()->columnCount(), 0);

    struct Press {
        QWidget* control;
        Qt::Key key;
        ReportPeriod period;
        QStringList rows;
        QString caption, name;
        // The running total of reported changes. The repeated Ctrl+3 leaves it at 2, since
        // choosing the present period is no change.
        int changes;
    } presses[] = {
        {Weeks(), Qt::Key_2, ReportPeriod::Month, {"12.05", "01.06"}, "Month", "Months", 1},
        {Table(), Qt::Key_3, ReportPeriod::Year, {"2005", "2006"}, "Year", "Years", 2},
        {Control<QWidget>("Time"),
         Qt::Key_3,
         ReportPeriod::Year,
         {"2005", "2006"},
         "Year",
         "Years",
         2}, // the period it has already: nothing changes
        {Control<QWidget>("DayOfWeek"), Qt::Key_1, ReportPeriod::Week, weeks, "Week", "Weeks", 3},
    };
    for (const Press& press : presses) {
        const std::string what = press.name.toStdString();
        QTest::keyClick(press.control, press.key, Qt::ControlModifier);
        Flush();
        EXPECT_EQ(window->Period(), press.period) << what;
        EXPECT_EQ(Column0(Weeks()), press.rows) << what;
        EXPECT_EQ(ListCaption(), press.caption) << what;
        EXPECT_EQ(Weeks()->accessibleName(), press.name) << what;
        EXPECT_EQ(optionChanges, press.changes) << what;
        // A row number means another span of time in another period, so a switch drops the
        // selection and with it the table, instead of keeping positions.
        EXPECT_EQ(Weeks()->SelectedCount(), 0) << what;
        EXPECT_EQ(Table()->columnCount(), 0) << what;
        EXPECT_EQ(Control<QGroupBox>("Selected")->title(),
                  QStringLiteral("Period: [not selected]"));
        auto* action =
            window->findChild<QAction*>(press.period == ReportPeriod::Week    ? "ByWeek"
                                        : press.period == ReportPeriod::Month ? "ByMonth"
                                                                              : "ByYear");
        ASSERT_NE(action, nullptr);
        EXPECT_TRUE(action->isChecked()) << what;
    }
}

TEST_F(ReportPeriods, OneMonthOrYearSelectedShowsItsTable) {
    PeriodDiary();
    QTest::keyClick(Weeks(), Qt::Key_2, Qt::ControlModifier);
    Flush();
    ClickRow(Weeks(), 1);
    // January has three closed days, 08.01, 09.01 and 23.01. The open 10.01 does not count, though
    // it has its column like every day of the month.
    EXPECT_EQ(Control<QGroupBox>("Selected")->title(),
              QStringLiteral("Day report: 01.01.06 Sun .. 31.01.06 Tue (3 days)"));
    EXPECT_EQ(Table()->columnCount(), 33); // Name, 31 days, Sum
    EXPECT_EQ(Shown(), VisibleTable(window->Model));

    QTest::keyClick(Weeks(), Qt::Key_3, Qt::ControlModifier);
    Flush();
    ClickRow(Weeks(), 0);
    ClickRow(Weeks(), 1, Qt::ShiftModifier);
    EXPECT_EQ(Control<QGroupBox>("Selected")->title(),
              QStringLiteral("Year report: 01.01.05 Sat .. 31.12.06 Sun (4 days)"));
    // A has 30 minutes in 2005. In 2006 it has 120, 60 and 30, which is 03:30, and both years make
    // 04:00.
    EXPECT_EQ(Table()->RowTexts(0), QStringList({"A", "00:30", "03:30", "04:00"}));
    EXPECT_EQ(Shown(), VisibleTable(window->Model));
}

TEST_F(ReportPeriods, TheWeekListsMenuOpensByMouseAndKeys) {
    PeriodDiary();
    ClickRow(Weeks(), 0);
    struct Way {
        const char* what;
        std::function<void()> open;
    };
    const Way ways[] = {
        {"right click",
         [this] {
             const QPoint at = RowPoint(Weeks(), 0);
             QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                                     Weeks()->viewport()->mapToGlobal(at));
             QApplication::sendEvent(Weeks()->viewport(), &event);
         }},
        {"Menu key", [this] { KeyClick(Weeks(), Qt::Key_Menu); }},
        {"Shift+F10", [this] { KeyClick(Weeks(), Qt::Key_F10, Qt::ShiftModifier); }},
    };
    int changes = 0;
    for (const Way& way : ways) {
        // Back to weeks, so that Months is a change each time. Setting the period from code is not
        // reported, so the count rises by one for each way.
        window->SetPeriod(ReportPeriod::Week);
        Flush();
        const MenuSeen seen = TakeFromMenu(QStringLiteral("Months"), way.open);
        ASSERT_TRUE(seen.opened) << way.what;
        // The empty texts are the separators between the groups.
        EXPECT_EQ(seen.texts, QStringList({"Weeks", "Months", "Years", "", "Averages", "", "Goals",
                                           "Goals..."}))
            << way.what;
        EXPECT_EQ(seen.keys, QStringList({"Ctrl+1", "Ctrl+2", "Ctrl+3", "", "Ctrl+Shift+A", "",
                                          "Ctrl+Shift+G", "Ctrl+G"}))
            << way.what;
        EXPECT_EQ(seen.checked, QStringList({"Weeks"})) << way.what;
        EXPECT_EQ(window->Period(), ReportPeriod::Month) << way.what;
        EXPECT_EQ(ListCaption(), QStringLiteral("Month")) << way.what;
        EXPECT_EQ(optionChanges, ++changes) << way.what;
    }

    // A context-menu event the platform makes of the Menu key opens nothing
    // more: the key itself opens the menu.
    const MenuSeen none = TakeFromMenu(QStringLiteral("Years"), [this] {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                Weeks()->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(Weeks(), &event);
    });
    // If this event opened the menu too, one press of the Menu key would bring it up twice.
    EXPECT_FALSE(none.opened);
    EXPECT_EQ(window->Period(), ReportPeriod::Month);
}

TEST_F(ReportPeriods, AveragesAddAColumnThatTheChartLeavesOut) {
    PeriodDiary();
    ClickRow(Weeks(), 2);
    ClickRow(Weeks(), 4, Qt::ShiftModifier);
    ClickRow(Table(), 0);
    // Taken before the averages are switched on, to compare with the chart drawn afterwards.
    const QImage chart = window->ChartImage();
    const int columns = Table()->columnCount();
    // Weeks of 01:30, nothing and 04:30: two of three columns hold closed days.
    EXPECT_EQ(Table()->RowTexts(3), QStringList({"Result", "01:30", "00:00", "04:30", "06:00"}));

    const MenuSeen seen =
        TakeFromMenu(QStringLiteral("Averages"), [this] { KeyClick(Weeks(), Qt::Key_Menu); });
    ASSERT_TRUE(seen.opened);
    EXPECT_TRUE(window->Averages());
    EXPECT_EQ(optionChanges, 1);
    ASSERT_EQ(Table()->columnCount(), columns + 1);
    EXPECT_EQ(Table()->model()->headerData(columns, Qt::Horizontal).toString(),
              QStringLiteral("Average"));
    // The sum of 06:00 is divided by the two weeks that have closed days, not by all three, which
    // gives 03:00.
    EXPECT_EQ(Table()->RowTexts(3),
              QStringList({"Result", "01:30", "00:00", "04:30", "06:00", "03:00"}));
    EXPECT_EQ(Shown(), VisibleTable(window->Model));
    EXPECT_TRUE(window->ChartImage() == chart);

    // In Percentage mode the average is the sum.
    MouseClick(Control<QPushButton>("Percentage"), QPoint(5, 5));
    Flush();
    EXPECT_EQ(optionChanges, 2);
    const QStringList percent = Table()->RowTexts(0);
    EXPECT_EQ(percent.back(), percent[percent.size() - 2]);
    MouseClick(Control<QPushButton>("Time"), QPoint(5, 5));
    Flush();

    // The shortcut takes it away again, wherever the focus is.
    QTest::keyClick(Control<QWidget>("Report"), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    Flush();
    EXPECT_FALSE(window->Averages());
    // The averages switched on, Percentage, Time and the averages switched off make four reported
    // changes.
    EXPECT_EQ(optionChanges, 4);
    EXPECT_EQ(Table()->columnCount(), columns);
    EXPECT_EQ(Shown(), VisibleTable(window->Model));
}

// Values set by the program must update the menu's checks and the list like a user's choice, but
// without the report of a change that would have them stored again.
TEST_F(ReportPeriods, SettingTheOptionsFromCodeIsNoUsersChange) {
    PeriodDiary();
    window->SetPeriod(ReportPeriod::Year);
    window->SetAverages(true);
    Flush();
    EXPECT_EQ(window->Period(), ReportPeriod::Year);
    EXPECT_TRUE(window->Averages());
    EXPECT_TRUE(window->findChild<QAction*>("ByYear")->isChecked());
    EXPECT_FALSE(window->findChild<QAction*>("ByWeek")->isChecked());
    EXPECT_TRUE(window->findChild<QAction*>("Averages")->isChecked());
    EXPECT_EQ(Column0(Weeks()), QStringList({"2005", "2006"}));
    ClickRow(Weeks(), 1);
    EXPECT_EQ(window->Model.Columns.back(), "Average");
    EXPECT_EQ(optionChanges, 0);

    // The first weekday from its list is the user's.
    KeyClick(Control<QWidget>("DayOfWeek"), Qt::Key_Up);
    Flush();
    EXPECT_EQ(optionChanges, 1);
}

} // namespace
} // namespace zorvan
