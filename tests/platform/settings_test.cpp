// What the windows remember between runs: kept and read back value by value,
// the defaults from a settings file that is missing, damaged or not a file,
// and the places a window may go back to.
#include "platform/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>

#include "support/test_environment.h"

namespace {

using platform::WindowPlace;
using platform::WindowSettings;

// Gives each test a temporary folder of its own and fresh file names in it. NewPath only names a
// file, while Write also creates it with the given bytes, so a test can hand Load a missing,
// damaged or well-formed file. The tests of window places further down need no files: they pass
// rectangles straight to the placing functions.
class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // A new name for every file: Qt keeps the settings files it read, and a
    // file written twice within its clock's tick would be taken as unchanged.
    QString NewPath() { return dir.filePath(QString("zorvan/zorvan-%1.conf").arg(++files)); }
    // Returns the path of a finished file: QFile closes, and so flushes, when it goes out of
    // scope, before the caller can load it. The folder is made first because opening a file does
    // not create its parent. A failed open is reported with EXPECT, since ASSERT cannot be used in
    // a function that returns a value.
    QString Write(const QByteArray& bytes) {
        const QString path = NewPath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Removed with its contents when the fixture is destroyed, after each test.
    QTemporaryDir dir;
    int files = 0;
};

TEST(Settings, TheTestsUseAConfigurationFolderOfTheirOwn) {
    const QString home = QDir::homePath();
    const QString path = WindowSettings::DefaultPath();
    EXPECT_FALSE(path.startsWith(home + "/.config/")) << path.toStdString();
    // Holds only if the test run has set XDG_CONFIG_HOME beforehand.
    EXPECT_EQ(path, qEnvironmentVariable("XDG_CONFIG_HOME") + "/zorvan/zorvan.conf");
    zorvan::testsupport::ScopedEnvironment config{"XDG_CONFIG_HOME", "/somewhere/else"};
    // The variable is read again at each call: the second call must follow the change, so a path
    // remembered from the first would fail here.
    EXPECT_EQ(WindowSettings::DefaultPath(), "/somewhere/else/zorvan/zorvan.conf");
}

// A null Geometry stands for no known place. The tests of damaged files below expect the same null
// rectangle when a stored place is refused.
TEST(Settings, TheDefaults) {
    const WindowSettings s;
    EXPECT_EQ(s.FirstDay, 1);
    EXPECT_FALSE(s.Percentage);
    EXPECT_EQ(s.Period, 0);
    EXPECT_FALSE(s.Averages);
    EXPECT_TRUE(s.MainWindow.Geometry.isNull());
    EXPECT_FALSE(s.MainWindow.Maximized);
    EXPECT_TRUE(s.ReportsWindow.Geometry.isNull());
    EXPECT_FALSE(s.ReportsWindow.Maximized);
}

TEST_F(SettingsFile, EachValueIsKeptAndReadBack) {
    struct Case {
        const char* what;
        std::function<void(WindowSettings&)> change;
    };
    // Each case moves one field away from its default, so a value that is lost or stored under
    // another's key shows up by itself. The places include a negative X and one beyond 1920, as
    // windows on several screens can have.
    const Case cases[] = {
        {"first day Sunday", [](WindowSettings& s) { s.FirstDay = 0; }},
        {"first day Saturday", [](WindowSettings& s) { s.FirstDay = 6; }},
        {"Percentage", [](WindowSettings& s) { s.Percentage = true; }},
        {"months", [](WindowSettings& s) { s.Period = 1; }},
        {"years", [](WindowSettings& s) { s.Period = 2; }},
        {"averages", [](WindowSettings& s) { s.Averages = true; }},
        {"main window place",
         [](WindowSettings& s) { s.MainWindow.Geometry = QRect(-20, 35, 900, 640); }},
        {"main window maximised", [](WindowSettings& s) { s.MainWindow.Maximized = true; }},
        {"reports window place",
         [](WindowSettings& s) { s.ReportsWindow.Geometry = QRect(1920, 0, 1000, 700); }},
        {"reports window maximised", [](WindowSettings& s) { s.ReportsWindow.Maximized = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowSettings changed;
        c.change(changed);
        // Makes sure that the comparison sees the changed field. If operator== ignored Averages,
        // say, the check after loading would pass even though the value had been lost.
        ASSERT_FALSE(changed == WindowSettings());
        const QString path = NewPath();
        ASSERT_TRUE(changed.Save(path));
        EXPECT_TRUE(WindowSettings::Load(path) == changed);
    }
}

// Pins the section and key names as they stand in the file, which a save and load alone would not
// notice changing. Values equal to their defaults, such as Period=0, must be written as well. The
// search covers the whole text, so it shows that a line is there but not under which section.
TEST_F(SettingsFile, TheFileIsReadableText) {
    WindowSettings s;
    s.FirstDay = 0;
    s.Percentage = true;
    s.ReportsWindow.Geometry = QRect(10, 20, 800, 600);
    const QString path = NewPath();
    ASSERT_TRUE(s.Save(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    for (const char* line :
         {"[Reports]", "FirstDay=0", "Mode=Percentage", "Period=0", "Averages=false",
          "[ReportsWindow]", "X=10", "Y=20", "Width=800", "Height=600", "Maximized=false"})
        EXPECT_TRUE(text.contains(line)) << line << " in\n" << text.toStdString();
}

TEST_F(SettingsFile, AFileThatIsNoSettingsFileGivesTheDefaults) {
    struct Case {
        const char* what;
        std::function<QString()> make;
    };
    // The functions are run one by one in the loop, so each file is made just before it is loaded.
    // Where a case holds a readable FirstDay=3, that value differs from the default 1, so a Load
    // that took it would be caught.
    const Case cases[] = {
        {"missing", [this] { return NewPath(); }},
        {"empty", [this] { return Write(""); }},
        {"garbage bytes",
         [this] { return Write(QByteArray("\x00\xff\xfe[\x01=\n\x80\x81garbage\r\n\x00", 16)); }},
        {"a section that never ends", [this] { return Write("[Reports\nFirstDay=3\n"); }},
        {"too large to be one",
         [this] { return Write("[Reports]\nFirstDay=3\n" + QByteArray(100 * 1024, '#')); }},
        {"a folder in its place",
         [this] {
             const QString path = NewPath();
             QDir().mkpath(path);
             return path;
         }},
        {"a FIFO in its place",
         [this] {
             const QString path = NewPath();
             QDir().mkpath(QFileInfo(path).absolutePath());
             // Opening a FIFO for reading normally waits for a writer, and none comes here. A Load
             // that simply opened it would hang the test rather than fail it.
             EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
             return path;
         }},
        {"unreadable",
         [this] {
             const QString path = Write("[Reports]\nFirstDay=3\n");
             // Only the owner's write permission is left, set after the contents are written.
             QFile::setPermissions(path, QFileDevice::WriteOwner);
             return path;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = c.make();
        // Root reads any file: the unreadable case proves nothing then.
        if (QString(c.what) == "unreadable" && QFileInfo(path).isReadable()) continue;
        EXPECT_TRUE(WindowSettings::Load(path) == WindowSettings());
    }
}

TEST_F(SettingsFile, EachValueOutOfRangeGivesItsDefaultAndOnlyIt) {
    // A good file with Sunday, Percentage, years, averages and both places;
    // each case spoils one line.
    const QByteArray good = "[Reports]\nFirstDay=0\nMode=Percentage\nPeriod=2\nAverages=true\n"
                            "[MainWindow]\nX=10\nY=20\nWidth=800\nHeight=600\nMaximized=true\n"
                            "[ReportsWindow]\nX=30\nY=40\nWidth=900\nHeight=700\n"
                            "Maximized=true\n";
    // Written out by hand to match the good file. Each of its values differs from the default, so
    // a fallback cannot be mistaken for a value that was read.
    WindowSettings expected;
    expected.FirstDay = 0;
    expected.Percentage = true;
    expected.Period = 2;
    expected.Averages = true;
    expected.MainWindow = {QRect(10, 20, 800, 600), true};
    expected.ReportsWindow = {QRect(30, 40, 900, 700), true};
    // Must hold before anything is spoilt: otherwise the cases below could fail, or pass, for
    // reasons other than the line they change.
    ASSERT_TRUE(WindowSettings::Load(Write(good)) == expected);

    // The text to look for in the good file, what replaces it, and the change this makes to the
    // expected settings.
    struct Case {
        const char* line;
        const char* spoilt;
        std::function<void(WindowSettings&)> fallsBack;
    };
    // One bad coordinate or size costs the whole rectangle, not just that number. With X=ten the
    // main window has no place, yet its Maximized stays true and the reports window keeps both of
    // its values.
    const auto noMainPlace = [](WindowSettings& s) { s.MainWindow.Geometry = QRect(); };
    const auto noReportsPlace = [](WindowSettings& s) { s.ReportsWindow.Geometry = QRect(); };
    const Case cases[] = {
        {"FirstDay=0", "FirstDay=99", [](WindowSettings& s) { s.FirstDay = 1; }},
        {"FirstDay=0", "FirstDay=-1", [](WindowSettings& s) { s.FirstDay = 1; }},
        {"FirstDay=0", "FirstDay=0x", [](WindowSettings& s) { s.FirstDay = 1; }},
        {"FirstDay=0", "FirstDay=", [](WindowSettings& s) { s.FirstDay = 1; }},
        {"Mode=Percentage", "Mode=percent", [](WindowSettings& s) { s.Percentage = false; }},
        {"Period=2", "Period=3", [](WindowSettings& s) { s.Period = 0; }},
        {"Period=2", "Period=99999999999999999999", [](WindowSettings& s) { s.Period = 0; }},
        {"Averages=true", "Averages=yes please", [](WindowSettings& s) { s.Averages = false; }},
        {"X=10", "X=ten", noMainPlace},
        {"Y=20", "Y=1e9", noMainPlace},
        {"Width=800", "Width=0", noMainPlace},
        {"Height=600", "Height=-600", noMainPlace},
        {"Height=600", "Height=2147483647", noMainPlace},
        {"Maximized=true\n[ReportsWindow]", "Maximized=2\n[ReportsWindow]",
         [](WindowSettings& s) { s.MainWindow.Maximized = false; }},
        {"X=30", "X=", noReportsPlace},
        {"Width=900", "", noReportsPlace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spoilt);
        QByteArray bytes = good;
        // Finds the first match only, so the text must lead to the right section: X=10 belongs to
        // the main window and X=30 to the reports window. Maximized=true stands in both, which is
        // why that case includes the heading that follows it.
        const int at = bytes.indexOf(c.line);
        // Stops a case whose text is not in the good file, which would spoil nothing.
        ASSERT_GE(at, 0);
        bytes.replace(at, qsizetype(strlen(c.line)), c.spoilt);
        // Starts from the full settings and resets only what the case names, so the comparison
        // also proves that the other values survived.
        WindowSettings fallen = expected;
        c.fallsBack(fallen);
        EXPECT_TRUE(WindowSettings::Load(Write(bytes)) == fallen);
    }
}

TEST_F(SettingsFile, SavingMakesTheFolderAndReplacesADamagedFile) {
    WindowSettings s;
    s.FirstDay = 4;
    // The folder is made.
    const QString fresh = dir.filePath("new/folder/zorvan.conf");
    // Neither new nor new/folder exists yet, so Save has to make both levels.
    ASSERT_TRUE(s.Save(fresh));
    EXPECT_TRUE(WindowSettings::Load(fresh) == s);
    // Garbage goes, the settings come.
    const QString damaged = Write(QByteArray("\x00\xff garbage [[[ = =\n", 20));
    ASSERT_TRUE(s.Save(damaged));
    EXPECT_TRUE(WindowSettings::Load(damaged) == s);
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Loading the right values would not prove that the old bytes are gone, so the file itself is
    // searched.
    EXPECT_FALSE(f.readAll().contains("garbage"));
    // A folder in the file's place is left alone, and saving says so.
    const QString folder = NewPath();
    QDir().mkpath(folder);
    EXPECT_FALSE(s.Save(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// The second screen begins where the first ends, at x = 1920, and is less tall. A window need not
// fit on one screen: 1500 + 800 = 2300 crosses the border and is kept as it is. At x = -600, 200
// pixels of the width remain visible and the place is taken; at -790 only 10 remain and it is
// refused. A place that is too small grows to 773 x 573 from the same corner, and one that is too
// large is cut to its screen.
TEST(WindowPlaces, APlaceIsTakenOnlyWhereAScreenShowsItsTitleBar) {
    const QSize smallest(773, 573);
    const QList<QRect> screens = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1024)};
    struct Case {
        const char* what;
        QRect remembered;
        std::optional<QRect> place;
    };
    const Case cases[] = {
        {"on the first screen", {100, 50, 800, 600}, QRect(100, 50, 800, 600)},
        {"on the second screen", {2000, 100, 900, 700}, QRect(2000, 100, 900, 700)},
        {"across both", {1500, 30, 800, 600}, QRect(1500, 30, 800, 600)},
        {"partly off the left edge", {-600, 30, 800, 600}, QRect(-600, 30, 800, 600)},
        {"off every screen", {5000, 5000, 800, 600}, std::nullopt},
        {"far off to the left", {-5000, 100, 800, 600}, std::nullopt},
        {"title bar above the screen", {100, -40, 800, 600}, std::nullopt},
        {"title bar at the bottom edge", {100, 1030, 800, 600}, std::nullopt},
        {"barely a corner on the screen", {-790, 30, 800, 600}, std::nullopt},
        {"no place known", {}, std::nullopt},
        {"smaller than the window may be", {10, 10, 300, 200}, QRect(10, 10, 773, 573)},
        {"larger than its screen", {0, 0, 4000, 3000}, QRect(0, 0, 1920, 1040)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::VisiblePlace(c.remembered, smallest, screens), c.place);
    }
    // With no screens at all, even a place accepted above is refused.
    EXPECT_EQ(platform::VisiblePlace(QRect(100, 50, 800, 600), smallest, {}), std::nullopt);
}

TEST(WindowPlaces, BesideTheOtherWindowRightElseLeft) {
    const QRect area(0, 0, 1920, 1040);
    const QSize size(780, 600);
    struct Case {
        const char* what;
        QRect other;
        std::optional<QPoint> place;
    };
    // The right side is tried first: 100 + 740 = 840, and 840 + 780 = 1620 fits in 1920. Ending
    // exactly on the edge still counts, as 1140 + 780 = 1920. Otherwise the left: 1000 - 780 =
    // 220. A window that would reach too low moves up, to 1040 - 600 = 440. In the last case the
    // right would end at 2120 and the left would start at -180, so there is no place.
    const Case cases[] = {
        {"room on the right", {100, 80, 740, 560}, QPoint(840, 80)},
        {"right edge meets the area's", {1140, 80, 0, 560}, QPoint(1140, 80)},
        {"room on the left only", {1000, 200, 740, 560}, QPoint(220, 200)},
        {"moved up to fit", {100, 700, 740, 300}, QPoint(840, 440)},
        {"no room either side", {600, 80, 740, 560}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::BesidePlace(c.other, size, area), c.place);
    }
}

// The result of RestorePlace speaks for the geometry only: a place off the screen gives false and
// leaves the rectangle alone, but the maximised state is still applied.
TEST(WindowPlaces, AWindowGoesBackToItsPlaceAndState) {
    // The offscreen screen is 800 x 600.
    struct Case {
        const char* what;
        WindowPlace place;
        bool restored;
        QRect geometry;
        bool maximized;
    };
    const Case cases[] = {
        {"on the screen", {QRect(20, 30, 500, 400), false}, true, QRect(20, 30, 500, 400), false},
        {"maximised", {QRect(20, 30, 500, 400), true}, true, QRect(20, 30, 500, 400), true},
        {"off the screen", {QRect(3000, 30, 500, 400), false}, false, QRect(7, 8, 300, 200), false},
        {"off the screen, maximised",
         {QRect(3000, 30, 500, 400), true},
         false,
         QRect(7, 8, 300, 200),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new window for each case, so that no state carries over from the one before.
        QWidget window;
        window.setMinimumSize(300, 200);
        window.setGeometry(7, 8, 300, 200);
        EXPECT_EQ(platform::RestorePlace(&window, c.place), c.restored);
        EXPECT_EQ(window.isMaximized(), c.maximized);
        // The normal geometry is compared because a maximised window's current one is the size it
        // fills. PlaceOf must report the normal one too, or saving while maximised would lose the
        // place to return to.
        EXPECT_EQ(window.normalGeometry(), c.geometry);
        const WindowPlace now = platform::PlaceOf(&window);
        EXPECT_EQ(now.Geometry, c.geometry);
        EXPECT_EQ(now.Maximized, c.maximized);
    }
}

} // namespace
