#pragma once
// Where the program keeps its files.
#include <string>

namespace zorvan {

// The folder of the running executable, ending in "/".
std::string ExecutableDirectory();
// The diary next to the executable.
std::string DefaultDataPath();

} // namespace zorvan
