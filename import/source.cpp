#include "import/source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "data/openfile.h"

namespace zorvan {

using import_detail::SizeText;

ImportResult ReadSourceText(const std::string& name, const ReadFunction& read, size_t expectedSize,
                            size_t limit, std::string& text) {
    text.clear();
    // A file is read into its size and one byte, where its end shows; a pipe
    // grows the text as it comes, never beyond the limit and one byte that
    // tells it is passed.
    const size_t most = limit + 1;
    text.reserve(std::min(expectedSize + 1, most));
    constexpr size_t kChunk = size_t{1} << 16;
    for (;;) {
        if (text.capacity() == text.size()) {
            // Doubling lands on the limit itself rather than past it.
            size_t next = std::max(text.capacity() * 2, text.size() + kChunk);
            if (next >= limit) next = most;
            text.reserve(next);
        }
        const size_t room = std::min(kChunk, text.capacity() - text.size());
        const size_t had = text.size();
        text.resize(had + room);
        ssize_t n;
        do {
            n = read(&text[had], room);
        } while (n < 0 && errno == EINTR);
        if (n < 0) {
            const int err = errno;
            text.resize(had);
            return {false, "cannot read " + name + " after " + std::to_string(had) +
                               " bytes: " + std::strerror(err)};
        }
        text.resize(had + static_cast<size_t>(n));
        if (text.size() > limit) {
            std::string().swap(text);
            return {false,
                    name + " holds more than the " + SizeText(limit) + " an import takes in"};
        }
        if (n == 0) return {};
    }
}

ImportResult ReadImportSource(const std::string& source, std::string& text, size_t limit) {
    if (source == "-") {
        // Standard input is what the user chose to give, a pipe or a file.
        struct stat st {};
        const bool isFile = ::fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode);
        return ReadSourceText(
            "standard input",
            [](char* buffer, size_t size) { return ::read(STDIN_FILENO, buffer, size); },
            isFile ? static_cast<size_t>(st.st_size) : 0, limit, text);
    }
    // Never waits on a FIFO or reads a device: only a regular file is opened.
    const OpenedFile opened = OpenRegularFile(source, O_RDONLY | O_NOCTTY);
    if (opened.Fd < 0) {
        if (opened.Error == EINVAL)
            return {false, source + " is " + FileKind(opened.Status.st_mode) +
                               ", not a file; give a file, or - to read standard input"};
        return {false, "cannot open " + source + ": " + opened.Reason};
    }
    const int fd = opened.Fd;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    const struct stat& st = opened.Status;
    if (static_cast<uint64_t>(st.st_size) > limit) {
        return {false, source + " holds " + SizeText(static_cast<uint64_t>(st.st_size)) +
                           ", more than the " + SizeText(limit) + " an import takes in"};
    }
    return ReadSourceText(
        source, [fd](char* buffer, size_t size) { return ::read(fd, buffer, size); },
        static_cast<size_t>(st.st_size), limit, text);
}

} // namespace zorvan
