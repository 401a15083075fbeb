#include "data/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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

std::string DiaryLock::LockPath(const std::string& dataPath) {
    const PathParts parts = SplitPath(dataPath);
    return JoinPath(parts.Dir, (parts.Stem.empty() ? std::string("base") : parts.Stem) + ".lock");
}

bool DiaryLock::TryLock(const std::string& dataPath) {
    if (IsLocked()) return true;
    failure_ = Failure::None;
    error_.clear();
    const std::string path = LockPath(dataPath);
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            failure_ = Failure::CannotLock;
            error_ = std::strerror(errno);
            return false;
        }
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
        if (::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0 ||
            held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
            ::close(fd);
            fd = -1;
            if (attempt == 10) {
                failure_ = Failure::CannotLock;
                error_ = "the lock file keeps changing";
                return false;
            }
        }
    }
    // Who holds it, for a person who looks at the file.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] ssize_t n = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    fd_ = fd;
    lockPath_ = path;
    return true;
}

void DiaryLock::Unlock() {
    if (fd_ < 0) return;
    ::unlink(lockPath_.c_str());
    ::close(fd_);
    fd_ = -1;
}

std::string DiaryLock::Message(const std::string& dataPath) const {
    switch (failure_) {
    case Failure::None:
        return std::string();
    case Failure::AlreadyOpen:
        return "The diary " + Absolute(dataPath) +
               " is already open in another Zorvan calculator window.";
    case Failure::CannotLock:
        return "The diary " + Absolute(dataPath) + " cannot be opened: the lock file " +
               LockPath(dataPath) + " cannot be created (" + error_ + ").";
    }
    return std::string();
}

} // namespace zorvan
