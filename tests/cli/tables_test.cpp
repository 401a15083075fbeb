// The table of commands and the table of options against each other: the
// parsing, the usage and the help all come from them, so a row that names
// an option the other does not declare, or a synopsis that shows options the
// command does not take, would mislead without a failing run.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "cli/commands.h"
#include "cli/options.h"

namespace zorvan {
namespace {

// The options a synopsis shows: "--" and the lower-case letters and dashes
// after it.
std::set<std::string> SynopsisOptions(const std::string& synopsis) {
    std::set<std::string> found;
    for (size_t at = synopsis.find("--"); at != std::string::npos;
         at = synopsis.find("--", at + 2)) {
        size_t end = at + 2;
        while (end < synopsis.size() &&
               (std::islower(static_cast<unsigned char>(synopsis[end])) || synopsis[end] == '-'))
            ++end;
        found.insert(synopsis.substr(at, end - at));
    }
    return found;
}

class CommandRow : public testing::TestWithParam<std::string> {};

TEST_P(CommandRow, TakesDeclaredOptionsAndShowsThemAll) {
    const Command* command = FindCommand(GetParam());
    ASSERT_NE(command, nullptr);
    const std::set<std::string> takes(command->options.begin(), command->options.end());
    EXPECT_EQ(takes.size(), command->options.size()) << "an option named twice";
    for (const std::string& name : takes)
        EXPECT_NE(FindOption(name), nullptr) << name << " is declared in no row of the options";
    EXPECT_EQ(SynopsisOptions(command->synopsis), takes);
    // --format takes what the command prints, and only a command with
    // formats takes it.
    EXPECT_EQ(takes.count("--format") == 1, !command->formats.empty());
    EXPECT_LE(command->operands.min, command->operands.max);
    const Operands& operands = command->operands;
    const bool limited = operands.min > 0 || (operands.max > 0 && operands.max != Operands::kMany);
    EXPECT_EQ(limited, *operands.problem != '\0')
        << "a limit on the operands needs the words that tell it";
}

// The values the completion offers for an option are values it takes, for
// every command that takes it.
TEST_P(CommandRow, TakesEveryValueItsOptionsOffer) {
    const Command* command = FindCommand(GetParam());
    ASSERT_NE(command, nullptr);
    for (const std::string& name : command->options) {
        const Option* option = FindOption(name);
        ASSERT_NE(option, nullptr) << name;
        EXPECT_EQ(option->kind == ValueKind::None, option->value == nullptr) << name;
        const std::vector<std::string>& words =
            name == "--format" ? command->formats : option->words;
        EXPECT_EQ(option->kind == ValueKind::Words, !words.empty() || name == "--format") << name;
        for (const std::string& word : words) {
            CommandLine line;
            EXPECT_EQ(option->take(word, *command, line), "") << name << " " << word;
        }
    }
}

std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    for (const Command& c : AllCommands())
        names.push_back(c.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandRow, testing::ValuesIn(CommandNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

TEST(OptionRows, EachSetsOneThingAndSomeCommandTakesIt) {
    std::set<std::string> taken;
    for (const Command& c : AllCommands())
        taken.insert(c.options.begin(), c.options.end());
    std::set<std::string> names;
    for (const Option& o : AllOptions()) {
        SCOPED_TRACE(o.name);
        EXPECT_TRUE(names.insert(o.name).second) << "declared twice";
        EXPECT_EQ(std::string(o.name).rfind("--", 0), 0u);
        // A switch sets its field; an option with a value takes the value.
        EXPECT_EQ(o.flag != nullptr, o.value == nullptr);
        EXPECT_EQ(o.take != nullptr, o.value != nullptr);
        EXPECT_NE(*o.help, '\0');
        EXPECT_EQ(taken.count(o.name), 1u) << "no command takes it";
    }
}

} // namespace
} // namespace zorvan
