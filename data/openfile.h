#pragma once
// Opening a file that must be a plain file, as a hostile file system may
// offer it: every reader and writer of the diary, its lock and its summaries
// opens through here, so that nothing ever waits on a FIFO or reads a device.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace zorvan {

struct OpenedFile {
    int Fd = -1;           // the caller's to close; -1 when it was not opened
    struct stat Status {}; // the file's, when it was opened
    int Error = 0;         // errno of a failed open (ENOENT: there is no file)
    std::string Reason;    // why it was not opened, for a message
};

// Opens path (flags as for open(2)) only when it is a regular file. The open
// itself never waits: it is made without blocking, so that a FIFO without a
// writer or a device returns at once and is then refused by its type; a
// regular file is put back to ordinary reads and writes. With O_NOFOLLOW a
// symbolic link at path is refused as well, whatever it points to.
OpenedFile OpenRegularFile(const std::string& path, int flags, mode_t mode = 0600);

// Reads size bytes of the file open at fd from offset into target: false
// when the file ends before them or a read fails.
bool ReadAt(int fd, char* target, size_t size, uint64_t offset);

// Whether path is a regular file itself, not a link to one.
bool IsRegularFile(const std::string& path);

// What a file of this type is called in a message: "a FIFO", "a folder" ...
std::string FileKind(mode_t mode);

} // namespace zorvan
