// The running record's file beside the diary: its text, and how it is read
// and written as the diary is.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/lock.h"
#include "support/folder_test.h"
#include "support/tempdir.h"
#include "track/running.h"

namespace zorvan {
namespace {

using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Supplies the record that the tests below write, read back and compare. The text functions are
// checked on strings alone, both with round trips and with input that must be refused. The
// fixture's tests then go through real files beside a diary path, covering their modes, the lock
// they are written under and files that are unfit to read.
RunningRecord Sample() {
    RunningRecord record;
    record.date = 46372; // 2026-12-16
    record.start = 9 * 60 + 12;
    record.epoch = 1797412320;
    record.category = "Work";
    record.comment = "Report";
    return record;
}

TEST(RunningText, IsKeyValueLinesThatReadBack) {
    // The literal fixes the order of the keys, the two-digit hour and the closing newline. A round
    // trip alone would not notice a change made to writer and reader together.
    EXPECT_EQ(RunningText(Sample()), "zorvan-running 1\n"
                                     "date=2026-12-16\n"
                                     "start=09:12\n"
                                     "epoch=1797412320\n"
                                     "category=Work\n"
                                     "comment=Report\n");
    // Values that would trip a simple reader: no epoch, a category with an equals sign of its own,
    // and a comment with both a real newline and a backslash followed by n, which escaping must
    // keep apart.
    RunningRecord odd = Sample();
    odd.epoch.reset();
    odd.category = "Küche = Haus";
    odd.comment = "two\nlines \\ and \\n";
    for (const RunningRecord& record : {Sample(), odd}) {
        std::string error;
        const std::optional<RunningRecord> back = ParseRunning(RunningText(record), &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(*back, record);
    }
}

TEST(RunningText, AChangeOnItsWayReadsBack) {
    RunningChange change;
    // A record cut at midnight: 09:12 to 0 on the first date, where 0 is the day's end, then 0 to
    // 30 on the next. The newline in the last comment must survive here too.
    change.book = {{46372, 9 * 60 + 12, 0, "Work", "Report"}, {46373, 0, 30, "Work", "a\nb"}};
    // A missing next must read back as missing, not as an empty record, so both forms are tried.
    for (bool next : {false, true}) {
        change.next.reset();
        if (next) {
            change.next = Sample();
            change.next->category = "Sport";
            change.next->comment.clear();
        }
        std::string error;
        std::optional<RunningChange> back;
        const std::optional<RunningRecord> record =
            ParseRunning(RunningText(Sample(), &change), &error, &back);
        ASSERT_TRUE(record) << error;
        EXPECT_EQ(*record, Sample());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->book, change.book);
        EXPECT_EQ(back->next, change.next);
    }
    // Without the mark there is no change on its way.
    std::optional<RunningChange> none = RunningChange();
    // none starts out filled, so the check after this shows that ParseRunning empties it.
    ASSERT_TRUE(ParseRunning(RunningText(Sample()), nullptr, &none));
    EXPECT_FALSE(none);
}

TEST(ParseRunning, ReadsWindowsLineEnds) {
    std::string text = RunningText(Sample());
    // Each insertion moves the newline one place on. The first is found at 16 and then sits at 17,
    // so the search resumes at 18; a step of one would find the same newline again without end.
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
        text.insert(at, "\r");
    std::string error;
    const std::optional<RunningRecord> back = ParseRunning(text, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, Sample());
}

// A backslash is doubled so that it cannot be taken for the start of a hex form. Escaping goes
// byte by byte, so U+009B gives two forms. Its literal is split in the table because the compiler
// would otherwise read the digits 31 as part of the hex escape.
TEST(EscapedText, ShowsControlsAndBytesThatAreNoUtf8AsHex) {
    struct Case {
        std::string text, shown;
    } cases[] = {
        {"Work", "Work"},
        {"Küche €", "Küche €"},
        {"a\x1b[2Jb", "a\\x1b[2Jb"},
        {"line\nbreak\r", "line\\x0abreak\\x0d"},
        {"back\\slash", "back\\\\slash"},
        {"\xc2\x9b" "31m", "\\xc2\\x9b31m"}, // U+009B, a terminal's CSI
        {"\xff\xe2\x82", "\\xff\\xe2\\x82"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"}, // a surrogate
        {"del\x7f", "del\\x7f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapedText(c.text), c.shown) << c.text;
}

TEST(ParseRunning, RefusesWhatItDidNotWrite) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "it does not start with \"zorvan-running 1\""},
        {"zorvan-running 2\n", "it does not start with \"zorvan-running 1\""},
        {"zorvan-running 1\nstart=09:12\ncategory=W\n", "it has no date"},
        {"zorvan-running 1\ndate=2026-12-16\ncategory=W\n", "it has no start"},
        {"zorvan-running 1\ndate=2026-12-16\nstart=09:12\n", "it has no category"},
        {"zorvan-running 1\ndate=2026-02-30\n", "bad date '2026-02-30'"},
        {"zorvan-running 1\nstart=24:00\n", "bad start '24:00'"},
        {"zorvan-running 1\nstart=9:12\n", "bad start '9:12'"},
        {"zorvan-running 1\nepoch=12x\n", "bad epoch '12x'"},
        {"zorvan-running 1\ncategory=a\\x\n", "bad category 'a\\x'"},
        {"zorvan-running 1\njunk\n", "line 2 is not key=value"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseRunning(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // A key of a later version is passed over.
    EXPECT_TRUE(ParseRunning("zorvan-running 1\ndate=2026-12-16\nstart=09:12\ncategory=W\nnew=1\n",
                             nullptr));
}

class RunningFile : public testsupport::FolderTest {};

// A diary not named .dat keeps its whole name, so that "work.old" and
// "work.dat" in one folder never share a running record.
TEST(RunningPathTest, ADiaryNotNamedDatKeepsItsWholeName) {
    const struct {
        const char* diary;
        const char* running;
    } cases[] = {{"/d/work.old", "/d/work.old.running"}, {"/d/x.txt", "/d/x.txt.running"}};
    for (const auto& c : cases)
        EXPECT_EQ(RunningPath(c.diary), c.running) << c.diary;
}

TEST_F(RunningFile, LivesBesideTheDiaryAndGoesAwayWhenRemoved) {
    EXPECT_EQ(RunningPath(path), (dir / "base.running").string());
    EXPECT_EQ(ReadRunning(path).Status, RunningState::Status::None);
    std::string error;
    ASSERT_TRUE(WriteRunning(path, Sample(), 1000, &error)) << error;
    const RunningState state = ReadRunning(path);
    ASSERT_EQ(state.Status, RunningState::Status::Running);
    EXPECT_EQ(state.Record, Sample());
    ASSERT_TRUE(RemoveRunning(path, Sample(), 1000, &error)) << error;
    EXPECT_FALSE(FileExists(RunningPath(path)));
}

// Removal reports success but leaves the file alone, because the record it was asked to end is no
// longer there. A true result therefore does not mean that the file is gone.
TEST_F(RunningFile, IsRemovedOnlyWhenItStillHoldsTheRecordStopped) {
    RunningRecord other = Sample();
    other.category = "Play";
    std::string error;
    ASSERT_TRUE(WriteRunning(path, other, 1000, &error)) << error;
    ASSERT_TRUE(RemoveRunning(path, Sample(), 1000, &error)) << error;
    EXPECT_EQ(ReadRunning(path).Record, other);
}

TEST_F(RunningFile, IsNoMoreOpenThanTheDiary) {
    // st starts zeroed, so a failed stat gives mode 0, which matches neither expected value.
    const auto modeOf = [](const std::string& file) {
        struct stat st {};
        ::stat(file.c_str(), &st);
        return st.st_mode & 0777;
    };
    // A mask of 0 takes no bits away, so the modes seen below are the ones WriteRunning chose and
    // not the work of the caller's mask.
    const mode_t oldMask = ::umask(0);
    std::string error;
    // Without a diary: the user's alone.
    ASSERT_TRUE(WriteRunning(path, Sample(), 1000, &error)) << error;
    EXPECT_EQ(modeOf(RunningPath(path)), 0600u);
    ::unlink(RunningPath(path).c_str());
    WriteFile(path, "x");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(WriteRunning(path, Sample(), 1000, &error)) << error;
    EXPECT_EQ(modeOf(RunningPath(path)), 0640u);
    ::umask(oldMask);
}

TEST_F(RunningFile, IsWrittenOnlyUnderTheDiarysWriteLock) {
    DiaryLock other;
    ASSERT_TRUE(other.TryLock(path));
    std::string error;
    // A refused write must give a reason and leave no file. The same call succeeds after Unlock,
    // which shows that the lock alone stood in its way.
    EXPECT_FALSE(WriteRunning(path, Sample(), 0, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(FileExists(RunningPath(path)));
    other.Unlock();
    EXPECT_TRUE(WriteRunning(path, Sample(), 0, &error)) << error;
}

TEST_F(RunningFile, ThatIsNotAPlainSmallRecordIsUnreadable) {
    const std::string running = RunningPath(path);
    struct Case {
        const char* name;
        void (*make)(const std::string& file);
        const char* says;
    } cases[] = {
        {"too large",
         [](const std::string& f) {
             WriteFile(f, "zorvan-running 1\ncomment=" + std::string(70 * 1024, 'x') + "\n");
         },
         "larger than 64 KiB"},
        {"not a record", [](const std::string& f) { WriteFile(f, "hello\n"); },
         "does not start with"},
        // A FIFO without a writer would block a reader that waited for one.
        {"a FIFO", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "FIFO"},
        {"a link",
         [](const std::string& f) {
             // The target holds a valid record, so the refusal comes from the link itself. The
             // row's empty text is found in any message, which leaves only the status checked.
             WriteFile(f + ".real", RunningText(Sample()));
             ASSERT_EQ(::symlink((f + ".real").c_str(), f.c_str()), 0);
         },
         ""},
    };
    for (const Case& c : cases) {
        c.make(running);
        const RunningState state = ReadRunning(path);
        EXPECT_EQ(state.Status, RunningState::Status::Unreadable) << c.name;
        EXPECT_NE(state.Message.find(c.says), std::string::npos) << c.name << ": " << state.Message;
        ::unlink(running.c_str());
    }
}

} // namespace
} // namespace zorvan
