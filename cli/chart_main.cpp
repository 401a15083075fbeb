// zorvan-chart: zorvan-cli's commands with the chart drawn by Qt in this
// process. zorvan-cli links no Qt, so that its other commands start without
// loading Qt's libraries: it hands its chart command, arguments and all, to
// this program (cli/main.cpp).
#include <iostream>
#include <string>
#include <vector>

#include "cli/chart_png.h"
#include "cli/cli.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    int status = zorvan::RunCli(args, std::cout, std::cerr, zorvan::WriteChartPng);
    std::cout.flush();
    return status;
}
