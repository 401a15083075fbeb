#include "data/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "data/openfile.h"
#include "data/paths.h"

namespace zorvan {

namespace {

std::string Absolute(const std::string& path) {
    if (char* full = ::realpath(SplitPath(path).Dir.c_str(), nullptr)) {
        std::string result = JoinPath(full, SplitPath(path).File);
        std::free(full);
        return result;
    }
    return path;
}

} // namespace

DiaryLock::~DiaryLock() {
    Unlock();
}

std::string DiaryLock::LockPath(const std::string& dataPath, Role role) {
    const std::string stem = DiaryStem(dataPath);
    // No diary's write lock can be named like another diary's window lock:
    // the one ends in ".lock", the other in "-lock".
    return JoinPath(SplitPath(dataPath).Dir, (stem.empty() ? std::string("base") : stem) +
                                                 (role == Role::Window ? ".window-lock" : ".lock"));
}

namespace {

// A lock file as this program writes it: a process id and a line end, or
// nothing yet (a program that ended right after making it), with no other
// name (a hard link would make a file elsewhere the lock).
bool IsOwnLockFile(int fd, const struct stat& status) {
    if (status.st_nlink != 1 || status.st_size > 24) return false;
    char bytes[32];
    const ssize_t n = ::pread(fd, bytes, sizeof bytes, 0);
    if (n < 0) return false;
    for (ssize_t i = 0; i < n; ++i) {
        const bool lastLineEnd = i == n - 1 && bytes[i] == '\n';
        if (!lastLineEnd && (bytes[i] < '0' || bytes[i] > '9')) return false;
    }
    return true;
}

} // namespace

bool DiaryLock::TryLock(const std::string& dataPath) {
    if (IsLocked()) return true;
    failure_ = Failure::None;
    error_.clear();
    const std::string path = LockPath(ResolvePath(dataPath), role_);
    lockPath_ = path;
    int fd = -1;
    bool made = false;
    for (int attempt = 0; fd < 0; ++attempt) {
        if (attempt == 10) {
            failure_ = Failure::CannotLock;
            error_ = "the lock file keeps changing";
            return false;
        }
        // Made anew, or opened as it is; never through a link.
        OpenedFile opened = OpenRegularFile(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
        made = opened.Fd >= 0;
        if (!made && opened.Error == EEXIST) {
            opened = OpenRegularFile(path, O_RDWR | O_NOFOLLOW);
            // Removed by its holder in between: make it anew.
            if (opened.Error == ENOENT) continue;
        }
        if (opened.Fd < 0) {
            struct stat st;
            const bool other = ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
            failure_ = other ? Failure::NotPlainFile : Failure::CannotLock;
            error_ = other ? FileKind(st.st_mode) : opened.Reason;
            return false;
        }
        fd = opened.Fd;
        // The system lock belongs to this open file: it ends with the
        // process, however the process ends, so a crash leaves no lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            failure_ = err == EWOULDBLOCK ? Failure::AlreadyOpen : Failure::CannotLock;
            error_ = std::strerror(err);
            return false;
        }
        // The holder removes its lock file when it lets go; a file locked
        // just after that removal is no longer the lock file, so try anew.
        struct stat held, named;
        if (::fstat(fd, &held) != 0 || ::lstat(path.c_str(), &named) != 0 ||
            held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
            ::close(fd);
            fd = -1;
            continue;
        }
        // Only a file this program made or wrote is ever written to.
        if (!made && !IsOwnLockFile(fd, held)) {
            ::close(fd);
            failure_ = Failure::NotALock;
            return false;
        }
    }
    // Who holds it, for a person who looks at the file.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] ssize_t n = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    fd_ = fd;
    return true;
}

bool DiaryLock::Lock(const std::string& dataPath, int waitMs) {
    // Writes are short: polling every few milliseconds finds the lock free
    // soon after it is given up, without a thread blocked in the system.
    for (int waited = 0;; waited += 5) {
        if (TryLock(dataPath)) return true;
        if (failure_ != Failure::AlreadyOpen || waited >= waitMs) return false;
        ::usleep(5000);
    }
}

void DiaryLock::Unlock() {
    if (fd_ < 0) return;
    ::unlink(lockPath_.c_str());
    ::close(fd_);
    fd_ = -1;
}

std::string DiaryLock::Cannot() const {
    return role_ == Role::Window ? " cannot be opened" : " cannot be written";
}

std::string DiaryLock::Message(const std::string& dataPath) const {
    switch (failure_) {
    case Failure::None:
        return std::string();
    case Failure::AlreadyOpen:
        if (role_ == Role::Write)
            return "The diary " + Absolute(dataPath) +
                   " is being written by another program, and it has not finished.";
        return "The diary " + Absolute(dataPath) +
               " is already open in another Zorvan calculator window.";
    case Failure::CannotLock:
        return "The diary " + Absolute(dataPath) + Cannot() + ": the lock file " + lockPath_ +
               " cannot be created (" + error_ + ").";
    case Failure::NotPlainFile:
        return "The diary " + Absolute(dataPath) + Cannot() + ": the lock file " + lockPath_ +
               " is not a plain file (it is " + error_ + "). Remove it and try again.";
    case Failure::NotALock:
        return "The diary " + Absolute(dataPath) + Cannot() + ": the lock file " + lockPath_ +
               " was not made by this program, and it was left as it is. "
               "Remove it and try again.";
    }
    return std::string();
}

} // namespace zorvan
