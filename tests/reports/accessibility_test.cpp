// What a screen reader finds: the reports window's Time and Percentage are
// radio buttons whose own action switches the report, every list and the
// chart say what they are, and every window is announced as a window.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>
#include <set>
#include <string>

#include "calculation/report.h"
#include "categories/EditMember.h"
#include "categories/category.h"
#include "categories/combine.h"
#include "categories/compcat.h"
#include "categories/editcat.h"
#include "data/textforms.h"
#include "mainwindow/main.h"
#include "mainwindow/progr.h"
#include "platform/listview.h"
#include "reports/report.h"
#include "support/report_diary.h"

namespace zorvan {
namespace {

// Handling one event may post another, so a single pass can leave follow-up work undone. Four
// rounds are run, a fixed number rather than until the queue is empty. The tests call this after
// opening the report, selecting a week or switching its mode, before they read what the window
// shows.
void Flush() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The interface belongs to Qt's accessibility cache and must not be deleted by the caller. When
// there is none, the failure is recorded and null is still returned.
QAccessibleInterface* Accessible(QObject* object) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(iface, nullptr);
    return iface;
}

// Opens the reports window on a diary of one day, Monday 9 January 2006, with 60 minutes of A and
// 30 of B, and selects the first week. A therefore shows as 01:00 in time and as 60 / 90 = 66.67%
// in percentage, the two texts by which the tests tell the modes apart.
class ReportAccessibility : public ::testing::Test {
  protected:
    void SetUp() override {
        const double monday = DateToSerial(2006, 1, 9);
        diary.Day(monday, true, {{"A", 60, 50}, {"B", 30, -20}});
        window = std::make_unique<TfrmReport>(&comb);
        window->OpenFrom(&main, &diary.days, &diary.compounds);
        Flush();
        auto* weeks = window->findChild<platform::ListView*>("DayList");
        ASSERT_NE(weeks, nullptr);
        ASSERT_GT(weeks->rowCount(), 0);
        // Rows are looked for only after the first Flush, and the second one lets the work that
        // follows the selection finish before a test begins.
        weeks->SelectOnly(0);
        Flush();
    }
    QPushButton* Button(const char* name) { return window->findChild<QPushButton*>(name); }
    // The first cell of category A as the table shows it.
    std::string FirstCell() {
        // A table that is too small gives an empty string, so the comparison in the test fails
        // instead of reading out of bounds.
        const auto table = VisibleTable(window->Model);
        return table.size() > 1 && table[1].size() > 1 ? table[1][1] : std::string();
    }

    // Members are destroyed in reverse order, so the reports window goes before the compound
    // window, the diary and the main widget whose addresses it was given. Keep it last.
    QWidget main;
    fixtures::ReportDiary diary;
    TfrmComb comb{nullptr, nullptr};
    std::unique_ptr<TfrmReport> window;
};

TEST_F(ReportAccessibility, TimeAndPercentageAreRadioButtons) {
    for (const char* name : {"Time", "Percentage"}) {
        SCOPED_TRACE(name);
        QAccessibleInterface* iface = Accessible(Button(name));
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::RadioButton);
        EXPECT_EQ(iface->text(QAccessible::Name), name);
        EXPECT_TRUE(iface->state().checkable);
        // Time is the mode chosen at the start. Making one side a std::string compares the
        // characters, not two pointers.
        EXPECT_EQ(iface->state().checked, name == std::string("Time"));
        ASSERT_NE(iface->actionInterface(), nullptr);
        EXPECT_TRUE(iface->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::toggleAction()));
    }
}

// A screen reader switches with the toggle action, which does not click.
TEST_F(ReportAccessibility, TheToggleActionSwitchesTheReport) {
    EXPECT_EQ(FirstCell(), "01:00");
    Accessible(Button("Percentage"))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::toggleAction());
    Flush();
    EXPECT_TRUE(Button("Percentage")->isChecked());
    // The two exclude each other: choosing one must release the other without an action of its
    // own.
    EXPECT_FALSE(Button("Time")->isChecked());
    EXPECT_EQ(FirstCell(), "66.67%");
    // Toggling the chosen one again leaves it chosen.
    Accessible(Button("Percentage"))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::toggleAction());
    Flush();
    EXPECT_TRUE(Button("Percentage")->isChecked());
    EXPECT_EQ(FirstCell(), "66.67%");
    Accessible(Button("Time"))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::toggleAction());
    Flush();
    EXPECT_TRUE(Button("Time")->isChecked());
    EXPECT_EQ(FirstCell(), "01:00");
}

// A screen reader tells the lists apart by their names.
TEST(Accessibility, EveryListHasItsOwnName) {
    // Declared before the main window, whose data file lies in it, so the folder is removed only
    // after that window is gone. The other windows likewise follow those whose addresses they
    // take.
    QTemporaryDir dir;
    TForm1 main((dir.path() + "/base.dat").toStdString());
    TfrmEditCat editor;
    TfrmCategory categories(&editor);
    TfrmCompCat names;
    TfrmEditMember members;
    TfrmComb compounds(&names, &members);
    TfrmReport reports(&compounds);
    const struct {
        QWidget* window;
        const char* list;
    } lists[] = {
        {&main, "DayList"},   {&main, "List"},          {&categories, "List"},
        {&compounds, "List"}, {&compounds, "Category"}, {&reports, "DayList"},
        {&reports, "Report"},
    };
    // Shared by all the windows. Object names such as DayList and List recur from window to
    // window, but the names read aloud must not: insert reports false for one already seen.
    std::set<QString> seen;
    for (const auto& c : lists) {
        SCOPED_TRACE(c.window->objectName().toStdString() + " " + c.list);
        auto* list = c.window->findChild<QAbstractItemView*>(c.list);
        ASSERT_NE(list, nullptr);
        QAccessibleInterface* iface = Accessible(list);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::Table);
        const QString name = iface->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty());
        EXPECT_TRUE(seen.insert(name).second) << name.toStdString() << " twice";
    }
}

TEST(Accessibility, TheChartIsDescribed) {
    TfrmComb compounds(nullptr, nullptr);
    // No report is opened here, so the chart must have its name and description from construction
    // on. Only their presence is checked, not the wording.
    TfrmReport reports(&compounds);
    auto* chart = reports.findChild<QLabel*>("Image1");
    ASSERT_NE(chart, nullptr);
    QAccessibleInterface* iface = Accessible(chart);
    ASSERT_NE(iface, nullptr);
    EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty());
    EXPECT_FALSE(iface->text(QAccessible::Description).isEmpty());
}

TEST(WindowAccessibility, TopLevelWindowsAreAnnouncedAsWindowsWithTheirTitles) {
    // A screen reader announces a window by its role and title when it gets
    // the focus; a plain widget would be a mere filler.
    TfrmComb comb{nullptr, nullptr};
    TfrmReport report(&comb);
    TfrmPrg about;
    // The test shows none of these windows, so the role and title must already be right once they
    // are constructed.
    struct Case {
        QWidget* window;
        QAccessible::Role role;
        const char* title;
    } cases[] = {{&report, QAccessible::Window, "Reports"},
                 {&about, QAccessible::Dialog, "About Zorvan Calculator"},
                 {&comb, QAccessible::Dialog, "Compound categories"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QAccessibleInterface* iface = Accessible(c.window);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(iface->text(QAccessible::Name), c.title);
    }
}

} // namespace
} // namespace zorvan
