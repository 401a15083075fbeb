#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/stdout.h"
#include "data/paths.h"

namespace {

// The chart is drawn with Qt, which this program does not link, so that its
// other commands start without loading Qt's libraries. Its chart command is
// therefore run whole by zorvan-chart, with the same arguments, so that what
// it prints and its exit status are the command's: beside this program in a
// build, in <prefix>/libexec/zorvan when installed. Returns only when neither
// could be started, with the reason.
std::string RunChartProgram(int argc, char** argv) {
    const std::string dir = zorvan::ExecutableDirectory();
    const std::string places[] = {dir, dir + "../libexec/zorvan/"};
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
    if (reason.empty())
        reason = "cannot run the chart painter: zorvan-chart is in neither " + places[0] + " nor " +
                 places[1];
    return reason;
}

} // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string chartProblem;
    if (!args.empty() && args[0] == "chart") chartProblem = RunChartProgram(argc, argv);
    // Here only when zorvan-chart could not be started: the command line is
    // still checked and the diary read, as for any command, and the drawing
    // then fails with the reason.
    auto cannotDraw = [&chartProblem](const zorvan::ChartInput&, const std::string&,
                                      std::string& error) {
        error = chartProblem;
        return false;
    };
    zorvan::DescriptorOutput output(STDOUT_FILENO);
    std::ostream out(&output);
    int status = zorvan::RunCli(args, out, std::cerr, cannotDraw);
    return zorvan::FinishOutput(status, output, std::cerr);
}
