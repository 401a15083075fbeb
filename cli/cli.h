#pragma once
// zorvan-cli: a companion for scripts and checks. Only import, calculate and
// merge write the data file, through the same lock and saving path as the
// program.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace zorvan {

struct ChartInput;

// Draws the chart of input into a PNG picture at path; false with the reason
// in error. zorvan-chart and the tests draw it in their own process
// (cli/chart_png.h); zorvan-cli hands the chart command to zorvan-chart
// before it gets here (cli/main.cpp).
using ChartWriter =
    std::function<bool(const ChartInput& input, const std::string& path, std::string& error)>;

// The exit status of a command that read a damaged diary: what could be
// read was printed (or drawn) all the same, with a warning.
constexpr int kExitDamagedDiary = 4;

// Runs one command line (without the program name); returns the exit status:
// 0 success, 1 the data file cannot be read or written (or is locked), 2 a
// usage error or a bad date, 3 an import refused (nothing written),
// kExitDamagedDiary. The chart command draws through writeChart.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const ChartWriter& writeChart);

} // namespace zorvan
