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
    // The intervals still running, left out: where each is ("interval 3,
    // started 20260102T080000Z").
    std::vector<std::string> skipped;
};

// What a refused source is told: the place ("interval 12", "line 7") and why.
struct ImportResult {
    bool ok = true;
    std::string message;
    // Refused because closing the days would weigh new categories.
    bool unweighedCategories = false;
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
