// The manual page's synopsis against the commands zorvan-cli knows: the
// usage comes from the one table of commands, so a command or an option
// added there and not to the manual (or the other way round) fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/cli_run.h"

namespace zorvan {
namespace {

// Each command's name with the options and the capitalized words (FILE,
// SOURCE, ...) of its synopsis.
using Synopses = std::map<std::string, std::set<std::string>>;

void AddWords(const std::string& text, std::set<std::string>& words) {
    static const std::regex word("--[a-z-]+|\\b[A-Z]{3,}\\b");
    for (std::sregex_iterator it(text.begin(), text.end(), word), end; it != end; ++it)
        words.insert(it->str());
}

Synopses FromUsage(const std::string& help) {
    Synopses out;
    std::istringstream lines(help.substr(0, help.find("\nFILE ")));
    std::string line, name;
    static const std::regex start("^(usage: | {7})zorvan-cli (\\S+)(.*)$");
    std::smatch m;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, m, start)) {
            name = m[2];
            AddWords(m[3], out[name]);
        } else {
            AddWords(line, out[name]); // a synopsis that goes on
        }
    }
    return out;
}

Synopses FromManual(const std::string& page) {
    Synopses out;
    const size_t from = page.find(".SH SYNOPSIS"), to = page.find(".SH", from + 1);
    std::istringstream lines(page.substr(from, to - from));
    std::string line, name;
    bool inside = false;
    while (std::getline(lines, line)) {
        line = std::regex_replace(line, std::regex("\\\\-"), "-");
        if (line.rfind(".SY ", 0) == 0) {
            inside = true;
            name.clear();
        } else if (line == ".YS") {
            inside = false;
        } else if (inside && name.empty()) {
            // The first line after .SY names the command (or --help).
            name = line.substr(line.find(' ') + 1);
            name = name.substr(0, name.find(' '));
            AddWords(line.substr(line.find(name) + name.size()), out[name]);
        } else if (inside) {
            AddWords(line, out[name]);
        }
    }
    return out;
}

TEST(ManualPage, TheSynopsisNamesEveryCommandWithItsOptions) {
    const testsupport::CliRun help = testsupport::Cli({"--help"});
    ASSERT_EQ(help.status, 0);
    std::ifstream file(ZORVAN_SOURCE_DIR "/resources/zorvan-cli.1");
    ASSERT_TRUE(file) << "the manual page";
    std::ostringstream page;
    page << file.rdbuf();

    const Synopses usage = FromUsage(help.out);
    EXPECT_EQ(FromManual(page.str()), usage);
    // The check reads what it should.
    EXPECT_EQ(usage.at("import"), (std::set<std::string>{"--data", "FILE", "--from", "--calculate",
                                                         "--dry-run", "SOURCE"}));
    EXPECT_EQ(usage.at("chart").count("--png"), 1u);
    EXPECT_EQ(usage.at("--help"), std::set<std::string>{"--version"});
}

} // namespace
} // namespace zorvan
