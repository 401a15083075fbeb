#include "data/diaryscan.h"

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
class ChunkReader {
  public:
    explicit ChunkReader(ByteSource& source)
        : source_(source), buffer_(NewBuffer(kFirstCapacity)), capacity_(kFirstCapacity) {}

    // The bytes from here on stay in the buffer until the next Keep, so that
    // every text of an item can be viewed once the item is read.
    void Keep() { keep_ = pos_; }
    std::string_view View(Span span) const {
        return std::string_view(buffer_.get() + (span.at - base_), span.size);
    }

    size_t Position() const { return pos_; }
    bool EndedEarly() const { return endedEarly_; }
    int Error() const { return error_; }

    // Whether another item of a counted list may be read: none once the bytes
    // are used up, which means the file holds less than its count claims.
    bool MoreItems() {
        if (Available(1) > 0) return true;
        endedEarly_ = true;
        return false;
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

  private:
    static constexpr size_t kFirstCapacity = size_t(1) << 18;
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

    // Where the text at the position ends: its zero byte, or the end of the bytes.
    size_t TextEnd() {
        size_t from = pos_;
        for (;;) {
            const char* start = buffer_.get() + (from - base_);
            const size_t held = end_ - from;
#ifdef __SSE2__
            // Most texts are short: one comparison of sixteen bytes finds
            // their end (bytes past the held ones do not count).
            if (held > 0) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start));
                const auto zeros = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
                if (zeros != 0) {
                    const auto at = static_cast<size_t>(__builtin_ctz(zeros));
                    if (at < held) return from + at;
                }
            }
#endif
            if (const void* zero = std::memchr(start, 0, held))
                return from + static_cast<size_t>(static_cast<const char*>(zero) - start);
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

    void ToEnd() {
        while (!ended_)
            Refill();
        pos_ = end_;
        endedEarly_ = true;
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
    bool endedEarly_ = false;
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

// Name, comment and weight.
void ReadCategory(ChunkReader& reader, Span& name, Span& comment, CategoryFields& fields) {
    name = reader.ReadText();
    comment = reader.ReadText();
    reader.ReadInt32(fields.Weight);
}

void ScanCategories(ChunkReader& reader, DiaryHandler& handler) {
    handler.BeginTable(DiaryTable::Categories);
    const uint32_t count = ReadTableHead(reader);
    for (uint32_t i = 0; i < count && reader.MoreItems(); ++i) {
        reader.Keep();
        CategoryFields fields;
        Span name, comment;
        ReadCategory(reader, name, comment, fields);
        fields.Name = reader.View(name);
        fields.Comment = reader.View(comment);
        handler.Category(fields);
    }
    handler.EndTable(DiaryTable::Categories);
}

void ScanRecords(ChunkReader& reader, DiaryHandler& handler, bool wanted) {
    uint32_t count = 0;
    reader.ReadUInt32(count);
    for (uint32_t i = 0; i < count && reader.MoreItems(); ++i) {
        reader.Keep();
        if (!wanted) {
            reader.SkipText(); // category
            reader.Skip(8);    // start, stop
            reader.SkipText(); // comment
            reader.Skip(8);    // duration, weight
            continue;
        }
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
    }
}

void ScanTotals(ChunkReader& reader, DiaryHandler& handler) {
    const uint32_t count = ReadTableHead(reader);
    for (uint32_t i = 0; i < count && reader.MoreItems(); ++i) {
        reader.Keep();
        CategoryFields fields;
        Span name, comment;
        ReadCategory(reader, name, comment, fields);
        reader.ReadInt32(fields.Duration);
        fields.Name = reader.View(name);
        fields.Comment = reader.View(comment);
        handler.TotalsItem(fields);
    }
    int32_t minutes = 0;
    float value = 0.0f;
    reader.ReadInt32(minutes);
    reader.ReadFloat(value);
    handler.EndDay(minutes, value);
}

void ScanDays(ChunkReader& reader, DiaryHandler& handler) {
    handler.BeginTable(DiaryTable::Days);
    const bool records = handler.WantsRecords();
    const uint32_t count = ReadTableHead(reader);
    for (uint32_t i = 0; i < count && reader.MoreItems(); ++i) {
        reader.Keep();
        handler.BeginDay(reader.View(reader.ReadText()));
        ScanRecords(reader, handler, records);
        uint8_t flag[4] = {0, 0, 0, 0};
        const bool closed = reader.ReadRaw(flag, 4) && flag[0] != 0;
        double date = 0.0;
        reader.ReadDouble(date);
        handler.DayDate(closed, date);
        ScanTotals(reader, handler);
    }
    handler.EndTable(DiaryTable::Days);
}

void ScanCompounds(ChunkReader& reader, DiaryHandler& handler) {
    handler.BeginTable(DiaryTable::Compounds);
    const uint32_t count = ReadTableHead(reader);
    for (uint32_t i = 0; i < count && reader.MoreItems(); ++i) {
        reader.Keep();
        CategoryFields fields;
        Span name, comment;
        ReadCategory(reader, name, comment, fields);
        reader.ReadInt32(fields.Duration);
        uint32_t members = 0;
        reader.ReadUInt32(members);
        fields.Name = reader.View(name);
        fields.Comment = reader.View(comment);
        handler.BeginCompound(fields);
        for (uint32_t m = 0; m < members && reader.MoreItems(); ++m) {
            reader.Keep();
            handler.Member(reader.View(reader.ReadText()));
        }
        handler.EndCompound();
    }
    handler.EndTable(DiaryTable::Compounds);
}

LoadResult Scan(ByteSource& source, size_t size, DiaryHandler& handler) {
    handler.Begin(size);
    ChunkReader reader(source);
    ScanCategories(reader, handler);
    ScanDays(reader, handler);
    ScanCompounds(reader, handler);

    LoadResult result;
    result.BytesRead = reader.Position();
    if (reader.Error() != 0) {
        result.Status = LoadStatus::CannotOpen;
        result.Message = std::strerror(reader.Error());
    } else if (reader.EndedEarly()) {
        result.Status = LoadStatus::EndedEarly;
        // Every byte was read when the stream form ended early.
        const size_t size = reader.Position();
        result.Message = size == 0 ? "the file is empty"
                                   : "the file ends after " + std::to_string(size) +
                                         " bytes, before all of its contents";
    } else {
        result.Status = LoadStatus::Complete;
    }
    return result;
}

} // namespace

LoadResult ScanDiaryFile(const std::string& path, DiaryHandler& handler) {
    LoadResult result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.Status = errno == ENOENT ? LoadStatus::NoFile : LoadStatus::CannotOpen;
        result.Message = std::strerror(errno);
        return result;
    }
    struct stat st;
    const bool statted = ::fstat(fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        result.Status = LoadStatus::CannotOpen;
        result.Message = statted ? "it is not a regular file" : std::strerror(errno);
        ::close(fd);
        return result;
    }
    FileSource source(fd);
    result = Scan(source, static_cast<size_t>(st.st_size), handler);
    ::close(fd);
    result.FileSize = static_cast<size_t>(st.st_size);
    return result;
}

LoadResult ScanDiaryBytes(const char* data, size_t size, DiaryHandler& handler, size_t chunk) {
    MemorySource source(data, size, chunk);
    LoadResult result = Scan(source, size, handler);
    result.FileSize = size;
    return result;
}

} // namespace zorvan
