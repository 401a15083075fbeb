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

// The name the files that belong to a diary are named after: "base" for
// "base.dat", and the whole name of a diary whose name does not end in
// ".dat" ("work.old" for "work.old"), so that "work.dat" and "work.old" in
// one folder never share a copy, a lock or a running record.
std::string DiaryStem(const std::string& path);
// path's folder joined with DiaryStem(path) + suffix: "/d/base.bak" for
// "/d/base.dat" and ".bak".
std::string DiaryFile(const std::string& path, const std::string& suffix);

// The folder of the running executable, ending in "/".
std::string ExecutableDirectory();

// The folder of the installed program's shared files (the help file), when
// the executable runs from an installed layout (<prefix>/bin next to
// <prefix>/share/zorvan); empty otherwise.
std::string InstalledDataDirectory();

// The user's home folder: $HOME when it holds an absolute path, else the
// home that the user database gives the effective user; empty when neither
// does (a service account without a home, a container without a passwd
// entry).
std::string HomeDirectory();

// Where HomeDirectory looks the user up when HOME is not set: the system's
// user database, with whatever modules it is configured to load, or only the
// local file /etc/passwd. A program linked statically cannot load those
// modules safely (looking up a user the files do not know crashed it), so it
// takes the local file alone.
enum class UserDatabase { System, LocalFile };
void UseUserDatabase(UserDatabase which);

// The user's data folder for the program: $XDG_DATA_HOME/zorvan/, or
// ~/.local/share/zorvan/ when that variable is not set; empty without a
// home. Not created here.
std::string UserDataDirectory();

// The user's cache folder for the program, ending in "/":
// $XDG_CACHE_HOME/zorvan/, or ~/.cache/zorvan/ when that variable is not set.
// Created, for the user alone, when it is missing. Empty when there is no
// home either, and when the folder is not the user's own or others may write
// into it: then there is no cache.
std::string UserCacheDirectory();
// Makes every missing folder of path (mode 0700); empty, or why the last
// could not be made.
std::string MakeFolders(const std::string& path);
// $XDG_STATE_HOME/zorvan/ (~/.local/state/zorvan/), ending in "/": what the
// user's programs keep between runs that is no cache and no document (the
// steps zorvan-cli undo takes back); empty without a home. Not made here.
std::string UserStateDirectory();

// The file a path names, as an absolute path without links, "." or "..":
// symbolic links are followed to the file they lead to, also when that file
// does not exist yet. The diary's lock, its copies and its save are derived
// from it, so that one diary has one lock however it is reached, and saving
// through a link writes the file it points to. A path whose folder does not
// exist comes back as far as its links lead.
std::string ResolvePath(const std::string& path);

// The folder of the diary, ending in "/". A copy that runs from its build or
// from an unpacked folder it may write to keeps the diary beside itself, as
// the program always has; an installed program keeps it in the user's data
// folder. Empty when that folder is wanted and there is no home. Never
// created here: a command that only reads leaves no trace.
std::string DataDirectory();

// The diary: base.dat in DataDirectory(); empty, with *why set, when there
// is no home to keep it in.
std::string DefaultDataPath(std::string* why = nullptr);

// Creates DataDirectory(), for the user alone, before the first write to the
// default diary; empty, or why it could not be made.
std::string CreateDataDirectory();

// The folder of a path when that folder does not exist, for a message; empty
// when it does. Links are followed, so that a link into a missing folder is
// named as such and not as a missing file.
std::string MissingFolder(const std::string& path);

// The help file: next to the executable, else in the installed data folder.
std::string HelpFilePath();

} // namespace zorvan
