#pragma once
// zorvan-cli: a companion for scripts and checks. The commands that change
// the diary write it through the same lock and saving path as the program.
#include <ctime>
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

// What a run of the commands takes from around it besides its line; the
// tests set their own.
struct CliSettings {
    // How long a command that writes (the diary, the running record, the
    // goals) waits for another writer to finish.
    int waitMs = 10000;
    // The clock: today, the year of a date typed with two digits, the
    // moment a record starts or stops.
    std::function<std::time_t()> now = [] { return std::time(nullptr); };
};

// Runs one command line (without the program name); returns the exit status:
// 0 success, 1 the data file cannot be read or written (or is locked), 2 a
// usage error or a bad date, 3 an import refused (nothing written),
// kExitDamagedDiary. The chart command draws through writeChart.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const ChartWriter& writeChart, const CliSettings& settings = CliSettings());

} // namespace zorvan
