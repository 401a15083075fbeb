#pragma once
// zorvan-cli: a companion for scripts and checks. Only import writes the
// data file, through the same lock and saving path as the program.
#include <ostream>
#include <string>
#include <vector>

namespace zorvan {

// Runs one command line (without the program name); returns the exit status:
// 0 success, 1 the data file cannot be read or written (or is locked), 2 a
// usage error or a bad date, 3 an import source refused (nothing written).
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace zorvan
