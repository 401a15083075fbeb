#pragma once
// zorvan-cli's usage and help, drawn from the table of commands.
#include <ostream>
#include <string>
#include <vector>

namespace zorvan {

// The synopsis of every command and what the placeholders stand for.
std::string Usage();
// The help of --help: every command, or the one named (an unknown name
// gets every command).
std::string Help(const std::string& command);
// Tells a usage error in one line: the problem, the name meant when one of
// names is near what was typed, and where the help is. Returns the usage
// status, 2. The usage itself is for --help: printed after every mistyped
// word, it would push the one line that matters off the screen.
int UsageError(std::ostream& err, const std::string& problem, const std::string& meant = "");
// The one of names nearest to typed, for "did you mean": the only name that
// starts with it, else the nearest by a few typing slips (a letter wrong,
// missing, added, or two swapped); empty when none is near enough.
std::string NearestName(const std::string& typed, const std::vector<std::string>& names);

} // namespace zorvan
