// zorvan-chart: zorvan-cli's commands with the chart drawn by Qt in this
// process. zorvan-cli links no Qt, so that its other commands start without
// loading Qt's libraries: it hands its chart command, arguments and all, to
// this program (cli/main.cpp).
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/chart_png.h"
#include "cli/cli.h"
#include "cli/stdout.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    zorvan::DescriptorOutput output(STDOUT_FILENO);
    std::ostream out(&output);
    int status = zorvan::RunCli(args, out, std::cerr, zorvan::WriteChartPng);
    return zorvan::FinishOutput(status, output, std::cerr);
}
