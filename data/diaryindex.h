#pragma once
// The diary as the reports read it: the days (date, closed flag, totals) in
// one flat list, their totals items in another, each name interned once.
// Nothing is built per record or per totals item: a reading of the file
// passes over the records, and an index of the tables in memory views their
// texts.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/datafile.h"
#include "data/diaryscan.h"
#include "data/util.h"

namespace zorvan {

// Numbers for names: ids 0, 1, 2, ... in the order the names were first
// added. It is looked up once per totals item, hundreds of thousands of times
// for a long diary, so it is a flat table kept at most half full, which
// answers with about one comparison. A name added by Add is viewed, and its
// text must outlive the table; one added by AddCopied is copied into the
// table's own blocks, for views that last only a moment.
class NameTable {
  public:
    NameTable() : slots_(16, -1), mask_(15) {}

    size_t Size() const { return names_.size(); }
    std::string_view Name(int32_t id) const { return names_[static_cast<size_t>(id)]; }

    // The name's id, -1 when it was never added.
    int32_t Find(std::string_view name) const;
    // The name's id, and whether the name was new.
    std::pair<int32_t, bool> Add(std::string_view name);
    // The name's id; a new name's text is copied first.
    int32_t AddCopied(std::string_view name);
    // Bytes held, for the bound on what a reading may allocate.
    size_t AllocatedBytes() const {
        return names_.capacity() * sizeof(std::string_view) + slots_.capacity() * sizeof(int32_t) +
               copiedBytes_;
    }

  private:
    static size_t Hash(std::string_view name);
    void Grow();
    std::string_view Copy(std::string_view name);

    // The copied texts, in blocks that never move.
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t blockUsed_ = 0;
    size_t blockSize_ = 0;
    size_t copiedBytes_ = 0;

    std::vector<std::string_view> names_; // by id
    std::vector<int32_t> slots_;          // ids by hash, -1 where free
    size_t mask_;
};

// An item of a day's totals.
struct IndexedItem {
    int32_t NameId = 0; // in the index's name table
    int32_t Weight = 0;
    int32_t Duration = 0;
};

struct IndexedDay {
    double Date = 0.0;
    bool Closed = false;
    int32_t Duration = 0; // the totals' minutes
    float Value = 0.0f;   // the totals' value
    uint32_t ItemCount = 0;
    size_t FirstItem = 0; // in Items()
};

// A day whose date no calendar can show (NaN, an infinity, a huge number,
// only ever in a damaged or crafted file): the reports leave it out, and
// whoever shows them says so.
struct UndatedDay {
    uint64_t Number = 0; // its place in the day table, from 1
    double Date = 0.0;
};

// The undated days a reading names; beyond them they are only counted.
constexpr size_t kMaxUndatedNamed = 20;

// The first and last serial of the closed days whose dates a calendar can
// show: the span of the reports' week list.
class ClosedSpan {
  public:
    ClosedSpan() = default;
    ClosedSpan(std::optional<int64_t> first, std::optional<int64_t> last)
        : first_(first), last_(last) {}
    void Add(bool closed, double date);
    std::optional<int64_t> First() const { return first_; }
    std::optional<int64_t> Last() const { return last_; }

  private:
    std::optional<int64_t> first_, last_;
};

// A category as the reports list it: where it first occurs among the closed
// days, going by date (of one date every closed day, in table order), with
// its figures on the latest date.
struct ReportCategory {
    int32_t NameId = 0;
    int32_t Weight = 0;
    int32_t Duration = 0;
    std::string_view Comment;
};

// Gathers the report categories as the days go by: every closed day whose
// date is a whole serial counts, and each name is listed where it first
// occurs, going by date and, of one date, by table order, with its figures
// on its latest date (of that date, the last day in table order).
class ReportCategoryGatherer {
  public:
    void Clear();
    // A day begins; whether its items count.
    bool StartDay(bool closed, double date);
    // An item of a day that counts, the position-th of its day.
    void Item(uint32_t position, const ReportCategory& item);
    // In the order the reports list them.
    std::vector<ReportCategory> Categories() const;
    size_t AllocatedBytes() const;

  private:
    int32_t date_ = 0; // of the day that counts
    // Days started so far: the table order of the day that counts.
    uint64_t day_ = 0;
    // Per name id: where the name first occurs and its latest occurrence.
    struct NameSeen {
        bool Counted = false;
        int32_t FirstDate = 0;
        uint64_t FirstDay = 0;
        uint32_t FirstPosition = 0;
        int32_t LatestDate = 0;
        ReportCategory Latest;
    };
    std::vector<NameSeen> seen_;
};

// What the reports read of a diary: the days with their totals, the totals'
// names interned, the span of the closed days, the categories the reports
// list, and the compound table. It is a handler of the one-pass reading, so
// that a reading by parts (the summary's) can feed it as well.
class DiaryIndex : public DiaryHandler {
  public:
    // Keeps only the days whose dates lie from first to last (serials), for
    // a report over those weeks; the closed span and the report categories
    // still go by every day. Set before reading.
    void KeepOnly(int64_t first, int64_t last);
    // Keeps no days at all: for the week list and the report categories,
    // which go by every day all the same. Set before reading.
    void KeepNoDays() { KeepOnly(1, 0); }
    bool KeepsEveryDay() const { return keepAll_; }
    // The kept span: from the first serial to before the end.
    double KeptFirst() const { return keepFirst_; }
    double KeptEnd() const { return keepEnd_; }
    // Whether the report categories are gathered (they are unless told
    // otherwise). Set before reading.
    void GatherReportCategories(bool gather);
    bool GathersReportCategories() const { return gatherCategories_; }

    // Forgets everything read; what to keep and gather stays as set.
    void Clear();
    // Reads the file at path (see ScanDiaryFile).
    LoadResult ReadFile(const std::string& path);
    // Reads bytes in the stream form (see ScanDiaryBytes).
    LoadResult ReadBytes(const char* data, size_t size, size_t chunk = 0);
    // Indexes a day table in memory; its texts must outlive the index and
    // the days must not change meanwhile.
    void Index(const TDays& days);

    // For a reading that knows the closed span and the report categories
    // already (a summary of the file gave them): after Clear, the span, then
    // each category in the order the reports list them. The days read
    // afterwards are only kept.
    void KnowClosedSpan(const ClosedSpan& closed);
    void KnowCategory(std::string_view name, int32_t weight, int32_t duration);
    // The undated days as a summary of the file lists them (the first
    // kMaxUndatedNamed of count), after KnowClosedSpan.
    void KnowUndatedDays(const std::vector<UndatedDay>& named, uint64_t count);
    // Whether the closed span and the report categories were given so.
    bool CategoriesKnown() const { return categoriesKnown_; }

    // The days of the whole day table whose dates no calendar can show,
    // kept or not: the first kMaxUndatedNamed, and how many there are.
    const std::vector<UndatedDay>& UndatedDays() const { return undated_; }
    uint64_t UndatedCount() const { return undatedCount_; }

    const std::vector<IndexedDay>& Days() const { return days_; }
    const std::vector<IndexedItem>& Items() const { return items_; }
    const IndexedItem* ItemsOf(const IndexedDay& day) const {
        return items_.data() + day.FirstItem;
    }
    const NameTable& Names() const { return names_; }
    // The compounds as the file holds them (none for an index of tables).
    const TArray& Compounds() const { return compounds_; }
    const ClosedSpan& Closed() const { return closed_; }
    // In the order the reports list them.
    std::vector<ReportCategory> ReportCategories() const;

    // Bytes the days, the items and the names take.
    size_t AllocatedBytes() const;

  private:
    // The steps of indexing a day, whether from the file or from memory.
    void StartDay(bool closed, double date);
    void AddItem(int32_t nameId, int32_t weight, int32_t duration, std::string_view comment);
    void FinishDay(int32_t minutes, float value);

    void Begin(size_t size) override;
    void DayDate(bool closed, double date) override;
    void TotalsItem(const CategoryFields& item) override;
    void EndDay(int32_t minutes, float value) override;
    void BeginCompound(const CategoryFields& compound) override;
    void Member(std::string_view name) override;

    std::vector<IndexedDay> days_;
    std::vector<IndexedItem> items_;
    // The scan's views of names last only as long as one item: a reading
    // copies each name once.
    NameTable names_;
    TArray compounds_{&TCombined::Class};

    bool keepAll_ = true;
    bool gatherCategories_ = true;
    double keepFirst_ = 0;
    double keepEnd_ = 0; // the first serial past the kept span
    bool dayKept_ = false;
    // The day being read counts for the report categories.
    bool dayCounts_ = false;
    uint32_t dayItems_ = 0;

    ClosedSpan closed_;
    // Days started so far, and those of them that have no calendar date.
    uint64_t dayNumber_ = 0;
    std::vector<UndatedDay> undated_;
    uint64_t undatedCount_ = 0;
    // The closed span and the categories as given by KnowClosedSpan and
    // KnowCategory.
    bool categoriesKnown_ = false;
    std::vector<ReportCategory> knownCategories_;
    ReportCategoryGatherer gatherer_;
};

} // namespace zorvan
