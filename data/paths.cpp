#include "data/paths.h"

#include "data/datafile.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zorvan {

PathParts SplitPath(const std::string& path) {
    PathParts p;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        p.Dir = ".";
        p.File = path;
    } else {
        p.Dir = slash == 0 ? "/" : path.substr(0, slash);
        p.File = path.substr(slash + 1);
    }
    const size_t dot = p.File.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        p.Stem = p.File;
    } else {
        p.Stem = p.File.substr(0, dot);
        p.Ext = p.File.substr(dot);
    }
    return p;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    return dir == "/" ? "/" + name : dir + "/" + name;
}

std::string DiaryStem(const std::string& path) {
    const PathParts parts = SplitPath(path);
    // Only ".dat" is cut off: the diaries that users have kept until now
    // keep the names of their copies ("base.bak"), and any other name stays
    // whole, so that "work.old" is not taken for a version of "work.dat".
    return parts.Ext == ".dat" ? parts.Stem : parts.File;
}

std::string DiaryFile(const std::string& path, const std::string& suffix) {
    return JoinPath(SplitPath(path).Dir, DiaryStem(path) + suffix);
}

namespace {

bool IsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Creates every missing folder of path; empty, or why the last could not be
// made.
std::string MakeDirectories(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (!part.empty() && !IsDirectory(part) && ::mkdir(part.c_str(), 0700) != 0 &&
                errno != EEXIST)
                return "the folder " + part + " cannot be created: " + std::strerror(errno);
        }
    }
    return {};
}

// A base folder of the XDG convention, ending in "/": the variable when it
// holds an absolute path, else the folder under the home; empty without a
// home.
std::string XdgFolder(const char* variable, const char* underHome) {
    const char* xdg = std::getenv(variable);
    std::string base;
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const std::string home = HomeDirectory();
        if (home.empty()) return {};
        base = JoinPath(home, underHome);
    }
    if (base.back() != '/') base += '/';
    return base;
}

// A folder that does not exist, as an absolute path without links, "." or
// "..", for a message: the part of it that exists is resolved, the rest is
// taken as written (what does not exist cannot be a link).
std::string ResolveMissingFolder(const std::string& dir) {
    std::vector<std::string> rest;
    std::string existing = dir;
    std::string base;
    for (;;) {
        if (char* full = ::realpath(existing.c_str(), nullptr)) {
            base = full;
            std::free(full);
            break;
        }
        const PathParts parts = SplitPath(existing);
        if (parts.Dir == existing) return dir;
        rest.push_back(parts.File);
        existing = parts.Dir;
    }
    for (auto part = rest.rbegin(); part != rest.rend(); ++part) {
        if (part->empty() || *part == ".") continue;
        base = *part == ".." ? SplitPath(base).Dir : JoinPath(base, *part);
    }
    return base;
}

} // namespace

std::string ExecutableDirectory() {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "./";
    std::string path(buffer, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

std::string InstalledDataDirectory() {
    std::string exe = ExecutableDirectory();
    // <prefix>/bin/ -> <prefix>/share/zorvan/
    if (exe.size() < 5 || exe.compare(exe.size() - 5, 5, "/bin/") != 0) return {};
    std::string share = exe.substr(0, exe.size() - 4) + "share/zorvan/";
    return IsDirectory(share) ? share : std::string();
}

namespace {

UserDatabase& UserDatabaseInUse() {
    static UserDatabase which = UserDatabase::System;
    return which;
}

// The home of uid in /etc/passwd ("name:password:uid:gid:gecos:home:shell"
// a line), or empty. The file is read within a bound, as a plain file.
std::string HomeInPasswordFile(uid_t uid) {
    std::string text;
    if (ReadFileBytes("/etc/passwd", text).Status != LoadStatus::Complete ||
        text.size() > (16u << 20))
        return {};
    const std::string id = std::to_string(uid);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::vector<std::string> fields;
        size_t from = at;
        for (size_t i = at; i <= end; ++i) {
            if (i == end || text[i] == ':') {
                fields.push_back(text.substr(from, i - from));
                from = i + 1;
            }
        }
        if (fields.size() >= 7 && fields[2] == id && !fields[5].empty() && fields[5][0] == '/')
            return fields[5];
        at = end + 1;
    }
    return {};
}

} // namespace

void UseUserDatabase(UserDatabase which) {
    UserDatabaseInUse() = which;
}

std::string HomeDirectory() {
    // A relative HOME would put the diary wherever the program was started.
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return home;
    // Started without HOME (cron, a service, env -i): the user's home is
    // still known to the system.
    if (UserDatabaseInUse() == UserDatabase::LocalFile) return HomeInPasswordFile(::geteuid());
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir || found->pw_dir[0] != '/') return {};
    return found->pw_dir;
}

std::string UserDataDirectory() {
    const std::string base = XdgFolder("XDG_DATA_HOME", ".local/share");
    if (base.empty()) return {};
    return base + "zorvan/";
}

std::string MakeFolders(const std::string& path) {
    return MakeDirectories(path);
}

std::string UserStateDirectory() {
    const std::string base = XdgFolder("XDG_STATE_HOME", ".local/state");
    if (base.empty() || base[0] != '/') return {};
    return base + "zorvan/";
}

std::string UserCacheDirectory() {
    const std::string base = XdgFolder("XDG_CACHE_HOME", ".cache");
    // A cache beside wherever the program was started is no cache.
    if (base.empty() || base[0] != '/') return {};
    const std::string folder = base + "zorvan";
    (void)MakeDirectories(folder);
    // What another user can write there could be read as the diary's, so
    // the folder is used only when it is this user's own and nobody else
    // may write into it (as ssh treats ~/.ssh); a link is not followed.
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return {};
    return folder + "/";
}

std::string ResolvePath(const std::string& path) {
    std::string current = path;
    // As many links as the system itself follows in one path.
    for (int hop = 0; hop < 40; ++hop) {
        if (char* full = ::realpath(current.c_str(), nullptr)) {
            std::string resolved = full;
            std::free(full);
            return resolved;
        }
        // Not there: a link to a file yet to be made leads to where it will be.
        struct stat st;
        char target[PATH_MAX];
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        const ssize_t n = ::readlink(current.c_str(), target, sizeof target - 1);
        if (n <= 0) break;
        const std::string link(target, static_cast<size_t>(n));
        current = link[0] == '/' ? link : JoinPath(SplitPath(current).Dir, link);
    }
    const PathParts parts = SplitPath(current);
    if (char* dir = ::realpath(parts.Dir.c_str(), nullptr)) {
        std::string resolved = JoinPath(dir, parts.File);
        std::free(dir);
        return resolved;
    }
    // The folder is missing: where the links led is what the user must be
    // told about, not the link.
    return JoinPath(ResolveMissingFolder(parts.Dir), parts.File);
}

std::string MissingFolder(const std::string& path) {
    const std::string dir = SplitPath(ResolvePath(path)).Dir;
    return IsDirectory(dir) ? std::string() : dir;
}

std::string DataDirectory() {
    const std::string exe = ExecutableDirectory();
    // An installed program never writes into the system's folders, even when
    // it runs with the rights to.
    if (InstalledDataDirectory().empty() && ::access(exe.c_str(), W_OK) == 0) return exe;
    return UserDataDirectory();
}

std::string DefaultDataPath(std::string* why) {
    const std::string dir = DataDirectory();
    if (dir.empty()) {
        if (why)
            *why = "there is no home folder to keep the diary in: HOME is not set, and the user "
                   "database has no home for user " +
                   std::to_string(::geteuid()) + "; set HOME or XDG_DATA_HOME";
        return {};
    }
    return dir + "base.dat";
}

std::string CreateDataDirectory() {
    const std::string dir = DataDirectory();
    if (dir.empty() || IsDirectory(dir)) return {};
    return MakeDirectories(dir.substr(0, dir.size() - 1));
}

std::string HelpFilePath() {
    const std::string beside = ExecutableDirectory() + "zorvan.hlp";
    if (IsFile(beside)) return beside;
    const std::string installed = InstalledDataDirectory();
    if (!installed.empty() && IsFile(installed + "zorvan.hlp")) return installed + "zorvan.hlp";
    return beside;
}

} // namespace zorvan
