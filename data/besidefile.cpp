#include "data/besidefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

mode_t BesideFileMode(const std::string& dataPath) {
    struct stat diary {};
    if (::stat(ResolvePath(dataPath).c_str(), &diary) == 0 && S_ISREG(diary.st_mode))
        return diary.st_mode & 0666;
    return 0600;
}

} // namespace zorvan
