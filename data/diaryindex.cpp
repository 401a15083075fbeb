/*
 * Turns a diary, read from file bytes or from tables in memory, into flat lists of days and totals
 * items. Both routes pass each day through StartDay, AddItem for its totals items and FinishDay,
 * in that order, and StartDay sets the flags that tell the later steps whether the day is kept,
 * gathered for the report categories, or both. Names become ids shared by the items and the
 * categories. The gatherer and the closed span see days outside the kept span too, unless their
 * results were handed in beforehand.
 */
#include "data/diaryindex.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/hash.h"
#include "data/textforms.h"

namespace zorvan {

// ---- NameTable ----

int32_t NameTable::Find(std::string_view name) const {
    // Ends at the name or at the first free slot, whose -1 is itself the answer for an unknown
    // name. A free slot is always met because Add keeps the table at most half full.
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
    // The check follows the insertion, so with 16 slots the ninth name (18 > 16) doubles the table
    // to 32. Grow rebuilds from names_, which must already hold the new name.
    if (2 * names_.size() > slots_.size()) Grow();
    return {id, true};
}

int32_t NameTable::AddCopied(std::string_view name) {
    // Looks first, so text is copied for new names alone; Add then stores the view of the copy,
    // not the caller's passing one.
    const int32_t id = Find(name);
    return id >= 0 ? id : Add(Copy(name)).first;
}

std::string_view NameTable::Copy(std::string_view name) {
    constexpr size_t kBlock = size_t(1) << 14;
    // An empty name needs no bytes, and returning here keeps blocks_.back() from being reached
    // before a block exists.
    if (name.empty()) return std::string_view();
    // A name that doesn't fit leaves the rest of the block unused. One longer than 16384 bytes
    // gets a block of exactly its own size.
    if (blockSize_ - blockUsed_ < name.size()) {
        blockSize_ = std::max(kBlock, name.size());
        blocks_.emplace_back(new char[blockSize_]);
        blockUsed_ = 0;
        copiedBytes_ += blockSize_;
    }
    char* at = blocks_.back().get() + blockUsed_;
    std::memcpy(at, name.data(), name.size());
    blockUsed_ += name.size();
    return std::string_view(at, name.size());
}

size_t NameTable::Hash(std::string_view name) {
    return static_cast<size_t>(HashBytes(name));
}

void NameTable::Grow() {
    slots_.assign(2 * slots_.size(), -1);
    // Slot counts stay powers of two (16, 32, 64), which is what lets a bitwise and with the mask
    // stand in for a modulo.
    mask_ = slots_.size() - 1;
    // Ids don't change, only their slots. The names are distinct already, so a free slot is sought
    // without comparing texts.
    for (size_t id = 0; id < names_.size(); ++id) {
        size_t slot = Hash(names_[id]) & mask_;
        while (slots_[slot] >= 0)
            slot = (slot + 1) & mask_;
        slots_[slot] = static_cast<int32_t>(id);
    }
}

// ---- ClosedSpan ----

void ClosedSpan::Add(bool closed, double date) {
    if (!closed) return;
    // Within the span so far: a date a calendar can show, and no new end.
    if (first_ && date >= static_cast<double>(*first_) && date < static_cast<double>(*last_) + 1)
        return;
    // NaN fails both comparisons above and so gets this far, where it must be turned away before
    // the cast. With a span of 45000 to 45010, 45010.75 has already returned above, being below
    // 45011.
    if (!SerialHasDate(date)) return;
    const auto serial = static_cast<int64_t>(std::trunc(date));
    if (!first_ || serial < *first_) first_ = serial;
    if (!last_ || serial > *last_) last_ = serial;
}

// ---- ReportCategoryGatherer ----

void ReportCategoryGatherer::Clear() {
    day_ = 0;
    seen_.clear();
}

bool ReportCategoryGatherer::StartDay(bool closed, double date) {
    // Counted for days that are then refused as well; only the order of the numbers matters.
    ++day_;
    // Only whole-number dates can be found by their date.
    if (!(date >= -2147483648.0 && date <= 2147483647.0 && date == std::floor(date))) return false;
    date_ = static_cast<int32_t>(date);
    return closed;
}

void ReportCategoryGatherer::Item(uint32_t position, const ReportCategory& item) {
    if (static_cast<size_t>(item.NameId) >= seen_.size())
        seen_.resize(static_cast<size_t>(item.NameId) + 1);
    // Example: a name on 45010, then 45000, then 45010 again, as days 1, 2 and 3. Its first
    // occurrence moves to day 2, and its latest figures go from day 1 to day 3.
    NameSeen& name = seen_[static_cast<size_t>(item.NameId)];
    // Days come in table order: of one date, the first day that names it
    // stays its first occurrence.
    if (!name.Counted || date_ < name.FirstDate) {
        name.FirstDate = date_;
        name.FirstDay = day_;
        name.FirstPosition = position;
    }
    // Within a day a later item of the same name wins, as on a later date or
    // a later day of the same date.
    if (!name.Counted || date_ >= name.LatestDate) {
        name.LatestDate = date_;
        name.Latest = item;
    }
    name.Counted = true;
}

std::vector<ReportCategory> ReportCategoryGatherer::Categories() const {
    std::vector<const NameSeen*> counted;
    for (const NameSeen& name : seen_)
        if (name.Counted) counted.push_back(&name);
    // No two names share date, day and position, so the order is fully determined although
    // std::sort isn't stable.
    std::sort(counted.begin(), counted.end(), [](const NameSeen* a, const NameSeen* b) {
        if (a->FirstDate != b->FirstDate) return a->FirstDate < b->FirstDate;
        if (a->FirstDay != b->FirstDay) return a->FirstDay < b->FirstDay;
        return a->FirstPosition < b->FirstPosition;
    });
    std::vector<ReportCategory> categories;
    categories.reserve(counted.size());
    for (const NameSeen* name : counted)
        categories.push_back(name->Latest);
    return categories;
}

// ---- DiaryIndex ----

void DiaryIndex::Clear() {
    days_.clear();
    items_.clear();
    // Every id held elsewhere refers to this table, so the items, the gatherer and the known
    // categories have to be emptied along with it.
    names_ = NameTable();
    compounds_.Clear();
    closed_ = ClosedSpan();
    dayNumber_ = 0;
    undated_.clear();
    undatedCount_ = 0;
    gatherer_.Clear();
    categoriesKnown_ = false;
    knownCategories_.clear();
}

void DiaryIndex::GatherReportCategories(bool gather) {
    gatherCategories_ = gather;
}

void DiaryIndex::KeepOnly(int64_t first, int64_t last) {
    keepAll_ = false;
    keepFirst_ = static_cast<double>(first);
    // The end is exclusive, so a date with a time of day on the last serial still counts: for last
    // 45006, 45006.9 is below 45007. KeepNoDays passes 1 and 0, giving the empty span from 1 to
    // before 1.
    keepEnd_ = static_cast<double>(last) + 1;
}

LoadResult DiaryIndex::ReadFile(const std::string& path) {
    // This also drops what the Know methods gave, so their facts last only when a reading feeds
    // the handler steps itself.
    Clear();
    return ScanDiaryFile(path, *this);
}

void DiaryIndex::KnowClosedSpan(const ClosedSpan& closed) {
    // From here on StartDay leaves the span, the undated days and the gatherer alone.
    categoriesKnown_ = true;
    closed_ = closed;
}

void DiaryIndex::KnowUndatedDays(const std::vector<UndatedDay>& named, uint64_t count) {
    undated_.assign(named.begin(), named.begin() + std::min(named.size(), kMaxUndatedNamed));
    undatedCount_ = count;
}

void DiaryIndex::KnowCategory(std::string_view name, int32_t weight, int32_t duration) {
    // Interned in the same table as the items, so days read later get the same id for this name.
    const int32_t id = names_.AddCopied(name);
    knownCategories_.push_back({id, weight, duration, {}});
}

LoadResult DiaryIndex::ReadBytes(const char* data, size_t size, size_t chunk) {
    Clear();
    return ScanDiaryBytes(data, size, *this, chunk);
}

void DiaryIndex::Begin(size_t size) {
    // Room for as many days and items as the bytes could hold at most (a day
    // takes at least 30 bytes, an item 10), reserved and so never moved; only
    // what is filled is ever touched.
    days_.reserve(size / 30 + 1);
    items_.reserve(size / 10 + 1);
}

void DiaryIndex::StartDay(bool closed, double date) {
    // Days read when the categories are known count for nothing but
    // themselves.
    dayCounts_ = false;
    if (!categoriesKnown_) {
        ++dayNumber_;
        if (!SerialHasDate(date)) {
            if (undated_.size() < kMaxUndatedNamed) undated_.push_back({dayNumber_, date});
            ++undatedCount_;
        }
        closed_.Add(closed, date);
        dayCounts_ = gatherCategories_ && gatherer_.StartDay(closed, date);
    }
    dayItems_ = 0;
    // A NaN date fails both comparisons: it is kept when everything is, and never under a span.
    dayKept_ = keepAll_ || (date >= keepFirst_ && date < keepEnd_);
    if (!dayKept_) return;
    IndexedDay day;
    day.Closed = closed;
    day.Date = date;
    // A day's items are appended in one run before the next day starts, so this start and
    // ItemCount are enough to find them.
    day.FirstItem = items_.size();
    days_.push_back(day);
}

void DiaryIndex::AddItem(int32_t nameId, int32_t weight, int32_t duration,
                         std::string_view comment) {
    // Counted even for a day that isn't kept, since the gatherer orders names of one day by it.
    const uint32_t position = dayItems_++;
    if (dayCounts_) gatherer_.Item(position, {nameId, weight, duration, comment});
    if (!dayKept_) return;
    items_.push_back({nameId, weight, duration});
    ++days_.back().ItemCount;
}

void DiaryIndex::FinishDay(int32_t minutes, float value) {
    // Without this check the totals of a day left out would overwrite those of the last kept day.
    if (!dayKept_) return;
    days_.back().Duration = minutes;
    days_.back().Value = value;
}

void DiaryIndex::DayDate(bool closed, double date) {
    StartDay(closed, date);
}

void DiaryIndex::TotalsItem(const CategoryFields& fields) {
    // Leaving before the name is interned keeps names found only on unused days out of the table.
    if (!dayKept_ && !dayCounts_) return;
    AddItem(names_.AddCopied(fields.Name), fields.Weight, fields.Duration, std::string_view());
}

void DiaryIndex::EndDay(int32_t minutes, float value) {
    FinishDay(minutes, value);
}

std::vector<ReportCategory> DiaryIndex::ReportCategories() const {
    if (categoriesKnown_) return knownCategories_;
    return gatherer_.Categories();
}

void DiaryIndex::BeginCompound(const CategoryFields& fields) {
    auto* compound = compounds_.At<TCombined>(compounds_.Add());
    compound->Name = fields.Name;
    compound->Comment = fields.Comment;
    compound->Weight = fields.Weight;
    compound->Duration = fields.Duration;
}

void DiaryIndex::Member(std::string_view name) {
    // Goes to the compound begun last, so BeginCompound must have been called before.
    compounds_.At<TCombined>(compounds_.Count() - 1)->Members.emplace_back(name);
}

void DiaryIndex::Index(const TDays& days) {
    Clear();
    // Counting the items first gives an exact reservation; under a kept span it would reserve for
    // days that are then dropped.
    if (keepAll_) {
        days_.reserve(static_cast<size_t>(days.Count()));
        size_t itemCount = 0;
        for (const auto& entry : days.Items)
            itemCount += static_cast<const TTimeArray&>(*entry).Totals->Items.size();
        items_.reserve(itemCount);
    }
    for (const auto& entry : days.Items) {
        const auto& day = static_cast<const TTimeArray&>(*entry);
        StartDay(day.Closed, day.Date);
        if (!dayKept_ && !dayCounts_) continue;
        for (const auto& totalsItem : day.Totals->Items) {
            const auto& item = static_cast<const TCategoryData&>(*totalsItem);
            // Add, not AddCopied: the names stay views into the day table's own texts.
            AddItem(names_.Add(item.Name).first, item.Weight, item.Duration, item.Comment);
        }
        FinishDay(day.Totals->Duration, day.Totals->Value);
    }
}

size_t ReportCategoryGatherer::AllocatedBytes() const {
    return seen_.capacity() * sizeof(NameSeen);
}

size_t DiaryIndex::AllocatedBytes() const {
    return gatherer_.AllocatedBytes() + days_.capacity() * sizeof(IndexedDay) +
           items_.capacity() * sizeof(IndexedItem) + names_.AllocatedBytes();
}

} // namespace zorvan
