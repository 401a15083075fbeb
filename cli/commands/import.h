#pragma once
// zorvan-cli import: the records of another tool's export, or of a CSV file
// in the form records prints, added to the diary as new days.
#include <ctime>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "import/batch.h"

namespace zorvan {

struct ImportRequest {
    std::string dataPath;   // the diary
    std::string from;       // "timew" or "csv"
    bool calculate = false; // close the imported days before today
    bool dryRun = false;    // check and summarize, write nothing
    // The diary's folder is made by a write (the program's own diary): a
    // dry run does not refuse it for being missing.
    bool folderMadeOnWrite = false;
    bool anyDate = false; // take dates that look like a year typed wrong
    // All or nothing: a day the diary keeps otherwise refuses the import
    // instead of being skipped.
    bool strict = false;
    // --map TAG=CATEGORY, in the order given: a tag or a CSV category sent
    // to a category the diary has.
    std::vector<std::pair<std::string, std::string>> map;
    std::string source; // a file, or "-" for standard input
    // Reads the source into text; ReadImportSource when empty. Tests make
    // the reading fail here.
    std::function<ImportResult(std::string& text)> read;
    // The clock, which tells today.
    std::function<std::time_t()> now = [] { return std::time(nullptr); };
    // How long the write waits for another writer.
    int waitMs = 10000;
};

// Returns the exit status: 0 imported (or every day of the source was in the
// diary already, or skipped because the diary keeps it otherwise), 1 the
// diary cannot be read, locked or written, 2 TZ names no time zone or a --map
// category is not in the diary, 3 the source was refused (or --calculate
// would weigh new categories, or --strict found a day the diary keeps
// otherwise). Nothing is written
// unless it returns 0.
int RunImport(const ImportRequest& request, std::ostream& out, std::ostream& err);

} // namespace zorvan
