// Any bytes as a data file: the reports' one-pass reading never crashes, hangs
// or leaks, holds no more than a small multiple of the bytes, and sees exactly
// what loading the same bytes gives, however the bytes are cut into chunks.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/datafile.h"
#include "data/diaryindex.h"
#include "data/diaryscan.h"

namespace {

// It aborts rather than using assert, so the checks also hold in a build with NDEBUG; libFuzzer
// takes the abort as a crash and keeps the input that led to it.
void Check(bool condition) {
    if (!condition) std::abort();
}

// Compares the stored bytes, not the values. Any bytes may load as a number, so a NaN has to equal
// itself here, which == would deny, and 0.0 has to differ from -0.0.
template <class T> bool SameBits(T a, T b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Everything the scan hands out, in order, as one text per event.
class Recorder : public zorvan::DiaryHandler {
  public:
    std::vector<std::string> events;

    // EventsOf writes an event for each record of the tables, so the scan must be asked for
    // records too, or the two lists could not match.
    bool WantsRecords() const override { return true; }
    void Category(const zorvan::CategoryFields& c) override { events.push_back("c" + Fields(c)); }
    void BeginDay(std::string_view comment) override {
        events.push_back("d" + std::string(comment));
    }
    void Record(const zorvan::RecordFields& r) override {
        events.push_back("r" + std::string(r.Category) + '|' + std::string(r.Comment) + '|' +
                         std::to_string(r.Start) + '|' + std::to_string(r.Stop) + '|' +
                         std::to_string(r.Duration) + '|' + std::to_string(r.Weight));
    }
    void DayDate(bool closed, double date) override {
        // The date goes in as its raw bytes: std::to_string would round it to six decimals, and
        // dates that differ only in lower bits would pass as equal.
        std::string bits(sizeof date, '\0');
        std::memcpy(&bits[0], &date, sizeof date);
        events.push_back(std::string(closed ? "D1" : "D0") + bits);
    }
    void TotalsItem(const zorvan::CategoryFields& item) override {
        // Duration is added here and in BeginCompound, not in Fields, because a plain category's
        // event carries none.
        events.push_back("t" + Fields(item) + '|' + std::to_string(item.Duration));
    }
    void EndDay(int32_t minutes, float value) override {
        std::string bits(sizeof value, '\0');
        std::memcpy(&bits[0], &value, sizeof value);
        events.push_back("e" + std::to_string(minutes) + bits);
    }
    void BeginCompound(const zorvan::CategoryFields& c) override {
        events.push_back("k" + Fields(c) + '|' + std::to_string(c.Duration));
    }
    void Member(std::string_view name) override { events.push_back("m" + std::string(name)); }

  private:
    static std::string Fields(const zorvan::CategoryFields& c) {
        return std::string(c.Name) + '|' + std::string(c.Comment) + '|' + std::to_string(c.Weight);
    }
};

// The same events, from the loaded tables.
std::vector<std::string> EventsOf(zorvan::Diary& diary) {
    // The tables are replayed through the same Recorder that listens to the scan, so both sides
    // get their text from the same code, and a difference can only come from the fields or their
    // order.
    Recorder expected;
    for (int32_t i = 0; i < diary.categories.Count(); ++i) {
        const auto* c = diary.categories.At<zorvan::TCategory>(i);
        // The 0 stands in the place of Duration, which Recorder::Category leaves out of its event.
        expected.Category({c->Name, c->Comment, c->Weight, 0});
    }
    for (int32_t i = 0; i < diary.days.Count(); ++i) {
        const auto* day = diary.days.At<zorvan::TTimeArray>(i);
        expected.BeginDay(day->Name);
        for (int32_t r = 0; r < day->Count(); ++r) {
            const auto* rec = day->At<zorvan::TRecord>(r);
            expected.Record(
                {rec->Name, rec->Comment, rec->Start, rec->Stop, rec->Duration, rec->Weight});
        }
        // The order of calls is part of what is compared: a day's comment and records come before
        // its date and closed flag, then its totals, then EndDay.
        expected.DayDate(day->Closed, day->Date);
        for (int32_t t = 0; t < day->Totals->Count(); ++t) {
            const auto* item = day->Totals->At<zorvan::TCategoryData>(t);
            expected.TotalsItem({item->Name, item->Comment, item->Weight, item->Duration});
        }
        expected.EndDay(day->Totals->Duration, day->Totals->Value);
    }
    for (int32_t i = 0; i < diary.compounds.Count(); ++i) {
        const auto* c = diary.compounds.At<zorvan::TCombined>(i);
        expected.BeginCompound({c->Name, c->Comment, c->Weight, c->Duration});
        for (const std::string& m : c->Members)
            expected.Member(m);
    }
    return expected.events;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    zorvan::Diary full;
    // A load that stops early is not skipped: the tables then hold what was read up to there, and
    // the scan and the index must give just as much.
    const zorvan::LoadResult loaded = zorvan::LoadTablesFromBytes(bytes, size, full);

    // The scan hands out what loading reads, whether the bytes come whole or
    // a few at a time.
    const std::vector<std::string> expected = EventsOf(full);
    // The second size runs from 1 to 7 and depends on the input alone, so a failing input fails
    // again in the same way: 10 bytes give 1 + 10 % 7 = 4.
    for (size_t chunk : {size_t(0), size_t(1) + size % 7}) {
        Recorder recorder;
        const zorvan::LoadResult r = zorvan::ScanDiaryBytes(bytes, size, recorder, chunk);
        Check(r.Status == loaded.Status && r.BytesRead == loaded.BytesRead && r.FileSize == size &&
              r.Message == loaded.Message);
        Check(recorder.events == expected);
    }

    // The index holds the days, their totals and the compounds as loaded.
    zorvan::DiaryIndex index;
    const zorvan::LoadResult r = index.ReadBytes(bytes, size, 3);
    Check(r.Status == loaded.Status && r.BytesRead == loaded.BytesRead);
    // The counts must agree before the loop, which uses one index for both the index's days and
    // the loaded table.
    Check(index.Days().size() == static_cast<size_t>(full.days.Count()));
    for (size_t i = 0; i < index.Days().size(); ++i) {
        const zorvan::IndexedDay& day = index.Days()[i];
        const auto* source = full.days.At<zorvan::TTimeArray>(static_cast<int32_t>(i));
        Check(day.Closed == source->Closed && SameBits(day.Date, source->Date));
        Check(day.Duration == source->Totals->Duration &&
              SameBits(day.Value, source->Totals->Value));
        // Checked before the items are read, so that k stays within the loaded totals as well.
        Check(day.ItemCount == static_cast<uint32_t>(source->Totals->Count()));
        for (uint32_t k = 0; k < day.ItemCount; ++k) {
            const zorvan::IndexedItem& item = index.ItemsOf(day)[k];
            const auto* expectedItem =
                source->Totals->At<zorvan::TCategoryData>(static_cast<int32_t>(k));
            // An item of the index carries a name id instead of the text, so the name is looked up
            // before it is compared.
            Check(index.Names().Name(item.NameId) == expectedItem->Name);
            Check(item.Weight == expectedItem->Weight && item.Duration == expectedItem->Duration);
        }
    }
    Check(index.Compounds().Count() == full.compounds.Count());
    for (int32_t i = 0; i < full.compounds.Count(); ++i) {
        const auto* a = index.Compounds().At<zorvan::TCombined>(i);
        const auto* b = full.compounds.At<zorvan::TCombined>(i);
        Check(a->Name == b->Name && a->Comment == b->Comment && a->Weight == b->Weight &&
              a->Duration == b->Duration && a->Members == b->Members);
    }
    // However the counts claim, the reading holds a small multiple of the bytes.
    Check(index.AllocatedBytes() <= 8 * size + (size_t(1) << 16));
    return 0;
}
