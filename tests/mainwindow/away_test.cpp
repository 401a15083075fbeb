// Time away from the computer, told on a bus the test runs itself: the
// screen saver, the login session and sleep; the question, and each answer
// written into the diary.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>

#include "data/datafile.h"
#include "dialogs/day.h"
#include "dialogs/editday.h"
#include "mainwindow/away.h"
#include "mainwindow/main.h"
#include "mainwindow/progr.h"
#include "mainwindow/tracking.h"
#include "platform/messagebox.h"
#include "support/track_diary.h"
#include "track/running.h"
#include "track/track.h"

using platform::Answer;

namespace zorvan {
namespace {

using testsupport::DaysText;
using testsupport::InZone;
using testsupport::Local;
using testsupport::SmallDiary;

constexpr const char* kSessionPath = "/org/freedesktop/login1/session/_7";

// logind as far as the window asks it: which session this process is in.
class FakeLogin : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
  public slots:
    // Whatever process id is asked about, the answer is kSessionPath. Send() emits Lock and Unlock
    // from that same path, so the two must agree or the session case goes unheard.
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath(kSessionPath); }
};

// A bus of the test's own, from the system's dbus-daemon with a
// configuration that lets the test own logind's name.
class TestBus {
  public:
    // Each failed step returns early and leaves address_ empty, which is how Up() reports that the
    // daemon could not be started.
    TestBus() {
        const QString config = dir_.path() + "/bus.conf";
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                    "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                    "<busconfig><type>session</type><listen>unix:path=" +
                    dir_.path() +
                    "/socket</listen><policy context=\"default\">"
                    "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                    "</policy></busconfig>\n")
                       .toUtf8());
        file.close();
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty()) return;
        // Without forking, the daemon stays the child that daemon_ can kill. It prints its address
        // on standard output, so the first readable line means it is ready for connections.
        daemon_.start(daemon, {"--nofork", "--print-address=1", "--config-file=" + config});
        if (!daemon_.waitForReadyRead(10000)) return;
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    // Qt keeps connections by name for the whole process. Unless both names are dropped here, the
    // next case's connectToBus would get back the connection to this dead daemon.
    ~TestBus() {
        QDBusConnection::disconnectFromBus("zorvan-test-listener");
        QDBusConnection::disconnectFromBus("zorvan-test-sender");
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    bool Up() const { return !address_.isEmpty(); }
    // Listener and sender have different names and so are separate connections, which makes the
    // signals travel through the daemon.
    QDBusConnection Listener() {
        return QDBusConnection::connectToBus(address_, "zorvan-test-listener");
    }
    QDBusConnection Sender() {
        return QDBusConnection::connectToBus(address_, "zorvan-test-sender");
    }

  private:
    // Declared before daemon_ and so destroyed after it: the folder with the socket and the
    // configuration outlasts the process using them.
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};

enum class Source { ScreenSaver, GnomeScreenSaver, Session, Sleep };

// Leaving and returning are one signal with a boolean for the screen savers and for sleep, but two
// differently named signals without arguments for the session.
void Send(QDBusConnection& bus, Source source, bool away) {
    QDBusMessage signal;
    switch (source) {
    case Source::ScreenSaver:
        signal = QDBusMessage::createSignal("/ScreenSaver", "org.freedesktop.ScreenSaver",
                                            "ActiveChanged");
        signal << away;
        break;
    case Source::GnomeScreenSaver:
        signal = QDBusMessage::createSignal("/org/gnome/ScreenSaver", "org.gnome.ScreenSaver",
                                            "ActiveChanged");
        signal << away;
        break;
    case Source::Session:
        signal = QDBusMessage::createSignal(kSessionPath, "org.freedesktop.login1.Session",
                                            away ? "Lock" : "Unlock");
        break;
    case Source::Sleep:
        signal = QDBusMessage::createSignal("/org/freedesktop/login1",
                                            "org.freedesktop.login1.Manager", "PrepareForSleep");
        signal << away;
        break;
    }
    // A failed assertion returns from Send() only; the test goes on and then fails in its wait for
    // the watch to change.
    ASSERT_TRUE(bus.send(signal));
}

enum class Reply { Keep, Stop, Book, BookCancelled };

struct AwayCase {
    const char* name;
    Source source;
    // Minutes since midnight: 730 is 12:10 and 775 is 12:55.
    int awayFrom, awayTo; // minutes of 16.12.26
    Reply reply;
    bool asked;
    const char* days; // the day table afterwards
    int runningFrom;  // -1: nothing runs afterwards
};

class AwayWindowTest : public ::testing::TestWithParam<AwayCase> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        TfrmPrg::LoadWaitMs = 0;
        data_ = (dir_.path() + "/base.dat").toStdString();
    }
    void TearDown() override { window_.reset(); }

    // Returns a reference, so the wait uses EXPECT: gtest's ASSERT macros work only in functions
    // returning void.
    TForm1& Open() {
        window_ = std::make_unique<TForm1>(data_);
        window_->SetDialogs(new TfrmDay(window_.get()), new TfrmEditDay(window_.get()));
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return *window_;
    }

    QTemporaryDir dir_;
    std::string data_;
    std::unique_ptr<TForm1> window_;
};

// Chooses the category in the Book as dialog once it is up.
void ChooseInBookAs(const QString& category, bool ok) {
    // The modal dialog blocks whoever opens it, so the click is queued beforehand and runs from
    // the dialog's own event loop. The captures are copies because this function has returned by
    // then.
    QTimer::singleShot(0, [category, ok] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != "BookAsDialog") return;
        auto* box = dialog->findChild<QComboBox*>("BookCategory");
        box->setCurrentIndex(box->findText(category));
        QTest::mouseClick(dialog->findChild<QPushButton*>(ok ? "BookOk" : "BookCancel"),
                          Qt::LeftButton);
    });
}

TEST_P(AwayWindowTest, TheQuestionAndEachAnswer) {
    const AwayCase& c = GetParam();
    InZone utc("UTC0");
    const double today = DateToSerial(2026, 12, 16);
    const SmallDiary diary({{"Work", 50}, {"Lunch", 0}}, {{today, false, {"08:00-09:00 Work"}}});
    ASSERT_TRUE(WriteFileAtomically(data_, SaveTablesToBytes(diary)).Ok);
    std::string error;
    // Written before the window opens, so that it finds a record already running since 09:00,
    // right where the booked hour ends.
    ASSERT_TRUE(
        WriteRunning(data_, StartRecord(Local(2026, 12, 16, 9, 0), "Work", "Report"), 1000, &error))
        << error;

    TestBus bus;
    ASSERT_TRUE(bus.Up()) << "dbus-daemon did not start";
    QDBusConnection sender = bus.Sender();
    ASSERT_TRUE(sender.isConnected());
    FakeLogin login;
    ASSERT_TRUE(
        sender.registerObject("/org/freedesktop/login1", &login, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(sender.registerService("org.freedesktop.login1"));

    TForm1& w = Open();
    std::time_t now = Local(2026, 12, 16, 9, 30);
    w.Tracker->Now = [&now] { return now; };
    QDBusConnection listener = bus.Listener();
    // One connection serves for both buses, since the test daemon carries the screen savers'
    // signals as well as logind's.
    AwayWatch watch(w.Tracker, &w, listener, listener);
    EXPECT_TRUE(watch.Listening());
    // FakeLogin lives in this thread and can answer only while events are processed. Waiting for
    // the path also keeps a Lock signal from being sent before the watch knows its session.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.SessionPath() == kSessionPath; }, 5000));

    platform::StandIn user;
    bool answered = false;
    QObject::connect(&watch, &AwayWatch::Answered, [&] { answered = true; });
    switch (c.reply) {
    case Reply::Keep:
        user.Answers = {Answer::Cancel};
        break;
    case Reply::Stop:
        user.Answers = {Answer::Retry};
        break;
    case Reply::Book:
    case Reply::BookCancelled:
        user.Answers = {Answer::Discard};
        // Discard only leads on to the second dialog, so its click is queued while the question is
        // still showing.
        user.WhileShown = [&](const platform::Message&) {
            ChooseInBookAs("Lunch", c.reply == Reply::Book);
        };
        break;
    }

    now = Local(2026, 12, 16, 0, 0) + c.awayFrom * 60;
    Send(sender, c.source, true);
    // The clock may move on only once the watch has noticed the absence; otherwise the start could
    // be read as the time of return.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.Away(); }, 5000));
    now = Local(2026, 12, 16, 0, 0) + c.awayTo * 60;
    Send(sender, c.source, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watch.Away(); }, 5000));
    // Lets queued events finish before the checks, and in TooShortToAsk gives an unwanted question
    // time to appear.
    QTest::qWait(50);

    EXPECT_EQ(answered, c.asked);
    if (c.asked) {
        ASSERT_EQ(user.Shown.size(), 1u);
        const platform::Message& m = user.Shown[0];
        EXPECT_EQ(m.text.toStdString(), "You were away from " + ClockText(c.awayFrom) + " to " +
                                            ClockText(c.awayTo) + ".");
        EXPECT_EQ(m.retryText.toStdString(), "&Stop at " + ClockText(c.awayFrom));
        EXPECT_EQ(m.discardText, "&Book as...");
        EXPECT_EQ(m.cancelText, "&Keep");
        EXPECT_EQ(m.defaultAnswer, Answer::Cancel);
    } else {
        EXPECT_TRUE(user.Shown.empty());
    }

    Diary onDisk;
    ASSERT_EQ(LoadTables(data_, onDisk).Status, LoadStatus::Complete);
    EXPECT_EQ(DaysText(onDisk), c.days);
    // The same text is expected from the file and from the open window, so an answer that changed
    // only one of them fails.
    EXPECT_EQ(DaysText(w.Document->Tables()), c.days);
    const RunningState running = ReadRunning(data_);
    if (c.runningFrom < 0) {
        EXPECT_EQ(running.Status, RunningState::Status::None);
        EXPECT_FALSE(w.Tracker->Running());
    } else {
        ASSERT_EQ(running.Status, RunningState::Status::Running);
        EXPECT_EQ(running.Record.start, c.runningFrom);
        EXPECT_EQ(running.Record.category, "Work");
        EXPECT_EQ(running.Record.comment, "Report");
        EXPECT_TRUE(w.Tracker->Running());
    }
}

// The running record is not part of the day table, so the work since 09:00 does not show here.
const char* const kUntouched = "2026-12-16 open: 08:00-09:00 Work";

// In BookAsLunch, work from 09:00 is closed at 730 (12:10), Lunch fills the gap to 775 (12:55),
// and Work starts again at 775. Ten minutes away is asked about, four is not; TooShortToAsk
// carries the Stop reply so that a question asked by mistake would also change the diary.
const AwayCase kCases[] = {
    {"Keep", Source::ScreenSaver, 730, 775, Reply::Keep, true, kUntouched, 540},
    {"StopWhenLeft", Source::ScreenSaver, 730, 775, Reply::Stop, true,
     "2026-12-16 open: 08:00-09:00 Work, 09:00-12:10 Work (Report)", -1},
    {"BookAsLunch", Source::ScreenSaver, 730, 775, Reply::Book, true,
     "2026-12-16 open: 08:00-09:00 Work, 09:00-12:10 Work (Report), 12:10-12:55 Lunch", 775},
    {"BookCancelledKeeps", Source::ScreenSaver, 730, 775, Reply::BookCancelled, true, kUntouched,
     540},
    {"GnomeScreenSaver", Source::GnomeScreenSaver, 730, 775, Reply::Stop, true,
     "2026-12-16 open: 08:00-09:00 Work, 09:00-12:10 Work (Report)", -1},
    {"SessionLock", Source::Session, 600, 660, Reply::Book, true,
     "2026-12-16 open: 08:00-09:00 Work, 09:00-10:00 Work (Report), 10:00-11:00 Lunch", 660},
    {"Sleep", Source::Sleep, 600, 610, Reply::Stop, true,
     "2026-12-16 open: 08:00-09:00 Work, 09:00-10:00 Work (Report)", -1},
    {"TooShortToAsk", Source::ScreenSaver, 730, 734, Reply::Stop, false, kUntouched, 540},
};

INSTANTIATE_TEST_SUITE_P(Answers, AwayWindowTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AwayWatchTest, WithoutABusNothingListens) {
    // The test environment points both buses at nothing.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::StandIn user;
    TForm1 window((dir.path() + "/base.dat").toStdString());
    ASSERT_NE(window.Away, nullptr);
    EXPECT_FALSE(window.Away->Listening());
}

} // namespace
} // namespace zorvan

#include "away_test.moc"
