#include "data/diaryscan.h"

#include "data/openfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace zorvan {

DiaryHandler::~DiaryHandler() = default;

namespace {

// Where the bytes come from.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Up to room bytes into target: how many, 0 at the end, -1 on an error
    // (with errno set).
    virtual ssize_t Fill(char* target, size_t room) = 0;
};

class FileSource : public ByteSource {
  public:
    explicit FileSource(int fd) : fd_(fd) {}
    ssize_t Fill(char* target, size_t room) override {
        for (;;) {
            const ssize_t n = ::read(fd_, target, room);
            if (n >= 0 || errno != EINTR) return n;
        }
    }

  private:
    int fd_;
};

// Reads from a position on without moving the descriptor's own offset.
class PositionedFileSource : public ByteSource {
  public:
    PositionedFileSource(int fd, size_t at) : fd_(fd), at_(at) {}
    ssize_t Fill(char* target, size_t room) override {
        for (;;) {
            const ssize_t n = ::pread(fd_, target, room, static_cast<off_t>(at_));
            if (n > 0) at_ += static_cast<size_t>(n);
            if (n >= 0 || errno != EINTR) return n;
        }
    }

  private:
    int fd_;
    size_t at_;
};

class MemorySource : public ByteSource {
  public:
    MemorySource(const char* data, size_t size, size_t chunk)
        : data_(data), size_(size), chunk_(chunk) {}
    ssize_t Fill(char* target, size_t room) override {
        size_t n = std::min(room, size_ - at_);
        if (chunk_ > 0) n = std::min(n, chunk_);
        if (n > 0) std::memcpy(target, data_ + at_, n);
        at_ += n;
        return static_cast<ssize_t>(n);
    }

  private:
    const char* data_;
    size_t size_;
    size_t chunk_;
    size_t at_ = 0;
};

// A text found in the stream: where it starts and how long it is, by stream
// position, so that it can still be found after the buffer has moved.
struct Span {
    size_t at = 0;
    size_t size = 0;
};

// Reads the stream form through one buffer with the rules of Reader: a short
// read leaves its value untouched and counts as the end of the bytes, a text
// ends at its zero byte or at the end of the bytes. Positions are stream
// positions; the buffer holds the bytes from the last Keep on.
class ChunkReader : public ItemCounting<ChunkReader> {
  public:
    static constexpr size_t kFirstCapacity = size_t(1) << 18;

    // size: how many bytes the whole file has, for the budget; start: the
    // stream position of the source's first byte; capacity: the buffer's
    // size to begin with, which grows as items need.
    ChunkReader(ByteSource& source, size_t size, size_t start = 0, size_t capacity = kFirstCapacity)
        : ItemCounting(size), source_(source), buffer_(NewBuffer(capacity)), capacity_(capacity),
          base_(start), end_(start), pos_(start), keep_(start) {}

    // The bytes from here on stay in the buffer until the next Keep, so that
    // every text of an item can be viewed once the item is read.
    void Keep() { keep_ = pos_; }
    std::string_view View(Span span) const {
        return std::string_view(buffer_.get() + (span.at - base_), span.size);
    }

    size_t Position() const { return pos_; }
    int Error() const { return error_; }

    // How many bytes follow the position; reads them all.
    size_t BytesLeft() {
        size_t left = 0;
        for (;;) {
            left += end_ - pos_;
            pos_ = end_;
            Keep();
            if (ended_) return left;
            Refill();
        }
    }

    bool HasMore() { return Available(1) > 0; }
    // Gives up the rest of the bytes: the reading has ended early.
    void ToEnd() {
        while (!ended_)
            Refill();
        pos_ = end_;
        endedEarly_ = true;
    }

    bool ReadRaw(void* target, size_t n) {
        if (Available(n) < n) {
            ToEnd();
            return false;
        }
        std::memcpy(target, buffer_.get() + (pos_ - base_), n);
        pos_ += n;
        return true;
    }
    bool ReadInt32(int32_t& value) { return ReadRaw(&value, 4); }
    bool ReadUInt32(uint32_t& value) { return ReadRaw(&value, 4); }
    bool ReadFloat(float& value) { return ReadRaw(&value, 4); }
    bool ReadDouble(double& value) { return ReadRaw(&value, 8); }
    void Skip(size_t n) {
        if (Available(n) < n)
            ToEnd();
        else
            pos_ += n;
    }
    Span ReadText() {
        const size_t end = TextEnd();
        const Span span{pos_, end - pos_};
        Advance(end);
        return span;
    }
    void SkipText() { Advance(TextEnd()); }

    // Passes over up to count records (a text, eight bytes, a text, eight
    // bytes) with the rules of the reads, and returns how many there were.
    // Records the buffer holds whole are passed over right there.
    uint32_t SkipRecords(uint32_t count) {
        uint32_t done = 0;
        while (done < count) {
            const char* at = buffer_.get() + (pos_ - base_);
            const char* end = buffer_.get() + (end_ - base_);
            while (done < count && Affords(kItemCost)) {
                const char* category = FindZero(at, end);
                if (!category || end - category < 9) break;
                const char* comment = FindZero(category + 9, end);
                if (!comment || end - comment < 9) break;
                at = comment + 9;
                Spend(kItemCost);
                ++done;
            }
            pos_ = base_ + static_cast<size_t>(at - buffer_.get());
            // Nothing before the next record is needed any more.
            Keep();
            if (done == count || !NextItem(kItemCost)) break;
            // A record the buffer holds only in part, read field by field.
            SkipText();
            Skip(8);
            SkipText();
            Skip(8);
            ++done;
        }
        return done;
    }

    // Passes over the bytes up to the stream position target, keeping none
    // of them; false when the bytes end first.
    bool SkipTo(size_t target) {
        while (end_ < target) {
            pos_ = end_;
            Keep();
            if (ended_) {
                endedEarly_ = true;
                return false;
            }
            Refill();
        }
        pos_ = target;
        return true;
    }

  private:
    // Room behind the bytes, so that sixteen of them can be compared at once
    // from any position before the end.
    static constexpr size_t kSlack = 16;

    static char* NewBuffer(size_t capacity) {
        char* buffer = new char[capacity + kSlack];
        std::memset(buffer + capacity, 0, kSlack);
        return buffer;
    }

    // Bytes available from the position on, after reading more until there
    // are n of them or the bytes have ended.
    size_t Available(size_t n) {
        while (end_ - pos_ < n && !ended_)
            Refill();
        return end_ - pos_;
    }

    // The first zero byte from start on among the held bytes up to end, or
    // null.
    static const char* FindZero(const char* start, const char* end) {
        const auto held = static_cast<size_t>(end - start);
#ifdef __SSE2__
        // Most texts are short: one comparison of sixteen bytes finds their
        // end (bytes past the held ones, in the buffer's slack, do not count).
        if (held > 0) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start));
            const auto zeros = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
            if (zeros != 0) {
                const auto at = static_cast<size_t>(__builtin_ctz(zeros));
                return at < held ? start + at : nullptr;
            }
        }
#endif
        return static_cast<const char*>(std::memchr(start, 0, held));
    }

    // Where the text at the position ends: its zero byte, or the end of the bytes.
    size_t TextEnd() {
        size_t from = pos_;
        for (;;) {
            const char* start = buffer_.get() + (from - base_);
            if (const char* zero = FindZero(start, buffer_.get() + (end_ - base_)))
                return from + static_cast<size_t>(zero - start);
            from = end_;
            if (ended_) return end_;
            Refill();
        }
    }

    void Advance(size_t end) {
        if (end < end_) {
            pos_ = end + 1;
        } else {
            ToEnd();
        }
    }

    // Drops the bytes before the kept position, grows the buffer when what is
    // kept fills it, and reads more behind what it holds.
    void Refill() {
        if (keep_ > base_) {
            std::memmove(buffer_.get(), buffer_.get() + (keep_ - base_), end_ - keep_);
            base_ = keep_;
        }
        if (end_ - base_ == capacity_) {
            std::unique_ptr<char[]> larger(NewBuffer(2 * capacity_));
            std::memcpy(larger.get(), buffer_.get(), capacity_);
            buffer_ = std::move(larger);
            capacity_ *= 2;
        }
        const size_t held = end_ - base_;
        const ssize_t n = source_.Fill(buffer_.get() + held, capacity_ - held);
        if (n > 0) {
            end_ += static_cast<size_t>(n);
        } else {
            if (n < 0) error_ = errno;
            ended_ = true;
        }
    }

    ByteSource& source_;
    std::unique_ptr<char[]> buffer_;
    size_t capacity_;
    size_t base_ = 0; // stream position of the buffer's first byte
    size_t end_ = 0;  // stream position after the buffer's last byte
    size_t pos_ = 0;
    size_t keep_ = 0;
    bool ended_ = false;
    int error_ = 0;
};

// A table's name and its count; the count is only an upper bound.
uint32_t ReadTableHead(ChunkReader& reader) {
    reader.Keep();
    reader.SkipText();
    uint32_t count = 0;
    reader.ReadUInt32(count);
    return count;
}

// Reads up to count items of a counted list by the loader's rules, each
// item's bytes held in the buffer while readItem reads and hands it on.
template <typename ReadItem>
void ReadList(ChunkReader& reader, uint32_t count, size_t cost, ReadItem readItem) {
    for (uint32_t i = 0; i < count && reader.NextItem(cost); ++i) {
        reader.Keep();
        readItem();
    }
}

// A category, a totals item or a compound: name, comment and weight, and the
// minutes of the latter two. The texts are viewed only once every field of
// the item has been read, since a read may move the buffer.
struct CategoryItem {
    Span Name, Comment;
    CategoryFields Fields;

    void Read(ChunkReader& reader, bool minutes) {
        Name = reader.ReadText();
        Comment = reader.ReadText();
        reader.ReadInt32(Fields.Weight);
        if (minutes) reader.ReadInt32(Fields.Duration);
    }
    const CategoryFields& Viewed(const ChunkReader& reader) {
        Fields.Name = reader.View(Name);
        Fields.Comment = reader.View(Comment);
        return Fields;
    }
};

void ScanCategories(ChunkReader& reader, DiaryHandler& handler) {
    handler.BeginTable(DiaryTable::Categories);
    ReadList(reader, ReadTableHead(reader), ChunkReader::kItemCost, [&] {
        CategoryItem item;
        item.Read(reader, false);
        handler.Category(item.Viewed(reader));
    });
    handler.EndTable(DiaryTable::Categories);
}

void ScanRecords(ChunkReader& reader, DiaryHandler& handler, bool wanted) {
    uint32_t count = 0;
    reader.ReadUInt32(count);
    if (!wanted) {
        reader.SkipRecords(count);
        return;
    }
    ReadList(reader, count, ChunkReader::kItemCost, [&] {
        RecordFields fields;
        const Span category = reader.ReadText();
        reader.ReadInt32(fields.Start);
        reader.ReadInt32(fields.Stop);
        const Span comment = reader.ReadText();
        reader.ReadInt32(fields.Duration);
        reader.ReadInt32(fields.Weight);
        fields.Category = reader.View(category);
        fields.Comment = reader.View(comment);
        handler.Record(fields);
    });
}

void ScanTotals(ChunkReader& reader, DiaryHandler& handler) {
    ReadList(reader, ReadTableHead(reader), ChunkReader::kItemCost, [&] {
        CategoryItem item;
        item.Read(reader, true);
        handler.TotalsItem(item.Viewed(reader));
    });
    int32_t minutes = 0;
    float value = 0.0f;
    reader.ReadInt32(minutes);
    reader.ReadFloat(value);
    handler.EndDay(minutes, value);
}

// What follows a day's records: its flag and date, then its totals.
void ScanDayTail(ChunkReader& reader, DiaryHandler& handler) {
    uint8_t flag[4] = {0, 0, 0, 0};
    const bool closed = reader.ReadRaw(flag, 4) && flag[0] != 0;
    double date = 0.0;
    reader.ReadDouble(date);
    handler.DayDate(closed, date);
    ScanTotals(reader, handler);
}

void ScanDays(ChunkReader& reader, DiaryHandler& handler) {
    handler.BeginTable(DiaryTable::Days);
    const bool records = handler.WantsRecords();
    ReadList(reader, ReadTableHead(reader), ChunkReader::kItemCost, [&] {
        handler.BeginDay(reader.View(reader.ReadText()));
        ScanRecords(reader, handler, records);
        handler.PartAt(DiaryPart::DayTail, reader.Position());
        ScanDayTail(reader, handler);
    });
    handler.EndTable(DiaryTable::Days);
}

void ScanCompounds(ChunkReader& reader, DiaryHandler& handler) {
    handler.PartAt(DiaryPart::Compounds, reader.Position());
    handler.BeginTable(DiaryTable::Compounds);
    ReadList(reader, ReadTableHead(reader), ChunkReader::kItemCost, [&] {
        CategoryItem item;
        item.Read(reader, true);
        uint32_t members = 0;
        reader.ReadUInt32(members);
        handler.BeginCompound(item.Viewed(reader));
        ReadList(reader, members, ChunkReader::kMemberCost,
                 [&] { handler.Member(reader.View(reader.ReadText())); });
        handler.EndCompound();
    });
    handler.EndTable(DiaryTable::Compounds);
}

LoadResult Scan(ByteSource& source, size_t size, DiaryHandler& handler) {
    handler.Begin(size);
    ChunkReader reader(source, size);
    ScanCategories(reader, handler);
    ScanDays(reader, handler);
    ScanCompounds(reader, handler);

    return ReadingResult(reader.Position(), reader.BytesLeft(), reader.EndedEarly(),
                         reader.OverBudget(), reader.Error());
}

} // namespace

LoadResult OpenDiaryFile(const std::string& path, int& fd, struct stat& status) {
    LoadResult result;
    const OpenedFile opened = OpenRegularFile(path, O_RDONLY);
    fd = opened.Fd;
    if (fd < 0) {
        result.Status = opened.Error == ENOENT ? LoadStatus::NoFile : LoadStatus::CannotOpen;
        result.Message = opened.Reason;
        return result;
    }
    status = opened.Status;
    result.Status = LoadStatus::Complete;
    return result;
}

LoadResult ScanDiaryFd(int fd, size_t size, DiaryHandler& handler) {
    FileSource source(fd);
    LoadResult result = Scan(source, size, handler);
    result.FileSize = size;
    return result;
}

LoadResult ScanDiaryFile(const std::string& path, DiaryHandler& handler) {
    int fd = -1;
    struct stat status;
    LoadResult opened = OpenDiaryFile(path, fd, status);
    if (fd < 0) return opened;
    LoadResult result = ScanDiaryFd(fd, static_cast<size_t>(status.st_size), handler);
    ::close(fd);
    return result;
}

bool ScanDayTails(int fd, size_t size, const size_t* positions, size_t count, size_t expected,
                  DiaryHandler& handler) {
    if (count == 0) return true;
    // A buffer about as large as the bytes to read, so that a week's few
    // kilobytes are not read through the large buffer of a whole scan.
    size_t capacity = 4096;
    while (capacity < expected && capacity < ChunkReader::kFirstCapacity)
        capacity *= 2;
    PositionedFileSource source(fd, positions[0]);
    ChunkReader reader(source, size, positions[0], capacity);
    for (size_t i = 0; i < count; ++i) {
        if (positions[i] < reader.Position() || !reader.SkipTo(positions[i])) return false;
        reader.Keep();
        ScanDayTail(reader, handler);
        if (reader.EndedEarly() || reader.Error() != 0) return false;
    }
    return true;
}

bool ScanCompoundTable(int fd, size_t size, size_t at, DiaryHandler& handler) {
    if (at > size) return false;
    PositionedFileSource source(fd, at);
    ChunkReader reader(source, size, at, 4096);
    ScanCompounds(reader, handler);
    return !reader.EndedEarly() && reader.Error() == 0 && !reader.OverBudget() &&
           reader.BytesLeft() == 0;
}

LoadResult ScanDiaryBytes(const char* data, size_t size, DiaryHandler& handler, size_t chunk) {
    MemorySource source(data, size, chunk);
    LoadResult result = Scan(source, size, handler);
    result.FileSize = size;
    return result;
}

} // namespace zorvan
