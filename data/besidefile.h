#pragma once
// Small text files kept beside a diary (the running record, the goals), one
// "key=value" a line: how a value stays on its line, how such a file is read
// within a bound as a hostile file system may offer it, and how open a new
// one may be.
#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <istream>
#include <optional>
#include <string>

namespace zorvan {

// A backslash stands before "n" (a line break) or "\" (itself).
std::string EscapeLineValue(const std::string& value);
// Nothing for a backslash before anything else, or at the end.
std::optional<std::string> UnescapeLineValue(const std::string& value);

struct BesideText {
    enum class Status { None, Read, Unreadable };
    Status Status = Status::None; // None: there is no file
    std::string Text;             // when Read
    std::string Message;          // why it is Unreadable, beginning with the path
};

// The text of the file at path: only a plain file, never through a link and
// never waiting on a FIFO; a file of more than maxBytes is Unreadable, "larger
// than N KiB, " followed by notWhat ("not a running record").
BesideText ReadBesideFile(const std::string& path, size_t maxBytes, const std::string& notWhat);

// The next line of such a file, without its end: "\n", or "\r\n" as a file
// edited on another machine of a synced folder ends its lines. False at the
// end of the text.
bool ReadBesideLine(std::istream& lines, std::string& line);

// How old a temporary file beside the diary must be before another writer
// takes it for one that a killed writer left.
constexpr std::time_t kStaleTemporarySeconds = 60;

// Removes the temporary files that a writer of the files beside the diary at
// dataPath left when it was killed ("NAME.running.tmp-XXXXXX",
// "NAME.goals.tmp-XXXXXX": the diary's stem, a dot, a word, ".tmp-" and six
// letters or digits), when they are plain files last changed more than
// kStaleTemporarySeconds before now. Meant for a writer that holds the
// diary's write lock; a younger file may be another writer's on its way.
// Returns the number of files removed.
int RemoveStaleBesideTemporaries(const std::string& dataPath, std::time_t now);

// The mode of a new file beside the diary at dataPath: no more open than the
// diary itself (0600 when there is no diary yet).
mode_t BesideFileMode(const std::string& dataPath);

} // namespace zorvan
