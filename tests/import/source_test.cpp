/*
 * Feeds the source readers input that misbehaves and compares the text or the refusal they give
 * back. The first test replaces the system's read with a lambda that hands out short pieces, gets
 * interrupted, fails or never ends, so it needs no file. The second passes real paths, a FIFO and
 * a device among them, and builds what it can in a temporary folder. In both case tables a null
 * message means the read has to succeed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>

#include "import/source.h"
#include "support/tempdir.h"

namespace zorvan {
namespace {

TEST(ReadSourceText, EveryReadIsCheckedAndTheSourceIsBounded) {
    // The letters repeat after 26 bytes and the 7-byte pieces are no divisor or multiple of that,
    // so a lost or doubled piece shifts the letters behind it and the comparison with the whole
    // text fails.
    const std::string bytes = [] {
        std::string text(100'000, ' ');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char>('a' + i % 26);
        return text;
    }();
    const size_t kLimit = size_t{1} << 20;
    const struct {
        const char* what;
        size_t chunk;        // the most one read hands out
        long failAfter;      // bytes before the failing read; -1 for none
        bool endless;        // bytes without end
        const char* message; // nullptr: read whole
    } cases[] = {
        {"short reads and interruptions are put together", 7, -1, false, nullptr},
        {"a read error in the middle", 1000, 70'000, false,
         "cannot read the source after 70000 bytes: Input/output error"},
        {"a read error at once", 1000, 0, false,
         "cannot read the source after 0 bytes: Input/output error"},
        {"a source that never ends", 1 << 16, -1, true,
         "the source holds more than the 1 MiB an import takes in"},
    };
    for (const auto& c : cases) {
        size_t given = 0;
        int calls = 0;
        auto read = [&](char* buffer, size_t size) -> ssize_t {
            // An interrupted call leaves given as it was, so a retry goes on at the same byte.
            // With pieces of 1000, the error after 70000 bytes arrives on call 141, after 70 good
            // reads and 70 interruptions.
            if (++calls % 2 == 0) {
                errno = EINTR;
                return -1;
            }
            if (c.failAfter >= 0 && given >= static_cast<size_t>(c.failAfter)) {
                errno = EIO;
                return -1;
            }
            size_t n = std::min(size, c.chunk);
            if (!c.endless) n = std::min(n, bytes.size() - given);
            // The check for EIO has already returned if given reached failAfter, so this unsigned
            // difference cannot wrap.
            if (c.failAfter >= 0) n = std::min(n, static_cast<size_t>(c.failAfter) - given);
            for (size_t i = 0; i < n; ++i)
                buffer[i] = c.endless ? 'x' : bytes[given + i];
            given += n;
            return static_cast<ssize_t>(n);
        };
        std::string text;
        ImportResult r = ReadSourceText("the source", read, 0, kLimit, text);
        if (!c.message) {
            ASSERT_TRUE(r.ok) << c.what << ": " << r.message;
            EXPECT_EQ(text, bytes) << c.what;
            continue;
        }
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        // An endless source is read only a little past the bound.
        EXPECT_LE(given, kLimit + (1 << 16)) << c.what;
    }
}

TEST(ReadImportSource, OnlyRegularFilesAreReadAndNothingWaits) {
    testsupport::TempDir temp;
    ASSERT_TRUE(temp.Valid());
    const std::string file = temp.File("history.csv");
    testsupport::WriteFile(file, "date,start,end,category,comment\n");
    const std::string link = temp.File("link.csv");
    std::filesystem::create_symlink(file, link);
    const std::string big = temp.File("big.csv");
    testsupport::WriteFile(big, std::string(2000, 'x'));
    const std::string fifo = temp.File("fifo");
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so a reader
    // that opened it that way would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* message; // nullptr: read
    } cases[] = {
        {file, nullptr},
        {link, nullptr},
        {temp.Path(), " is a folder, not a file; give a file, or - to read standard input"},
        {fifo, " is a FIFO, not a file"},
        {"/dev/zero", " is a device, not a file"},
        {temp.File("missing.csv"), ": No such file or directory"},
        {big, " holds 2000 bytes, more than the 1000 bytes an import takes in"},
    };
    for (const auto& c : cases) {
        std::string text;
        ImportResult r = ReadImportSource(c.path, text, 1000);
        if (!c.message) {
            EXPECT_TRUE(r.ok) << c.path << ": " << r.message;
            EXPECT_EQ(text, "date,start,end,category,comment\n");
            continue;
        }
        EXPECT_FALSE(r.ok) << c.path;
        // The reason has to follow the path directly; the search leaves room for words before the
        // path.
        EXPECT_NE(r.message.find(c.path + c.message), std::string::npos) << r.message;
    }
}

} // namespace
} // namespace zorvan
