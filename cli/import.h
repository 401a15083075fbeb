#pragma once
// zorvan-cli's two commands for records: import (the one command that writes
// the diary) and records.
#include <functional>
#include <ostream>
#include <string>

#include "data/import.h"
#include "data/util.h"

namespace zorvan {

struct ImportRequest {
    std::string dataPath;   // the diary
    std::string from;       // "timew" or "csv"
    bool calculate = false; // close the imported days before today
    bool dryRun = false;    // check and summarize, write nothing
    std::string source;     // a file, or "-" for standard input
    // Reads the source into text; ReadImportSource when empty. Tests make
    // the reading fail here.
    std::function<ImportResult(std::string& text)> read;
};

// Returns the exit status: 0 imported, 1 the diary cannot be read, locked or
// written, 3 the source was refused. Nothing is written unless it returns 0.
int RunImport(const ImportRequest& request, std::ostream& out, std::ostream& err);

// Every record of the diary as CSV ("csv") or tab-separated text ("tsv").
int PrintRecords(const TDays& days, const std::string& format, std::ostream& out);

} // namespace zorvan
