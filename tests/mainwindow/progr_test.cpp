// The about and progress window: the bar through loading and saving, and the
// about window that a mouse press, Escape or Enter closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImageReader>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>

#include "data/datafile.h"
#include "data/util.h"
#include "mainwindow/progr.h"

namespace {

using zorvan::TfrmPrg;

// The window's bar as each step of the day table reports it.
class Recorder : public TfrmPrg {
  public:
    using TfrmPrg::TfrmPrg;
    // The base runs first, so the values noted are those the window has once its own Begin is
    // through. They are kept here because by the time the load or save returns, the window is
    // hidden again.
    void Begin(int32_t count) override {
        TfrmPrg::Begin(count);
        shownAtBegin = isVisible();
        maximum = prg->maximum();
        startValue = prg->value();
    }
    // Notes what the bar holds after the base has run, not the number passed in, so a step the bar
    // refused or limited would show up in the list.
    void Step(int32_t done) override {
        TfrmPrg::Step(done);
        steps.push_back(prg->value());
    }
    bool shownAtBegin = false;
    // Neither a day count nor a start value can be -1, so a Begin that was never called fails the
    // comparisons.
    int maximum = -1, startValue = -1;
    std::vector<int> steps;
};

class ProgressTest : public ::testing::Test {
  protected:
    // LoadWaitMs is static and so shared by every TfrmPrg in the process. TearDown sets it to 500
    // again, so the zero does not reach tests outside this fixture.
    void SetUp() override { TfrmPrg::LoadWaitMs = 0; }
    void TearDown() override { TfrmPrg::LoadWaitMs = 500; }
    // A file with the given number of open days.
    static std::string FileWithDays(int days) {
        // Add gives the index that At takes. The days hold no records and follow one another:
        // three of them are dated 40000, 40001 and 40002.
        zorvan::Diary diary;
        for (int i = 0; i < days; ++i)
            diary.days.At<zorvan::TTimeArray>(diary.days.Add())->Date = 40000 + i;
        return zorvan::SaveTablesToBytes(diary);
    }
};

TEST_F(ProgressTest, LayoutAndTitle) {
    TfrmPrg w;
    EXPECT_EQ(w.objectName(), "frmPrg");
    EXPECT_EQ(w.windowTitle(), "About Zorvan Calculator");
    EXPECT_EQ(w.size(), QSize(312, 186));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    // Comparing the child found by name with the public member proves that both are the same
    // widget. The geometry below adds up: 6 + 300 + 6 is the width of 312, and the picture ends at
    // 155, above the bar at 162.
    ASSERT_EQ(w.findChild<QFrame*>("Panel1"), w.Panel1);
    EXPECT_EQ(w.Panel1->geometry(), QRect(0, 0, 312, 186));
    ASSERT_EQ(w.findChild<QLabel*>("Image1"), w.Image1);
    EXPECT_EQ(w.Image1->geometry(), QRect(6, 6, 300, 149));
    ASSERT_FALSE(w.Image1->pixmap().isNull());
    EXPECT_EQ(w.Image1->pixmap().size(), QSize(300, 149));
    ASSERT_EQ(w.findChild<QProgressBar*>("prg"), w.prg);
    EXPECT_EQ(w.prg->geometry(), QRect(6, 162, 300, 16));
    EXPECT_EQ(w.prg->minimum(), 0);
    EXPECT_EQ(w.prg->maximum(), 100);
    EXPECT_EQ(w.prg->value(), 0);
}

TEST_F(ProgressTest, StoredPictureIsAJpegOfTheRightSize) {
    QImageReader reader(":/about.jpg");
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(300, 149));
    // The size is checked on the stored resource and on what Picture() hands out, so a picture
    // scaled on the way could not hide a resource of another size.
    EXPECT_EQ(TfrmPrg::Picture().size(), QSize(300, 149));
}

TEST_F(ProgressTest, LoadingStepsThroughEveryDay) {
    for (int days : {0, 1, 3}) {
        SCOPED_TRACE(days);
        const std::string bytes = FileWithDays(days);
        zorvan::Diary diary;
        Recorder window(true);
        // The loader drives the window through its virtual methods, which is how the overrides of
        // Recorder get called. The test never calls End, so the hidden window below is the
        // loader's doing.
        zorvan::LoadTablesFromBytes(bytes.data(), bytes.size(), diary, &window);
        // Shown also for an empty day table, with an empty bar.
        EXPECT_TRUE(window.shownAtBegin);
        EXPECT_EQ(window.maximum, days);
        EXPECT_EQ(window.startValue, 0);
        // The step number counts finished days and starts at 1: three days give 1, 2, 3, so the
        // last step fills the bar.
        std::vector<int> expected;
        for (int i = 1; i <= days; ++i)
            expected.push_back(i);
        EXPECT_EQ(window.steps, expected);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(diary.days.Count(), days);
    }
}

TEST_F(ProgressTest, SavingShowsNothingForAnEmptyDayTable) {
    for (int days : {0, 2}) {
        SCOPED_TRACE(days);
        zorvan::Diary diary;
        for (int i = 0; i < days; ++i)
            diary.days.Add();
        Recorder window(false);
        zorvan::SaveTablesToBytes(diary, &window);
        // For an empty table the flag keeps its initial false whether Begin was not called or
        // showed nothing; the test accepts both.
        EXPECT_EQ(window.shownAtBegin, days > 0);
        EXPECT_EQ(window.steps.size(), static_cast<size_t>(days));
        EXPECT_FALSE(window.isVisible());
    }
}

TEST_F(ProgressTest, OwnedWindowCanBeUsedAgainAfterEnd) {
    auto window = TfrmPrg::ForSaving();
    EXPECT_FALSE(window->WaitAfterShow);
    EXPECT_TRUE(TfrmPrg::ForLoading()->WaitAfterShow);
    window->Begin(1);
    window->Step(1);
    window->End();
    // Carries out any pending deleteLater. Had End asked for one, the owned window would be
    // destroyed here and the next Begin would work on a dead object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window->Begin(3);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->prg->maximum(), 3);
    // The first run left the bar at 1, so 0 proves that Begin starts afresh.
    EXPECT_EQ(window->prg->value(), 0);
    window->End();
}

TEST_F(ProgressTest, DamagedCountsLeaveAnEmptyBar) {
    TfrmPrg window;
    window.Begin(-5);
    EXPECT_EQ(window.prg->maximum(), 0);
    window.Step(7);
    EXPECT_EQ(window.prg->value(), 0);
    window.End();
}

// The picture and the bar are also targets in the about test below, where a press closes the
// window; after Begin the same presses must leave it open.
TEST_F(ProgressTest, PressesDoNothingWhileProgressIsShown) {
    TfrmPrg window;
    window.Begin(4);
    QTest::mouseClick(window.Image1, Qt::LeftButton);
    QTest::mouseClick(window.prg, Qt::RightButton);
    EXPECT_TRUE(window.isVisible());
    window.End();
}

// Finds the about window while its modal loop runs.
TfrmPrg* AboutWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* prg = qobject_cast<TfrmPrg*>(w); prg && prg->isVisible()) return prg;
    return nullptr;
}

TEST_F(ProgressTest, AboutClosesOnAPressAnywhereOnIt) {
    struct Case {
        const char* target;
        Qt::MouseButton button;
    } cases[] = {{"Image1", Qt::LeftButton},
                 {"prg", Qt::RightButton},
                 {"Panel1", Qt::MiddleButton},
                 {"window", Qt::LeftButton}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Shared, because the inner timer's function holds its own copy and may outlive this round
        // of the loop.
        auto stillOpen = std::make_shared<bool>(false);
        bool sawWindow = false;
        QPointer<TfrmPrg> seen;
        // ShowAbout blocks in its modal loop, so the checks must be queued before the call; the
        // timer then fires inside that loop.
        QTimer::singleShot(0, [&, stillOpen] {
            TfrmPrg* w = AboutWindow();
            ASSERT_NE(w, nullptr);
            sawWindow = true;
            seen = w;
            EXPECT_TRUE(w->isModal());
            EXPECT_EQ(w->prg->value(), 0);
            EXPECT_EQ(w->prg->maximum(), 100);
            const std::string target = c.target;
            // This name is only a marker for the window itself, which is no child that findChild
            // could return.
            if (target == "window") {
                // A release on the window itself closes it too.
                QTest::mouseRelease(w, c.button, {}, QPoint(2, 2));
            } else {
                QWidget* child = w->findChild<QWidget*>(c.target);
                ASSERT_NE(child, nullptr);
                QTest::mousePress(child, c.button, {}, QPoint(4, 4));
            }
            // Should the press not have ended the display, end it here so
            // that the test fails instead of waiting for ever.
            QPointer<TfrmPrg> pressed = w;
            QTimer::singleShot(0, [pressed, stillOpen] {
                if (pressed && pressed->isVisible()) {
                    *stillOpen = true;
                    // Destroying the window ends the modal loop, so ShowAbout returns and the flag
                    // makes the test fail.
                    delete pressed.data();
                }
            });
        });
        TfrmPrg::ShowAbout(nullptr);
        EXPECT_TRUE(sawWindow);
        EXPECT_FALSE(*stillOpen);
        // Released once it is closed.
        EXPECT_TRUE(seen.isNull());
        EXPECT_EQ(AboutWindow(), nullptr);
    }
}

TEST_F(ProgressTest, AboutClosesWithEscapeAndEnterWhenReleased) {
    // Each key is pressed and released on the about window; a release whose
    // press it did not see (the Enter that chose the menu entry) leaves it
    // open.
    struct Case {
        Qt::Key key;
        bool pressSeen;
        bool closes;
    } cases[] = {{Qt::Key_Escape, true, true},
                 {Qt::Key_Return, true, true},
                 {Qt::Key_Enter, true, true},
                 {Qt::Key_Return, false, false},
                 {Qt::Key_Space, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QTest::toString(c.key));
        auto stillOpen = std::make_shared<bool>(false);
        QTimer::singleShot(0, [&, stillOpen] {
            TfrmPrg* w = AboutWindow();
            ASSERT_NE(w, nullptr);
            // Without this press the window sees only the release, as when the key went down
            // elsewhere.
            if (c.pressSeen) QTest::keyPress(w, c.key);
            QTest::keyRelease(w, c.key);
            QPointer<TfrmPrg> pressed = w;
            QTimer::singleShot(0, [pressed, stillOpen] {
                if (pressed && pressed->isVisible()) {
                    *stillOpen = true;
                    delete pressed.data();
                }
            });
        });
        TfrmPrg::ShowAbout(nullptr);
        // In the cases that should stay open, the inner timer finds the window visible, sets the
        // flag and deletes it; that is what lets ShowAbout return.
        EXPECT_EQ(*stillOpen, !c.closes);
        EXPECT_EQ(AboutWindow(), nullptr);
    }
}

} // namespace
