#pragma once
// zorvan-cli: a read-only companion for scripts and checks. It never writes
// the data file.
#include <ostream>
#include <string>
#include <vector>

namespace zorvan {

// Runs one command line (without the program name); returns the exit status:
// 0 success, 1 the data file cannot be read, 2 a usage error or a bad date.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace zorvan
