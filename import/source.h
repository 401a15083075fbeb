#pragma once
// An import's source, a file or standard input, read whole: never more than
// a bound, so that a source that never ends cannot fill the memory, and
// never waiting on a named pipe that nobody writes.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

#include "import/batch.h"

namespace zorvan {

// What one import takes in at most: 256 MiB of source. A Timewarrior export
// of thirty busy years is about 20 MB, so this leaves room for ten times
// that, while a source that never ends (/dev/zero, an endless pipe) is
// refused after a fraction of a second instead of filling the memory.
constexpr size_t kMaxSourceBytes = size_t{256} << 20;

// Reads a source through read (which behaves as read(2): the number of bytes
// read, 0 at the end, -1 with errno set) into text. expectedSize is what the
// source says it holds, 0 when it cannot tell (a pipe). Refused when reading
// fails (the message names the source as `name`, the reason and how far it
// got) or the source holds more than limit bytes; reading stops then, and
// never holds more than limit bytes.
using ReadFunction = std::function<ssize_t(char* buffer, size_t size)>;
ImportResult ReadSourceText(const std::string& name, const ReadFunction& read, size_t expectedSize,
                            size_t limit, std::string& text);

// Opens and reads a source with ReadSourceText: "-" is standard input,
// whatever it is; any other path must be a regular file (symbolic links
// followed). A folder, a device, a named pipe (which could keep the import
// waiting for a writer) or a file beyond limit is refused before it is read.
ImportResult ReadImportSource(const std::string& source, std::string& text,
                              size_t limit = kMaxSourceBytes);

} // namespace zorvan
