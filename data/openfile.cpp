/*
 * Opens a path and hands back a descriptor only after fstat has checked the type on that
 * descriptor, so the file checked is the file used even if the path changes meanwhile. Each
 * refusal leaves Fd at -1 with Error and Reason set. ReadAt then reads from an open descriptor by
 * offset.
 */
#include "data/openfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "data/paths.h"

namespace zorvan {

// pread leaves the descriptor's own position alone. On false, target may be partly overwritten; a
// size of 0 succeeds without reading.
bool ReadAt(int fd, char* target, size_t size, uint64_t offset) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, target + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // 0 means end of file: asked for 100 bytes with 60 left, the second pass fails here.
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FileKind(mode_t mode) {
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a regular file";
}

OpenedFile OpenRegularFile(const std::string& path, int flags, mode_t mode) {
    OpenedFile file;
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        file.Error = errno;
        struct stat link;
        // A refused link says so, rather than "too many levels of symbolic links".
        if (file.Error == ELOOP && (flags & O_NOFOLLOW) && ::lstat(path.c_str(), &link) == 0 &&
            S_ISLNK(link.st_mode))
            file.Reason = "it is a symbolic link, not a regular file";
        else
            file.Reason = std::strerror(file.Error);
        // "No such file or directory" leaves the user to guess which; a
        // mistyped folder, or a link into one, is named.
        if (file.Error == ENOENT) {
            // Empty when the folder exists, so the system's text stands; Error remains ENOENT
            // either way.
            const std::string folder = MissingFolder(path);
            if (!folder.empty()) file.Reason = "the folder " + folder + " does not exist";
        }
        return file;
    }
    if (::fstat(fd, &file.Status) != 0) {
        // Saved before close, which may change errno.
        file.Error = errno;
        file.Reason = std::strerror(file.Error);
        ::close(fd);
        return file;
    }
    if (!S_ISREG(file.Status.st_mode)) {
        file.Error = EINVAL;
        file.Reason = "it is " + FileKind(file.Status.st_mode) + ", not a regular file";
        ::close(fd);
        return file;
    }
    // F_SETFL replaces the whole set of status flags, so they are read first to keep others such
    // as O_APPEND.
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    file.Fd = fd;
    return file;
}

} // namespace zorvan
