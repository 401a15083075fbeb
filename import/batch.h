#pragma once
// Bringing a history kept elsewhere into the diary: Timewarrior's export and
// a spreadsheet's CSV are read into plain records, which are then added to the
// tables as new open days. The records of a diary are written out in the same
// CSV form, so that one diary's records can be carried into another.
//
// Each step has a file of its own: source (a file or standard input read
// whole, within a bound), timewarrior and csv (the two readers; csv also
// writes records out), clock (moments in UTC turned into records on local
// dates) and apply (the records added to a diary). This file holds what the
// readers hand on, and the bound on the memory their records take.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zorvan {

// One record to be added, already on its local date.
struct ImportRecord {
    double date = 0;   // day serial
    int32_t start = 0; // minutes after midnight, 0 to 1439
    int32_t stop = 0;  // the same; before start when the record runs over midnight
    std::string category;
    std::string comment;
};

struct ImportBatch {
    std::vector<ImportRecord> records; // in the order read
    // The intervals still running, left out: each by the id timew shows,
    // with the local date and time it started ("@1, started 2026-01-02 08:00").
    std::vector<std::string> skipped;
};

// What a refused source is told: the place ("interval 12", "line 7") and why.
struct ImportResult {
    bool ok = true;
    std::string message;
    // Refused because closing the days would weigh new categories.
    bool unweighedCategories = false;
    // Refused because a date lies outside the DateRange the reader was given.
    bool unlikelyDate = false;
};

// The dates a source's records may fall on. A date far from today is most
// likely a year typed wrong ("0026-12-15"): taken, it would put a record
// where no week of the reports ever shows it.
struct DateRange {
    bool any = true;  // every date is taken
    double first = 0; // else the day serials from first to last
    double last = 0;
    // Why a date is refused: empty when it lies in the range.
    std::string Refusal(double serial) const;
};

// From 1900-01-01 to the date a year after today (the 28th of February for
// the 29th): far enough back for any diary kept on paper, and forward for
// days planned ahead.
DateRange LikelyDates(double today);

// How a reader reads its source.
struct ReadOptions {
    DateRange dates;
    // Category names (a Timewarrior tag, or its tags joined as the category
    // would read, or a CSV category) that the user sends to another category:
    // the name as the source has it, and the category it goes to.
    std::map<std::string, std::string> map;
};

// The records read from a source may take at most this many bytes of memory
// per byte of the source, plus kRecordSlackBytes: a record costs about 80
// bytes and its texts, and the shortest CSV row that makes one is 25 bytes.
// An interval that runs over many days repeats its tags and annotation in
// the record of every day, which the slack allows for in a small source.
constexpr size_t kRecordBytesPerSourceByte = 4;
constexpr size_t kRecordSlackBytes = size_t{64} << 20;

// The parts of the import share these helpers; they are no interface of it.
namespace import_detail {

// A size for messages: whole MiB from 1 MiB on, else bytes.
std::string SizeText(uint64_t bytes);

// Appends records to a batch while they stay within the memory an import
// may take for its source. Both readers add their records through it.
class Records {
  public:
    Records(ImportBatch& batch, size_t sourceBytes)
        : batch_(batch), budget_(kRecordBytesPerSourceByte * sourceBytes + kRecordSlackBytes) {}

    bool Add(double date, int32_t start, int32_t stop, const std::string& category,
             const std::string& comment) {
        used_ += sizeof(ImportRecord) + category.size() + comment.size();
        if (used_ > budget_) return false;
        batch_.records.push_back({date, start, stop, category, comment});
        return true;
    }
    // Why Add refused, for the place that caused it.
    std::string Refusal() const;

  private:
    ImportBatch& batch_;
    size_t budget_;
    size_t used_ = 0;
};

} // namespace import_detail
} // namespace zorvan
