#pragma once
// The shells' completion of zorvan-cli, made from the one table of commands
// and options, so that no second list of them exists: the commands, each
// command's options and their values, the names of the diary's categories
// (asked of "zorvan-cli categories --names" as they are typed) and the date
// words.
#include <optional>
#include <string>

namespace zorvan {

// The script of "bash", "zsh" or "fish"; nothing for another shell.
std::optional<std::string> CompletionScript(const std::string& shell);

} // namespace zorvan
