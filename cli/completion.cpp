/*
 * Builds the completion scripts of bash, zsh and fish as text, joining fixed shell code with arms
 * or lines made by looping over the tables of commands and options. CompletionScript picks the
 * builder; small helpers give the word lists, and one function per shell turns a kind of value
 * into that shell's way of offering it. The bash and zsh scripts walk the line to find the command
 * and count its operands, then try the value of the option before the cursor, then options, then
 * operands. The fish script states the same choices as separate conditional rules. Category names
 * are fetched when the user completes, while the other words are fixed when the script is made.
 */
#include "cli/completion.h"

#include <cstring>
#include <set>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"
#include "data/timewords.h"

namespace zorvan {

namespace {

// The separator goes in only once there is text before it, so none leads or trails: "a" and "b"
// with "|" give "a|b", and an empty list gives an empty text.
std::string Join(const std::vector<std::string>& words, const char* between = " ") {
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : between) + w;
    return text;
}

// The options that take a value, which the scripts pass over with it when
// they look for the command's name.
std::vector<std::string> ValuedOptions() {
    // The names keep their leading dashes, as the scripts match them against whole words of the
    // line.
    std::vector<std::string> names;
    for (const Option& o : AllOptions())
        if (o.value) names.push_back(o.name);
    return names;
}

std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    for (const Command& c : AllCommands())
        names.push_back(c.name);
    return names;
}

// Date words with and without Timewarrior's colon.
std::vector<std::string> DateWordList() {
    std::vector<std::string> words = DateWords();
    // The second call gives the loop a list of its own: looping over words while appending to it
    // would invalidate the loop's iterators.
    for (const std::string& w : DateWords())
        words.push_back(":" + w);
    return words;
}

// The first line of a command's description, for the shells that show one.
std::string Summary(const Command& c) {
    // Without a line break the whole description is the summary. Single quotes are dropped rather
    // than escaped, because the shells escape them differently; "day's" becomes "days".
    const char* end = std::strchr(c.description, '\n');
    std::string text(c.description, end ? end : c.description + std::strlen(c.description));
    // Within single quotes of a script.
    std::string safe;
    for (char ch : text)
        if (ch != '\'') safe += ch;
    return safe;
}

// The values an option takes for a command: its words, or the command's
// formats.
std::vector<std::string> OptionWords(const Option& o, const Command& c) {
    // The formats differ from command to command, so they come from the command's entry; the words
    // of other options are the same wherever the option is taken.
    if (std::strcmp(o.name, "--format") == 0) return c.formats;
    return o.words;
}

// ---- bash ----

// A case arm of bash: the values of each option by its kind.
std::string BashOptionValues(const Command* c) {
    // With a command, only the options it takes get an arm; with null, each option that has a
    // value does, for a line whose command is not known yet. An action ends in its own semicolon
    // because "return ;;" is appended to it.
    std::string text;
    for (const Option& o : AllOptions()) {
        if (!o.value) continue;
        if (c && std::find(c->options.begin(), c->options.end(), o.name) == c->options.end())
            continue;
        text += "        " + std::string(o.name) + ") ";
        switch (o.kind) {
        case ValueKind::File:
            text += "_zorvan_cli_reply_files;";
            break;
        case ValueKind::Category:
            text += "_zorvan_cli_reply_categories;";
            break;
        case ValueKind::Date:
            // The words travel as one quoted argument parted by spaces, which _zorvan_cli_reply
            // turns into line breaks before matching, so a single word here can't contain a space.
            text += "_zorvan_cli_reply \"" + Join(DateWordList()) + "\";";
            break;
        case ValueKind::Time:
            text += "_zorvan_cli_reply \"yesterday today\";";
            break;
        case ValueKind::Words:
            text += "_zorvan_cli_reply \"" + (c ? Join(OptionWords(o, *c)) : Join(o.words)) + "\";";
            break;
        default:
            // An empty reply followed by the return keeps operands from being offered where the
            // option's value belongs.
            text += "COMPREPLY=();";
        }
        text += " return ;;\n";
    }
    return text;
}

// The fixed words stand only for the first operand, and their return keeps the kind's values from
// replacing them. With one operand already on the line the test fails and the kind decides.
std::string BashOperands(const Command& c) {
    std::string text;
    if (!c.operandWords.empty())
        text += "            if [[ $operands -eq 0 ]]; then _zorvan_cli_reply \"" +
                Join(c.operandWords) + "\"; return; fi\n";
    switch (c.operandKind) {
    case ValueKind::File:
        text += "            _zorvan_cli_reply_files\n";
        break;
    case ValueKind::Category:
        text += "            _zorvan_cli_reply_categories\n";
        break;
    case ValueKind::Date:
        text += "            _zorvan_cli_reply \"" + Join(DateWordList()) + "\"\n";
        break;
    default:
        text += "            COMPREPLY=()\n";
    }
    return text;
}

std::string Bash() {
    // The helper functions read cur and data from _zorvan_cli, which works because bash locals are
    // visible to the functions called. The --data arm must stand before the joined list, as the
    // first matching arm wins and only this one keeps the path for the category query. For
    // "zorvan-cli --data d cmd a" and a new word, i takes 1 and skips 2, finds the command at 3
    // and counts one operand at 4.
    std::string s = "# bash completion of zorvan-cli, made by \"zorvan-cli completion bash\"\n"
                    "# from its table of commands.\n"
                    "_zorvan_cli_reply() {\n"
                    "    local IFS=$'\\n'\n"
                    "    COMPREPLY=($(compgen -W \"${1// /$'\\n'}\" -- \"$cur\"))\n"
                    "}\n"
                    "_zorvan_cli_reply_files() {\n"
                    "    local IFS=$'\\n'\n"
                    "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
                    "    compopt -o filenames 2>/dev/null\n"
                    "}\n"
                    "# The names of the diary's categories, as the diary of the line has them.\n"
                    "_zorvan_cli_reply_categories() {\n"
                    "    local names\n"
                    "    names=$(\"${COMP_WORDS[0]}\" ${data:+--data \"$data\"} categories --names "
                    "2>/dev/null)\n"
                    "    local IFS=$'\\n'\n"
                    "    COMPREPLY=($(compgen -W \"$names\" -- \"$cur\"))\n"
                    "}\n"
                    "_zorvan_cli() {\n"
                    "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
                    "    local command= data= operands=0 i\n"
                    "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
                    "        case ${COMP_WORDS[i]} in\n"
                    "        --data) data=${COMP_WORDS[i+1]}; ((i++)) ;;\n"
                    "        " +
                    Join(ValuedOptions(), "|") +
                    ") ((i++)) ;;\n"
                    "        -*) ;;\n"
                    "        *) if [[ -z $command ]]; then command=${COMP_WORDS[i]}; "
                    "else ((operands++)); fi ;;\n"
                    "        esac\n"
                    "    done\n"
                    "    case $command in\n";
    // An arm that matches the previous word returns from the function, so the code after this case
    // runs only when that word is no option awaiting a value for this command.
    for (const Command& c : AllCommands()) {
        s += "    " + std::string(c.name) + ")\n        case $prev in\n" + BashOptionValues(&c) +
             "        esac ;;\n";
    }
    s += "    *)\n        case $prev in\n" + BashOptionValues(nullptr) +
         "        esac ;;\n"
         "    esac\n"
         "    if [[ $cur == -* ]]; then\n"
         "        case $command in\n";
    for (const Command& c : AllCommands()) {
        // A copy, since --help is offered with each command without being added to the table's own
        // list.
        std::vector<std::string> options = c.options;
        options.push_back("--help");
        s +=
            "        " + std::string(c.name) + ") _zorvan_cli_reply \"" + Join(options) + "\" ;;\n";
    }
    // The fallback covers a line with no command yet. In the operand case below, the empty pattern
    // matches just that state, so command names are offered until one has been typed.
    s += "        *) _zorvan_cli_reply \"--data --help --version\" ;;\n"
         "        esac\n"
         "        return\n"
         "    fi\n"
         "    case $command in\n"
         "    '') _zorvan_cli_reply \"" +
         Join(CommandNames()) + "\" ;;\n";
    for (const Command& c : AllCommands())
        s += "    " + std::string(c.name) + ")\n" + BashOperands(c) + "            ;;\n";
    s += "    esac\n"
         "}\n"
         "complete -F _zorvan_cli zorvan-cli\n";
    return s;
}

// ---- zsh ----

std::string ZshValues(ValueKind kind, const std::vector<std::string>& words) {
    // Each result is a complete shell command, as the callers put it straight before ";" or ";;".
    // The colon is the shell's command that does nothing, used where there is nothing to offer.
    // The "--" keeps compadd from reading a word with a leading dash as an option of its own.
    switch (kind) {
    case ValueKind::File:
        return "_files";
    case ValueKind::Category:
        return "_zorvan_cli_categories";
    case ValueKind::Date:
        return "compadd -- " + Join(DateWordList());
    case ValueKind::Time:
        return "compadd -- yesterday today";
    case ValueKind::Words:
        return words.empty() ? ":" : "compadd -- " + Join(words);
    default:
        return ":";
    }
}

std::string Zsh() {
    // The #compdef tag has to be the first line, where zsh's completion system looks for it. The
    // (f) flag splits the category names at line breaks, so a name with spaces stays whole. Words
    // count from 1 in zsh and the first is the program, so the walk starts at 2 and stops before
    // the word being typed.
    std::string s = "#compdef zorvan-cli\n"
                    "# zsh completion of zorvan-cli, made by \"zorvan-cli completion zsh\"\n"
                    "# from its table of commands.\n"
                    "_zorvan_cli_categories() {\n"
                    "    local -a names\n"
                    "    names=(${(f)\"$(${words[1]} ${data:+--data \"$data\"} categories --names "
                    "2>/dev/null)\"})\n"
                    "    compadd -a names\n"
                    "}\n"
                    "_zorvan_cli() {\n"
                    "    local command= data= i operands=0\n"
                    "    local -a commands\n"
                    "    commands=(\n";
    // _describe takes the text before the first colon as the word and the rest as its description.
    for (const Command& c : AllCommands())
        s += "        '" + std::string(c.name) + ":" + Summary(c) + "'\n";
    s += "    )\n"
         "    for ((i = 2; i < CURRENT; i++)); do\n"
         "        case ${words[i]} in\n"
         "        (--data) data=${words[i+1]}; ((i++)) ;;\n"
         "        (" +
         Join(ValuedOptions(), "|") +
         ") ((i++)) ;;\n"
         "        (-*) ;;\n"
         "        (*) if [[ -z $command ]]; then command=${words[i]}; "
         "else ((operands++)); fi ;;\n"
         "        esac\n"
         "    done\n"
         "    local prev=${words[CURRENT-1]}\n"
         "    case $command:$prev in\n";
    // Command and previous word are matched together as one text, such as "name:--format", so a
    // single case holds the values of each pair and no nested case is needed as in bash.
    for (const Command& c : AllCommands()) {
        for (const Option& o : AllOptions()) {
            if (!o.value ||
                std::find(c.options.begin(), c.options.end(), o.name) == c.options.end())
                continue;
            s += "    (" + std::string(c.name) + ":" + o.name + ") " +
                 ZshValues(o.kind, OptionWords(o, c)) + "; return ;;\n";
        }
    }
    // With no command yet the text matched begins with the colon, so these patterns apply only
    // then. There is no command to ask for formats, so the option's own words are used.
    for (const Option& o : AllOptions())
        if (o.value)
            s += "    (:" + std::string(o.name) + ") " + ZshValues(o.kind, o.words) +
                 "; return ;;\n";
    s += "    esac\n"
         "    if [[ $PREFIX == -* ]]; then\n"
         "        case $command in\n";
    for (const Command& c : AllCommands()) {
        std::vector<std::string> options = c.options;
        options.push_back("--help");
        s += "        (" + std::string(c.name) + ") compadd -- " + Join(options) + " ;;\n";
    }
    s += "        (*) compadd -- --data --help --version ;;\n"
         "        esac\n"
         "        return\n"
         "    fi\n"
         "    case $command in\n"
         "    ('') _describe command commands ;;\n";
    // An empty word list is passed on purpose: operand words are written by the test before it,
    // and a Words kind then yields the colon that does nothing.
    for (const Command& c : AllCommands()) {
        s += "    (" + std::string(c.name) + ")";
        if (!c.operandWords.empty())
            s += " if ((operands == 0)); then compadd -- " + Join(c.operandWords) + "; return; fi;";
        s += " " + ZshValues(c.operandKind, {}) + " ;;\n";
    }
    // The closing call runs the function when zsh first loads the file as its body; without it the
    // first completion would only define the functions.
    s += "    esac\n"
         "}\n"
         "_zorvan_cli \"$@\"\n";
    return s;
}

// ---- fish ----

std::string FishValues(ValueKind kind, const std::vector<std::string>& words) {
    // -x demands a value and bars file names, while -r -F demands one and allows files again in
    // spite of the general -f of the script. The category call sits in single quotes so that fish
    // runs it at each completion and not when the script is loaded.
    switch (kind) {
    case ValueKind::Category:
        return "-x -a '(__zorvan_cli_categories)'";
    case ValueKind::Date:
        return "-x -a '" + Join(DateWordList()) + "'";
    case ValueKind::Time:
        return "-x -a 'yesterday today'";
    case ValueKind::Words:
        return "-x -a '" + Join(words) + "'";
    case ValueKind::File:
        return "-r -F";
    default:
        return "-x";
    }
}

std::string Fish() {
    // __zorvan_cli_command fails when it finds no command, which is what the "not" conditions
    // test. The operand count starts at -1 because the command's own name is counted too: "cmd a"
    // goes from -1 to 0 to 1. The -c of commandline cuts the line at the cursor and -o splits it
    // into words, and the first word, the program, is erased before the walk.
    std::string s =
        "# fish completion of zorvan-cli, made by \"zorvan-cli completion fish\"\n"
        "# from its table of commands.\n"
        "# The command's name on the line: the first word that is no option nor an\n"
        "# option's value.\n"
        "function __zorvan_cli_command\n"
        "    set -l tokens (commandline -opc)\n"
        "    set -e tokens[1]\n"
        "    set -l skip 0\n"
        "    for t in $tokens\n"
        "        if test $skip = 1\n"
        "            set skip 0\n"
        "            continue\n"
        "        end\n"
        "        switch $t\n"
        "            case " +
        Join(ValuedOptions()) +
        "\n"
        "                set skip 1\n"
        "            case '-*'\n"
        "            case '*'\n"
        "                echo $t\n"
        "                return 0\n"
        "        end\n"
        "    end\n"
        "    return 1\n"
        "end\n"
        "function __zorvan_cli_is\n"
        "    set -l command (__zorvan_cli_command)\n"
        "    test \"$command\" = $argv[1]\n"
        "end\n"
        "# How many words after the command's name are neither options nor their\n"
        "# values.\n"
        "function __zorvan_cli_operands\n"
        "    set -l tokens (commandline -opc)\n"
        "    set -e tokens[1]\n"
        "    set -l skip 0\n"
        "    set -l count -1\n"
        "    for t in $tokens\n"
        "        if test $skip = 1\n"
        "            set skip 0\n"
        "            continue\n"
        "        end\n"
        "        switch $t\n"
        "            case " +
        Join(ValuedOptions()) +
        "\n"
        "                set skip 1\n"
        "            case '-*'\n"
        "            case '*'\n"
        "                set count (math $count + 1)\n"
        "        end\n"
        "    end\n"
        "    echo $count\n"
        "end\n"
        "# The names of the diary's categories, as the diary of the line has them.\n"
        "function __zorvan_cli_categories\n"
        "    set -l tokens (commandline -opc)\n"
        "    set -l data\n"
        "    for i in (seq (count $tokens))\n"
        "        if test $tokens[$i] = --data; and test $i -lt (count $tokens)\n"
        "            set data --data $tokens[(math $i + 1)]\n"
        "        end\n"
        "    end\n"
        "    $tokens[1] $data categories --names 2>/dev/null\n"
        "end\n"
        "complete -c zorvan-cli -f\n"
        "complete -c zorvan-cli -n 'not __zorvan_cli_command' -l data -r -F -d 'the diary'\n"
        "complete -c zorvan-cli -l help -d 'the usage'\n"
        "complete -c zorvan-cli -n 'not __zorvan_cli_command' -l version -d 'the version'\n";
    for (const Command& c : AllCommands())
        s += "complete -c zorvan-cli -n 'not __zorvan_cli_command' -a " + std::string(c.name) +
             " -d '" + Summary(c) + "'\n";
    for (const Command& c : AllCommands()) {
        // Ties each option to its command, as fish keeps one flat list of rules and would
        // otherwise offer it everywhere.
        const std::string when = "-n '__zorvan_cli_is " + std::string(c.name) + "'";
        for (const std::string& name : c.options) {
            const Option* o = FindOption(name);
            // A name without an entry in the option table has neither help nor a kind of value, so
            // no rule is written for it.
            if (!o) continue;
            std::string help;
            for (char ch : std::string(o->help))
                if (ch != '\'') help += ch;
            // fish's -l wants the long name without dashes, so "--format" is cut to "format". This
            // relies on each name starting with two dashes. An option without a value gets no
            // value flags.
            s += "complete -c zorvan-cli " + when + " -l " + name.substr(2) + " " +
                 (o->value ? FishValues(o->kind, OptionWords(*o, c)) + " " : "") + "-d '" + help +
                 "'\n";
        }
        // The count is 0 while the first operand is being typed, the same moment at which bash and
        // zsh offer these words.
        if (!c.operandWords.empty())
            s += "complete -c zorvan-cli -n '__zorvan_cli_is " + std::string(c.name) +
                 "; and test (__zorvan_cli_operands) = 0' -a '" + Join(c.operandWords) + "'\n";
        // None has nothing to offer, and the words of a Words operand were written by the rule
        // above.
        if (c.operandKind != ValueKind::None && c.operandKind != ValueKind::Words) {
            std::string cond = "__zorvan_cli_is " + std::string(c.name);
            // Rules of fish add up instead of the first one winning, so the kind's values must be
            // held back until the first operand is done; bash and zsh get this from their early
            // return.
            if (!c.operandWords.empty()) cond += "; and test (__zorvan_cli_operands) -gt 0";
            // Only -F here: the -r that FishValues adds for files demands an option's value, and
            // this rule has no option.
            if (c.operandKind == ValueKind::File)
                s += "complete -c zorvan-cli -n '" + cond + "' -F\n";
            else
                s += "complete -c zorvan-cli -n '" + cond + "' " + FishValues(c.operandKind, {}) +
                     "\n";
        }
    }
    return s;
}

} // namespace

// The name must match exactly, so "Bash" or an empty text gives no script.
std::optional<std::string> CompletionScript(const std::string& shell) {
    if (shell == "bash") return Bash();
    if (shell == "zsh") return Zsh();
    if (shell == "fish") return Fish();
    return std::nullopt;
}

} // namespace zorvan
