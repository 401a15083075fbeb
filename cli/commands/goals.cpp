// goals: lists, sets and removes the goals beside the diary.
#include "goals/goals.h"
#include "cli/commands.h"
#include "cli/help.h"
#include "data/categorymatch.h"
#include "data/datafile.h"
#include "goals/progress.h"
#include "track/track.h"

namespace zorvan {

namespace {

// A usage error of the goals' words, told as every other: in one line.
int Usage(std::ostream& err, const std::string& problem) {
    return UsageError(err, problem);
}

// The category a typed name stands for, as start and add find it; a
// compound is looked for the same way when no category is.
CategoryMatch MatchGoalCategory(const Diary& diary, const std::string& typed) {
    // A category wins over a compound that matches too. When neither matches, the category's
    // result is returned, so its message is the one the user reads.
    const CategoryMatch category = MatchCategory(diary.categories, typed);
    if (category.Ok) return category;
    const CategoryMatch compound = MatchCategory(diary.compounds, typed);
    return compound.Ok ? compound : category;
}

} // namespace

// Checks the words, reads the diary and the goals, then lists, or changes a copy of the goals and
// writes it. Returns 1 when a file cannot be read or written, and 3 when a well-formed line asks
// for something that cannot be done; those refusals come before the write.
int RunGoalsCommand(const CommandLine& line, const CommandContext& context) {
    std::ostream& out = context.out;
    std::ostream& err = context.err;
    const std::vector<std::string>& words = line.operands;
    const std::string verb = words.empty() ? "" : words[0];
    // The shape of the line first: a usage error reads nothing.
    if (verb.empty()) {
        if (line.value) return Usage(err, "--value goes with set or unset");
    } else if (verb == "set") {
        // The verb counts as a word: "set at-least 20" with --value is three, "set CATEGORY
        // at-most 10:00" is four. The kind therefore sits at index 1 or 2.
        if (line.value ? words.size() != 3 : words.size() != 4)
            return Usage(err, line.value ? "goals set --value needs at-least PERCENT"
                                         : "goals set needs CATEGORY at-least|at-most HH:MM");
        const std::string& kind = words[line.value ? 1 : 2];
        if (!GoalKindFromWord(kind))
            return Usage(err, "bad kind '" + kind + "' (at-least or at-most)");
        if (line.value && kind != "at-least") return Usage(err, "the value aim is at-least only");
    } else if (verb == "unset") {
        if (words.size() != (line.value ? 1u : 2u))
            return Usage(err, "goals unset needs CATEGORY or --value");
    } else {
        return Usage(err, "unknown goals action '" + verb + "' (set or unset)");
    }

    Diary diary;
    // Only a diary that cannot be opened stops the command here; with any other load status it
    // goes on with the tables as they were filled.
    const LoadResult read = LoadTables(line.data, diary);
    if (read.Status == LoadStatus::CannotOpen) {
        err << "zorvan-cli: cannot read " << line.data << ": " << read.Message << "\n";
        return 1;
    }
    const GoalsState state = ReadGoals(line.data);
    // Stopping here keeps a set or unset from writing over goals that could not be read.
    if (state.Status == GoalsState::Status::Unreadable) {
        err << "zorvan-cli: cannot read the goals " << state.Message << "\n";
        return 1;
    }
    const Goals& base = state.Found;
    if (verb.empty()) {
        // The listing ends the command without reaching WriteGoals.
        const std::vector<std::string> lines = GoalLines(base, diary.categories, diary.compounds);
        if (lines.empty()) out << "no goals\n";
        for (const std::string& line : lines)
            out << line << "\n";
        return 0;
    }

    // The edits go into a copy, because WriteGoals takes both the goals as read and the goals as
    // wanted.
    Goals mine = base;
    std::string done;
    if (verb == "set" && line.value) {
        const std::optional<int32_t> aim = ReadAimPercent(words[2]);
        if (!aim) {
            err << "zorvan-cli: '" << words[2]
                << "' is not a percent from -100 to 100; nothing was written\n";
            return 3;
        }
        mine.ValueAim = *aim;
        done = "value: at least " + AimText(*aim) + " a week";
    } else if (verb == "set") {
        const CategoryMatch category = MatchGoalCategory(diary, words[1]);
        if (!category.Ok) {
            err << "zorvan-cli: " << category.Message << "; nothing was written\n";
            return 3;
        }
        const std::optional<int32_t> minutes = ReadWeeklyTime(words[3]);
        if (!minutes) {
            err << "zorvan-cli: '" << words[3]
                << "' is not a time a week (HH:MM, at most 168:00); nothing was written\n";
            return 3;
        }
        // The optional holds a value here: without --value, words[2] is the very word the shape
        // check passed.
        const GoalKind kind = *GoalKindFromWord(words[2]);
        // The goal is kept under the name the match gave, not under the word as typed.
        mine.Set({category.Name, kind, *minutes});
        done = category.Name + ": " + GoalKindText(kind) + " " + HoursText(*minutes) + " a week";
    } else if (line.value) {
        if (!mine.ValueAim) {
            err << "zorvan-cli: there is no value aim; nothing was written\n";
            return 3;
        }
        mine.ValueAim.reset();
        done = "value aim removed";
    } else {
        // A goal may outlive its category: it is removed by its exact name
        // too, else as categories are matched.
        std::string name = words[1];
        // The exact name goes first, so a goal whose category is gone can still be removed. If no
        // category matches either, name stays as typed and Remove below refuses it.
        if (!mine.Find(name)) {
            const CategoryMatch category = MatchGoalCategory(diary, name);
            if (category.Ok) name = category.Name;
        }
        if (!mine.Remove(name)) {
            err << "zorvan-cli: there is no goal for \"" << words[1] << "\"; nothing was written\n";
            return 3;
        }
        done = "goal of " + name + " removed";
    }
    std::string error;
    // The text in done was formed before the write, but is printed only once the write has
    // succeeded.
    if (!WriteGoals(line.data, base, mine, context.settings.waitMs, nullptr, &error)) {
        err << "zorvan-cli: cannot write the goals: " << error << "\n";
        return 1;
    }
    out << done << "\n";
    return 0;
}

} // namespace zorvan
