#include "data/paths.h"

#include <unistd.h>

#include <climits>

namespace zorvan {

std::string ExecutableDirectory() {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "./";
    std::string path(buffer, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

std::string DefaultDataPath() {
    return ExecutableDirectory() + "base.dat";
}

} // namespace zorvan
