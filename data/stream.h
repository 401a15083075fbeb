#pragma once
// Byte streams of the data file: a reader over bytes already in memory and a
// writer into memory.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace zorvan {

// Told how far the day table has got while it is read or written.
class ProgressSink {
  public:
    virtual ~ProgressSink() = default;
    virtual void Begin(int32_t count) = 0; // before the first day
    virtual void Step(int32_t done) = 0;   // after each day: 1, 2, ... count
    virtual void End() {}
};

// How every reading of the stream form counts the items of its lists, so that
// the loader, which builds the objects, and the scan, which builds nothing,
// agree byte for byte on whether a file is whole. Bytes is the reader built
// on it: it tells whether bytes remain (HasMore) and can give up the rest of
// them (ToEnd, which marks the reading as ended early).
template <class Bytes> class ItemCounting {
  public:
    // What the objects read from a file may take: a multiple of its size
    // that a real diary never comes near (it needs about five times its size).
    static constexpr size_t kBudgetPerByte = 24;
    static constexpr size_t kBudgetBase = 1 << 20;
    // The memory one item of a list takes beside its texts (the object, its
    // slot in the list, the allocator's share), and one member name of a
    // compound in its list. Every item takes at least 6 bytes in the file, so
    // a real diary stays well inside the budget. Every reading charges them
    // alike, whether it builds the item or not.
    static constexpr size_t kItemCost = 128;
    static constexpr size_t kMemberCost = 48;

    // True when the bytes ran out before the stream form did.
    bool EndedEarly() const { return endedEarly_; }
    // True when a list's items were cut off because they would have taken
    // more than the budget.
    bool OverBudget() const { return overBudget_; }

    // Whether another item of a counted list, taking cost bytes of memory,
    // may be read. The count is not trusted: none once the bytes are used up,
    // which means the file holds less than its count claims. A damaged count
    // followed by bytes that each read as a tiny item (a run of zero bytes is
    // a run of empty texts) would otherwise build objects many times the
    // file's size and exhaust memory before the user hears of it; past the
    // budget the reading stops as if the bytes had run out.
    bool NextItem(size_t cost) {
        if (!Self().HasMore()) {
            endedEarly_ = true;
            return false;
        }
        if (Affords(cost)) {
            used_ += cost;
            return true;
        }
        overBudget_ = true;
        Self().ToEnd();
        return false;
    }

  protected:
    explicit ItemCounting(size_t fileSize) : budget_(kBudgetPerByte * fileSize + kBudgetBase) {}
    // For a reader that passes over items without building them: whether the
    // budget still holds one of cost bytes, and taking it.
    bool Affords(size_t cost) const { return budget_ - used_ >= cost; }
    void Spend(size_t cost) { used_ += cost; }

    bool endedEarly_ = false;

  private:
    Bytes& Self() { return static_cast<Bytes&>(*this); }

    size_t budget_;
    size_t used_ = 0;
    bool overBudget_ = false;
};

// Reads the stream form from bytes already in memory.
class Reader : public ItemCounting<Reader> {
  public:
    Reader(const char* data, size_t size) : ItemCounting(size), data_(data), size_(size) {}

    // True once every byte has been consumed or a read came up short. From
    // then on no list reads a further item.
    bool AtEnd() const { return pos_ >= size_; }
    bool HasMore() const { return !AtEnd(); }
    void ToEnd() {
        pos_ = size_;
        endedEarly_ = true;
    }
    size_t Position() const { return pos_; }
    size_t Remaining() const { return size_ - pos_; }

    // A short read leaves value untouched (it keeps what Clear gave it) and
    // counts as the end of the file.
    bool ReadInt32(int32_t& value) { return ReadRaw(&value, 4); }
    bool ReadUInt32(uint32_t& value) { return ReadRaw(&value, 4); }
    bool ReadFloat(float& value) { return ReadRaw(&value, 4); }
    bool ReadDouble(double& value) { return ReadRaw(&value, 8); }
    bool ReadRaw(void* dst, size_t n) {
        if (size_ - pos_ < n) {
            ToEnd();
            return false;
        }
        std::memcpy(dst, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    // A NUL-terminated text; the end of the bytes ends the text as well.
    void ReadText(std::string& text) {
        const size_t end = TextEnd();
        text.assign(data_ + pos_, end - pos_);
        Advance(end);
    }

    ProgressSink* progress = nullptr;

  private:
    // Where the text at the current position ends: its zero byte, or the end
    // of the bytes. Texts are mostly a few bytes long, where a plain loop is
    // cheaper than a library search.
    size_t TextEnd() const {
        size_t i = pos_;
        while (i < size_ && data_[i] != 0)
            ++i;
        return i;
    }
    // Moves past a text that ends at end (and its zero byte, if there is one).
    void Advance(size_t end) {
        if (end < size_) {
            pos_ = end + 1;
        } else {
            ToEnd();
        }
    }

    const char* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Writes the stream form into memory; the store puts the bytes on disk.
class Writer {
  public:
    explicit Writer(std::string* out) : out_(out) {}
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void WriteInt32(int32_t v) { WriteRaw(&v, 4); }
    void WriteUInt32(uint32_t v) { WriteRaw(&v, 4); }
    void WriteFloat(float v) { WriteRaw(&v, 4); }
    void WriteDouble(double v) { WriteRaw(&v, 8); }
    // A text is stored up to its zero byte, which ends it in the file. A zero
    // byte inside a text (pasted, say) would otherwise end it early on
    // reading and shift every field after it: the text is kept up to there.
    void WriteText(const std::string& text) {
        WriteRaw(text.c_str(), std::strlen(text.c_str()) + 1);
    }
    void WriteRaw(const void* src, size_t n) { out_->append(static_cast<const char*>(src), n); }

    ProgressSink* progress = nullptr;

  private:
    std::string* out_;
};

} // namespace zorvan
