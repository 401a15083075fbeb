/*
 * Handles the small text files beside a diary. ReadBesideFile fetches the whole text within a
 * limit, ReadBesideLine takes such text apart, and UnescapeLineValue restores what EscapeLineValue
 * made fit for one line. For writers, two further functions clear old temporaries and choose a
 * mode, both passing the diary's path through ResolvePath first. Nothing is shared between calls.
 */
#include "data/besidefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "data/openfile.h"
#include "data/paths.h"

namespace zorvan {

std::string EscapeLineValue(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Takes each backslash together with the character after it, from left to right, so a doubled
// backslash followed by n gives one backslash and the letter n, not a line break.
std::optional<std::string> UnescapeLineValue(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        if (++i == value.size()) return std::nullopt;
        if (value[i] == 'n')
            out += '\n';
        else if (value[i] == '\\')
            out += '\\';
        else
            return std::nullopt;
    }
    return out;
}

BesideText ReadBesideFile(const std::string& path, size_t maxBytes, const std::string& notWhat) {
    BesideText read;
    OpenedFile file = OpenRegularFile(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file.Fd < 0) {
        // A missing file is no error: Status stays None and Text empty.
        if (file.Error == ENOENT) return read;
        read.Status = BesideText::Status::Unreadable;
        read.Message = path + ": " + file.Reason;
        return read;
    }
    bool tooLarge = file.Status.st_size > static_cast<off_t>(maxBytes);
    if (!tooLarge) {
        // The size may grow after fstat: reading stops at the limit anyway.
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(file.Fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                read.Status = BesideText::Status::Unreadable;
                read.Message = path + ": " + std::strerror(errno);
                ::close(file.Fd);
                return read;
            }
            if (n == 0) break;
            read.Text.append(buffer, static_cast<size_t>(n));
            // Tested after each append, so Text overshoots the limit by at most one buffer;
            // exactly maxBytes still passes.
            if (read.Text.size() > maxBytes) {
                tooLarge = true;
                break;
            }
        }
    }
    ::close(file.Fd);
    if (tooLarge) {
        read.Status = BesideText::Status::Unreadable;
        read.Text.clear();
        read.Message =
            path + ": larger than " + std::to_string(maxBytes / 1024) + " KiB, " + notWhat;
        return read;
    }
    read.Status = BesideText::Status::Read;
    return read;
}

bool ReadBesideLine(std::istream& lines, std::string& line) {
    if (!std::getline(lines, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

namespace {

bool IsWord(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

bool IsStamp(const std::string& text) {
    if (text.size() != 6) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    return true;
}

} // namespace

int RemoveStaleBesideTemporaries(const std::string& dataPath, std::time_t now) {
    const std::string path = ResolvePath(dataPath);
    const PathParts parts = SplitPath(path);
    const std::string prefix = DiaryStem(path) + ".";
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(parts.Dir.c_str()), ::closedir);
    if (!dir) return 0;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        const size_t cut = name.rfind(".tmp-");
        // For the stem "base", "base.running.tmp-Ab12Cd" has its cut at 12 and the word "running"
        // from 5 on. In "base.tmp-Ab12Cd" the cut is 4, before the prefix's end at 5; without that
        // test the word's length would wrap round.
        if (name.compare(0, prefix.size(), prefix) != 0 || cut == std::string::npos ||
            cut < prefix.size() || !IsStamp(name.substr(cut + 5)) ||
            !IsWord(name.substr(prefix.size(), cut - prefix.size())))
            continue;
        const std::string file = JoinPath(parts.Dir, name);
        struct stat st;
        // lstat sees a link as itself, so links stay. A file exactly 60 seconds old stays too.
        if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_mtime + kStaleTemporarySeconds < now)
            stale.push_back(file);
    }
    int removed = 0;
    // Removal waits until the listing is done, so this function changes nothing in the folder
    // while readdir walks it.
    for (const std::string& file : stale)
        if (::unlink(file.c_str()) == 0) ++removed;
    return removed;
}

mode_t BesideFileMode(const std::string& dataPath) {
    struct stat diary {};
    // Keeps read and write bits only: a diary of 0750 gives 0640. Anything but a regular file
    // gives 0600.
    if (::stat(ResolvePath(dataPath).c_str(), &diary) == 0 && S_ISREG(diary.st_mode))
        return diary.st_mode & 0666;
    return 0600;
}

} // namespace zorvan
