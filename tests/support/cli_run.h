#pragma once
// zorvan-cli run in the test's own process, with what it printed; the chart
// is drawn in the process too, as zorvan-chart draws it.
#include <sstream>
#include <string>
#include <vector>

#include "cli/chart_png.h"
#include "cli/cli.h"

namespace zorvan::testsupport {

struct CliRun {
    int status;
    std::string out, err;
};

inline CliRun Cli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = RunCli(args, out, err, WriteChartPng);
    return {status, out.str(), err.str()};
}

} // namespace zorvan::testsupport
