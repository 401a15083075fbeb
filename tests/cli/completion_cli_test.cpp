// zorvan-cli completion: the scripts are made from the table of commands,
// so every command and every option it takes is offered, and a shell that
// has none is a usage error.
#include <gtest/gtest.h>

#include <string>

#include "cli/commands.h"
#include "cli/options.h"
#include "support/cli_run.h"

namespace zorvan {
namespace {

using testsupport::CliRun;

class CompletionScriptTest : public testing::TestWithParam<std::string> {};

TEST_P(CompletionScriptTest, OffersEveryCommandAndItsOptions) {
    const CliRun r = testsupport::Cli({"completion", GetParam()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string& script = r.out;
    for (const Command& c : AllCommands()) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(script.find(std::string(c.name)), std::string::npos);
        for (const std::string& option : c.options) {
            // fish names long options without their dashes.
            const std::string shown = GetParam() == "fish" ? "-l " + option.substr(2) : option;
            EXPECT_NE(script.find(shown), std::string::npos) << option;
        }
        for (const std::string& format : c.formats)
            EXPECT_NE(script.find(format), std::string::npos) << format;
    }
    // The categories come from the diary as the line is typed.
    EXPECT_NE(script.find("categories --names"), std::string::npos);
    EXPECT_NE(script.find("lastweek"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Shells, CompletionScriptTest, testing::Values("bash", "zsh", "fish"));

TEST(CompletionCommand, AnotherShellIsAUsageError) {
    const CliRun r = testsupport::Cli({"completion", "tcsh"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "zorvan-cli: no completion for the shell 'tcsh' (bash, zsh or fish). See "
                     "zorvan-cli --help.\n");
    EXPECT_EQ(r.out, "");
}

} // namespace
} // namespace zorvan
