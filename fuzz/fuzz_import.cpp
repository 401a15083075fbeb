// Any text as a Timewarrior export and as a record CSV file: the readers
// never crash, what they accept are records the diary can hold, and a CSV
// file's records come back unchanged through the diary and `records`.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/encoding.h"
#include "import/apply.h"
#include "import/csv.h"
#include "import/timewarrior.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckRecords(const zorvan::ImportBatch& batch) {
    for (const zorvan::ImportRecord& r : batch.records) {
        Check(r.start >= 0 && r.start < 1440 && r.stop >= 0 && r.stop < 1440);
        Check(r.category.find('\0') == std::string::npos);
        Check(r.comment.find('\0') == std::string::npos);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A zone with a half-hour offset whose clocks change by half an hour.
    ::setenv("TZ", "Australia/Lord_Howe", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    zorvan::ImportBatch timew;
    if (zorvan::ReadTimewarriorExport(text, timew).ok) CheckRecords(timew);

    zorvan::ImportBatch csv;
    if (!zorvan::ReadRecordsCsv(text, csv).ok) return 0;
    CheckRecords(csv);
    zorvan::Diary diary;
    zorvan::ImportSummary summary;
    Check(zorvan::ApplyImport(csv, diary, {}, summary).ok);
    Check(summary.records == csv.records.size());
    const std::string written = zorvan::WriteRecords(diary.days, ',');
    zorvan::ImportBatch again;
    Check(zorvan::ReadRecordsCsv(written, again).ok);
    Check(again.records.size() == csv.records.size());
    // The texts come back as they were when they were UTF-8 (others are
    // decoded on the way out, as the windows show them).
    zorvan::Diary copy;
    Check(zorvan::ApplyImport(again, copy, {}, summary).ok);
    for (int d = 0; d < diary.days.Count(); ++d) {
        const auto* a = diary.days.At<zorvan::TTimeArray>(d);
        const auto* b = copy.days.At<zorvan::TTimeArray>(d);
        Check(a->Date == b->Date && a->Count() == b->Count());
        for (int i = 0; i < a->Count(); ++i) {
            const auto* x = a->At<zorvan::TRecord>(i);
            const auto* y = b->At<zorvan::TRecord>(i);
            Check(x->Start == y->Start && x->Stop == y->Stop);
            if (zorvan::IsValidUtf8(x->Name)) Check(x->Name == y->Name);
            if (zorvan::IsValidUtf8(x->Comment)) Check(x->Comment == y->Comment);
        }
    }
    return 0;
}
