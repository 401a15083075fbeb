#pragma once
// zorvan-cli run in the test's own process, with what it printed (the chart
// is drawn in the process too, as zorvan-chart draws it); or the real program
// run by a shell.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/chart_png.h"
#include "cli/cli.h"
#include "support/tempdir.h"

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

inline std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The words of a command line for a shell, each quoted, each after a space.
inline std::string Words(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& a : args)
        line += " " + Quote(a);
    return line;
}

// The built zorvan-cli as a shell word.
inline std::string Program() {
    return Quote(std::string(ZORVAN_BIN_DIR) + "/zorvan-cli");
}

// A shell command line, run in a subshell whose standard output and error
// are kept in dir (a redirection inside the line takes precedence).
inline CliRun Shell(const std::string& line, const std::filesystem::path& dir) {
    const std::string command = "( " + line + " ) >" + Quote((dir / "out").string()) + " 2>" +
                                Quote((dir / "err").string());
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(dir / "out"), ReadFile(dir / "err")};
}

// The program (the built zorvan-cli unless told) in a shell: "env" is put
// before it, "input" is its standard input, what it prints is kept in dir.
inline CliRun Process(const std::string& env, const std::vector<std::string>& args,
                      const std::filesystem::path& input, const std::filesystem::path& dir,
                      const std::string& program = std::string(ZORVAN_BIN_DIR) + "/zorvan-cli") {
    std::string command = env + " " + Quote(program);
    for (const auto& a : args)
        command += " " + Quote(a);
    return Shell(command + " <" + Quote(input.string()), dir);
}

} // namespace zorvan::testsupport
