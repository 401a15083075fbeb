#pragma once
// zorvan-cli's commands that change the diary, import and calculate, and
// records, which writes the records back out.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "data/store.h"
#include "data/util.h"
#include "import/batch.h"

namespace zorvan {

struct ImportRequest {
    std::string dataPath;   // the diary
    std::string from;       // "timew" or "csv"
    bool calculate = false; // close the imported days before today
    bool dryRun = false;    // check and summarize, write nothing
    bool anyDate = false;   // take dates that look like a year typed wrong
    // --map TAG=CATEGORY, in the order given: a tag or a CSV category sent
    // to a category the diary has.
    std::vector<std::pair<std::string, std::string>> map;
    std::string source; // a file, or "-" for standard input
    // Reads the source into text; ReadImportSource when empty. Tests make
    // the reading fail here.
    std::function<ImportResult(std::string& text)> read;
};

// Returns the exit status: 0 imported (or every day of the source was in the
// diary already), 1 the diary cannot be read, locked or written, 2 TZ names
// no time zone or a --map category is not in the diary, 3 the source was
// refused (or --calculate would weigh new categories). Nothing is written
// unless it returns 0.
int RunImport(const ImportRequest& request, std::ostream& out, std::ostream& err);

struct CalculateRequest {
    std::string dataPath; // the diary
    double before = 0;    // day serial: the open days dated before it are closed
    bool dryRun = false;  // list the days, write nothing
};

// Closes every open day dated before request.before as Calculate! closes one.
// Returns the exit status: 0 done, 1 the diary cannot be read, locked or
// written; nothing is written unless it returns 0.
int RunCalculate(const CalculateRequest& request, std::ostream& out, std::ostream& err);

// Every record of the diary as CSV ("csv") or tab-separated text ("tsv").
int PrintRecords(const TDays& days, const std::string& format, std::ostream& out);

// The last line of a command that may change the diary: "dry run: nothing
// was written to PATH", "unchanged: PATH" (nothing to write) or "saved: PATH".
void PrintWhatWasWritten(std::ostream& out, const std::string& path, bool dryRun, bool changed);

// The diary of a command that changes it, opened as the program opens it:
// read whole through the store (a damaged file copied aside), and saved
// through the store, which locks the diary for the write and merges what
// others wrote meanwhile; or, for a dry run, only read, without any copy. `doing` names the
// command's work in messages ("import into"), `nothing` what is not done on a failure ("nothing was
// imported").
class DiaryForChange {
  public:
    DiaryForChange(std::string path, std::string doing, std::string nothing)
        : path_(std::move(path)), doing_(std::move(doing)), nothing_(std::move(nothing)) {}

    // Returns 0, or exit status 1 with the reason on err.
    int Open(bool dryRun, std::ostream& err);
    // Returns 0, or exit status 1 with the reason on err; warnings on err too.
    int Save(std::ostream& err);

    Diary& Tables() { return diary_; }
    // Whether Open found a diary (and not an empty one in its place).
    bool Found() const { return found_; }

  private:
    std::string path_, doing_, nothing_;
    Diary diary_;
    std::unique_ptr<DiaryStore> store_;
    bool found_ = false;
};

} // namespace zorvan
