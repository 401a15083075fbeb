/*
 * Replaces the running process with zorvan-chart, trying the program's own directory before
 * libexec. A successful execv does not return, so whatever follows it handles a failure.
 */
#include "cli/chartprogram.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "data/paths.h"

namespace zorvan {

std::string RunChartProgram(int argc, char** argv) {
    const std::string dir = ExecutableDirectory();
    const std::string places[] = {dir, dir + "../libexec/zorvan/"};
    // The extra element copies argv's closing null pointer, which execv needs to find the end.
    std::vector<char*> args(argv, argv + argc + 1);
    std::string reason;
    for (const std::string& place : places) {
        const std::string path = place + "zorvan-chart";
        args[0] = const_cast<char*>(path.c_str());
        ::execv(path.c_str(), args.data());
        // A program that is there but cannot be started says more than one
        // that is missing.
        if (reason.empty() && errno != ENOENT)
            reason = "cannot run the chart painter " + path + ": " + std::strerror(errno);
    }
    // Still empty only when both attempts failed with ENOENT; otherwise the first other error is
    // kept.
    if (reason.empty())
        reason = "cannot run the chart painter: zorvan-chart is in neither " + places[0] + " nor " +
                 places[1];
    return reason;
}

} // namespace zorvan
