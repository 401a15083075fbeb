#include "data/diaryindex.h"

#include <algorithm>
#include <cstring>

namespace zorvan {

// ---- NameTable ----

int32_t NameTable::Find(std::string_view name) const {
    for (size_t slot = Hash(name) & mask_;; slot = (slot + 1) & mask_) {
        const int32_t id = slots_[slot];
        if (id < 0 || names_[static_cast<size_t>(id)] == name) return id;
    }
}

std::pair<int32_t, bool> NameTable::Add(std::string_view name) {
    size_t slot = Hash(name) & mask_;
    for (; slots_[slot] >= 0; slot = (slot + 1) & mask_)
        if (names_[static_cast<size_t>(slots_[slot])] == name) return {slots_[slot], false};
    const auto id = static_cast<int32_t>(names_.size());
    names_.push_back(name);
    slots_[slot] = id;
    if (2 * names_.size() > slots_.size()) Grow();
    return {id, true};
}

// FNV-1a: cheap for short texts.
size_t NameTable::Hash(std::string_view name) {
    uint64_t hash = 14695981039346656037ull;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return static_cast<size_t>(hash ^ (hash >> 32));
}

void NameTable::Grow() {
    slots_.assign(2 * slots_.size(), -1);
    mask_ = slots_.size() - 1;
    for (size_t id = 0; id < names_.size(); ++id) {
        size_t slot = Hash(names_[id]) & mask_;
        while (slots_[slot] >= 0)
            slot = (slot + 1) & mask_;
        slots_[slot] = static_cast<int32_t>(id);
    }
}

// ---- DiaryIndex ----

void DiaryIndex::Clear() {
    days_.clear();
    items_.clear();
    comments_.clear();
    names_ = NameTable();
    nameBlocks_.clear();
    blockUsed_ = blockSize_ = nameBytes_ = 0;
    compounds_.Clear();
}

LoadResult DiaryIndex::ReadFile(const std::string& path) {
    Clear();
    return ScanDiaryFile(path, *this);
}

LoadResult DiaryIndex::ReadBytes(const char* data, size_t size, size_t chunk) {
    Clear();
    return ScanDiaryBytes(data, size, *this, chunk);
}

std::string_view DiaryIndex::Keep(std::string_view name) {
    constexpr size_t kBlock = size_t(1) << 14;
    if (name.empty()) return std::string_view();
    if (blockSize_ - blockUsed_ < name.size()) {
        blockSize_ = std::max(kBlock, name.size());
        nameBlocks_.emplace_back(new char[blockSize_]);
        blockUsed_ = 0;
        nameBytes_ += blockSize_;
    }
    char* at = nameBlocks_.back().get() + blockUsed_;
    std::memcpy(at, name.data(), name.size());
    blockUsed_ += name.size();
    return std::string_view(at, name.size());
}

void DiaryIndex::Begin(size_t size) {
    // Room for as many days and items as the bytes could hold at most (a day
    // takes at least 30 bytes, an item 10), reserved and so never moved; only
    // what is filled is ever touched.
    days_.reserve(size / 30 + 1);
    items_.reserve(size / 10 + 1);
}

void DiaryIndex::DayDate(bool closed, double date) {
    IndexedDay day;
    day.Closed = closed;
    day.Date = date;
    day.FirstItem = items_.size();
    days_.push_back(day);
}

void DiaryIndex::TotalsItem(const CategoryFields& fields) {
    IndexedItem item;
    int32_t id = names_.Find(fields.Name);
    if (id < 0) id = names_.Add(Keep(fields.Name)).first;
    item.NameId = id;
    item.Weight = fields.Weight;
    item.Duration = fields.Duration;
    items_.push_back(item);
    ++days_.back().ItemCount;
}

void DiaryIndex::EndDay(int32_t minutes, float value) {
    days_.back().Duration = minutes;
    days_.back().Value = value;
}

void DiaryIndex::BeginCompound(const CategoryFields& fields) {
    auto* compound = compounds_.At<TCombined>(compounds_.Add());
    compound->Name = fields.Name;
    compound->Comment = fields.Comment;
    compound->Weight = fields.Weight;
    compound->Duration = fields.Duration;
}

void DiaryIndex::Member(std::string_view name) {
    compounds_.At<TCombined>(compounds_.Count() - 1)->Members.emplace_back(name);
}

void DiaryIndex::Index(const TDays& days) {
    Clear();
    days_.reserve(static_cast<size_t>(days.Count()));
    size_t itemCount = 0;
    for (const auto& entry : days.Items)
        itemCount += static_cast<const TTimeArray&>(*entry).Totals->Items.size();
    items_.reserve(itemCount);
    comments_.reserve(itemCount);
    for (const auto& entry : days.Items) {
        const auto& source = static_cast<const TTimeArray&>(*entry);
        IndexedDay day;
        day.Date = source.Date;
        day.Closed = source.Closed;
        day.Duration = source.Totals->Duration;
        day.Value = source.Totals->Value;
        day.FirstItem = items_.size();
        for (const auto& totalsItem : source.Totals->Items) {
            const auto& category = static_cast<const TCategoryData&>(*totalsItem);
            IndexedItem item;
            item.NameId = names_.Add(category.Name).first;
            comments_.push_back(category.Comment);
            item.Weight = category.Weight;
            item.Duration = category.Duration;
            items_.push_back(item);
        }
        day.ItemCount = static_cast<uint32_t>(items_.size() - day.FirstItem);
        days_.push_back(day);
    }
}

size_t DiaryIndex::AllocatedBytes() const {
    return days_.capacity() * sizeof(IndexedDay) + items_.capacity() * sizeof(IndexedItem) +
           comments_.capacity() * sizeof(std::string_view) + names_.AllocatedBytes() + nameBytes_;
}

} // namespace zorvan
