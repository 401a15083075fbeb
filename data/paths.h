#pragma once
// Where the program keeps its files.
#include <string>

namespace zorvan {

// A file's path taken apart: "/home/u/base.dat" is the folder "/home/u",
// the name "base.dat", its stem "base" and its extension ".dat".
struct PathParts {
    std::string Dir;  // without the trailing slash; "." for a bare name, "/" for the root
    std::string File; // the name with its extension
    std::string Stem; // the name without its extension
    std::string Ext;  // ".dat", or empty
};
PathParts SplitPath(const std::string& path);
// dir + "/" + name, without doubling the root's slash.
std::string JoinPath(const std::string& dir, const std::string& name);

// The folder of the running executable, ending in "/".
std::string ExecutableDirectory();

// The folder of the installed program's shared files (the help file), when
// the executable runs from an installed layout (<prefix>/bin next to
// <prefix>/share/zorvan); empty otherwise.
std::string InstalledDataDirectory();

// The user's data folder for the program: $XDG_DATA_HOME/zorvan/, or
// ~/.local/share/zorvan/ when that variable is not set. Not created here.
std::string UserDataDirectory();

// The user's cache folder for the program, ending in "/":
// $XDG_CACHE_HOME/zorvan/, or ~/.cache/zorvan/ when that variable is not set;
// empty when there is no home either. Created, for the user alone, when it
// is missing.
std::string UserCacheDirectory();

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
