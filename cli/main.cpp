#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/chartprogram.h"
#include "cli/cli.h"
#include "cli/options.h"
#include "cli/stdout.h"
#include "data/paths.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
#ifdef ZORVAN_STATIC_CLI
    zorvan::UseUserDatabase(zorvan::UserDatabase::LocalFile);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string chartProblem;
    const size_t command = zorvan::CommandPosition(args);
    if (command < args.size() && args[command] == "chart")
        chartProblem = zorvan::RunChartProgram(argc, argv);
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
