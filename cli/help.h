#pragma once
// zorvan-cli's usage and help, drawn from the table of commands.
#include <ostream>
#include <string>

namespace zorvan {

// The synopsis of every command and what the placeholders stand for.
std::string Usage();
// The help of --help: every command, or the one named (an unknown name
// gets every command).
std::string Help(const std::string& command);
// Tells a usage error: the problem, then the usage. Returns the usage
// status, 2.
int UsageError(std::ostream& err, const std::string& problem);

} // namespace zorvan
