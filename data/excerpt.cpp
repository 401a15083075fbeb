/*
 * Reads chosen days of a diary file by the positions an index summary gives, and plans how to put
 * changed days back by splicing pieces into a copy of the old bytes. ReadExcerpt checks the
 * summary against the bytes and gives nothing when they disagree; LoadDates then loads the whole
 * file. An excerpt keeps the old bytes of each day read and a pointer to its item in the Diary, so
 * PlanSplice must get that same Diary, edited in place. The plan's positions refer to the file the
 * excerpt came from, and WriteSplice or SplicedBytes needs exactly those old bytes.
 */
#include "data/excerpt.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>

#include "data/diaryscan.h"
#include "data/openfile.h"
#include "data/stream.h"
#include "data/textforms.h"

namespace zorvan {

namespace {

// The bytes of the file open at fd from `from` to before `to`.
std::optional<std::string> ReadSpan(int fd, uint64_t from, uint64_t to) {
    // The sizes are unsigned, so a reversed span would wrap to a huge length. An equal pair gives
    // an empty string, not a failure.
    if (to < from) return std::nullopt;
    std::string bytes(static_cast<size_t>(to - from), '\0');
    if (!ReadAt(fd, bytes.data(), bytes.size(), from)) return std::nullopt;
    return bytes;
}

// The category table and the day table's name, as they stand before the
// day table's count.
std::string HeadOf(const Diary& diary) {
    std::string bytes;
    Writer writer(&bytes);
    diary.categories.Save(&writer);
    writer.WriteText(diary.days.Name);
    return bytes;
}

// Where a day's tail (its flag) starts within its bytes.
uint64_t TailOffset(const TTimeArray& day, const std::string& bytes) {
    // The tail closes the day's bytes: four bytes of flag, eight of date, then the totals. A day
    // of 200 bytes whose totals take 60 has its tail at 200 - 12 - 60 = 128.
    return bytes.size() - 12 - StreamForm(*day.Totals).size();
}

} // namespace

// Fills diary with the days from first to last and returns what a later splice needs. Each day is
// found through its neighbours' tails, since the summary tells where tails start but not where
// days do. On nullopt the diary may be left partly filled, because items are added before they are
// checked.
std::optional<DiaryExcerpt> ReadExcerpt(int fd, IndexSummary summary, double first, double last,
                                        bool compounds, Diary& diary) {
    diary.categories.Clear();
    diary.days.Clear();
    diary.compounds.Clear();
    DiaryExcerpt excerpt;
    excerpt.Summary = std::move(summary);
    excerpt.Size = excerpt.Summary.Stamp.Size;
    excerpt.WithCompounds = compounds;
    const IndexSummary& read = excerpt.Summary;
    const auto& days = read.Days;

    // The category table, up to the first day's tail at most.
    if (read.DayCount > 0 && (days.empty() || days.front().Index != 0)) return std::nullopt;
    // The first day's start is not known yet, but its tail lies past the category table, the day
    // table's name and the count, so reading up to there is enough.
    const uint64_t headEnd = read.DayCount == 0 ? read.CompoundsAt : days.front().TailAt;
    const std::optional<std::string> head = ReadSpan(fd, 0, headEnd);
    if (!head) return std::nullopt;
    Reader reader(head->data(), head->size());
    diary.categories.Load(&reader);
    diary.days.Name.clear();
    reader.ReadText(diary.days.Name);
    const uint64_t countAt = reader.Position();
    if (!reader.ReadUInt32(excerpt.DayCount) || reader.EndedEarly() || reader.OverBudget() ||
        excerpt.DayCount != read.DayCount)
        return std::nullopt;
    excerpt.Head = head->substr(0, static_cast<size_t>(countAt));
    // Saving what was just loaded must give the same bytes again. Otherwise PlanSplice, which
    // compares the same two things, would take an untouched head for a changed one.
    if (excerpt.Head != HeadOf(diary)) return std::nullopt;
    const uint64_t firstDayAt = countAt + 4;

    for (size_t k = 0; k < days.size(); ++k) {
        // k counts the summary's entries and i the days in the file; they differ when the summary
        // lists only some days. Day 7 can be read only if days 6 and 8 are listed beside it.
        if (!InWholeDays(days[k].Date, first, last)) continue;
        const uint64_t i = days[k].Index;
        // From the tail of the day before (whose end is this day's start) to
        // the next day's tail, which lies past this day's end.
        uint64_t from = firstDayAt, to = read.CompoundsAt;
        if (i > 0) {
            if (k == 0 || days[k - 1].Index != i - 1) return std::nullopt;
            from = days[k - 1].TailAt;
        }
        if (i + 1 < read.DayCount) {
            if (k + 1 >= days.size() || days[k + 1].Index != i + 1) return std::nullopt;
            to = days[k + 1].TailAt;
        }
        const std::optional<std::string> span = ReadSpan(fd, from, to);
        if (!span) return std::nullopt;
        Reader part(span->data(), span->size());
        // The span begins with the tail of the day before. Reading that flag, date and totals
        // moves the reader to this day's first byte; the values themselves are dropped.
        if (i > 0) {
            uint8_t flag[4];
            double date = 0;
            TReport totals(&TCategoryData::Class);
            part.ReadRaw(flag, 4);
            part.ReadDouble(date);
            totals.Load(&part);
        }
        const uint64_t start = from + part.Position();
        auto* day = diary.days.At<TTimeArray>(diary.days.Add());
        day->Load(&part);
        if (part.EndedEarly() || part.OverBudget()) return std::nullopt;
        DiaryExcerpt::Day got;
        // The diary owns the item; this pointer is how PlanSplice recognises the day later.
        got.Item = day;
        got.Index = i;
        got.Start = start;
        got.End = from + part.Position();
        got.Bytes = span->substr(static_cast<size_t>(start - from),
                                 static_cast<size_t>(got.End - start));
        got.Closed = day->Closed;
        // The day must be the one the summary places there.
        if (got.Start + TailOffset(*day, got.Bytes) != days[k].TailAt ||
            !(std::memcmp(&day->Date, &days[k].Date, sizeof(double)) == 0))
            return std::nullopt;
        excerpt.Days.push_back(std::move(got));
    }

    // The compound table is read even when it is not asked for: it must end
    // the file exactly where the summary says it starts, since a new day is
    // put in right before it.
    const std::optional<std::string> table = ReadSpan(fd, read.CompoundsAt, read.Stamp.Size);
    if (!table) return std::nullopt;
    Reader part(table->data(), table->size());
    TArray found(&TCombined::Class);
    found.Load(&part);
    // The table must load whole and use up its bytes to the last one, so nothing may follow it in
    // the file.
    if (part.EndedEarly() || part.OverBudget() || part.Position() != table->size())
        return std::nullopt;
    if (compounds) {
        std::swap(diary.compounds.Name, found.Name);
        diary.compounds.Items.swap(found.Items);
    }
    return excerpt;
}

// On success the caller gets the open descriptor in fd and has to close it; on failure fd is -1
// and the file is closed already. Keeping it open lets a writer copy from the very file that was
// read, even if the path names another by then.
std::optional<DiaryExcerpt> ReadExcerptOfFile(const std::string& path, double first, double last,
                                              bool compounds, bool toWrite, Diary& diary,
                                              int* fd) {
    *fd = -1;
    int opened = -1;
    struct stat status;
    OpenDiaryFile(path, opened, status);
    if (opened < 0) return std::nullopt;
    const std::string cachePath = IndexCachePath(path);
    std::optional<IndexSummary> summary;
    // A writer tells the new file's summary, which lists every day.
    if (!cachePath.empty())
        summary = toWrite ? ReadIndexCacheWhole(cachePath, FileStamp::Of(status))
                          : ReadIndexCacheNear(cachePath, FileStamp::Of(status), first, last);
    std::optional<DiaryExcerpt> excerpt;
    if (summary) excerpt = ReadExcerpt(opened, std::move(*summary), first, last, compounds, diary);
    if (!excerpt) {
        ::close(opened);
        return std::nullopt;
    }
    *fd = opened;
    return excerpt;
}

// Tries the excerpt first and falls back to loading the whole file, so the diary may then hold
// days outside the range as well.
LoadResult LoadDates(const std::string& path, double first, double last, bool compounds,
                     Diary& diary) {
    int fd = -1;
    if (ReadExcerptOfFile(path, first, last, compounds, false, diary, &fd)) {
        ::close(fd);
        LoadResult result;
        result.Status = LoadStatus::Complete;
        return result;
    }
    std::string bytes;
    struct stat status;
    LoadResult read = ReadFileBytes(path, bytes, &status);
    if (read.Status != LoadStatus::Complete) {
        // A failed excerpt may have left items in the diary, so the tables are loaded anew from no
        // bytes.
        LoadTablesFromBytes("", 0, diary);
        return read;
    }
    LoadResult loaded = LoadTablesFromBytes(bytes.data(), bytes.size(), diary);
    const FileStamp stamp = FileStamp::Of(status);
    // Only a complete load with a settled stamp leaves a summary behind, from which a later call
    // can read just its days.
    if (loaded.Status == LoadStatus::Complete &&
        StampSettled(stamp, static_cast<int64_t>(std::time(nullptr))))
        KeepSummaryOfWritten(IndexCachePath(path), bytes, stamp);
    return loaded;
}

// Compares the diary with the excerpt and lists the pieces of the new file in order, each either a
// range of the old file or new bytes. Nothing is written here. When Ok stays unset, Why tells the
// reason.
SplicePlan PlanSplice(const DiaryExcerpt& excerpt, const Diary& diary) {
    SplicePlan plan;
    // Every tail behind a change moves, so the new summary can be worked out only from a list of
    // all days.
    if (excerpt.Summary.Days.size() != excerpt.Summary.DayCount) {
        plan.Why = "the summary read lists only some of the days";
        return plan;
    }
    std::map<const TField*, size_t> read;
    for (size_t k = 0; k < excerpt.Days.size(); ++k)
        read[excerpt.Days[k].Item] = k;
    // The days read, in the order they stand now, and the new ones after
    // them.
    std::vector<const TTimeArray*> now(excerpt.Days.size(), nullptr);
    std::vector<const TTimeArray*> added;
    size_t lastRead = 0;
    bool anyRead = false;
    for (const auto& item : diary.days.Items) {
        const auto found = read.find(item.get());
        if (found == read.end()) {
            added.push_back(static_cast<const TTimeArray*>(item.get()));
            continue;
        }
        // Days read must keep their order, and new ones must come after them. If days A and B now
        // stand as B, A, then A is found at 0 after 1 and the plan is refused.
        if (!added.empty() || (anyRead && found->second < lastRead)) {
            plan.Why = "the days were put in another order";
            return plan;
        }
        anyRead = true;
        lastRead = found->second;
        now[found->second] = static_cast<const TTimeArray*>(item.get());
    }
    plan.Ok = true;

    // A range that starts where the last copied one ends extends it: 104 to 300 and then 300 to
    // 400 become one piece of 296 bytes.
    const auto copy = [&](uint64_t from, uint64_t to) {
        if (to <= from) return;
        if (!plan.Pieces.empty() && plan.Pieces.back().Bytes.empty() &&
            plan.Pieces.back().From + plan.Pieces.back().Size == from) {
            plan.Pieces.back().Size += to - from;
        } else {
            SplicePlan::Piece piece;
            piece.From = from;
            piece.Size = to - from;
            plan.Pieces.push_back(std::move(piece));
        }
        plan.Size += to - from;
    };
    // Empty Bytes mark a piece as a copied range, so what is put here must not be empty.
    const auto put = [&](std::string bytes) {
        plan.Size += bytes.size();
        SplicePlan::Piece piece;
        piece.Bytes = std::move(bytes);
        plan.Pieces.push_back(std::move(piece));
    };

    IndexSummary summary = excerpt.Summary;
    bool summaryHolds = true;
    const uint64_t countAt = excerpt.Head.size();
    const std::string head = HeadOf(diary);
    // Read days that are gone from the diary have a null in now. Ten days with two added and one
    // removed give 11.
    uint32_t count = excerpt.DayCount + static_cast<uint32_t>(added.size());
    for (const TTimeArray* day : now)
        if (!day) --count;
    if (head != excerpt.Head) {
        put(head);
        plan.Changed = true;
    } else {
        copy(0, countAt);
    }
    if (count != excerpt.DayCount) plan.Changed = true;
    std::string countBytes(4, '\0');
    std::memcpy(&countBytes[0], &count, 4);
    put(countBytes);

    // How far everything after the current place has moved.
    int64_t shift = static_cast<int64_t>(head.size()) - static_cast<int64_t>(countAt);
    // Old position up to which the bytes have been dealt with; it starts behind the four bytes of
    // the count.
    uint64_t at = countAt + 4;
    std::vector<IndexSummary::Day> days;
    days.reserve(summary.Days.size() + added.size());
    size_t k = 0;
    for (uint64_t i = 0; i < summary.Days.size(); ++i) {
        IndexSummary::Day entry = summary.Days[i];
        if (k < excerpt.Days.size() && excerpt.Days[k].Index == i) {
            const DiaryExcerpt::Day& was = excerpt.Days[k];
            const TTimeArray* day = now[k++];
            // Days that were not read lie between the read ones and are copied unparsed.
            copy(at, was.Start);
            at = was.End;
            const uint64_t newStart = static_cast<uint64_t>(static_cast<int64_t>(was.Start) + shift);
            if (!day) {
                plan.Changed = true;
                // Nothing is copied or put for a removed day; at already stands behind it, so its
                // bytes drop out.
                shift -= static_cast<int64_t>(was.End - was.Start);
                if (was.Closed) summaryHolds = false;
                continue;
            }
            std::string bytes = StreamForm(*day);
            // A closed day read and left as it was changes no report.
            if (bytes != was.Bytes && (was.Closed || day->Closed)) summaryHolds = false;
            entry.Date = day->Date;
            // newStart uses the shift from before this day, so the shift may take in the day's own
            // growth only after this.
            entry.TailAt = newStart + TailOffset(*day, bytes);
            shift += static_cast<int64_t>(bytes.size()) - static_cast<int64_t>(was.End - was.Start);
            if (bytes == was.Bytes) {
                copy(was.Start, was.End);
            } else {
                plan.Changed = true;
                put(std::move(bytes));
            }
        } else {
            entry.TailAt = static_cast<uint64_t>(static_cast<int64_t>(entry.TailAt) + shift);
        }
        days.push_back(entry);
    }
    copy(at, summary.CompoundsAt);
    // New days go behind the last old day and right before the compound table, whose old start
    // plus the shift is where each one begins.
    for (const TTimeArray* day : added) {
        plan.Changed = true;
        std::string bytes = StreamForm(*day);
        if (day->Closed) summaryHolds = false;
        IndexSummary::Day entry;
        entry.Date = day->Date;
        entry.TailAt =
            static_cast<uint64_t>(static_cast<int64_t>(summary.CompoundsAt) + shift) +
            TailOffset(*day, bytes);
        shift += static_cast<int64_t>(bytes.size());
        days.push_back(entry);
        put(std::move(bytes));
    }
    // The compound table is taken over from the old file as it stands, up to its end.
    copy(summary.CompoundsAt, excerpt.Size);
    if (summaryHolds) {
        summary.Days = std::move(days);
        summary.CompoundsAt = static_cast<uint64_t>(static_cast<int64_t>(summary.CompoundsAt) + shift);
        summary.Undated.clear();
        summary.UndatedCount = 0;
        plan.Summary = std::move(summary);
    }
    return plan;
}

// Writes the pieces to out in order and stops at the first failure, which leaves out with only
// part of the new file.
bool WriteSplice(int in, const SplicePlan& plan, int out, int* error) {
    for (const SplicePlan::Piece& piece : plan.Pieces) {
        const bool ok = piece.Bytes.empty()
                            ? CopyFileRange(in, piece.From, piece.Size, out, error)
                            : WriteAllBytes(out, piece.Bytes.data(), piece.Bytes.size(), error);
        if (!ok) return false;
    }
    return true;
}

// Does in memory what WriteSplice does with descriptors; old must hold the whole file the plan was
// made for.
std::string SplicedBytes(const std::string& old, const SplicePlan& plan) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(plan.Size));
    for (const SplicePlan::Piece& piece : plan.Pieces) {
        if (piece.Bytes.empty())
            bytes.append(old, static_cast<size_t>(piece.From), static_cast<size_t>(piece.Size));
        else
            bytes += piece.Bytes;
    }
    return bytes;
}

} // namespace zorvan
