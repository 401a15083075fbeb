// A session that ends (log out, shut down) sends SIGTERM or SIGHUP. The real
// program ends within seconds wherever it is, also while a message is up
// before its main window exists, and idles meanwhile instead of spinning; a
// damaged diary stays as it was found, beside its copy, and a running
// program saves what the user confirmed.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "data/datafile.h"
#include "data/lock.h"
#include "data/util.h"

namespace {

// Processor time (user and system) the process has used so far, in clock
// ticks; -1 once it is gone.
long long CpuTicks(qint64 pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return -1;
    // The fields after the command name, which may hold blanks, in brackets.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoll(field);
        if (i == 15) stime = std::stoll(field);
    }
    return utime + stime;
}

double Seconds(long long ticks) {
    return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Less than this much processor time between the signal and the end: a
// program that spun would use all of the five seconds.
constexpr double kIdleSeconds = 1.5;

class Termination : public ::testing::Test {
  protected:
    void SetUp() override {
        // The program keeps its diary beside itself when its folder is
        // writable: it runs from a folder of its own, as a link to the built
        // one where the file system allows it.
        const QString base = QString(ZORVAN_TEST_CACHE);
        QDir().mkpath(base);
        dir = std::make_unique<QTemporaryDir>(base + "/program-XXXXXX");
        ASSERT_TRUE(dir->isValid());
        program = dir->filePath("zorvan");
        const QString built = QString(ZORVAN_BIN_DIR) + "/zorvan";
        if (::link(built.toLocal8Bit().constData(), program.toLocal8Bit().constData()) != 0) {
            ASSERT_TRUE(QFile::copy(built, program));
        }
        diary = dir->filePath("base.dat");
    }

    void WriteDiary(const std::string& bytes) {
        std::ofstream out(diary.toStdString(), std::ios::binary);
        out << bytes;
    }

    // Starts the program and waits until it idles: it shows its message, or
    // its main window, and waits for the user.
    void StartAndWaitUntilIdle() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", dir->path());
        env.insert("XDG_CONFIG_HOME", dir->filePath("config"));
        env.insert("XDG_CACHE_HOME", dir->filePath("cache"));
        env.insert("XDG_DATA_HOME", dir->filePath("data"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {});
        ASSERT_TRUE(process.waitForStarted(10000));
        long long last = CpuTicks(process.processId());
        int quiet = 0;
        QElapsedTimer waited;
        waited.start();
        while (quiet < 5 && waited.elapsed() < 60000) {
            QThread::msleep(200);
            const long long now = CpuTicks(process.processId());
            ASSERT_GE(now, 0) << "the program ended by itself";
            quiet = now - last <= 1 ? quiet + 1 : 0;
            last = now;
        }
        ASSERT_EQ(quiet, 5) << "the program never became idle";
    }

    // Sends signal and waits at most five seconds for the program to end.
    // Returns the processor time it used meanwhile, in seconds.
    double EndWith(int signal) {
        const qint64 pid = process.processId();
        const long long before = CpuTicks(pid);
        EXPECT_EQ(::kill(static_cast<pid_t>(pid), signal), 0);
        long long last = before;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000) {
            const long long now = CpuTicks(pid);
            if (now < 0) break;
            // A process that has ended but is not yet reaped shows nothing new.
            last = now;
            if (process.waitForFinished(100)) break;
        }
        ended = process.state() == QProcess::NotRunning;
        if (!ended) {
            process.kill();
            process.waitForFinished(5000);
        }
        return Seconds(last - before);
    }

    // Sends signal; the program ends within five seconds, with exitCode,
    // using little processor time meanwhile.
    void ExpectEndsIdle(int signal, int exitCode) {
        const double cpu = EndWith(signal);
        EXPECT_TRUE(ended);
        EXPECT_LT(cpu, kIdleSeconds);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), exitCode);
    }

    std::unique_ptr<QTemporaryDir> dir;
    QString program;
    QString diary;
    QProcess process;
    bool ended = false;
};

struct SignalCase {
    const char* name;
    int signal;
};
const SignalCase kSignals[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};

TEST_F(Termination, DuringTheDamagedDiaryMessage) {
    zorvan::Diary tables;
    for (int i = 0; i < 3; ++i)
        tables.days.At<zorvan::TTimeArray>(tables.days.Add())->Date = 40000 + i;
    std::string bytes = zorvan::SaveTablesToBytes(tables);
    bytes.resize(bytes.size() - 5);
    for (const SignalCase& c : kSignals) {
        SCOPED_TRACE(c.name);
        for (const QString& name : QDir(dir->path()).entryList({"base.damaged-*"}, QDir::Files))
            QFile::remove(dir->filePath(name));
        WriteDiary(bytes);
        StartAndWaitUntilIdle();
        ExpectEndsIdle(c.signal, 0);
        // The diary is as it was found, and so is its copy.
        QFile file(diary);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().toStdString(), bytes);
        const QStringList copies = QDir(dir->path()).entryList({"base.damaged-*"}, QDir::Files);
        ASSERT_EQ(copies.size(), 1);
        QFile copy(dir->filePath(copies.front()));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll().toStdString(), bytes);
    }
}

TEST_F(Termination, DuringTheDiaryInUseMessage) {
    WriteDiary(zorvan::SaveTablesToBytes(zorvan::Diary()));
    zorvan::DiaryLock other(zorvan::DiaryLock::Role::Window); // another window has it
    ASSERT_TRUE(other.TryLock(diary.toStdString()));
    for (const SignalCase& c : kSignals) {
        SCOPED_TRACE(c.name);
        StartAndWaitUntilIdle();
        // The program did not get the diary: it fails.
        ExpectEndsIdle(c.signal, 1);
    }
}

TEST_F(Termination, WhileTheMainWindowIsShownAnUnchangedDiaryIsLeftAsItWas) {
    for (const SignalCase& c : kSignals) {
        SCOPED_TRACE(c.name);
        QFile::remove(diary);
        StartAndWaitUntilIdle();
        ExpectEndsIdle(c.signal, 0);
        // Nothing was changed, so nothing is written: no empty diary where
        // there was none.
        EXPECT_FALSE(QFile::exists(diary));

        zorvan::Diary one;
        one.days.Add();
        WriteDiary(zorvan::SaveTablesToBytes(one));
        struct stat before;
        ASSERT_EQ(::stat(diary.toLocal8Bit().constData(), &before), 0);
        StartAndWaitUntilIdle();
        ExpectEndsIdle(c.signal, 0);
        struct stat after;
        ASSERT_EQ(::stat(diary.toLocal8Bit().constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino); // not replaced
        EXPECT_FALSE(QFile::exists(dir->filePath("base.bak")));
        QFile::remove(diary);
    }
}

} // namespace
