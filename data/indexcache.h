#pragma once
// What the reports learn of a whole diary file in one reading, kept in the
// user's cache folder between runs: the categories the reports list, the
// span of the closed days, and where each day's tail and the compound table
// start. With it a report of a few weeks reads only those weeks of a
// thirty-year diary. It is used only while the file is exactly the one it
// was made from, and is made again whenever it is not.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/datafile.h"
#include "data/diaryindex.h"

namespace zorvan {

// The summary's version: a summary written by a program that reads the file
// by other rules (which days count, in which order the categories are listed,
// where the parts start) is never taken. Raised whenever those rules change;
// a test holds the summary of a fixed diary and fails when it changes alone.
constexpr uint32_t kIndexCacheVersion = 3;

// Which file, in which state: a change to the file changes one of these
// (saving replaces the file, a write in place moves its change time).
struct FileStamp {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    uint64_t Size = 0;
    int64_t ModifiedSeconds = 0;
    int64_t ModifiedNanoseconds = 0;
    int64_t ChangedSeconds = 0;
    int64_t ChangedNanoseconds = 0;

    static FileStamp Of(const struct stat& status);
    bool operator==(const FileStamp& other) const;
};

struct IndexSummary {
    struct Category {
        std::string Name;
        int32_t Weight = 0;
        int32_t Duration = 0;
    };
    struct Day {
        double Date = 0.0;
        uint64_t TailAt = 0; // where its flag starts
        uint64_t Index = 0;  // its place in the day table, when read
    };

    FileStamp Stamp;
    std::optional<int64_t> ClosedFirst, ClosedLast;
    std::vector<Category> Categories; // in the order the reports list them
    // Every day as the day table holds them when written; when read, the
    // days dated from first to before end, in the same order.
    std::vector<Day> Days;
    uint64_t CompoundsAt = 0;
    // When read: how many days the day table holds.
    uint64_t DayCount = 0;
    // When read: the days of the whole table that no calendar can show, the
    // first kMaxUndatedNamed of them, and how many there are.
    std::vector<UndatedDay> Undated;
    uint64_t UndatedCount = 0;
};

// The cache file for the diary at path: in the user's cache folder, named
// after the diary's full path; empty when there is no cache folder.
std::string IndexCachePath(const std::string& dataPath);

// A change can leave a file's stamp as it was when it comes within the
// clock's granularity of the reading; a summary is therefore kept only of a
// file that has not changed for this long before the reading started.
constexpr int64_t kSettledSeconds = 2;
bool StampSettled(const FileStamp& stamp, int64_t now);

// Replaces the cache file at path by the summary, whole (a reader sees the
// old or the new one); false when it cannot, which only costs the next
// reading its speed.
bool WriteIndexCache(const std::string& path, const IndexSummary& summary);
// The summary in the cache file at path with the days dated from first to
// before end. The file is read whole and checked with one hash: a summary
// lists every day in 16 bytes, so even a thirty-year diary's is read in
// well under a millisecond. Nothing when the file is missing, of another form
// or another program's version, damaged, larger than any summary of the file
// can be, or made from a file other than the one stamped expected.
std::optional<IndexSummary> ReadIndexCache(const std::string& path, const FileStamp& expected,
                                           double first, double end);
// The same with every day of the table, in its order, undated ones too: for a
// writer that puts days in by their places.
std::optional<IndexSummary> ReadIndexCacheWhole(const std::string& path,
                                                const FileStamp& expected);
// Whether a day's date (its whole-day part, as the day list shows it) lies
// from first to last; a date no calendar can show never does.
bool InWholeDays(double date, double first, double last);
// The same with the days dated from first to last (whole-day serials), the
// first day of the table, and the neighbours of each day dated so in the
// table: what it takes to read those days alone (see data/excerpt.h),
// without a list of every day.
std::optional<IndexSummary> ReadIndexCacheNear(const std::string& path, const FileStamp& expected,
                                               double first, double last);

// Keeps a summary of bytes, which the caller has just written as the file
// stamped written, in the cache file at cachePath, so that the first report
// after a save reads only its weeks. Only the writer can do this safely: it
// holds the diary's write lock, so no other writer of ours changes the file
// between the write and the stamp. False when bytes are not a whole diary or
// the cache cannot be written, which only costs the next reading its speed.
bool KeepSummaryOfWritten(const std::string& cachePath, const std::string& bytes,
                          const FileStamp& written);

// How a reading by way of the summary went.
struct SummaryReading {
    LoadResult Result;
    // Only the kept days and the compound table were read: the summary gave
    // the rest.
    bool BySummary = false;
};

// Reads the diary file at path into index, as index.ReadFile does, by way of
// the summary in the cache file at cachePath:
// - an index that keeps some days and gathers the report categories takes
//   the summary when it is the file's as it is now, and then reads only the
//   kept days and the compound table;
// - otherwise the whole file is read, and a summary of it is kept at
//   cachePath when the file was read whole and is settled at now (seconds
//   since 1970), unless the summary there is already this file's.
// The days, names and categories come out as index.ReadFile gives them.
SummaryReading ReadWithSummary(DiaryIndex& index, const std::string& path,
                               const std::string& cachePath, int64_t now);

} // namespace zorvan
