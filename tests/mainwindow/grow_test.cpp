// The main window as it grows: its lists take the room, its buttons stay
// below them, and the record list's comment column takes the extra width.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "data/help.h"
#include "mainwindow/main.h"
#include "platform/listview.h"
#include "platform/messagebox.h"

namespace {

using zorvan::TForm1;

// Each test starts on an empty temporary folder, so no diary is there to fill the lists, and
// measures growth from the size the window has once it is on screen.
class GrowingMainWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Help requests go to a handler that does nothing, so the window can send them without a
        // viewer opening.
        zorvan::SetHelpHandler([](const void*, int32_t) {});
        window = std::make_unique<TForm1>((dir.path() + "/base.dat").toStdString());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        first = window->size();
    }
    void TearDown() override {
        // The window goes before the handler is taken away, so a request it sends while closing
        // still finds the handler set above.
        window.reset();
        zorvan::SetHelpHandler(nullptr);
    }

    // The rectangle is relative to the widget's parent. A name that is not found fails the test
    // and yields an empty rectangle, so the code goes on instead of reading through null.
    QRect Geometry(const char* name) {
        QWidget* w = window->findChild<QWidget*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w ? w->geometry() : QRect();
    }

    QTemporaryDir dir;
    platform::StandIn user;
    std::unique_ptr<TForm1> window;
    QSize first;
};

TEST_F(GrowingMainWindow, ItsSmallestSizeIsItsFirst) {
    EXPECT_EQ(window->centralWidget()->size(), QSize(738, 507));
    EXPECT_EQ(window->minimumSize(), first);
    EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    // Qt holds a resize to the minimum size, so asking for 100 pixels less each way must leave the
    // window as it was.
    window->resize(first - QSize(100, 100));
    EXPECT_EQ(window->size(), first);
    EXPECT_EQ(window->centralWidget()->size(), QSize(738, 507));
}

TEST_F(GrowingMainWindow, ItsControlsFollowTheWindowAsAnchored) {
    struct Place {
        const char* name;
        QRect rect; // in the coordinates of its parent
    };
    struct Case {
        QSize extra;
        std::vector<Place> places;
    };
    // With 200 by 100 more, List goes from 463 by 437 to 663 by 537, DayList gains height alone
    // (395 to 495) and NewDay moves down from 410 to 510. The last case gives a single pixel of
    // width, which List takes whole.
    const Case cases[] = {
        {{0, 0},
         {{"DayList", {6, 8, 229, 395}},
          {"NewDay", {6, 410, 75, 25}},
          {"DayDown", {124, 438, 75, 25}},
          {"Reports", {162, 478, 75, 25}},
          {"Selected", {244, 2, 487, 499}},
          {"List", {12, 16, 463, 437}},
          {"Add", {12, 462, 75, 25}},
          {"Down", {324, 462, 75, 25}}}},
        {{200, 100},
         {{"DayList", {6, 8, 229, 495}},
          {"NewDay", {6, 510, 75, 25}},
          {"DelDay", {84, 510, 75, 25}},
          {"EditDay", {162, 510, 75, 25}},
          {"DayUp", {46, 538, 75, 25}},
          {"DayDown", {124, 538, 75, 25}},
          {"Categories", {6, 578, 75, 25}},
          {"Calculate", {84, 578, 75, 25}},
          {"Reports", {162, 578, 75, 25}},
          {"Selected", {244, 2, 687, 599}},
          {"List", {12, 16, 663, 537}},
          {"Add", {12, 562, 75, 25}},
          {"Delete", {90, 562, 75, 25}},
          {"Edit", {168, 562, 75, 25}},
          {"Up", {246, 562, 75, 25}},
          {"Down", {324, 562, 75, 25}}}},
        {{1, 0}, {{"DayList", {6, 8, 229, 395}}, {"List", {12, 16, 464, 437}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.extra.width()) + "+" + std::to_string(c.extra.height()));
        window->resize(first + c.extra);
        EXPECT_EQ(window->centralWidget()->size(), QSize(738, 507) + c.extra);
        for (const Place& p : c.places)
            EXPECT_EQ(Geometry(p.name), p.rect) << p.name;
    }
}

TEST_F(GrowingMainWindow, TheCommentColumnTakesTheExtraWidth) {
    platform::ListView* list = window->List;
    std::vector<int> widths;
    for (int c = 0; c < list->columnCount(); ++c)
        widths.push_back(list->columnWidth(c));
    ASSERT_EQ(widths.size(), 5u);

    // Growing to 300 and then shrinking to 120 and 0 checks that column 2 gives width back as well
    // as taking it.
    for (int extra : {300, 120, 0}) {
        SCOPED_TRACE(extra);
        window->resize(first + QSize(extra, 50));
        for (int c = 0; c < list->columnCount(); ++c)
            EXPECT_EQ(list->columnWidth(c), widths[static_cast<size_t>(c)] + (c == 2 ? extra : 0))
                << "column " << c;
    }
    // Maximised and back: the columns are as they were.
    window->showMaximized();
    // The new size reaches the list through events, which have to run before its columns are read.
    QCoreApplication::processEvents();
    EXPECT_GT(list->columnWidth(2), widths[2]);
    window->showNormal();
    // The loop left the window 50 pixels taller than at first, so the size is set outright rather
    // than left to what showNormal restores.
    window->resize(first);
    for (int c = 0; c < list->columnCount(); ++c)
        EXPECT_EQ(list->columnWidth(c), widths[static_cast<size_t>(c)]) << "column " << c;
}

} // namespace
