#pragma once
// zorvan-cli run in the test's own process with settings of the test's: its
// own clock, or a short wait for a lock that another writer holds (the
// program waits ten seconds, which a test that holds the lock would sit
// out).
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "cli/chart_png.h"
#include "cli/cli.h"
#include "support/cli_run.h"

namespace zorvan::testsupport {

inline CliRun CliWith(const CliSettings& settings, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = RunCli(args, out, err, WriteChartPng, settings);
    return {status, out.str(), err.str()};
}

// A writer that gives a held lock a moment, then gives up.
inline CliSettings ShortWait() {
    CliSettings settings;
    settings.waitMs = 50;
    return settings;
}

// The clock stands at now; a held lock is not waited for.
inline CliSettings At(std::time_t now) {
    CliSettings settings;
    settings.now = [now] { return now; };
    settings.waitMs = 0;
    return settings;
}

} // namespace zorvan::testsupport
