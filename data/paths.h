#pragma once
// Where the program keeps its files.
#include <string>

namespace zorvan {

// The folder of the running executable, ending in "/".
std::string ExecutableDirectory();

// The folder of the installed program's shared files (the help file), when
// the executable runs from an installed layout (<prefix>/bin next to
// <prefix>/share/zorvan); empty otherwise.
std::string InstalledDataDirectory();

// The user's data folder for the program: $XDG_DATA_HOME/zorvan/, or
// ~/.local/share/zorvan/ when that variable is not set. Not created here.
std::string UserDataDirectory();

// The folder of the diary, ending in "/". A copy that runs from its build or
// from an unpacked folder it may write to keeps the diary beside itself, as
// the program always has; an installed program keeps it in the user's data
// folder, which is created when it is missing.
std::string DataDirectory();

// The diary: base.dat in DataDirectory().
std::string DefaultDataPath();

// The help file: next to the executable, else in the installed data folder.
std::string HelpFilePath();

} // namespace zorvan
