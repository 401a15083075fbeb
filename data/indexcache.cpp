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
#include <memory>

#include "data/datafile.h"
#include "data/hash.h"
#include "data/openfile.h"
#include "data/paths.h"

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

// The form's name and version: a summary of another form, or one written by
// a program that reads the file by other rules, is never taken.
constexpr char kMagic[8] = {'Z', 'O', 'R', 'V', 'A', 'N', 'I', 'X'};
constexpr uint32_t kVersion = 1;
// The days are kept sorted by date in blocks of this many, each with its
// first date and a hash in the head, so that a reading finds and checks the
// blocks of its dates without reading the others.
constexpr uint32_t kBlockDays = 64;
constexpr size_t kDayBytes = 16;
// What a reading takes at first: the whole head of most diaries (thirty
// years with forty categories take under 4 KB); a larger head is read on.
constexpr size_t kFirstRead = 8 * 1024;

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

bool ReadAt(int fd, char* target, size_t size, uint64_t at) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, target + done, size - done, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

struct Block {
    double FirstDate = 0.0;
    uint64_t Hash = 0;
};

// The head: magic, version, the head's size, then the rest, then its hash.
std::optional<IndexSummary> ReadHead(int fd, uint64_t fileSize, const FileStamp& expected,
                                     std::vector<Block>& blocks, uint64_t& dayCount,
                                     uint64_t& headSize) {
    std::string head(static_cast<size_t>(std::min<uint64_t>(fileSize, kFirstRead)), '\0');
    if (!ReadAt(fd, head.data(), head.size(), 0)) return std::nullopt;
    constexpr size_t kStart = sizeof kMagic + 4 + 8;
    uint32_t version = 0;
    if (head.size() < kStart || std::memcmp(head.data(), kMagic, sizeof kMagic) != 0) return {};
    std::memcpy(&version, head.data() + 8, 4);
    std::memcpy(&headSize, head.data() + 12, 8);
    if (version != kVersion || headSize < kStart + 8 || headSize > fileSize) return std::nullopt;
    if (headSize > head.size()) {
        const size_t had = head.size();
        head.resize(static_cast<size_t>(headSize));
        if (!ReadAt(fd, head.data() + had, head.size() - had, had)) return std::nullopt;
    }
    head.resize(static_cast<size_t>(headSize));
    uint64_t hash = 0;
    std::memcpy(&hash, head.data() + head.size() - 8, 8);
    const std::string_view body(head.data(), head.size() - 8);
    if (hash != HashBytes(body)) return std::nullopt;

    Parser p(body.substr(kStart));
    IndexSummary s;
    if (!GetStamp(p, s.Stamp) || !(s.Stamp == expected)) return std::nullopt;
    uint8_t hasClosed = 0;
    int64_t first = 0, last = 0;
    if (!p.Get(hasClosed) || !p.Get(first) || !p.Get(last) || hasClosed > 1) return std::nullopt;
    if (hasClosed) {
        if (first > last) return std::nullopt;
        s.ClosedFirst = first;
        s.ClosedLast = last;
    }
    uint32_t categories = 0;
    if (!p.Get(s.CompoundsAt) || s.CompoundsAt > s.Stamp.Size || !p.Get(dayCount) ||
        !p.Get(categories) || !p.Holds(categories, 12))
        return std::nullopt;
    // The days' bytes follow the head exactly.
    if (dayCount > (fileSize - headSize) / kDayBytes || fileSize - headSize != dayCount * kDayBytes)
        return std::nullopt;
    s.Categories.resize(categories);
    for (IndexSummary::Category& c : s.Categories)
        if (!p.Get(c.Weight) || !p.Get(c.Duration) || !p.GetText(c.Name)) return std::nullopt;
    const uint64_t blockCount = (dayCount + kBlockDays - 1) / kBlockDays;
    if (!p.Holds(blockCount, sizeof(Block))) return std::nullopt;
    blocks.resize(static_cast<size_t>(blockCount));
    for (Block& b : blocks)
        if (!p.Get(b.FirstDate) || !p.Get(b.Hash)) return std::nullopt;
    if (p.Left() != 0) return std::nullopt;
    return s;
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
    // Days without a date (not a number) are never asked for.
    std::vector<IndexSummary::Day> days;
    days.reserve(summary.Days.size());
    for (const IndexSummary::Day& d : summary.Days)
        if (!std::isnan(d.Date)) days.push_back(d);
    std::sort(days.begin(), days.end(), [](const auto& a, const auto& b) {
        return a.Date != b.Date ? a.Date < b.Date : a.TailAt < b.TailAt;
    });
    SummaryWriter dayBytes;
    std::vector<Block> blocks;
    for (size_t i = 0; i < days.size(); i += kBlockDays) {
        const size_t at = dayBytes.Bytes().size();
        for (size_t j = i; j < days.size() && j < i + kBlockDays; ++j) {
            dayBytes.Put(days[j].Date);
            dayBytes.Put(days[j].TailAt);
        }
        blocks.push_back({days[i].Date, HashBytes(std::string_view(dayBytes.Bytes()).substr(at))});
    }

    SummaryWriter w;
    w.Bytes().append(kMagic, sizeof kMagic);
    w.Put(kVersion);
    w.Put(uint64_t(0)); // the head's size, once known
    PutStamp(w, summary.Stamp);
    w.Put(static_cast<uint8_t>(summary.ClosedFirst && summary.ClosedLast));
    w.Put(summary.ClosedFirst.value_or(0));
    w.Put(summary.ClosedLast.value_or(0));
    w.Put(summary.CompoundsAt);
    w.Put(static_cast<uint64_t>(days.size()));
    w.Put(static_cast<uint32_t>(summary.Categories.size()));
    for (const IndexSummary::Category& c : summary.Categories) {
        w.Put(c.Weight);
        w.Put(c.Duration);
        w.PutText(c.Name);
    }
    for (const Block& b : blocks) {
        w.Put(b.FirstDate);
        w.Put(b.Hash);
    }
    std::string bytes = std::move(w.Bytes());
    const uint64_t headSize = bytes.size() + 8;
    std::memcpy(bytes.data() + 12, &headSize, 8);
    const uint64_t hash = HashBytes(bytes);
    bytes.append(reinterpret_cast<const char*>(&hash), 8);
    bytes += dayBytes.Bytes();

    // A cache needs no flush to the disk; the summary is the user's alone.
    return WriteFileAtomically(path, bytes, false, 0600).Ok;
}

std::optional<IndexSummary> ReadIndexCache(const std::string& path, const FileStamp& expected,
                                           double first, double end) {
    // A summary is taken only as this user wrote it: never through a link,
    // never one another user wrote or could have changed.
    const OpenedFile opened = OpenRegularFile(path, O_RDONLY | O_NOFOLLOW);
    const int fd = opened.Fd;
    if (fd < 0) return std::nullopt;
    const struct stat& status = opened.Status;
    std::optional<IndexSummary> summary;
    std::vector<Block> blocks;
    uint64_t dayCount = 0, headSize = 0;
    if (status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        summary = ReadHead(fd, static_cast<uint64_t>(status.st_size), expected, blocks, dayCount,
                           headSize);
    if (!summary || !(first < end) || blocks.empty()) {
        ::close(fd);
        return summary;
    }
    // The blocks that can hold dates from first to before end: from the last
    // one that starts before first, up to the first one that starts at end
    // or later.
    size_t from = 0;
    while (from + 1 < blocks.size() && blocks[from + 1].FirstDate < first)
        ++from;
    size_t to = from;
    while (to < blocks.size() && blocks[to].FirstDate < end)
        ++to;
    const uint64_t firstDay = uint64_t(from) * kBlockDays;
    const uint64_t days = std::min<uint64_t>(uint64_t(to) * kBlockDays, dayCount) - firstDay;
    std::string bytes(static_cast<size_t>(days * kDayBytes), '\0');
    const bool read = ReadAt(fd, bytes.data(), bytes.size(), headSize + firstDay * kDayBytes);
    ::close(fd);
    if (!read) return std::nullopt;
    for (size_t b = from; b < to; ++b) {
        const size_t at = (b - from) * kBlockDays * kDayBytes;
        const std::string_view block = std::string_view(bytes).substr(at, kBlockDays * kDayBytes);
        if (HashBytes(block) != blocks[b].Hash) return std::nullopt;
    }
    for (size_t at = 0; at < bytes.size(); at += kDayBytes) {
        IndexSummary::Day day;
        std::memcpy(&day.Date, bytes.data() + at, 8);
        std::memcpy(&day.TailAt, bytes.data() + at + 8, 8);
        if (day.Date >= first && day.Date < end) summary->Days.push_back(day);
    }
    // Back into the order of the day table; a tail lies before the compound
    // table, and no two days share one.
    std::sort(summary->Days.begin(), summary->Days.end(),
              [](const auto& a, const auto& b) { return a.TailAt < b.TailAt; });
    for (size_t i = 0; i < summary->Days.size(); ++i) {
        const uint64_t tail = summary->Days[i].TailAt;
        if (tail == 0 || tail >= summary->CompoundsAt ||
            (i > 0 && tail <= summary->Days[i - 1].TailAt))
            return std::nullopt;
    }
    return summary;
}

} // namespace zorvan
