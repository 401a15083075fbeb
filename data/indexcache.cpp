#include "data/indexcache.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "data/datafile.h"
#include "data/hash.h"
#include "data/openfile.h"
#include "data/paths.h"
#include "data/textforms.h"

namespace zorvan {

FileStamp FileStamp::Of(const struct stat& status) {
    FileStamp stamp;
    stamp.Device = static_cast<uint64_t>(status.st_dev);
    stamp.Inode = static_cast<uint64_t>(status.st_ino);
    stamp.Size = static_cast<uint64_t>(status.st_size);
    stamp.ModifiedSeconds = status.st_mtim.tv_sec;
    stamp.ModifiedNanoseconds = status.st_mtim.tv_nsec;
    stamp.ChangedSeconds = status.st_ctim.tv_sec;
    stamp.ChangedNanoseconds = status.st_ctim.tv_nsec;
    return stamp;
}

bool FileStamp::operator==(const FileStamp& other) const {
    return Device == other.Device && Inode == other.Inode && Size == other.Size &&
           ModifiedSeconds == other.ModifiedSeconds &&
           ModifiedNanoseconds == other.ModifiedNanoseconds &&
           ChangedSeconds == other.ChangedSeconds && ChangedNanoseconds == other.ChangedNanoseconds;
}

bool StampSettled(const FileStamp& stamp, int64_t now) {
    const int64_t latest = std::max(stamp.ModifiedSeconds, stamp.ChangedSeconds);
    return latest <= now - kSettledSeconds;
}

namespace {

// The form's name: a summary of another form is never taken.
constexpr char kMagic[8] = {'Z', 'O', 'R', 'V', 'A', 'N', 'I', 'X'};
constexpr uint32_t kVersion = kIndexCacheVersion;
constexpr size_t kDayBytes = 16;
// What a summary may hold beyond what its diary holds: the names it keeps
// and the days it lists come from the diary (a day takes 16 bytes here and
// more there), so a larger file is no summary and is not read.
constexpr uint64_t kHeadRoom = 64 * 1024;

class SummaryWriter {
  public:
    template <typename T> void Put(T value) {
        bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void PutText(const std::string& text) {
        Put(static_cast<uint32_t>(text.size()));
        bytes_ += text;
    }
    std::string& Bytes() { return bytes_; }

  private:
    std::string bytes_;
};

class Parser {
  public:
    explicit Parser(std::string_view bytes) : bytes_(bytes) {}
    template <typename T> bool Get(T& value) {
        if (bytes_.size() - at_ < sizeof value) return false;
        std::memcpy(&value, bytes_.data() + at_, sizeof value);
        at_ += sizeof value;
        return true;
    }
    bool GetText(std::string& text) {
        uint32_t size = 0;
        if (!Get(size) || bytes_.size() - at_ < size) return false;
        text.assign(bytes_.data() + at_, size);
        at_ += size;
        return true;
    }
    // Whether count items of at least itemSize bytes each can still follow.
    bool Holds(uint64_t count, size_t itemSize) const {
        return count <= (bytes_.size() - at_) / itemSize;
    }
    size_t Left() const { return bytes_.size() - at_; }

  private:
    std::string_view bytes_;
    size_t at_ = 0;
};

void PutStamp(SummaryWriter& w, const FileStamp& s) {
    w.Put(s.Device);
    w.Put(s.Inode);
    w.Put(s.Size);
    w.Put(s.ModifiedSeconds);
    w.Put(s.ModifiedNanoseconds);
    w.Put(s.ChangedSeconds);
    w.Put(s.ChangedNanoseconds);
}

bool GetStamp(Parser& p, FileStamp& s) {
    return p.Get(s.Device) && p.Get(s.Inode) && p.Get(s.Size) && p.Get(s.ModifiedSeconds) &&
           p.Get(s.ModifiedNanoseconds) && p.Get(s.ChangedSeconds) && p.Get(s.ChangedNanoseconds);
}

} // namespace

std::string IndexCachePath(const std::string& dataPath) {
    std::unique_ptr<char, decltype(&std::free)> full(::realpath(dataPath.c_str(), nullptr),
                                                     &std::free);
    if (!full) return {};
    const std::string folder = UserCacheDirectory();
    if (folder.empty()) return {};
    char name[40];
    std::snprintf(name, sizeof name, "index-%016llx",
                  static_cast<unsigned long long>(HashBytes(full.get())));
    return folder + name;
}

bool WriteIndexCache(const std::string& path, const IndexSummary& summary) {
    SummaryWriter w;
    w.Bytes().append(kMagic, sizeof kMagic);
    w.Put(kVersion);
    PutStamp(w, summary.Stamp);
    w.Put(static_cast<uint8_t>(summary.ClosedFirst && summary.ClosedLast));
    w.Put(summary.ClosedFirst.value_or(0));
    w.Put(summary.ClosedLast.value_or(0));
    w.Put(summary.CompoundsAt);
    w.Put(static_cast<uint32_t>(summary.Categories.size()));
    for (const IndexSummary::Category& c : summary.Categories) {
        w.Put(c.Weight);
        w.Put(c.Duration);
        w.PutText(c.Name);
    }
    // Every day, in the order of the day table: a day without a date (not a
    // number) is never asked for, but its place is named in a warning.
    w.Put(static_cast<uint64_t>(summary.Days.size()));
    for (const IndexSummary::Day& d : summary.Days) {
        w.Put(d.Date);
        w.Put(d.TailAt);
    }
    std::string bytes = std::move(w.Bytes());
    const uint64_t hash = HashBytes(bytes);
    bytes.append(reinterpret_cast<const char*>(&hash), 8);
    // A cache needs no flush to the disk; the summary is the user's alone.
    return WriteFileAtomically(path, bytes, false, 0600).Ok;
}

namespace {

// Which days a reading of a summary keeps.
enum class Keep {
    Range, // dated from first to before end
    Every, // each day, undated ones too
    Near,  // dated from first to last (whole days), the first, and their neighbours
};

std::optional<IndexSummary> ReadSummaryFile(const std::string& path, const FileStamp& expected,
                                            double first, double end, Keep keep) {
    const bool every = keep == Keep::Every;
    // A summary is taken only as this user wrote it: never through a link,
    // never one another user wrote or could have changed.
    const OpenedFile opened = OpenRegularFile(path, O_RDONLY | O_NOFOLLOW);
    if (opened.Fd < 0) return std::nullopt;
    const struct stat& status = opened.Status;
    const auto size = static_cast<uint64_t>(status.st_size);
    std::string bytes;
    bool read = false;
    if (status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
        size >= sizeof kMagic + 4 + 8 && size <= expected.Size + kHeadRoom) {
        bytes.resize(static_cast<size_t>(size));
        read = ReadAt(opened.Fd, bytes.data(), bytes.size(), 0);
    }
    ::close(opened.Fd);
    if (!read) return std::nullopt;

    // The whole file is checked with one hash: it is read whole anyway.
    uint64_t hash = 0;
    std::memcpy(&hash, bytes.data() + bytes.size() - 8, 8);
    const std::string_view body(bytes.data(), bytes.size() - 8);
    if (body.compare(0, sizeof kMagic, std::string_view(kMagic, sizeof kMagic)) != 0 ||
        hash != HashBytes(body))
        return std::nullopt;
    Parser p(body.substr(sizeof kMagic));
    uint32_t version = 0;
    IndexSummary s;
    if (!p.Get(version) || version != kVersion || !GetStamp(p, s.Stamp) || !(s.Stamp == expected))
        return std::nullopt;
    uint8_t hasClosed = 0;
    int64_t firstClosed = 0, lastClosed = 0;
    if (!p.Get(hasClosed) || !p.Get(firstClosed) || !p.Get(lastClosed) || hasClosed > 1)
        return std::nullopt;
    if (hasClosed) {
        if (firstClosed > lastClosed) return std::nullopt;
        s.ClosedFirst = firstClosed;
        s.ClosedLast = lastClosed;
    }
    uint32_t categories = 0;
    if (!p.Get(s.CompoundsAt) || s.CompoundsAt > s.Stamp.Size || !p.Get(categories) ||
        !p.Holds(categories, 12))
        return std::nullopt;
    s.Categories.resize(categories);
    for (IndexSummary::Category& c : s.Categories)
        if (!p.Get(c.Weight) || !p.Get(c.Duration) || !p.GetText(c.Name)) return std::nullopt;
    uint64_t days = 0;
    if (!p.Get(days) || p.Left() != days * kDayBytes) return std::nullopt;
    if (every) s.Days.reserve(static_cast<size_t>(days));
    s.DayCount = days;
    // The days dated from first to before end, in the order of the day table:
    // each tail lies after the one before it and before the compound table.
    uint64_t previous = 0;
    IndexSummary::Day before;
    bool nextToo = false;
    for (uint64_t i = 0; i < days; ++i) {
        IndexSummary::Day day;
        p.Get(day.Date);
        p.Get(day.TailAt);
        day.Index = i;
        if (day.TailAt == 0 || day.TailAt >= s.CompoundsAt || day.TailAt <= previous)
            return std::nullopt;
        previous = day.TailAt;
        if (keep == Keep::Near) {
            const bool dated = InWholeDays(day.Date, first, end);
            // The day before a dated one, unless it is kept already.
            if (dated && i > 0 && (s.Days.empty() || s.Days.back().Index != i - 1))
                s.Days.push_back(before);
            if (dated || i == 0 || nextToo) s.Days.push_back(day);
            nextToo = dated;
            before = day;
        } else if (every || (day.Date >= first && day.Date < end)) {
            s.Days.push_back(day);
        }
        if (!SerialHasDate(day.Date)) {
            if (s.Undated.size() < kMaxUndatedNamed) s.Undated.push_back({i + 1, day.Date});
            ++s.UndatedCount;
        }
    }
    return s;
}

} // namespace

bool InWholeDays(double date, double first, double last) {
    if (!SerialHasDate(date)) return false;
    const double day = std::trunc(date);
    return day >= first && day <= last;
}

std::optional<IndexSummary> ReadIndexCache(const std::string& path, const FileStamp& expected,
                                           double first, double end) {
    return ReadSummaryFile(path, expected, first, end, Keep::Range);
}

std::optional<IndexSummary> ReadIndexCacheWhole(const std::string& path,
                                                const FileStamp& expected) {
    return ReadSummaryFile(path, expected, 0, 0, Keep::Every);
}

std::optional<IndexSummary> ReadIndexCacheNear(const std::string& path, const FileStamp& expected,
                                               double first, double last) {
    return ReadSummaryFile(path, expected, first, last, Keep::Near);
}

namespace {

// Hands everything a reading of the whole file finds on to the index, and
// notes on the way what a summary of the file lists: where each day's tail
// and the compound table start.
class Summarizer : public DiaryHandler {
  public:
    explicit Summarizer(DiaryHandler& index) : index_(index) {}

    IndexSummary Summary(const FileStamp& stamp, const DiaryIndex& index) && {
        IndexSummary summary;
        summary.Stamp = stamp;
        summary.ClosedFirst = index.Closed().First();
        summary.ClosedLast = index.Closed().Last();
        for (const ReportCategory& category : index.ReportCategories())
            summary.Categories.push_back({std::string(index.Names().Name(category.NameId)),
                                          category.Weight, category.Duration});
        summary.Days = std::move(days_);
        summary.CompoundsAt = compoundsAt_;
        return summary;
    }

    bool WantsRecords() const override { return index_.WantsRecords(); }
    void Begin(size_t size) override { index_.Begin(size); }
    void BeginTable(DiaryTable table) override { index_.BeginTable(table); }
    void PartAt(DiaryPart part, size_t position) override {
        if (part == DiaryPart::DayTail)
            tailAt_ = position;
        else
            compoundsAt_ = position;
        index_.PartAt(part, position);
    }
    void EndTable(DiaryTable table) override { index_.EndTable(table); }
    void Category(const CategoryFields& fields) override { index_.Category(fields); }
    void BeginDay(std::string_view comment) override { index_.BeginDay(comment); }
    void Record(const RecordFields& fields) override { index_.Record(fields); }
    void DayDate(bool closed, double date) override {
        days_.push_back({date, tailAt_});
        index_.DayDate(closed, date);
    }
    void TotalsItem(const CategoryFields& fields) override { index_.TotalsItem(fields); }
    void EndDay(int32_t minutes, float value) override { index_.EndDay(minutes, value); }
    void BeginCompound(const CategoryFields& fields) override { index_.BeginCompound(fields); }
    void Member(std::string_view name) override { index_.Member(name); }
    void EndCompound() override { index_.EndCompound(); }

  private:
    DiaryHandler& index_;
    size_t tailAt_ = 0;
    std::vector<IndexSummary::Day> days_;
    uint64_t compoundsAt_ = 0;
};

// Reads the kept days and the compound table of the file open at fd into
// index by the summary; false when the file does not hold them where it says.
bool ReadBySummary(int fd, const IndexSummary& summary, DiaryIndex& index) {
    index.KnowClosedSpan(ClosedSpan(summary.ClosedFirst, summary.ClosedLast));
    index.KnowUndatedDays(summary.Undated, summary.UndatedCount);
    for (const IndexSummary::Category& category : summary.Categories)
        index.KnowCategory(category.Name, category.Weight, category.Duration);
    // Days close together in the file are read in one pass, which passes
    // over the records between their tails.
    constexpr uint64_t kNear = 64 * 1024;
    const auto size = static_cast<size_t>(summary.Stamp.Size);
    const auto& days = summary.Days;
    std::vector<size_t> run;
    for (size_t i = 0; i < days.size();) {
        run.clear();
        size_t j = i;
        do {
            run.push_back(static_cast<size_t>(days[j++].TailAt));
        } while (j < days.size() && days[j].TailAt - days[j - 1].TailAt <= kNear);
        const uint64_t span = days[j - 1].TailAt - days[i].TailAt + 4096;
        if (!ScanDayTails(fd, size, run.data(), run.size(), static_cast<size_t>(span), index))
            return false;
        i = j;
    }
    return ScanCompoundTable(fd, size, static_cast<size_t>(summary.CompoundsAt), index);
}

} // namespace

bool KeepSummaryOfWritten(const std::string& cachePath, const std::string& bytes,
                          const FileStamp& written) {
    if (cachePath.empty() || bytes.size() != written.Size) return false;
    // The summary needs no day kept: it notes where each one is.
    DiaryIndex index;
    index.KeepNoDays();
    Summarizer summarizer(index);
    if (ScanDiaryBytes(bytes.data(), bytes.size(), summarizer).Status != LoadStatus::Complete)
        return false;
    return WriteIndexCache(cachePath, std::move(summarizer).Summary(written, index));
}

SummaryReading ReadWithSummary(DiaryIndex& index, const std::string& path,
                               const std::string& cachePath, int64_t now) {
    SummaryReading reading;
    index.Clear();
    int fd = -1;
    struct stat status;
    reading.Result = OpenDiaryFile(path, fd, status);
    if (fd < 0) return reading;
    // The stamp is taken before any byte is read: a change while reading
    // leaves the summary with a stamp the file no longer has.
    const FileStamp stamp = FileStamp::Of(status);
    // A summary lists the report categories: an index that does not gather
    // them reads by other rules and neither takes nor keeps one.
    const bool cached = !cachePath.empty() && index.GathersReportCategories();
    if (cached && !index.KeepsEveryDay()) {
        const auto summary = ReadIndexCache(cachePath, stamp, index.KeptFirst(), index.KeptEnd());
        if (summary && ReadBySummary(fd, *summary, index)) {
            ::close(fd);
            reading.Result.Status = LoadStatus::Complete;
            reading.Result.BytesRead = reading.Result.FileSize = static_cast<size_t>(stamp.Size);
            reading.BySummary = true;
            return reading;
        }
        index.Clear();
    }
    if (!cached) {
        reading.Result = ScanDiaryFd(fd, static_cast<size_t>(stamp.Size), index);
        ::close(fd);
        return reading;
    }
    Summarizer summarizer(index);
    reading.Result = ScanDiaryFd(fd, static_cast<size_t>(stamp.Size), summarizer);
    ::close(fd);
    // Only a file read whole is summarized. A reading of every day never
    // tried the summary: one that is already whole for this file is kept as
    // it is.
    const double all = std::numeric_limits<double>::infinity();
    if (reading.Result.Status == LoadStatus::Complete && StampSettled(stamp, now) &&
        !(index.KeepsEveryDay() && ReadIndexCache(cachePath, stamp, -all, all)))
        WriteIndexCache(cachePath, std::move(summarizer).Summary(stamp, index));
    return reading;
}

} // namespace zorvan
