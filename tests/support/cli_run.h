#pragma once
// zorvan-cli run in the test's own process, with what it printed.
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace zorvan::testsupport {

struct CliRun {
    int status;
    std::string out, err;
};

inline CliRun Cli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
}

} // namespace zorvan::testsupport
