// `zorvan FILE` opens the diary FILE, named relative to where the program is
// started: the lock and the copies go beside it, never beside the diary the
// program opens by default.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "data/datafile.h"
#include "data/util.h"

namespace {

struct FileCase {
    const char* name;
    const char* argument;    // as typed, in the folder the program starts in
    const char* lock;        // what appears beside the diary, from that folder
    bool damaged;            // the diary there is damaged
    const char* copyPattern; // the copy a damaged diary leaves, or ""
};

const FileCase kFileCases[] = {
    {"a file in the folder", "mine.dat", "mine.window-lock", false, ""},
    {"a file in a folder below", "sub/other.dat", "sub/other.window-lock", false, ""},
    {"a file that is not there yet", "sub/new.dat", "sub/new.window-lock", false, ""},
    {"a damaged file is copied aside beside itself", "sub/broken.dat", "sub/broken.window-lock",
     true, "broken.damaged-*"},
};

class OpenFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The program keeps its default diary beside itself when its folder
        // is writable: it runs from a folder of its own.
        const QString base = QString(ZORVAN_TEST_CACHE);
        QDir().mkpath(base);
        programDir = std::make_unique<QTemporaryDir>(base + "/program-XXXXXX");
        workDir = std::make_unique<QTemporaryDir>(base + "/work-XXXXXX");
        ASSERT_TRUE(programDir->isValid() && workDir->isValid());
        program = programDir->filePath("zorvan");
        const QString built = QString(ZORVAN_BIN_DIR) + "/zorvan";
        if (::link(built.toLocal8Bit().constData(), program.toLocal8Bit().constData()) != 0) {
            ASSERT_TRUE(QFile::copy(built, program));
        }
        ASSERT_TRUE(QDir(workDir->path()).mkpath("sub"));
    }

    void TearDown() override {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Waits until a file of the pattern is in folder, as long as the
    // program runs; the number of them then.
    qsizetype Appears(const QDir& folder, const QString& pattern) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000 && process.state() == QProcess::Running) {
            if (!folder.entryList({pattern}, QDir::Files | QDir::Hidden).isEmpty()) break;
            QThread::msleep(100);
        }
        return folder.entryList({pattern}, QDir::Files | QDir::Hidden).size();
    }

    std::unique_ptr<QTemporaryDir> programDir, workDir;
    QString program;
    QProcess process;
};

TEST_F(OpenFile, TheDiaryNamedOnTheCommandLineIsOpened) {
    zorvan::Diary one;
    one.days.Add();
    const std::string bytes = zorvan::SaveTablesToBytes(one);
    for (const FileCase& c : kFileCases) {
        SCOPED_TRACE(c.name);
        const QString diary = workDir->filePath(c.argument);
        if (std::string(c.name).find("not there") == std::string::npos) {
            std::ofstream out(diary.toStdString(), std::ios::binary);
            out << (c.damaged ? bytes.substr(0, bytes.size() - 5) : bytes);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", programDir->path());
        env.insert("XDG_CONFIG_HOME", programDir->filePath("config"));
        env.insert("XDG_CACHE_HOME", programDir->filePath("cache"));
        env.insert("XDG_DATA_HOME", programDir->filePath("data"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(workDir->path());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {c.argument});
        ASSERT_TRUE(process.waitForStarted(10000));

        const QFileInfo lock(workDir->filePath(c.lock));
        EXPECT_EQ(Appears(lock.dir(), lock.fileName()), 1);
        EXPECT_FALSE(QFile::exists(programDir->filePath("base.window-lock")));
        if (*c.copyPattern) {
            EXPECT_EQ(Appears(QFileInfo(diary).dir(), c.copyPattern), 1);
        }
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        EXPECT_TRUE(process.waitForFinished(10000));
        // Nothing changed: the diary is as it was, and no default diary was made.
        EXPECT_FALSE(QFile::exists(programDir->filePath("base.dat")));
        EXPECT_FALSE(QFile::exists(workDir->filePath(c.lock)));
    }
}

} // namespace
