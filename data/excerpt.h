#pragma once
// A few dates of a long diary, read and written without the rest. A command
// of the shell that books a record touches the days of one or two dates;
// reading every day of thirty years to change one, and building every one of
// them anew to write it, costs far more than the write itself. With the
// reports' summary, which knows where each day lies in the file, such a
// command reads the category table, the days of its dates and (when it asks)
// the compound table, and writes the new file as the old one's bytes with
// those days put in: the bytes it did not read are copied as they are, in
// the kernel where it can.
//
//   std::optional<DiaryExcerpt> part = ReadExcerpt(fd, summary, first, last, false, diary);
//   ... change diary's days of those dates, add days at the end ...
//   SplicePlan plan = PlanSplice(*part, diary);
//   ... WriteSplice(fd, plan, out, &error) into the new file ...
//
// The summary must be the file's as it is (its stamp), which also means the
// file was read whole when the summary was made.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/datafile.h"
#include "data/indexcache.h"

namespace zorvan {

struct DiaryExcerpt {
    IndexSummary Summary; // every day of the file, in table order
    uint64_t Size = 0;    // of the file
    // The bytes before the day table's count: the category table and the
    // day table's name.
    std::string Head;
    uint32_t DayCount = 0;
    // The days read, in table order: which item of the tables each became,
    // its place in the day table and in the file, and its bytes there.
    struct Day {
        const TField* Item = nullptr;
        uint64_t Index = 0;
        uint64_t Start = 0, End = 0;
        std::string Bytes;
        bool Closed = false;
    };
    std::vector<Day> Days;
    bool WithCompounds = false;
};

// Reads into diary (cleared first) the category table, every day whose
// date lies from first to last (whole-day serials) and, when compounds, the
// compound table, from the file open at fd that summary summarizes (read
// with every day, ReadIndexCacheWhole, or with those dates and their
// neighbours, ReadIndexCacheNear; only the first can be spliced). Nothing when the file does not
// hold them where the summary says.
std::optional<DiaryExcerpt> ReadExcerpt(int fd, IndexSummary summary, double first, double last,
                                        bool compounds, Diary& diary);

// ReadExcerpt of the diary file at path, by the summary of it in the user's
// cache folder when that is the file's as it is now: the file's descriptor
// (open, for the caller to close) in *fd. toWrite: the summary is read with
// every day, as PlanSplice needs it; otherwise only what the dates need.
// Nothing, and no descriptor, when there is no such summary or the file does
// not hold what it says.
std::optional<DiaryExcerpt> ReadExcerptOfFile(const std::string& path, double first, double last,
                                              bool compounds, bool toWrite, Diary& diary,
                                              int* fd);

// For a command that only shows a few dates: the tables with the category
// table, the days dated from first to last and (when compounds) the compound
// table, read by the summary; without one, the whole file, as LoadTables
// reads it, and a summary of it kept for the next command (when the file
// has settled). Nothing is ever copied or written beside the diary.
LoadResult LoadDates(const std::string& path, double first, double last, bool compounds,
                     Diary& diary);

// The new file, as pieces: bytes of the old file at From, or new bytes.
struct SplicePlan {
    struct Piece {
        uint64_t From = 0, Size = 0; // of the old file, when Bytes is empty
        std::string Bytes;
    };
    // False when the tables were changed in a way a splice cannot write:
    // days read put in another order, or new days anywhere but at the end.
    bool Ok = false;
    std::string Why; // when not Ok
    bool Changed = false;
    uint64_t Size = 0; // of the new file
    std::vector<Piece> Pieces;
    // The summary of the new file (but its stamp), when it can be told
    // without reading it: the days changed were open and stay open, so the
    // closed days and the report categories are what they were.
    std::optional<IndexSummary> Summary;
};

// How the tables read by ReadExcerpt, changed since, are written.
SplicePlan PlanSplice(const DiaryExcerpt& excerpt, const Diary& diary);

// Writes the new file to out, copying the old file's pieces from in; false
// with *error (an errno) when it could not.
bool WriteSplice(int in, const SplicePlan& plan, int out, int* error);

// The new file in memory, from the old file's bytes.
std::string SplicedBytes(const std::string& old, const SplicePlan& plan);

} // namespace zorvan
