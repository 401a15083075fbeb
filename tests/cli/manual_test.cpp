// The manual page's synopsis against the commands zorvan-cli knows: the
// usage comes from the one table of commands, so a command or an option
// added there and not to the manual (or the other way round) fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <cctype>
#include <set>
#include <sstream>
#include <string>

#include "support/cli_run.h"

namespace zorvan {
namespace {

// Each command's name with the options and the capitalized words (FILE,
// SOURCE, ...) of its synopsis.
using Synopses = std::map<std::string, std::set<std::string>>;

// The words are read by hand: std::regex draws false warnings from GCC 12's
// optimizer.
void AddWords(const std::string& text, std::set<std::string>& words) {
    auto isUpper = [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; };
    auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "--") == 0 && i + 2 < text.size() &&
            (std::islower(static_cast<unsigned char>(text[i + 2])) || text[i + 2] == '-')) {
            size_t end = i + 2;
            while (end < text.size() && (std::islower(static_cast<unsigned char>(text[end])) || text[end] == '-'))
                ++end;
            words.insert(text.substr(i, end - i));
            i = end;
        } else if (isWordChar(text[i])) {
            size_t end = i;
            while (end < text.size() && isWordChar(text[end])) ++end;
            const std::string word = text.substr(i, end - i);
            bool upper = word.size() >= 3;
            for (char c : word) upper = upper && isUpper(c);
            if (upper) words.insert(word);
            i = end;
        } else {
            ++i;
        }
    }
}

Synopses FromUsage(const std::string& help) {
    Synopses out;
    std::istringstream lines(help.substr(0, help.find("\nFILE ")));
    std::string line, name;
    const std::string starts[] = {"usage: zorvan-cli ", "       zorvan-cli "};
    while (std::getline(lines, line)) {
        const std::string* start = nullptr;
        for (const std::string& s : starts)
            if (line.rfind(s, 0) == 0) start = &s;
        if (start && line.size() > start->size() && line[start->size()] != ' ') {
            const std::string rest = line.substr(start->size());
            name = rest.substr(0, rest.find(' '));
            AddWords(rest.substr(name.size()), out[name]);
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
        for (size_t at; (at = line.find("\\-")) != std::string::npos;) line.erase(at, 1);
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
    EXPECT_EQ(usage.at("import"),
              (std::set<std::string>{"--data", "FILE", "--from", "--calculate", "--dry-run",
                                     "--strict", "--any-date", "--map", "TAG", "CATEGORY", "SOURCE"}));
    EXPECT_EQ(usage.at("chart").count("--png"), 1u);
    EXPECT_EQ(usage.at("--help"), std::set<std::string>{"--version"});
}

} // namespace
} // namespace zorvan
