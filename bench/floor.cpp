// The least a crash-safe save of a file of a given size can cost here: the
// bytes written to a new file, flushed, renamed over the old one and the
// folder flushed. scripts/compare-capture times it as a whole process beside
// the commands, so that a write is held against what the disk allows.
//   zorvan-floor FILE SIZE
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 || std::atoll(argv[2]) < 0) {
        std::fprintf(stderr, "usage: zorvan-floor FILE SIZE\n");
        return 2;
    }
    const std::string path = argv[1], temp = path + ".floor-tmp";
    const auto size = static_cast<size_t>(std::atoll(argv[2]));
    std::string bytes(size, 'x');
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return 1;
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, bytes.data() + done, size - done);
        if (n <= 0) return 1;
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) return 1;
    if (::rename(temp.c_str(), path.c_str()) != 0) return 1;
    std::string folder = path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
    if (folder.empty()) folder = ".";
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0) return 1;
    ::close(dir);
    return 0;
}
