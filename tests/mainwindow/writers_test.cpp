// The window and two zorvan-cli processes changing one diary at random
// moments, some of the processes killed on the way: every change that was
// reported done is in the diary at the end, and the file is whole whenever
// anyone looks.
#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <iostream>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "data/datafile.h"
#include "data/textforms.h"
#include "dialogs/day.h"
#include "dialogs/editday.h"
#include "mainwindow/main.h"
#include "mainwindow/progr.h"
#include "platform/listview.h"
#include "platform/messagebox.h"

namespace {

std::set<std::string> DayNames(const QString& path, bool* whole) {
    zorvan::Diary diary;
    const zorvan::LoadResult r = zorvan::LoadTables(path.toStdString(), diary);
    *whole = r.Status == zorvan::LoadStatus::Complete;
    std::set<std::string> names;
    for (int32_t i = 0; i < diary.days.Count(); ++i)
        for (int32_t j = 0; j < diary.days.At<zorvan::TTimeArray>(i)->Count(); ++j)
            names.insert(diary.days.At<zorvan::TTimeArray>(i)->At<zorvan::TRecord>(j)->Comment);
    for (int32_t i = 0; i < diary.days.Count(); ++i)
        names.insert(diary.days.At<zorvan::TTimeArray>(i)->Name);
    names.erase(""); // the imported days have no comment of their own
    return names;
}

TEST(ManyWriters, AHundredRoundsOfTheWindowAndTwoCliProcessesLoseNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    zorvan::TfrmPrg::LoadWaitMs = 0;
    const QString data = dir.path() + "/base.dat";
    {
        zorvan::Diary diary;
        diary.categories.At<zorvan::TCategory>(diary.categories.Add())->Name = "Work";
        ASSERT_TRUE(
            zorvan::WriteFileAtomically(data.toStdString(), zorvan::SaveTablesToBytes(diary)).Ok);
    }
    platform::StandIn user;
    user.Otherwise = platform::Answer::No;
    auto window = std::make_unique<zorvan::TForm1>(data.toStdString());
    auto* dayDialog = new zorvan::TfrmDay(window.get());
    window->SetDialogs(dayDialog, new zorvan::TfrmEditDay(window.get()));
    window->show();

    unsigned seed = 20261216;
    if (const char* s = std::getenv("ZORVAN_WRITERS_SEED"))
        seed = static_cast<unsigned>(std::atol(s));
    std::mt19937 rng(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::set<std::string> expected; // changes reported done
    std::set<std::string> maybe;    // changes of killed processes
    int kills = 0, broken = 0;
    const double first = zorvan::DateToSerial(2027, 1, 1);
    const int rounds = 100;
    for (int round = 0; round < rounds; ++round) {
        // Two imports, each of a day of its own (an import refuses dates the
        // diary has), started together.
        std::unique_ptr<QProcess> cli[2];
        std::string names[2];
        for (int k = 0; k < 2; ++k) {
            names[k] = "cli" + std::to_string(k) + "-" + std::to_string(round);
            const std::string date = zorvan::IsoDate(first + 1000 * (k + 1) + round);
            const QString csv = dir.path() + "/r" + QString::number(k) + ".csv";
            QFile f(csv);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray::fromStdString("date,start,end,category,comment\n" + date +
                                              ",09:00,10:00,Work," + names[k] + "\n"));
            f.close();
            cli[k] = std::make_unique<QProcess>();
            cli[k]->setProgram(QString(ZORVAN_BIN_DIR) + "/zorvan-cli");
            cli[k]->setArguments({"import", "--data", data, "--any-date", "--from", "csv", csv});
            cli[k]->start();
        }
        // Now and then a process is killed at a random moment of its run
        // (a run takes some tens of milliseconds).
        const int victim = round % 3 == 0 ? static_cast<int>(rng() % 2) : -1;
        if (victim >= 0) {
            QTest::qWait(std::uniform_int_distribution<int>(0, 40)(rng));
            // A process id of 0 would be this whole process group.
            const qint64 pid = cli[victim]->processId();
            if (pid > 0 && cli[victim]->state() == QProcess::Running)
                ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
        // The window's change, at a random moment among them.
        QTest::qWait(std::uniform_int_distribution<int>(0, 60)(rng));
        const std::string mine = "window-" + std::to_string(round);
        QTimer::singleShot(0, dayDialog, [&] {
            if (QApplication::activeModalWidget() != dayDialog) return;
            dayDialog->Day->setText(QString::fromStdString(zorvan::FormatDate(first + round)));
            dayDialog->Comment->setText(QString::fromStdString(mine));
            QTest::mouseClick(dayDialog->Ok, Qt::LeftButton);
        });
        QTest::mouseClick(window->NewDay, Qt::LeftButton);
        expected.insert(mine);
        for (int k = 0; k < 2; ++k) {
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return cli[k]->state() == QProcess::NotRunning; }, 30000));
            const bool done =
                cli[k]->exitStatus() == QProcess::NormalExit && cli[k]->exitCode() == 0;
            if (done) {
                expected.insert(names[k]);
            } else {
                maybe.insert(names[k]);
                if (cli[k]->exitStatus() == QProcess::CrashExit)
                    ++kills;
                else
                    ADD_FAILURE() << names[k] << ": "
                                  << cli[k]->readAllStandardError().toStdString();
            }
        }
        bool whole = false;
        DayNames(data, &whole);
        if (!whole) ++broken;
    }
    std::cout << "[ writers  ] " << rounds << " rounds: " << expected.size()
              << " changes reported done, " << kills << " imports killed; seed " << seed << "\n";
    EXPECT_EQ(broken, 0) << "the diary was seen damaged";
    EXPECT_GT(kills, 0);

    // Once the window has saved and taken in the rest, all is there, in the
    // file and in the window.
    auto has = [&](const std::set<std::string>& names) {
        for (const std::string& name : expected)
            if (!names.count(name)) return false;
        return true;
    };
    bool whole = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return has(DayNames(data, &whole)); }, 10000));
    EXPECT_TRUE(whole);
    EXPECT_TRUE(window->close());
    const std::set<std::string> found = DayNames(data, &whole);
    EXPECT_TRUE(whole);
    for (const std::string& name : expected)
        EXPECT_TRUE(found.count(name)) << name << " was lost";
    for (const std::string& name : found)
        EXPECT_TRUE(expected.count(name) || maybe.count(name)) << name;
    EXPECT_TRUE(user.Shown.empty()) << user.Texts().front();
}

} // namespace
