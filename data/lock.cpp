#include "data/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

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

// A lock file never holds more than a holder's name and process id.
constexpr size_t kMaxLockText = 64;
constexpr size_t kMaxHolderName = 40;

bool HolderChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string CleanHolderName(const std::string& name) {
    std::string clean;
    bool blank = false;
    for (char c : name) {
        if (!HolderChar(c)) {
            blank = true;
            continue;
        }
        if (clean.size() + (blank && !clean.empty() ? 2 : 1) > kMaxHolderName) break;
        if (blank && !clean.empty()) clean += ' ';
        blank = false;
        clean += c;
    }
    return clean;
}

std::string& HolderNameOfThisProcess() {
    static std::string name = CleanHolderName(program_invocation_short_name);
    return name;
}

// The text of a lock file as this program writes it: "NAME PID" and a line
// end, where NAME is one or more words of HolderChar; a process id alone (as
// older versions wrote it); or nothing yet (a program that ended right after
// making it). valid is false for any other text.
struct LockText {
    bool valid = false;
    std::string name, pid;
};

LockText ReadLockText(std::string_view text) {
    LockText read;
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (text.empty()) {
        read.valid = true;
        return read;
    }
    const size_t blank = text.rfind(' ');
    const std::string_view pid = blank == std::string_view::npos ? text : text.substr(blank + 1);
    const std::string_view name =
        blank == std::string_view::npos ? std::string_view() : text.substr(0, blank);
    if (!AllDigits(pid)) return read;
    if (blank != std::string_view::npos) {
        if (name.empty() || name.front() == ' ' || name.back() == ' ') return read;
        for (size_t i = 0; i < name.size(); ++i) {
            const bool wordBreak = name[i] == ' ' && name[i - 1] != ' ';
            if (!HolderChar(name[i]) && !wordBreak) return read;
        }
        // The holder's own process id is part of its name only in an older
        // form: a name is never all digits.
        if (AllDigits(name)) return read;
    }
    read.valid = true;
    read.name = std::string(name);
    read.pid = std::string(pid);
    return read;
}

// A lock file as this program writes it (see ReadLockText), with no other
// name (a hard link would make a file elsewhere the lock).
bool IsOwnLockFile(int fd, const struct stat& status) {
    if (status.st_nlink != 1 || status.st_size > static_cast<off_t>(kMaxLockText)) return false;
    char bytes[kMaxLockText + 1];
    const ssize_t n = ::pread(fd, bytes, sizeof bytes, 0);
    if (n < 0 || n > static_cast<ssize_t>(kMaxLockText)) return false;
    return ReadLockText(std::string_view(bytes, static_cast<size_t>(n))).valid;
}

// Who holds the lock open at fd, as its file says.
LockText LockHolderOf(int fd) {
    char bytes[kMaxLockText + 1];
    const ssize_t n = ::pread(fd, bytes, sizeof bytes, 0);
    if (n < 0 || n > static_cast<ssize_t>(kMaxLockText)) return LockText();
    return ReadLockText(std::string_view(bytes, static_cast<size_t>(n)));
}

} // namespace

void DiaryLock::SetHolderName(const std::string& name) {
    HolderNameOfThisProcess() = CleanHolderName(name);
}

std::string DiaryLock::HolderName() {
    return HolderNameOfThisProcess();
}

bool DiaryLock::TryLock(const std::string& dataPath) {
    if (IsLocked()) return true;
    failure_ = Failure::None;
    error_.clear();
    holder_.clear();
    holderPid_.clear();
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
            if (err == EWOULDBLOCK) {
                const LockText holder = LockHolderOf(fd);
                if (!holder.name.empty()) {
                    holder_ = holder.name;
                    holderPid_ = holder.pid;
                }
            }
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
    // Who holds it, for the one who is refused and for a person who looks
    // at the file.
    const std::string name = HolderName();
    const std::string text = (name.empty() ? "" : name + " ") + std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] ssize_t n = ::pwrite(fd, text.data(), text.size(), 0);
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
    case Failure::AlreadyOpen: {
        // The window's program is "zorvan"; any other holder is named as
        // its lock file names it.
        const bool window = holder_ == "zorvan";
        const std::string process = " (process " + holderPid_ + ")";
        if (role_ == Role::Write) {
            const std::string by = holder_.empty() ? std::string("another program")
                                   : window        ? "a Zorvan calculator window" + process
                                                   : holder_ + process;
            return "The diary " + Absolute(dataPath) + " is being written by " + by +
                   ", and it has not finished.";
        }
        const std::string in = holder_.empty() ? std::string("another Zorvan calculator window")
                               : window        ? "another Zorvan calculator window" + process
                                               : holder_ + process;
        return "The diary " + Absolute(dataPath) + " is already open in " + in + ".";
    }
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
