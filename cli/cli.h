#pragma once
// zorvan-cli: a read-only companion for scripts and checks. It never writes
// the data file.
#include <ostream>
#include <string>
#include <vector>

namespace zorvan {

// Runs one command line (without the program name); returns the exit status:
// 0 success, 1 the data file cannot be read, 2 a usage error or a bad date.
// With freeTables false the loaded tables are left for the ending process to
// drop, which spares zorvan-cli the walk over every object of a long diary.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool freeTables = true);

} // namespace zorvan
