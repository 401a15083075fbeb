// The main window, driven as a user would: buttons clicked, keys released,
// rows double-clicked, dialogs answered while they are open.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calculation/calculate.h"
#include "data/datafile.h"
#include "data/help.h"
#include "data/textforms.h"
#include "dialogs/day.h"
#include "dialogs/editday.h"
#include "mainwindow/main.h"
#include "mainwindow/progr.h"
#include "platform/helpviewer.h"
#include "platform/listview.h"
#include "platform/messagebox.h"

using platform::Answer;
using zorvan::TForm1;

namespace {

// Times are minutes after midnight: 480 to 1050 is 08:00 to 17:30. The texts are borrowed
// pointers, so what they point to has to live until WriteDiary has run.
struct RecordPlan {
    const char* category;
    int start, stop;
    const char* comment;
};

struct DayPlan {
    int year, month, day;
    const char* comment;
    // WriteDiary runs CalculateDay on such a day, so the file holds it closed, with its totals, as
    // if the user had calculated it earlier.
    bool close = false;
    std::vector<RecordPlan> records = {};
};

std::string ReadBytes(const QString& path) {
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from an empty one, and it is no saved
    // diary, so comparing it with Bytes fails rather than passing by chance.
    if (!f.open(QIODevice::ReadOnly)) return std::string("<missing>");
    return f.readAll().toStdString();
}

// The usual run of a test is WriteDiary for the file on disk, Open for the window, SelectDay or
// SelectRecord for the row, AnswerDay or AnswerRecord to queue what will happen in the next
// dialog, then Click or a key that opens it. Message boxes are answered from answers_ and recorded
// in messages_; help requests land in help_. Bytes gives the diary in memory in file form, so
// comparing it before and after shows whether anything at all changed.
class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        zorvan::TfrmPrg::LoadWaitMs = 0;
        dataPath_ = (dir_.path() + "/base.dat").toStdString();
        // A question nobody answered gets No.
        user_.Otherwise = Answer::No;
        // The lambda writes into this fixture, which is why TearDown has to take it out again
        // before the fixture goes.
        zorvan::SetHelpHandler([this](const void* window, int32_t context) {
            help_.push_back({window, context});
        });
    }

    void TearDown() override {
        // A closing window can still send kHelpClose, so it is destroyed while the handler is set.
        // user_ is declared after window_ and would be destroyed before it, so the window must not
        // be left to the destructor.
        window_.reset();
        zorvan::SetHelpHandler(nullptr);
    }

    // Writes a diary with the categories Work (50) and Play (-20) and the days given.
    void WriteDiary(const std::vector<DayPlan>& days) {
        zorvan::Diary diary;
        // The order fixes the indices the tests use: AnswerRecord(0, ...) picks Work and
        // AnswerRecord(1, ...) picks Play. The categories also have to be in place before a day is
        // closed below, because CalculateDay is given them.
        for (auto [name, weight] : {std::pair<const char*, int>{"Work", 50}, {"Play", -20}}) {
            auto* c = diary.categories.At<zorvan::TCategory>(diary.categories.Add());
            c->Name = name;
            c->Comment = std::string(name) + " time";
            c->Weight = weight;
        }
        // Days are appended in the order given, without sorting, so a test can lay down a diary
        // whose dates are out of order.
        for (const DayPlan& plan : days) {
            auto* day = diary.days.At<zorvan::TTimeArray>(diary.days.Add());
            day->Date = zorvan::DateToSerial(plan.year, plan.month, plan.day);
            day->Name = plan.comment;
            for (const RecordPlan& r : plan.records) {
                auto* rec = day->At<zorvan::TRecord>(day->Add());
                rec->Name = r.category;
                rec->Start = r.start;
                rec->Stop = r.stop;
                rec->Comment = r.comment;
            }
            // Closing comes after the records are in, since the totals are worked out from them.
            if (plan.close) zorvan::CalculateDay(*day, diary.categories);
        }
        ASSERT_TRUE(
            zorvan::WriteFileAtomically(dataPath_, zorvan::SaveTablesToBytes(diary), false).Ok);
    }

    TForm1& Open() {
        // The assignment builds the new window before it deletes the old one. A test that opens
        // twice therefore resets window_ first, so that the old window is gone before the new one
        // reads the file.
        window_ = std::make_unique<TForm1>(dataPath_);
        // Both dialogs are children of the window and are deleted with it, so the two raw pointers
        // are good until window_ is reset.
        dayDialog_ = new zorvan::TfrmDay(window_.get());
        // A fixed day lets a date typed without its year, such as 14.12, come out as 14.12.2026 in
        // whatever year the tests run.
        dayDialog_->Today = [] { return QDate(2026, 6, 15); };
        recordDialog_ = new zorvan::TfrmEditDay(window_.get());
        window_->SetDialogs(dayDialog_, recordDialog_);
        window_->show();
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this
        // function returns a reference.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return *window_;
    }

    std::string Bytes() {
        TForm1& w = *window_;
        return zorvan::SaveTablesToBytes(w.Document->Tables());
    }

    // Runs `then` inside the modal loop of dialog once it is open; returns
    // whether it was open at all.
    void WhileOpen(QDialog* dialog, std::function<void()> then) {
        // Cleared on each arming, so dialogSeen_ speaks of the latest dialog and not of one
        // earlier in the test.
        dialogSeen_ = false;
        // A zero timer fires at the next turn of an event loop. The click that follows opens the
        // dialog, whose own modal loop provides that turn, so this has to be called before the
        // click: without it the test would hang inside the open dialog. With the dialog as
        // context, the timer is dropped if the dialog is deleted first.
        QTimer::singleShot(0, dialog, [this, dialog, then] {
            // If the dialog did not open, the timer fires in some later loop. Leaving here keeps
            // dialogSeen_ false and stops the answer from pressing buttons in a hidden dialog.
            if (QApplication::activeModalWidget() != dialog) return;
            dialogSeen_ = true;
            then();
        });
    }

    // Answers the day dialog with the texts, pressing Ok or Cancel.
    void AnswerDay(const QString& date, const QString& comment, bool ok) {
        // The lambda runs after AnswerDay has returned, so it needs its own copies of the
        // arguments. What the window put into the fields is kept before it is overwritten;
        // shownDate_ is thus the date proposed, not the one typed.
        WhileOpen(dayDialog_, [=] {
            shownDate_ = dayDialog_->Day->text();
            shownComment_ = dayDialog_->Comment->text();
            dayDialog_->Day->setText(date);
            dayDialog_->Comment->setText(comment);
            QTest::mouseClick(ok ? dayDialog_->Ok : dayDialog_->Cancel, Qt::LeftButton);
        });
    }

    // Answers the record dialog: category by index (-1 keeps it), times.
    void AnswerRecord(int category, const QString& start, const QString& stop, bool ok) {
        // The record's comment field is left alone, so an edit through this helper keeps the
        // comment the record had.
        WhileOpen(recordDialog_, [=] {
            shownStart_ = recordDialog_->Start->text();
            shownStop_ = recordDialog_->Stop->text();
            if (category >= 0) recordDialog_->Category->setCurrentIndex(category);
            recordDialog_->Start->setText(start);
            recordDialog_->Stop->setText(stop);
            QTest::mouseClick(ok ? recordDialog_->Ok : recordDialog_->Cancel, Qt::LeftButton);
        });
    }

    void Click(QPushButton* button) {
        // Qt ignores a mouse click on a disabled button. Without this check a test could pass
        // because nothing happened; tests that mean to act past a disabled button call its slot,
        // such as w.DelDayClick(), directly.
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void SelectDay(int row) {
        TForm1& w = *window_;
        // visualRect is in viewport coordinates, so the click has to go to the viewport and not to
        // the list itself, whose header would shift it. A click drives the same signals as the
        // user does, so CurrentDay and the buttons follow.
        QRect r = w.DayList->visualRect(w.DayList->model()->index(row, 0));
        QTest::mouseClick(w.DayList->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_EQ(w.DayList->SelectedRow(), row);
    }

    void SelectRecord(int row) {
        TForm1& w = *window_;
        QRect r = w.List->visualRect(w.List->model()->index(row, 0));
        QTest::mouseClick(w.List->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_EQ(w.List->SelectedRow(), row);
    }

    std::vector<QStringList> ListRows(platform::ListView* list) {
        std::vector<QStringList> rows;
        for (int i = 0; i < list->rowCount(); ++i)
            rows.push_back(list->RowTexts(i));
        return rows;
    }

    // The enabled states of DelDay, EditDay, DayUp, DayDown, Calculate, Add,
    // Edit, Delete, Up, Down as a string of 0 and 1.
    std::string Enabled() {
        TForm1& w = *window_;
        std::string s;
        // Edit comes before Delete here, though on the form Delete stands to its left. For an open
        // last day below others, with no record selected, the result is 1110110000: DelDay,
        // EditDay and DayUp on, DayDown off, Calculate and Add on, and the four record buttons
        // off.
        for (QPushButton* b : {w.DelDay, w.EditDay, w.DayUp, w.DayDown, w.Calculate, w.Add, w.Edit,
                               w.Delete, w.Up, w.Down})
            s += b->isEnabled() ? '1' : '0';
        return s;
    }

    std::vector<int32_t> HelpTopics() {
        std::vector<int32_t> out;
        for (auto& h : help_)
            out.push_back(h.second);
        return out;
    }

    QTemporaryDir dir_;
    std::string dataPath_;
    std::unique_ptr<TForm1> window_;
    zorvan::TfrmDay* dayDialog_ = nullptr;
    zorvan::TfrmEditDay* recordDialog_ = nullptr;
    platform::StandIn user_;
    // References into user_, which therefore has to stay declared above them.
    std::vector<platform::Message>& messages_ = user_.Shown;
    std::deque<Answer>& answers_ = user_.Answers;
    std::vector<std::pair<const void*, int32_t>> help_;
    bool dialogSeen_ = false;
    QString shownDate_, shownComment_, shownStart_, shownStop_;
};

// 14.12.2026 is a Monday.
const DayPlan kOpenDay{2026, 12, 14, "trip", false, {{"Work", 480, 1050, "desk"}}};
// WriteDiary closes this one. Its record list then has 8 rows: 2 records, 4 rows of summary and 2
// category totals.
const DayPlan kClosedDay{2026, 12,   15,
                         "",   true, {{"Work", 480, 540, "a"}, {"Play", 540, 570, "b"}}};

} // namespace

// A missing file is a normal first start: no message appears, the lists are empty, and opening
// alone does not create the file.
TEST_F(MainWindowTest, FirstStartWithoutDataFile) {
    TForm1& w = Open();
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(w.windowTitle(), "Quen's Zorvan Calculator v1.1 beta");
    EXPECT_EQ(w.centralWidget()->size(), QSize(738, 507));
    EXPECT_EQ(w.minimumSize(), w.size());
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w.DayList->rowCount(), 0);
    EXPECT_EQ(w.Selected->title(), "Day: [not selected]");
    EXPECT_EQ(Enabled(), "0000000000");
    EXPECT_TRUE(w.NewDay->isEnabled());
    EXPECT_TRUE(w.Categories->isEnabled());
    EXPECT_TRUE(w.Reports->isEnabled());
    EXPECT_FALSE(w.List->isEnabled());
    EXPECT_EQ(w.CurrentDay, nullptr);
    EXPECT_EQ(w.CurrentDayIndex, -1);
    EXPECT_TRUE(w.Ready);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dataPath_)));
}

TEST_F(MainWindowTest, ControlsCarryTheirNamesCaptionsAndPlaces) {
    TForm1& w = Open();
    struct Case {
        const char* name;
        const char* caption;
        QRect geometry;
    } cases[] = {
        {"NewDay", "New Day", {6, 410, 75, 25}},
        {"DelDay", "Delete Day", {84, 410, 75, 25}},
        {"EditDay", "Edit Day", {162, 410, 75, 25}},
        {"DayUp", "Day Up", {46, 438, 75, 25}},
        {"DayDown", "Day Down", {124, 438, 75, 25}},
        {"Categories", "Categories...", {6, 478, 75, 25}},
        {"Calculate", "Calculate!", {84, 478, 75, 25}},
        {"Reports", "Reports...", {162, 478, 75, 25}},
        {"Add", "Add", {12, 462, 75, 25}},
        {"Delete", "Delete", {90, 462, 75, 25}},
        {"Edit", "Edit", {168, 462, 75, 25}},
        {"Up", "Up", {246, 462, 75, 25}},
        {"Down", "Down", {324, 462, 75, 25}},
    };
    for (const Case& c : cases) {
        auto* b = w.findChild<QPushButton*>(c.name);
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_EQ(b->text(), c.caption) << c.name;
        EXPECT_EQ(b->geometry(), c.geometry) << c.name;
    }
    EXPECT_EQ(w.findChild<platform::ListView*>("DayList")->geometry(), QRect(6, 8, 229, 395));
    EXPECT_EQ(w.findChild<QGroupBox*>("Selected")->geometry(), QRect(244, 2, 487, 499));
    // Relative to Selected, its parent: with Selected at 244, 2 the list begins at 256, 18 in the
    // coordinates Selected itself is placed in.
    EXPECT_EQ(w.findChild<platform::ListView*>("List")->geometry(), QRect(12, 16, 463, 437));
    EXPECT_EQ(w.List->parentWidget(), w.Selected);
    QStringList dayColumns, recordColumns;
    for (int c = 0; c < w.DayList->columnCount(); ++c)
        dayColumns << w.DayList->horizontalHeaderItem(c)->text();
    for (int c = 0; c < w.List->columnCount(); ++c)
        recordColumns << w.List->horizontalHeaderItem(c)->text();
    EXPECT_EQ(dayColumns, QStringList({"Date", "Comment"}));
    EXPECT_EQ(recordColumns, QStringList({"Time", "Category", "Comment", "Duration", "Weight"}));

    // Tab walks the controls in their order (all enabled for the walk).
    QWidget* order[] = {w.DayList, w.NewDay,     w.DelDay,    w.EditDay, w.DayUp,
                        w.DayDown, w.Categories, w.Calculate, w.Reports, w.List,
                        w.Add,     w.Delete,     w.Edit,      w.Up,      w.Down};
    // Tab passes over disabled widgets, and without a day most of these are disabled.
    for (QWidget* c : order)
        c->setEnabled(true);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.DayList->setFocus(Qt::TabFocusReason);
    for (size_t i = 1; i < std::size(order); ++i) {
        // The key goes to whichever widget has the focus, so in the lists Tab has to leave the
        // table rather than step to the next cell.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << order[i]->objectName().toStdString();
    }
}

TEST_F(MainWindowTest, MenuOffersAboutAndHelpContentsWithoutBindingF1) {
    TForm1& w = Open();
    QStringList texts;
    QAction* help = nullptr;
    for (QAction* a : w.findChild<QMenu*>("HelpMenu")->actions()) {
        texts << a->text();
        if (a->text().startsWith("Help")) help = a;
    }
    EXPECT_EQ(texts, QStringList({"About...", "Help...\tF1"}));
    ASSERT_NE(help, nullptr);
    // The F1 in the entry is text after a tab character, which Qt shows in the shortcut column.
    // The key itself is handled where it is released, so that the lists get their own topics; a
    // shortcut here would answer F1 as well.
    EXPECT_TRUE(help->shortcut().isEmpty());
    help->trigger();
    EXPECT_EQ(HelpTopics(), std::vector<int32_t>({0}));
    EXPECT_EQ(help_[0].first, &w);
    EXPECT_EQ(w.height(), 507 + w.menuBar()->height());
}

// The diary holds 15.12 and the new day is 14.12, yet it lands in row 1: new days are appended,
// not put in date order.
TEST_F(MainWindowTest, NewDayAppendsTheDialogsDateAndSelectsIt) {
    WriteDiary({kClosedDay});
    TForm1& w = Open();
    AnswerDay("14.12", "trip", true);
    Click(w.NewDay);
    ASSERT_TRUE(dialogSeen_);
    // The proposed date comes from the system clock. The dialog's fixed Today matters for the year
    // of the typed 14.12, so the two expectations have different sources.
    const QDate today = QDate::currentDate();
    EXPECT_EQ(shownDate_, QString::fromStdString(zorvan::FormatDate(
                              zorvan::DateToSerial(today.year(), today.month(), today.day()))));
    EXPECT_EQ(shownComment_, "");
    ASSERT_EQ(w.Document->Days().Count(), 2);
    auto* day = w.Document->Days().At<zorvan::TTimeArray>(1);
    EXPECT_EQ(day->Date, zorvan::DateToSerial(2026, 12, 14));
    EXPECT_EQ(day->Name, "trip");
    EXPECT_FALSE(day->Closed);
    EXPECT_EQ(w.DayList->RowTexts(1), QStringList({"14.12.26 Mon", "trip"}));
    EXPECT_EQ(w.DayList->SelectedRow(), 1);
    EXPECT_EQ(w.CurrentDay, day);
    EXPECT_EQ(w.CurrentDayIndex, 1);
    EXPECT_EQ(w.Selected->title(), "Day: 14.12.26 Mon, trip");
    EXPECT_EQ(Enabled(), "1110110000"); // DelDay EditDay DayUp, Calculate Add
    EXPECT_TRUE(w.List->isEnabled());
}

TEST_F(MainWindowTest, NewDayCancelledAddsNothingAndKeepsTheSelection) {
    WriteDiary({kOpenDay, kClosedDay});
    TForm1& w = Open();
    SelectDay(0);
    const std::string before = Bytes();
    AnswerDay("01.01.26", "x", false);
    QTest::keyRelease(w.DayList, Qt::Key_Insert);
    ASSERT_TRUE(dialogSeen_);
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(w.DayList->rowCount(), 2);
    EXPECT_EQ(w.DayList->SelectedRow(), 0);
    EXPECT_EQ(w.CurrentDayIndex, 0);
}

TEST_F(MainWindowTest, NewDayWithAnExistingOrEarlierDateIsListedLast) {
    WriteDiary({kOpenDay, kClosedDay});
    TForm1& w = Open();
    // The first date repeats that of row 0 and the second lies before the whole diary. Both are
    // accepted and appended, giving rows 2 and 3, and the year 20 is read as 2020, whose first day
    // was a Wednesday.
    for (const char* date : {"14.12.26", "01.01.20"}) {
        AnswerDay(date, "", true);
        Click(w.NewDay);
        ASSERT_TRUE(dialogSeen_);
    }
    ASSERT_EQ(w.DayList->rowCount(), 4);
    EXPECT_EQ(w.DayList->Text(2, 0), "14.12.26 Mon");
    EXPECT_EQ(w.DayList->Text(3, 0), "01.01.20 Wed");
    EXPECT_EQ(w.DayList->SelectedRow(), 3);
    EXPECT_EQ(w.Selected->title(), "Day: 01.01.20 Wed"); // no comment, no ", "
}

TEST_F(MainWindowTest, DeleteDayAsksAndDeletesOnlyOnYes) {
    WriteDiary({kOpenDay, kClosedDay});
    TForm1& w = Open();
    SelectDay(0);
    const std::string before = Bytes();

    // Queued before the click, because the question is asked and answered within it.
    answers_ = {Answer::No};
    Click(w.DelDay);
    ASSERT_EQ(messages_.size(), 1u);
    // A reference into a growing vector: it may dangle once the next message is recorded, so m is
    // read before the second deletion below.
    const platform::Message& m = messages_[0];
    EXPECT_EQ(m.text, "Delete a day \"14.12.26 Mon\"?");
    EXPECT_EQ(m.caption, "Day");
    EXPECT_EQ(m.icon, platform::Icon::Question);
    EXPECT_EQ(m.buttons, platform::Buttons::YesNo);
    EXPECT_EQ(m.defaultAnswer, Answer::Yes);
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(w.DayList->SelectedRow(), 0);

    answers_ = {Answer::Yes};
    QTest::keyRelease(w.DayList, Qt::Key_Delete);
    ASSERT_EQ(messages_.size(), 2u);
    ASSERT_EQ(w.Document->Days().Count(), 1);
    EXPECT_EQ(w.Document->Days().At<zorvan::TTimeArray>(0)->Date, zorvan::DateToSerial(2026, 12, 15));
    EXPECT_EQ(w.DayList->rowCount(), 1);
    // No neighbour is selected after a day is deleted, unlike after a record, where the selection
    // passes to another row.
    EXPECT_EQ(w.DayList->SelectedRow(), -1);
    EXPECT_EQ(w.CurrentDay, nullptr);
    EXPECT_EQ(w.Selected->title(), "Day: [not selected]");
    EXPECT_EQ(Enabled(), "0000000000");
}

TEST_F(MainWindowTest, DeletingTheOnlyDayLeavesTheNoDayState) {
    WriteDiary({kOpenDay});
    TForm1& w = Open();
    SelectDay(0);
    answers_ = {Answer::Yes};
    Click(w.DelDay);
    EXPECT_EQ(w.Document->Days().Count(), 0);
    EXPECT_EQ(w.DayList->rowCount(), 0);
    EXPECT_EQ(w.List->rowCount(), 0);
    EXPECT_FALSE(w.List->isEnabled());
    EXPECT_EQ(w.Selected->title(), "Day: [not selected]");
}

TEST_F(MainWindowTest, ClosedDayIsNeitherEditedNorDeleted) {
    WriteDiary({kOpenDay, kClosedDay});
    TForm1& w = Open();
    SelectDay(1);
    const std::string before = Bytes();
    EXPECT_FALSE(w.EditDay->isEnabled());
    EXPECT_FALSE(w.DelDay->isEnabled());
    // An answer is armed for each key so that a dialog opened by mistake would be seen, and
    // closed, instead of blocking the test.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Delete}) {
        AnswerDay("01.01.26", "x", true);
        QTest::keyRelease(w.DayList, key);
        EXPECT_FALSE(dialogSeen_);
    }
    AnswerDay("01.01.26", "x", true);
    w.DayListDblClick();
    EXPECT_FALSE(dialogSeen_);
    // The buttons are disabled, so the slots are called directly: they have to check for a closed
    // day themselves, without asking anything.
    w.DelDayClick();
    w.EditDayClick();
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(Bytes(), before);
    QApplication::processEvents(); // the unused dialog answers fall through
}

TEST_F(MainWindowTest, EditDayChangesDateAndCommentInPlace) {
    // Closed days stand on both sides and the new date is earlier than theirs, so staying in row 1
    // shows that an edit does not sort.
    WriteDiary({kClosedDay, kOpenDay, kClosedDay});
    TForm1& w = Open();
    SelectDay(1);
    AnswerDay("02.03.26", "moved", true);
    QTest::keyRelease(w.DayList, Qt::Key_Space);
    ASSERT_TRUE(dialogSeen_);
    EXPECT_EQ(shownDate_, "14.12.26");
    EXPECT_EQ(shownComment_, "trip");
    EXPECT_EQ(w.DayList->RowTexts(1), QStringList({"02.03.26 Mon", "moved"}));
    EXPECT_EQ(w.DayList->SelectedRow(), 1);
    EXPECT_EQ(w.Document->Days().At<zorvan::TTimeArray>(1)->Date, zorvan::DateToSerial(2026, 3, 2));
    EXPECT_EQ(w.Document->Days().At<zorvan::TTimeArray>(1)->Name, "moved");
    EXPECT_EQ(w.Selected->title(), "Day: 02.03.26 Mon, moved");
    EXPECT_EQ(w.List->rowCount(), 1); // the records are still shown

    // A double click on the row edits as well; Cancel changes nothing.
    const std::string before = Bytes();
    AnswerDay("05.05.26", "no", false);
    QRect r = w.DayList->visualRect(w.DayList->model()->index(1, 0));
    QTest::mouseDClick(w.DayList->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_TRUE(dialogSeen_);
    EXPECT_EQ(shownDate_, "02.03.26");
    EXPECT_EQ(Bytes(), before);
}

// The comment field stops typing at 255 characters; a longer stored comment
// is shown whole and kept when the day is confirmed unchanged.
TEST_F(MainWindowTest, EditDayConfirmedUnchangedKeepsALongComment) {
    const std::string comment(300, 'c');
    DayPlan day = kOpenDay;
    // DayPlan keeps the pointer, so the string has to outlive WriteDiary; it does, as a local of
    // the test.
    day.comment = comment.c_str();
    WriteDiary({day});
    TForm1& w = Open();
    SelectDay(0);
    // AnswerDay would set the text and so put the comment through the field again. Here Ok is
    // pressed with the fields untouched, which leaves the 300 characters as the window loaded
    // them.
    WhileOpen(dayDialog_, [this] {
        shownComment_ = dayDialog_->Comment->text();
        QTest::mouseClick(dayDialog_->Ok, Qt::LeftButton);
    });
    Click(w.EditDay);
    ASSERT_TRUE(dialogSeen_);
    EXPECT_EQ(shownComment_.size(), 300);
    EXPECT_EQ(w.Document->Days().At<zorvan::TTimeArray>(0)->Name.size(), 300u);
}

TEST_F(MainWindowTest, DayUpAndDownMoveTheSelectedDayAndKeepItCurrent) {
    // Moves off either end are included: row 0 up and row 2 down have to change neither the bytes
    // nor the selection.
    struct Case {
        int row;
        bool up;
        int expectedRow; // -1: nothing moves
    } cases[] = {{1, true, 0}, {1, false, 2}, {0, true, -1}, {2, false, -1}, {2, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << (c.up ? " up" : " down"));
        WriteDiary({kOpenDay, kClosedDay, {2026, 12, 16, "third"}});
        TForm1& w = Open();
        SelectDay(c.row);
        // Kept as a pointer, because a move changes the order of the days and not the objects: the
        // same address is looked for at its new index below.
        const zorvan::TTimeArray* moved = w.CurrentDay;
        const bool wasClosed = moved->Closed;
        const std::string before = Bytes();
        if (c.up)
            w.DayUpClick(); // a no-op must not need the button
        else
            w.DayDownClick();
        const int at = c.expectedRow < 0 ? c.row : c.expectedRow;
        if (c.expectedRow < 0) {
            EXPECT_EQ(Bytes(), before);
        }
        EXPECT_EQ(w.Document->Days().At<zorvan::TTimeArray>(at), moved);
        EXPECT_EQ(w.DayList->SelectedRow(), at);
        EXPECT_EQ(w.CurrentDay, moved);
        EXPECT_EQ(w.CurrentDayIndex, at);
        EXPECT_EQ(moved->Closed, wasClosed);
        // Its records, and the summary rows of a closed day.
        EXPECT_EQ(w.List->rowCount(),
                  moved->Count() + (moved->Closed ? 4 + moved->Totals->Count() : 0));
        EXPECT_EQ(w.Selected->title().endsWith(" - CLOSED"), moved->Closed);
        EXPECT_TRUE(w.Ready);
        // Text and shading of the list rows are compared with the table at each position, so a row
        // whose shading stayed behind when its day moved would be caught.
        for (int i = 0; i < 3; ++i) {
            const auto* day = w.Document->Days().At<zorvan::TTimeArray>(i);
            EXPECT_EQ(w.DayList->Text(i, 1).toStdString(), day->Name);
            EXPECT_EQ(w.DayList->item(i, 0)->background(),
                      day->Closed ? QBrush(platform::Light3DColor()) : QBrush())
                << i;
        }
        EXPECT_EQ(w.DayUp->isEnabled(), at > 0);
        EXPECT_EQ(w.DayDown->isEnabled(), at < 2);
        // The window saves changes by itself, so it has to be gone before the next case writes its
        // diary to the same path.
        window_.reset();
    }
}

TEST_F(MainWindowTest, DayUpButtonMovesAClosedDay) {
    WriteDiary({kOpenDay, kClosedDay});
    TForm1& w = Open();
    SelectDay(1);
    // Closing bars editing and deleting but not moving, and the move leaves the day closed.
    Click(w.DayUp);
    EXPECT_EQ(w.DayList->SelectedRow(), 0);
    EXPECT_TRUE(w.CurrentDay->Closed);
    EXPECT_EQ(w.Selected->title(), "Day: 15.12.26 Tue - CLOSED");
    Click(w.DayDown);
    EXPECT_EQ(w.DayList->SelectedRow(), 1);
    EXPECT_EQ(w.DayList->Text(1, 0), "15.12.26 Tue");
}

TEST_F(MainWindowTest, AddProposesThePreviousStopAndCancelRemovesTheRecord) {
    WriteDiary({kOpenDay});
    TForm1& w = Open();
    SelectDay(0);
    const std::string before = Bytes();
    // The only record so far stops at 1050 minutes, so 17:30 is proposed for both times of the new
    // one.
    AnswerRecord(-1, "17:30", "18:00", false);
    Click(w.Add);
    ASSERT_TRUE(dialogSeen_);
    EXPECT_EQ(shownStart_, "17:30");
    EXPECT_EQ(shownStop_, "17:30");
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(w.List->rowCount(), 1);

    // Insert in the record list adds too; Ok appends and selects the row.
    AnswerRecord(1, "17:30", "19:05", true);
    QTest::keyRelease(w.List, Qt::Key_Insert);
    ASSERT_TRUE(dialogSeen_);
    ASSERT_EQ(w.CurrentDay->Count(), 2);
    EXPECT_EQ(w.List->RowTexts(1), QStringList({"17:30 .. 19:05", "Play", "", "", ""}));
    EXPECT_EQ(w.List->SelectedRow(), 1);
    EXPECT_EQ(Enabled().substr(6), "1110"); // Edit Delete Up, not Down
}

TEST_F(MainWindowTest, FirstRecordOfADayProposesMidnightAndDoubleClickOnNoRowAdds) {
    WriteDiary({{2026, 12, 14, ""}});
    TForm1& w = Open();
    SelectDay(0);
    AnswerRecord(0, "08:00", "09:00", true);
    // The point lies inside the viewport but on no row, as the day has no records, so the double
    // click adds instead of editing.
    QTest::mouseDClick(w.List->viewport(), Qt::LeftButton, {}, QPoint(200, 300));
    ASSERT_TRUE(dialogSeen_);
    EXPECT_EQ(shownStart_, "00:00");
    EXPECT_EQ(shownStop_, "00:00");
    EXPECT_EQ(w.List->RowTexts(0), QStringList({"08:00 .. 09:00", "Work", "", "", ""}));
}

TEST_F(MainWindowTest, EditRecordByKeyAndDoubleClickKeepsItsPlace) {
    WriteDiary({{2026, 12, 14, "", false, {{"Work", 60, 120, "a"}, {"Play", 120, 180, "b"}}}});
    TForm1& w = Open();
    SelectDay(0);
    SelectRecord(0);
    AnswerRecord(1, "01:10", "01:50", true);
    QTest::keyRelease(w.List, Qt::Key_Space);
    ASSERT_TRUE(dialogSeen_);
    EXPECT_EQ(shownStart_, "01:00");
    // The comment "a" survives, since the dialog was answered without touching it, and 01:10 is
    // stored as 70 minutes.
    EXPECT_EQ(w.List->RowTexts(0), QStringList({"01:10 .. 01:50", "Play", "a", "", ""}));
    EXPECT_EQ(w.CurrentDay->At<zorvan::TRecord>(0)->Start, 70);
    EXPECT_EQ(w.List->SelectedRow(), 0);

    SelectRecord(1);
    AnswerRecord(0, "03:00", "04:00", true);
    QRect r = w.List->visualRect(w.List->model()->index(1, 0));
    QTest::mouseDClick(w.List->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_TRUE(dialogSeen_);
    EXPECT_EQ(w.List->RowTexts(1), QStringList({"03:00 .. 04:00", "Work", "b", "", ""}));
    EXPECT_EQ(w.CurrentDay->Count(), 2);
}

TEST_F(MainWindowTest, DeleteRecordAsksAndSelectsTheNextRow) {
    // After the last of 3 rows goes, the new last row, 1, is selected. After row 1 or 0 goes, the
    // same row number is selected, which now holds the record that followed. After the only record
    // goes there is nothing to select.
    struct Case {
        int records, row;
        int expectedSelection;
    } cases[] = {{3, 2, 1}, {3, 1, 1}, {3, 0, 0}, {1, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.records << " records, row " << c.row);
        DayPlan day{2026, 12, 14, ""};
        // The starts 0, 60 and 120 differ, so the removed record can be told by its start alone.
        for (int i = 0; i < c.records; ++i)
            day.records.push_back({"Work", 60 * i, 60 * i + 30, "r"});
        WriteDiary({day});
        TForm1& w = Open();
        SelectDay(0);
        SelectRecord(c.row);
        messages_.clear();

        answers_ = {Answer::No};
        Click(w.Delete);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].text,
                  QString("Delete a record \"%1\"?").arg(w.List->Text(c.row, 0)));
        EXPECT_EQ(messages_[0].caption, "Day");
        EXPECT_EQ(messages_[0].icon, platform::Icon::Question);
        EXPECT_EQ(messages_[0].defaultAnswer, Answer::Yes);
        EXPECT_EQ(w.CurrentDay->Count(), c.records);

        answers_ = {Answer::Yes};
        const int32_t removedStart = 60 * c.row;
        QTest::keyRelease(w.List, Qt::Key_Delete);
        ASSERT_EQ(w.CurrentDay->Count(), c.records - 1);
        EXPECT_EQ(w.List->rowCount(), c.records - 1);
        for (int i = 0; i < w.CurrentDay->Count(); ++i)
            EXPECT_NE(w.CurrentDay->At<zorvan::TRecord>(i)->Start, removedStart);
        EXPECT_EQ(w.List->SelectedRow(), c.expectedSelection);
        const bool any = c.expectedSelection >= 0;
        EXPECT_EQ(w.Edit->isEnabled(), any);
        EXPECT_EQ(w.Delete->isEnabled(), any);
        EXPECT_EQ(w.Up->isEnabled(), any && c.expectedSelection > 0);
        // One record fewer is left, so the last row is c.records - 2. With 3 records and row 0
        // deleted, 0 is less than 1 and Down is on; with row 1 deleted, 1 is not less than 1 and
        // it is off.
        EXPECT_EQ(w.Down->isEnabled(), any && c.expectedSelection < c.records - 2);
        window_.reset();
    }
}

TEST_F(MainWindowTest, UpAndDownMoveRecordsAndTheSelectionWithThem) {
    struct Case {
        int row;
        bool up;
        int expectedRow; // -1: no move
    } cases[] = {{1, true, 0}, {1, false, 2}, {0, true, -1}, {2, false, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << (c.up ? " up" : " down"));
        WriteDiary({{2026,
                     12,
                     14,
                     "",
                     false,
                     {{"Work", 0, 10, "a"}, {"Work", 10, 20, "b"}, {"Work", 20, 30, "c"}}}});
        TForm1& w = Open();
        SelectDay(0);
        SelectRecord(c.row);
        const zorvan::TRecord* moved = w.CurrentDay->At<zorvan::TRecord>(c.row);
        const QStringList texts = w.List->RowTexts(c.row);
        if (c.up)
            w.UpClick();
        else
            w.DownClick();
        const int at = c.expectedRow < 0 ? c.row : c.expectedRow;
        // The address, the row texts and the selection have to arrive at the same index; checking
        // one alone would miss a list that drifted from the table.
        EXPECT_EQ(w.CurrentDay->At<zorvan::TRecord>(at), moved);
        EXPECT_EQ(w.List->RowTexts(at), texts);
        EXPECT_EQ(w.List->SelectedRow(), at);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(w.List->Text(i, 2).toStdString(),
                      w.CurrentDay->At<zorvan::TRecord>(i)->Comment);
        EXPECT_EQ(w.Up->isEnabled(), at > 0);
        EXPECT_EQ(w.Down->isEnabled(), at < 2);
        window_.reset();
    }
}

TEST_F(MainWindowTest, CalculateNoChangesNothing) {
    // The records touch at 540, with neither gap nor overlap, so the question is the bare sentence
    // with no list after it.
    WriteDiary({{2026, 12, 14, "trip", false, {{"Work", 480, 540, "a"}, {"Play", 540, 570, "b"}}}});
    TForm1& w = Open();
    SelectDay(0);
    const std::string before = Bytes();
    answers_ = {Answer::No};
    Click(w.Calculate);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "Calculating day result will disable all editing. Continue?");
    EXPECT_EQ(messages_[0].caption, "Calculate");
    EXPECT_EQ(messages_[0].icon, platform::Icon::Question);
    EXPECT_EQ(messages_[0].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(messages_[0].defaultAnswer, Answer::Yes);
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(w.Selected->title(), "Day: 14.12.26 Mon, trip");
}

TEST_F(MainWindowTest, CalculateNamesTheGapsAndOverlapsOfTheDayBeforeClosingIt) {
    // Work ends at 540 and Play starts at 600, a gap of 09:00 to 10:00. Play runs to 660 while the
    // next Work starts at 630, an overlap of 10:30 to 11:00, whose line names both categories.
    WriteDiary({{2026,
                 12,
                 14,
                 "",
                 false,
                 {{"Work", 480, 540, "a"}, {"Play", 600, 660, "b"}, {"Work", 630, 700, "c"}}}});
    TForm1& w = Open();
    SelectDay(0);
    answers_ = {Answer::No};
    Click(w.Calculate);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text.toStdString(),
              "Calculating day result will disable all editing. Continue?\n\n"
              "Gap: 09:00 .. 10:00\n"
              "Overlap: 10:30 .. 11:00 Play, Work");
    EXPECT_FALSE(w.CurrentDay->Closed);
}

TEST_F(MainWindowTest, CalculateYesClosesTheDayAndShowsItsSummary) {
    // The third record starts and stops at 600. It gets a row with 00:00 but adds nothing to the
    // totals.
    WriteDiary({{2026,
                 12,
                 14,
                 "trip",
                 false,
                 {{"Work", 480, 540, "a"}, {"Play", 540, 570, "b"}, {"Work", 600, 600, "c"}}}});
    TForm1& w = Open();
    SelectDay(0);
    answers_ = {Answer::Yes};
    Click(w.Calculate);
    ASSERT_TRUE(w.CurrentDay->Closed);
    EXPECT_EQ(w.Selected->title(), "Day: 14.12.26 Mon, trip - CLOSED");
    // The value is the average weight over the time: 60 minutes at 50 and 30 at -20 give 3000 -
    // 600 = 2400, and 2400 / 90 = 26.67. The category rows sum the minutes for each name, so Work
    // has 60 + 0, and the heading "Categories:" stands on the first of them alone.
    const std::vector<QStringList> expected = {
        {"08:00 .. 09:00", "Work", "a", "01:00", "50%"},
        {"09:00 .. 09:30", "Play", "b", "00:30", "-20%"},
        {"10:00 .. 10:00", "Work", "c", "00:00", "50%"},
        {"", "", "", "", ""},
        {"Duration:", "01:30", "", "", ""},
        {"Value:", "26.67%", "", "", ""},
        {"", "", "", "", ""},
        {"Categories:", "Work", "Work time", "01:00", "50%"},
        {"", "Play", "Play time", "00:30", "-20%"},
    };
    EXPECT_EQ(ListRows(w.List), expected);
    EXPECT_EQ(w.List->palette().color(QPalette::Base), platform::Light3DColor());
    EXPECT_EQ(w.DayList->item(0, 0)->background().color(), platform::Light3DColor());
    // DayUp and DayDown are off because the diary has one day; DelDay, EditDay, Calculate and Add
    // are off because the day is closed.
    EXPECT_EQ(Enabled(), "0000000000");
    EXPECT_TRUE(w.List->isEnabled());
    EXPECT_TRUE(w.NewDay->isEnabled());

    // Read-only now: selecting a row enables nothing, keys and clicks do nothing.
    const std::string before = Bytes();
    SelectRecord(0);
    EXPECT_EQ(Enabled(), "0000000000");
    messages_.clear();
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Insert, Qt::Key_Delete})
        QTest::keyRelease(w.List, key);
    // Direct calls once more, past the disabled buttons. Delete and Calculate would ask first, so
    // an empty messages_ shows that they stopped before the question.
    w.AddClick();
    w.EditClick();
    w.DeleteClick();
    w.UpClick();
    w.DownClick();
    w.CalculateClick();
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(Bytes(), before);
}

TEST_F(MainWindowTest, ClosedDayWithoutRecordsShowsZeroSummary) {
    // With no time to divide by, the value has to come out as 0.00%, and with no totals the
    // category rows are left out: 4 rows in all.
    WriteDiary({{2026, 12, 14, "", true}});
    TForm1& w = Open();
    SelectDay(0);
    const std::vector<QStringList> expected = {
        {"", "", "", "", ""},
        {"Duration:", "00:00", "", "", ""},
        {"Value:", "0.00%", "", "", ""},
        {"", "", "", "", ""},
    };
    EXPECT_EQ(ListRows(w.List), expected);
}

TEST_F(MainWindowTest, HeadingFollowsTheSelectedDay) {
    // Open and closed days alternate, with and without a comment, so each step has to set or clear
    // the shading and the ending of the title left by the row before.
    WriteDiary({kOpenDay, kClosedDay, {2026, 12, 16, "", false}, {2026, 12, 17, "x", true}});
    TForm1& w = Open();
    const char* headings[] = {"Day: 14.12.26 Mon, trip", "Day: 15.12.26 Tue - CLOSED",
                              "Day: 16.12.26 Wed", "Day: 17.12.26 Thu, x - CLOSED"};
    for (int row = 0; row < 4; ++row) {
        SelectDay(row);
        EXPECT_EQ(w.Selected->title(), headings[row]);
        EXPECT_EQ(w.List->palette().color(QPalette::Base), w.CurrentDay->Closed
                                                               ? platform::Light3DColor()
                                                               : w.palette().color(QPalette::Base));
    }
    // Losing the selection goes back to the no-day state.
    w.DayList->clearSelection();
    EXPECT_EQ(w.Selected->title(), "Day: [not selected]");
    EXPECT_EQ(w.CurrentDay, nullptr);
    EXPECT_FALSE(w.List->isEnabled());
}

TEST_F(MainWindowTest, F1OpensTheTopicOfWhereItIsReleased) {
    WriteDiary({kOpenDay});
    TForm1& w = Open();
    // The day list has topic 5, the record list 7, and the window and the two buttons 4. Exactly
    // one topic for each key shows that a list does not answer F1 and then let the window answer
    // it too.
    struct Case {
        QWidget* target;
        std::vector<int32_t> topics;
    } cases[] = {{&w, {4}}, {w.NewDay, {4}}, {w.DayList, {5}}, {w.List, {7}}, {w.Reports, {4}}};
    for (const Case& c : cases) {
        help_.clear();
        QTest::keyRelease(c.target, Qt::Key_F1);
        EXPECT_EQ(HelpTopics(), c.topics) << c.target->objectName().toStdString();
        for (auto& h : help_)
            EXPECT_EQ(h.first, &w);
    }
    help_.clear();
    QTest::keyPress(w.DayList, Qt::Key_F1); // a press alone opens nothing
    EXPECT_TRUE(help_.empty());
}

// One F1, one request: with the help file missing, the user is told once.
TEST_F(MainWindowTest, F1InAListReportsAMissingHelpFileOnce) {
    WriteDiary({kOpenDay});
    TForm1& w = Open();
    platform::SetHelpFilePath(dir_.filePath("missing.hlp"));
    // From here the help viewer answers requests in place of the recording handler from SetUp, so
    // a failure to open the file turns into a message.
    platform::InstallHelpViewer();
    for (QWidget* target : {static_cast<QWidget*>(w.DayList), static_cast<QWidget*>(w.List),
                            static_cast<QWidget*>(w.NewDay)}) {
        messages_.clear();
        // Press and release are both sent, as a keyboard does, so an action on each of them would
        // show up as two messages.
        QTest::keyPress(target, Qt::Key_F1);
        QTest::keyRelease(target, Qt::Key_F1);
        ASSERT_EQ(messages_.size(), 1u) << target->objectName().toStdString();
        EXPECT_TRUE(messages_[0].text.contains("missing.hlp"));
    }
    delete platform::HelpWindow();
    platform::SetHelpFilePath(QString());
}

TEST_F(MainWindowTest, CtrlTabOpensReportsOnlyWhileTheyAreVisible) {
    TForm1& w = Open();
    int reports = 0, categories = 0;
    bool visible = false;
    w.OnReports = [&] { ++reports; };
    w.OnCategories = [&] { ++categories; };
    // Counts at each stage: no hook and a hook that says false both give 0, Ctrl+Shift+Tab once
    // visible gives 1, plain Tab adds nothing, and the Reports button brings it to 2.
    QTest::keyRelease(w.DayList, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(reports, 0); // no ReportsVisible hook yet
    w.ReportsVisible = [&] { return visible; };
    QTest::keyRelease(w.DayList, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(reports, 0);
    visible = true;
    QTest::keyRelease(w.NewDay, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(reports, 1);
    QTest::keyRelease(w.NewDay, Qt::Key_Tab);
    EXPECT_EQ(reports, 1);
    Click(w.Reports);
    Click(w.Categories);
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(categories, 1);
}

TEST_F(MainWindowTest, CloseSavesTheDiaryAndKeepsTheOldFileAsBackup) {
    WriteDiary({kOpenDay});
    const std::string old = ReadBytes(QString::fromStdString(dataPath_));
    TForm1& w = Open();
    AnswerDay("20.12.26", "new", true);
    Click(w.NewDay);
    ASSERT_TRUE(dialogSeen_);
    QSignalSpy closed(&w, &TForm1::Closed);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(messages_.empty());
    // The backup holds the bytes found at the start, not a state in between: by now the new day
    // may already have been saved once while the window was open.
    EXPECT_EQ(ReadBytes(dir_.path() + "/base.bak"), old);
    EXPECT_EQ(ReadBytes(QString::fromStdString(dataPath_)), Bytes());
    EXPECT_NE(Bytes(), old);
    // Destroyed here rather than in TearDown, so that the request to close help is recorded before
    // it is looked for.
    window_.reset();
    EXPECT_EQ(HelpTopics().back(), zorvan::kHelpClose);
}

TEST_F(MainWindowTest, FirstCloseWritesNoDiaryUntilSomethingWasMade) {
    TForm1& w = Open();
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dataPath_)));
    EXPECT_TRUE(messages_.empty());
    window_.reset();

    TForm1& again = Open();
    AnswerDay("20.12.26", "first", true);
    Click(again.NewDay);
    EXPECT_TRUE(again.close());
    EXPECT_EQ(ReadBytes(QString::fromStdString(dataPath_)), Bytes());
    // No file was there at the start of this run, so there is nothing to back up, even if the new
    // day was saved before the close saved again.
    EXPECT_FALSE(QFile::exists(dir_.path() + "/base.bak"));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(MainWindowTest, TruncatedDiaryIsCopiedAsideAndReported) {
    WriteDiary({kOpenDay, kClosedDay});
    std::string bytes = ReadBytes(QString::fromStdString(dataPath_));
    // Cutting the last 20 bytes ends the file inside the second day, so the loader meets the end
    // of the data too early.
    bytes.resize(bytes.size() - 20);
    {
        // The block ends the life of f, which flushes and closes the file before Open reads it.
        QFile f(QString::fromStdString(dataPath_));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    TForm1& w = Open();
    ASSERT_EQ(messages_.size(), 1u);
    const platform::Message& m = messages_[0];
    EXPECT_EQ(m.caption, "Zorvan calculator");
    EXPECT_EQ(m.icon, platform::Icon::Warning);
    EXPECT_EQ(m.buttons, platform::Buttons::Ok);
    EXPECT_TRUE(m.text.contains(QString::fromStdString(dataPath_))) << m.text.toStdString();
    EXPECT_TRUE(m.text.contains("ends after")) << m.text.toStdString();

    const QStringList copies = QDir(dir_.path()).entryList({"base.damaged-*.dat"}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(
        QRegularExpression("^base\\.damaged-\\d{8}-\\d{6}\\.dat$").match(copies[0]).hasMatch());
    // The copy has to hold the cut file byte for byte, since a later save replaces base.dat with
    // what could be loaded.
    EXPECT_EQ(ReadBytes(dir_.path() + "/" + copies[0]), bytes);
    EXPECT_TRUE(m.text.contains(copies[0])) << m.text.toStdString();
    // The days before the cut and the one cut through are there.
    EXPECT_EQ(w.Document->Days().Count(), 2);
    EXPECT_EQ(w.DayList->rowCount(), 2);
}

TEST_F(MainWindowTest, UnreadableDiaryIsReportedAndTheFailedCopySaid) {
    // A folder or a FIFO in place of the diary can be neither read nor
    // copied; the FIFO is not waited on.
    const std::pair<const char*, std::function<bool(const QString&)>> places[] = {
        {"folder", [](const QString& path) { return QDir().mkdir(path); }},
        {"FIFO",
         [](const QString& path) { return ::mkfifo(path.toUtf8().constData(), 0600) == 0; }},
    };
    // The name serves as subfolder, as trace and as the word looked for in the message: "it is a
    // folder", "it is a FIFO". Opening a FIFO for reading normally blocks until something opens it
    // for writing, so a plain open would hang the test. A subfolder for each kind keeps the search
    // for copies apart.
    for (const auto& [kind, make] : places) {
        SCOPED_TRACE(kind);
        const QString folder = dir_.path() + "/" + kind;
        ASSERT_TRUE(QDir().mkdir(folder));
        dataPath_ = (folder + "/base.dat").toStdString();
        ASSERT_TRUE(make(QString::fromStdString(dataPath_)));
        messages_.clear();
        TForm1& w = Open();
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].icon, platform::Icon::Warning);
        EXPECT_TRUE(messages_[0].text.contains("could not be read"))
            << messages_[0].text.toStdString();
        EXPECT_TRUE(messages_[0].text.contains(QString("it is a ") + kind))
            << messages_[0].text.toStdString();
        EXPECT_TRUE(messages_[0].text.contains("opened read-only"))
            << messages_[0].text.toStdString();
        EXPECT_EQ(w.Document->Days().Count(), 0);
        EXPECT_TRUE(QDir(folder).entryList({"base.damaged-*"}).isEmpty());
        window_.reset();
    }
}

TEST_F(MainWindowTest, FailedSaveOffersRetryDiscardAndCancel) {
    // The folder "missing" does not exist, so a save to this path fails, while the window still
    // opens with an empty diary.
    dataPath_ = (dir_.path() + "/missing/base.dat").toStdString();
    TForm1& w = Open();
    QSignalSpy closed(&w, &TForm1::Closed);
    AnswerDay("20.12.26", "new", true);
    Click(w.NewDay);
    messages_.clear();

    answers_ = {Answer::Cancel};
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(closed.count(), 0);
    ASSERT_EQ(messages_.size(), 1u);
    const platform::Message& m = messages_[0];
    EXPECT_EQ(m.buttons, platform::Buttons::RetryDiscardCancel);
    EXPECT_EQ(m.retryText, "Try Again");
    EXPECT_EQ(m.discardText, "Close Without Saving");
    EXPECT_EQ(m.caption, "Zorvan calculator");
    EXPECT_TRUE(m.text.contains(QString::fromStdString(dataPath_))) << m.text.toStdString();

    // Retry tries again (and fails again), then the user gives up.
    messages_.clear();
    // Two answers for two boxes: the retry fails for the same reason and asks again, and the
    // second answer closes the window without saving.
    answers_ = {Answer::Retry, Answer::Discard};
    EXPECT_TRUE(w.close());
    EXPECT_EQ(messages_.size(), 2u);
    EXPECT_EQ(closed.count(), 1);

    // Once the folder is there, Retry saves.
    window_.reset();
    Open();
    AnswerDay("20.12.26", "new", true);
    Click(window_->NewDay);
    messages_.clear();
    // Runs while the box is open, that is after the save has failed and before Retry is taken, so
    // the second attempt finds the folder. A single message is the proof that it then succeeded.
    user_.WhileShown = [this](const platform::Message&) { QDir(dir_.path()).mkdir("missing"); };
    answers_ = {Answer::Retry};
    EXPECT_TRUE(window_->close());
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dataPath_)));
}

namespace {

// Waits, with the event loop running, until base.dat holds what the window
// holds; a kill at that moment would lose nothing.
bool DiskCatchesUp(const std::string& dataPath, const std::function<std::string()>& bytes,
                   int timeoutMs) {
    // Both sides are worked out anew at each poll, so a file that does not exist yet reads as the
    // marker and is simply tried again. The wait ends at the first match; false means the time ran
    // out.
    return QTest::qWaitFor([&] { return ReadBytes(QString::fromStdString(dataPath)) == bytes(); },
                           timeoutMs);
}

} // namespace

TEST_F(MainWindowTest, EveryCommittedChangeReachesTheDiskWithoutClosing) {
    WriteDiary({kOpenDay});
    const std::string found = ReadBytes(QString::fromStdString(dataPath_));
    TForm1& w = Open();
    const auto bytes = [this] { return Bytes(); };
    // The longest a confirmed change may wait for the disk.
    const int kMostMs = 2000;

    // The steps build on one another and run on one window: the new day is edited, given two
    // records, moved and calculated. Reordering them changes which row is selected and which
    // buttons are enabled.
    struct Step {
        const char* change;
        std::function<void()> commit;
    } steps[] = {
        {"new day",
         [&] {
             AnswerDay("20.12.26", "new", true);
             Click(w.NewDay);
         }},
        {"edit day",
         [&] {
             AnswerDay("21.12.26", "moved", true);
             Click(w.EditDay);
         }},
        {"add record",
         [&] {
             AnswerRecord(1, "08:00", "09:30", true);
             Click(w.Add);
         }},
        {"add another record",
         [&] {
             AnswerRecord(0, "09:30", "10:00", true);
             Click(w.Add);
         }},
        {"edit record",
         [&] {
             // Adding selected the second record, so the first is chosen here; that leaves it a
             // row below to move down to in the next step.
             SelectRecord(0);
             AnswerRecord(0, "07:00", "09:30", true);
             Click(w.Edit);
         }},
        {"record down", [&] { Click(w.Down); }},
        {"delete record",
         [&] {
             answers_ = {Answer::Yes};
             Click(w.Delete);
         }},
        {"day up", [&] { Click(w.DayUp); }},
        {"day down", [&] { Click(w.DayDown); }},
        {"calculate",
         [&] {
             answers_ = {Answer::Yes};
             Click(w.Calculate);
         }},
        {"delete day",
         [&] {
             // The current day was closed by the step before and cannot be deleted. Row 0 holds
             // 14.12, which is still open.
             SelectDay(0);
             answers_ = {Answer::Yes};
             Click(w.DelDay);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        const std::string before = Bytes();
        step.commit();
        // A step without effect would find the disk already up to date and pass, so it is ruled
        // out first.
        ASSERT_NE(Bytes(), before) << "the step changed nothing";
        EXPECT_TRUE(DiskCatchesUp(dataPath_, bytes, kMostMs));
        // Loads whole, as it would after a kill right now.
        zorvan::Diary loaded;
        EXPECT_EQ(zorvan::LoadTables(dataPath_, loaded).Status, zorvan::LoadStatus::Complete);
    }
    // base.bak is the diary as this run found it, not the state a click ago.
    EXPECT_EQ(ReadBytes(dir_.path() + "/base.bak"), found);
    EXPECT_FALSE(w.SaveFailing());
    EXPECT_EQ(w.windowTitle(), "Quen's Zorvan Calculator v1.1 beta");
    for (const platform::Message& m : messages_) // only the questions the steps answered
        EXPECT_EQ(m.icon, platform::Icon::Question) << m.text.toStdString();
}

TEST_F(MainWindowTest, AFailingSaveWhileWorkingShowsInTheTitleUntilASaveSucceeds) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("diary"));
    dataPath_ = (dir_.path() + "/diary/base.dat").toStdString();
    WriteDiary({kOpenDay});
    TForm1& w = Open();
    // The folder goes away under the program, as a removed stick would.
    ASSERT_TRUE(QDir(dir_.path()).rename("diary", "elsewhere"));
    AnswerDay("20.12.26", "new", true);
    Click(w.NewDay);
    // The save need not be done when the click returns, so its failure has to be waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.SaveFailing(); }, 3000));
    EXPECT_EQ(w.windowTitle(), "Quen's Zorvan Calculator v1.1 beta (not saved)");
    EXPECT_TRUE(messages_.empty()) << "no box at a change";

    // Every later change tries again; once the folder is back, it succeeds.
    ASSERT_TRUE(QDir(dir_.path()).rename("elsewhere", "diary"));
    AnswerDay("21.12.26", "newer", true);
    Click(w.NewDay);
    EXPECT_TRUE(DiskCatchesUp(
        dataPath_, [this] { return Bytes(); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.SaveFailing(); }, 3000));
    EXPECT_EQ(w.windowTitle(), "Quen's Zorvan Calculator v1.1 beta");
    EXPECT_TRUE(messages_.empty());
}

// ---- undo and redo ----

namespace {

// Keys reach the menu's entries only in the active window. A window
// manager gives the activation back to the main window when a dialog over it
// closes; the offscreen platform leaves it with the hidden dialog.
void Activate(QWidget* w) {
    QApplication::setActiveWindow(w->window());
    ASSERT_EQ(QApplication::activeWindow(), w->window());
}

void PressUndo(QWidget* w) {
    Activate(w);
    QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
}

void PressRedo(QWidget* w, bool withY) {
    Activate(w);
    if (withY)
        QTest::keyClick(w, Qt::Key_Y, Qt::ControlModifier);
    else
        QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
}

} // namespace

TEST_F(MainWindowTest, EveryKindOfChangeIsUndoneAndRedoneOnDiskByteForByte) {
    WriteDiary({kOpenDay, kClosedDay});
    TForm1& w = Open();
    const int kMostMs = 3000;

    // The steps run on one window and each is committed, undone and redone before the next, so the
    // next one starts from the redone state, with the day and record that redo selected. For an
    // edit, undoText names the values after it: changing 20.12 to 21.12 reads 21.12.
    struct Step {
        const char* change;
        std::function<void()> commit;
        const char* undoText;
    } steps[] = {
        {"new day",
         [&] {
             AnswerDay("20.12.26", "new", true);
             Click(w.NewDay);
         },
         "Undo New Day 20.12.26"},
        {"edit day",
         [&] {
             AnswerDay("21.12.26", "moved", true);
             Click(w.EditDay);
         },
         "Undo Edit Day 21.12.26"},
        {"add record",
         [&] {
             AnswerRecord(1, "08:00", "09:30", true);
             Click(w.Add);
         },
         "Undo Add Record 08:00 .. 09:30"},
        {"edit record",
         [&] {
             // There is no SelectRecord here: the redo that ended the step before has to leave the
             // added record selected, or Click fails on a disabled Edit button.
             AnswerRecord(0, "07:00", "09:30", true);
             Click(w.Edit);
         },
         "Undo Edit Record 07:00 .. 09:30"},
        {"delete record",
         [&] {
             answers_ = {Answer::Yes};
             Click(w.Delete);
         },
         "Undo Delete Record 07:00 .. 09:30"},
        {"add a second record",
         [&] {
             SelectDay(0);
             AnswerRecord(0, "18:00", "19:00", true);
             Click(w.Add);
         },
         "Undo Add Record 18:00 .. 19:00"},
        {"record up", [&] { Click(w.Up); }, "Undo Record Up 18:00 .. 19:00"},
        {"record down", [&] { Click(w.Down); }, "Undo Record Down 18:00 .. 19:00"},
        {"day down", [&] { Click(w.DayDown); }, "Undo Day Down 14.12.26"},
        {"day up", [&] { Click(w.DayUp); }, "Undo Day Up 14.12.26"},
        {"calculate",
         [&] {
             answers_ = {Answer::Yes};
             Click(w.Calculate);
         },
         "Undo Calculate 14.12.26"},
        {"delete day",
         [&] {
             // 14.12 was just calculated and 15.12 was closed from the start, so 21.12 in row 2 is
             // the one day that can still be deleted.
             SelectDay(2);
             answers_ = {Answer::Yes};
             Click(w.DelDay);
         },
         "Undo Delete Day 21.12.26"},
        {"category table",
         [&] {
             // As the category table dialog commits its working copy on Ok.
             zorvan::TArray work(&zorvan::TCategory::Class);
             work.Assign(&w.Document->Categories());
             // Swapping Work and Play is enough to make the saved bytes differ while the number of
             // categories stays at 2.
             work.MoveDown(0);
             w.Document->Editor().ReplaceTable(w.Document->Categories(), work);
         },
         "Undo Edit Categories"},
        {"compound table",
         [&] {
             zorvan::TArray work(&zorvan::TCombined::Class);
             work.At<zorvan::TCombined>(work.Add())->Name = "Life";
             w.Document->Editor().ReplaceTable(w.Document->Compounds(), work);
         },
         "Undo Edit Compound Categories"},
    };
    // The day list as a refill would show it: one row per day, in order.
    const auto ExpectDayRowsAsInTheTable = [&] {
        ASSERT_EQ(w.DayList->rowCount(), w.Document->Days().Count());
        for (int32_t i = 0; i < w.Document->Days().Count(); ++i) {
            const auto* day = w.Document->Days().At<zorvan::TTimeArray>(i);
            EXPECT_EQ(w.DayList->Text(i, 0).toStdString(),
                      zorvan::FormatDateDay(day->Date, zorvan::DefaultDayNames()));
            EXPECT_EQ(w.DayList->Text(i, 1).toStdString(), day->Name);
        }
    };
    bool withY = false;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        const std::string before = Bytes();
        step.commit();
        const std::string after = Bytes();
        ASSERT_NE(after, before) << "the step changed nothing";
        EXPECT_EQ(w.Undo->text().toStdString(), step.undoText);
        // Undo is pressed in the day list and redo in the record list, as the shortcuts belong to
        // the window and have to work from both.
        PressUndo(w.DayList);
        EXPECT_EQ(Bytes(), before);
        ExpectDayRowsAsInTheTable();
        // The undone state has to reach the disk before redo is pressed; otherwise the file might
        // go from one redone state to the next and hide an undo that was not saved.
        EXPECT_TRUE(DiskCatchesUp(
            dataPath_, [&] { return before; }, kMostMs));
        // Flipped before each redo, so the steps use Ctrl+Y and Ctrl+Shift+Z in turn, beginning
        // with Ctrl+Y.
        withY = !withY;
        PressRedo(w.List, withY);
        EXPECT_EQ(Bytes(), after);
        ExpectDayRowsAsInTheTable();
        EXPECT_TRUE(DiskCatchesUp(
            dataPath_, [&] { return after; }, kMostMs));
        EXPECT_EQ(w.Undo->text().toStdString(), step.undoText);
    }
    EXPECT_FALSE(w.SaveFailing());
}

TEST_F(MainWindowTest, EditMenuNamesTheChangeAndIsDisabledWithNothingToTakeBack) {
    WriteDiary({kOpenDay});
    TForm1& w = Open();
    QStringList menus;
    for (QAction* menu : w.menuBar()->actions())
        menus << menu->text();
    EXPECT_EQ(menus, QStringList({"&Edit", "&Track", "&Help"}));
    auto* edit = w.findChild<QMenu*>("EditMenu");
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->actions().size(), 4);
    EXPECT_EQ(edit->actions()[0], w.Undo);
    EXPECT_EQ(edit->actions()[1], w.Redo);
    EXPECT_TRUE(edit->actions()[2]->isSeparator());
    EXPECT_EQ(edit->actions()[3], w.SortDays);
    EXPECT_EQ(w.SortDays->text(), "Sort Days by Date");
    EXPECT_EQ(w.Undo->shortcuts(), QList<QKeySequence>({QKeySequence("Ctrl+Z")}));
    EXPECT_EQ(w.Redo->shortcuts(),
              QList<QKeySequence>({QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));

    const auto state = [&] {
        return QStringList({w.Undo->text(), w.Undo->isEnabled() ? "on" : "off", w.Redo->text(),
                            w.Redo->isEnabled() ? "on" : "off"});
    };
    EXPECT_EQ(state(), QStringList({"Undo", "off", "Redo", "off"}));
    SelectDay(0);
    SelectRecord(0);
    answers_ = {Answer::Yes};
    Click(w.Delete);
    EXPECT_EQ(state(), QStringList({"Undo Delete Record 08:00 .. 17:30", "on", "Redo", "off"}));
    w.Undo->trigger();
    EXPECT_EQ(state(), QStringList({"Undo", "off", "Redo Delete Record 08:00 .. 17:30", "on"}));
    // A new change drops what could have been redone.
    AnswerDay("20.12.26", "", true);
    Click(w.NewDay);
    EXPECT_EQ(state(), QStringList({"Undo New Day 20.12.26", "on", "Redo", "off"}));
    // Triggering a disabled action does nothing in Qt, so the two days, 14.12 and 20.12, stay.
    w.Redo->trigger();
    EXPECT_EQ(w.DayList->rowCount(), 2) << "nothing to redo does nothing";

    // A screen reader meets the entries as menu items with their texts and keys.
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(edit);
    ASSERT_NE(menu, nullptr);
    // The separator counts as a child, hence 4 for three entries. Redo has two shortcuts and
    // reports the first of them as its key.
    ASSERT_EQ(menu->childCount(), 4);
    EXPECT_EQ(menu->child(0)->role(), QAccessible::MenuItem);
    EXPECT_EQ(menu->child(0)->text(QAccessible::Name), "Undo New Day 20.12.26");
    EXPECT_TRUE(menu->child(1)->state().disabled);
    EXPECT_EQ(menu->child(0)->text(QAccessible::Accelerator), "Ctrl+Z");
    EXPECT_EQ(menu->child(1)->text(QAccessible::Accelerator), "Ctrl+Shift+Z");
}

// For a case with enabled false the test stops after checking the entry, so sorted and
// selectedAfter are then not compared.
struct SortCase {
    const char* name;
    std::vector<DayPlan> days;
    int select;         // the row selected before sorting
    bool enabled;       // "Sort Days by Date" can be chosen
    QStringList sorted; // the comments of the day list after it
    int selectedAfter;  // the row of the same day after it
};

// In the first case the selected day c, 16.12, goes from row 0 to row 2. In the second b1 and b2
// share 15.12 and stay in that order behind a, so b1 goes from 0 to 1. In the third, two equal
// dates at the end still count as sorted, so there is nothing to choose.
const std::vector<SortCase>& SortCases() {
    static const std::vector<SortCase> cases = {
        {"days entered late come to their date",
         {{2026, 12, 16, "c"}, {2026, 12, 14, "a"}, {2026, 12, 15, "b", true}},
         0,
         true,
         {"a", "b", "c"},
         2},
        {"days of one date keep their order",
         {{2026, 12, 15, "b1"}, {2026, 12, 14, "a"}, {2026, 12, 15, "b2"}},
         0,
         true,
         {"a", "b1", "b2"},
         1},
        {"days in date order already",
         {{2026, 12, 14, "a"}, {2026, 12, 15, "b"}, {2026, 12, 15, "b2"}},
         1,
         false,
         {"a", "b", "b2"},
         1},
    };
    return cases;
}

TEST_F(MainWindowTest, SortDaysByDateIsOneStepAndKeepsTheSelectedDay) {
    for (const SortCase& c : SortCases()) {
        SCOPED_TRACE(c.name);
        // Reset at the top because the continue below would skip a reset at the end of the loop;
        // the old window must be gone before the diary is written anew.
        window_.reset();
        WriteDiary(c.days);
        TForm1& w = Open();
        const auto comments = [&] {
            QStringList texts;
            for (int i = 0; i < w.DayList->rowCount(); ++i)
                texts << w.DayList->Text(i, 1);
            return texts;
        };
        const QStringList entered = comments();
        SelectDay(c.select);
        const zorvan::TTimeArray* day = w.CurrentDay;
        EXPECT_EQ(w.SortDays->isEnabled(), c.enabled);
        if (!c.enabled) continue;

        w.SortDays->trigger();
        EXPECT_EQ(comments(), c.sorted);
        EXPECT_EQ(w.DayList->SelectedRow(), c.selectedAfter);
        // Sorting changes the order of the day objects and does not copy them, so the pointer
        // taken before still names the selected day.
        EXPECT_EQ(w.CurrentDay, day);
        EXPECT_FALSE(w.SortDays->isEnabled());
        EXPECT_EQ(w.Undo->text(), "Undo Sort Days by Date");

        w.Undo->trigger();
        EXPECT_EQ(comments(), entered);
        EXPECT_EQ(w.DayList->SelectedRow(), c.select);
        EXPECT_TRUE(w.SortDays->isEnabled());
        w.Redo->trigger();
        EXPECT_EQ(comments(), c.sorted);
        EXPECT_EQ(w.DayList->SelectedRow(), c.selectedAfter);
        // The table itself is in that order, not only the list.
        for (int i = 0; i < w.DayList->rowCount(); ++i)
            EXPECT_EQ(w.Document->Days().At<zorvan::TTimeArray>(i)->Name, c.sorted[i].toStdString());
    }
}

struct NoCategoriesCase {
    const char* name;
    bool byKey; // Insert in the record list, else the Add button
    Answer answer;
    int categoriesOpened;
};

const NoCategoriesCase kNoCategoriesCases[] = {
    {"Add, Yes opens Categories...", false, Answer::Yes, 1},
    {"Add, No does nothing", false, Answer::No, 0},
    {"Insert, Yes opens Categories...", true, Answer::Yes, 1},
};

TEST_F(MainWindowTest, AddWithoutCategoriesSaysTheyComeFirst) {
    for (const NoCategoriesCase& c : kNoCategoriesCases) {
        SCOPED_TRACE(c.name);
        window_.reset();
        // The pass before saved a day to this path. Without the file the diary starts empty, with
        // no categories, which is what this test needs.
        QFile::remove(QString::fromStdString(dataPath_));
        messages_.clear();
        TForm1& w = Open();
        int opened = 0;
        w.OnCategories = [&] { ++opened; };
        AnswerDay("14.12.26", "", true);
        Click(w.NewDay);
        ASSERT_EQ(w.DayList->rowCount(), 1);
        // Armed although no dialog should open: were one to open, dialogSeen_ would show it and
        // the test would not hang.
        AnswerRecord(-1, "08:00", "09:00", true);
        answers_ = {c.answer};
        if (c.byKey)
            QTest::keyRelease(w.List, Qt::Key_Insert);
        else
            Click(w.Add);
        EXPECT_FALSE(dialogSeen_) << "no record dialog with an empty category box";
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].buttons, platform::Buttons::YesNo);
        EXPECT_TRUE(messages_[0].text.contains("categories come first"))
            << messages_[0].text.toStdString();
        EXPECT_TRUE(messages_[0].text.contains("Categories...")) << messages_[0].text.toStdString();
        EXPECT_EQ(opened, c.categoriesOpened);
        EXPECT_EQ(w.CurrentDay->Count(), 0);
    }
}

TEST_F(MainWindowTest, AfterUndoTheDayAndRecordOfTheChangeAreSelected) {
    WriteDiary({kOpenDay,
                kClosedDay,
                {2026, 12, 16, "third", false, {{"Work", 60, 120, "x"}, {"Play", 120, 180, "y"}}}});
    TForm1& w = Open();
    SelectDay(2);
    SelectRecord(1);
    answers_ = {Answer::Yes};
    Click(w.Delete);
    // Leaving the changed day makes sure that undo brings the selection back itself, to day 2 and
    // record 1.
    SelectDay(0);
    w.Undo->trigger();
    EXPECT_EQ(w.DayList->SelectedRow(), 2);
    EXPECT_EQ(w.CurrentDayIndex, 2);
    EXPECT_EQ(w.Selected->title(), "Day: 16.12.26 Wed, third");
    EXPECT_EQ(w.List->rowCount(), 2);
    EXPECT_EQ(w.List->SelectedRow(), 1);
    // DayDown, the fourth, is off as this is the last day, and Down, the tenth, is off as record 1
    // is the last of its two.
    EXPECT_EQ(Enabled(), "11101111"
                         "10");
    w.Redo->trigger();
    EXPECT_EQ(w.DayList->SelectedRow(), 2);
    EXPECT_EQ(w.List->rowCount(), 1);
    // Redo of a deletion leaves no record selected, whereas deleting through the button selects a
    // neighbouring row.
    EXPECT_EQ(w.List->SelectedRow(), -1);

    // Day Up taken back: the day is back in its place, still selected.
    SelectDay(1);
    Click(w.DayUp);
    SelectDay(2);
    w.Undo->trigger();
    EXPECT_EQ(w.DayList->SelectedRow(), 1);
    EXPECT_EQ(w.DayList->Text(1, 0).toStdString(), "15.12.26 Tue");
    EXPECT_EQ(w.DayList->Text(0, 0).toStdString(), "14.12.26 Mon");
    EXPECT_EQ(w.Selected->title(), "Day: 15.12.26 Tue - CLOSED");
}

TEST_F(MainWindowTest, UndoOfCalculateMakesTheDayEditableAgain) {
    WriteDiary({kOpenDay});
    TForm1& w = Open();
    SelectDay(0);
    // Taken while Duration and Weight are empty, so the comparison after undo also proves that the
    // summary rows are gone.
    const std::vector<QStringList> open = ListRows(w.List);
    const std::string before = Bytes();
    answers_ = {Answer::Yes};
    Click(w.Calculate);
    ASSERT_TRUE(w.CurrentDay->Closed);
    EXPECT_EQ(w.Undo->text(), "Undo Calculate 14.12.26");
    w.Undo->trigger();
    EXPECT_EQ(Bytes(), before);
    EXPECT_FALSE(w.CurrentDay->Closed);
    EXPECT_EQ(w.Selected->title(), "Day: 14.12.26 Mon, trip");
    EXPECT_EQ(ListRows(w.List), open);
    EXPECT_EQ(w.DayList->item(0, 0)->background().style(), Qt::NoBrush);
    EXPECT_EQ(w.List->palette().color(QPalette::Base), w.palette().color(QPalette::Base));
    // DayUp and DayDown are off with a single day, and the last four are off as no record is
    // selected.
    EXPECT_EQ(Enabled(), "1100110000");
    // Editable indeed: a record can be added again.
    AnswerRecord(0, "17:30", "18:00", true);
    Click(w.Add);
    EXPECT_EQ(w.CurrentDay->Count(), 2);
}

TEST_F(MainWindowTest, UndoWhileSavingFailsShowsNotSavedAsAnyChange) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("diary"));
    dataPath_ = (dir_.path() + "/diary/base.dat").toStdString();
    WriteDiary({kOpenDay});
    TForm1& w = Open();
    SelectDay(0);
    SelectRecord(0);
    answers_ = {Answer::Yes};
    Click(w.Delete);
    // The deletion has to be on disk before the folder goes, so that the failure seen below comes
    // from saving the undo.
    ASSERT_TRUE(DiskCatchesUp(
        dataPath_, [this] { return Bytes(); }, 3000));
    ASSERT_TRUE(QDir(dir_.path()).rename("diary", "elsewhere"));
    messages_.clear();
    w.Undo->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.SaveFailing(); }, 3000));
    EXPECT_EQ(w.windowTitle(), "Quen's Zorvan Calculator v1.1 beta (not saved)");
    for (const platform::Message& m : messages_)
        ADD_FAILURE() << "no box at an undo: " << m.text.toStdString();
    ASSERT_TRUE(QDir(dir_.path()).rename("elsewhere", "diary"));
    // The redo is a change like the others, so it brings a new attempt to save once the folder is
    // back.
    w.Redo->trigger();
    EXPECT_TRUE(DiskCatchesUp(
        dataPath_, [this] { return Bytes(); }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.SaveFailing(); }, 3000));
    EXPECT_EQ(w.windowTitle(), "Quen's Zorvan Calculator v1.1 beta");
}
