/*
 * Loads, merges and stores the goals kept beside a diary. ReadGoals gets the text from
 * ReadBesideFile and passes it to ParseGoals, which turns each goal line into a CategoryGoal;
 * GoalsText writes the same format, so the two must change together. WriteGoals takes the write
 * lock, reads the file again, lays the caller's changes over it with MergeGoals, then replaces or
 * removes the file. The caller has to keep the Goals it last read or got back in *written, because
 * its changes are found by comparing with that base.
 */
#include "goals/goals.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "data/besidefile.h"
#include "data/datafile.h"
#include "data/lock.h"
#include "data/openfile.h"
#include "data/paths.h"

namespace zorvan {

namespace {

const char* const kFirstLine = "zorvan-goals 1";

// ReadGoal compares against the same two words, and one goal it cannot read makes ParseGoals
// refuse the whole file, so a new spelling here would shut out the files already written.
const char* KindKey(GoalKind kind) {
    return kind == GoalKind::AtLeast ? "at-least" : "at-most";
}

// A whole number of at most nine digits, with an optional minus.
std::optional<int32_t> ReadNumber(const std::string& text) {
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    // Stops an empty text and a lone minus. Nine digits give at most 999999999, which fits an
    // int32_t, so the loop below cannot overflow.
    if (i == text.size() || text.size() - i > 9) return std::nullopt;
    int32_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return text[0] == '-' ? -value : value;
}

// "at-least 180 Sport": the kind, the minutes and the rest of the line.
std::optional<CategoryGoal> ReadGoal(const std::string& value) {
    // Only the first two spaces split the value, so a name may hold spaces itself. In "at-least
    // 180 Sport" they are at 8 and 12: the minutes are the three characters from 9, the name
    // starts at 13.
    const size_t first = value.find(' ');
    if (first == std::string::npos) return std::nullopt;
    const size_t second = value.find(' ', first + 1);
    if (second == std::string::npos) return std::nullopt;
    CategoryGoal goal;
    const std::string kind = value.substr(0, first);
    if (kind == "at-least")
        goal.Kind = GoalKind::AtLeast;
    else if (kind == "at-most")
        goal.Kind = GoalKind::AtMost;
    else
        return std::nullopt;
    const std::optional<int32_t> minutes = ReadNumber(value.substr(first + 1, second - first - 1));
    // Zero and a full week of 10080 minutes are both accepted.
    if (!minutes || *minutes < 0 || *minutes > kMaxWeeklyMinutes) return std::nullopt;
    goal.Minutes = *minutes;
    const std::optional<std::string> name = UnescapeLineValue(value.substr(second + 1));
    if (!name || name->empty()) return std::nullopt;
    goal.Category = *name;
    return goal;
}

} // namespace

// The pointer leads into Categories, so a later Set or Remove can leave it dangling.
const CategoryGoal* Goals::Find(const std::string& category) const {
    for (const CategoryGoal& goal : Categories)
        if (goal.Category == category) return &goal;
    return nullptr;
}

// Keeps each name unique, which Find and Remove rely on, as both stop at the first match. When a
// file names a category twice, the later line wins but keeps the earlier one's place.
void Goals::Set(const CategoryGoal& goal) {
    for (CategoryGoal& known : Categories) {
        if (known.Category == goal.Category) {
            known = goal;
            return;
        }
    }
    Categories.push_back(goal);
}

bool Goals::Remove(const std::string& category) {
    const auto it = std::find_if(Categories.begin(), Categories.end(),
                                 [&](const CategoryGoal& g) { return g.Category == category; });
    if (it == Categories.end()) return false;
    Categories.erase(it);
    return true;
}

bool operator==(const CategoryGoal& a, const CategoryGoal& b) {
    return a.Category == b.Category && a.Kind == b.Kind && a.Minutes == b.Minutes;
}

// The order of the goals counts: the same goals in another order compare as different.
bool operator==(const Goals& a, const Goals& b) {
    return a.Categories == b.Categories && a.ValueAim == b.ValueAim;
}

std::string GoalsPath(const std::string& dataPath) {
    return DiaryFile(ResolvePath(dataPath), ".goals");
}

std::string GoalsText(const Goals& goals) {
    std::string text = std::string(kFirstLine) + "\n";
    for (const CategoryGoal& goal : goals.Categories)
        text += std::string("goal=") + KindKey(goal.Kind) + " " + std::to_string(goal.Minutes) +
                " " + EscapeLineValue(goal.Category) + "\n";
    if (goals.ValueAim) text += "value=at-least " + std::to_string(*goals.ValueAim) + "\n";
    return text;
}

// One bad line refuses the whole text instead of giving the goals read so far. WriteGoals builds
// the new file from this result, so a partial one would lose the goals after the bad line.
std::optional<Goals> ParseGoals(const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Goals> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::istringstream lines(text);
    std::string line;
    if (!ReadBesideLine(lines, line) || line != kFirstLine)
        return fail("it does not start with \"" + std::string(kFirstLine) + "\"");
    Goals goals;
    // Counts from 2 because the first line is already read; blank lines are skipped but still
    // counted.
    for (int number = 2; ReadBesideLine(lines, line); ++number) {
        if (line.empty()) continue;
        // Splits at the first "=" only, so a category name may contain one.
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            return fail("line " + std::to_string(number) + " is not key=value");
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "goal") {
            const std::optional<CategoryGoal> goal = ReadGoal(value);
            if (!goal) return fail("bad goal '" + value + "'");
            goals.Set(*goal);
        } else if (key == "value") {
            // The prefix with its space is nine characters long, hence substr(9). "at-least 3000"
            // gives 3000, an aim of 30.00%.
            const std::optional<int32_t> aim =
                value.rfind("at-least ", 0) == 0 ? ReadNumber(value.substr(9)) : std::nullopt;
            if (!aim || *aim < -10000 || *aim > 10000) return fail("bad value aim '" + value + "'");
            goals.ValueAim = *aim;
        }
        // Other keys: written by a later version, and not needed here.
    }
    return goals;
}

GoalsState ReadGoals(const std::string& dataPath) {
    GoalsState state;
    const std::string path = GoalsPath(dataPath);
    const BesideText file = ReadBesideFile(path, kMaxGoalsFileBytes, "not a goals file");
    // No file is no error: the state keeps its defaults, None and no goals.
    if (file.Status == BesideText::Status::None) return state;
    if (file.Status == BesideText::Status::Unreadable) {
        state.Status = GoalsState::Status::Unreadable;
        state.Message = file.Message;
        return state;
    }
    std::string why;
    std::optional<Goals> goals = ParseGoals(file.Text, &why);
    if (!goals) {
        state.Status = GoalsState::Status::Unreadable;
        state.Message = path + ": " + why;
        return state;
    }
    state.Status = GoalsState::Status::Read;
    state.Found = std::move(*goals);
    return state;
}

// Starts from what the file holds now and touches only what differs between base and mine. With
// Sport 180 in base, Sport 200 in mine, and Sport 180 and TV 300 now, the result is Sport 200 and
// TV 300. When both writers changed the same goal, mine wins.
Goals MergeGoals(const Goals& base, const Goals& mine, const Goals& now) {
    Goals merged = now;
    for (const CategoryGoal& goal : base.Categories)
        if (!mine.Find(goal.Category)) merged.Remove(goal.Category);
    for (const CategoryGoal& goal : mine.Categories) {
        const CategoryGoal* before = base.Find(goal.Category);
        // A goal this writer left alone is not set again, otherwise one that another writer has
        // removed would come back.
        if (!before || !(*before == goal)) merged.Set(goal);
    }
    // Clearing the aim counts as a change too, since an empty optional differs from a set one.
    if (mine.ValueAim != base.ValueAim) merged.ValueAim = mine.ValueAim;
    return merged;
}

bool WriteGoals(const std::string& dataPath, const Goals& base, const Goals& mine, int waitMs,
                Goals* written, std::string* error) {
    // Taken before the file is read again: a writer that came in between the reading and the
    // replacing would lose its changes.
    DiaryLock lock(DiaryLock::Role::Write);
    if (!lock.Lock(dataPath, waitMs)) {
        if (error) *error = lock.Message(dataPath);
        return false;
    }
    // Another writer may have changed other goals since this one read the
    // file: its changes stay, and only this writer's are laid over them.
    const GoalsState now = ReadGoals(dataPath);
    if (now.Status == GoalsState::Status::Unreadable) {
        // A file that could not be read is never written over.
        if (error) *error = now.Message;
        return false;
    }
    const Goals merged = MergeGoals(base, mine, now.Found);
    // Nothing to change, so the file is not rewritten.
    if (merged == now.Found && now.Status != GoalsState::Status::None) {
        if (written) *written = merged;
        return true;
    }
    const std::string path = GoalsPath(dataPath);
    if (merged.Empty()) {
        // A file that is already gone is as good as removed, so ENOENT counts as success.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            if (error) *error = path + ": " + std::strerror(errno);
            return false;
        }
        if (written) *written = merged;
        return true;
    }
    const SaveResult saved =
        WriteFileAtomically(path, GoalsText(merged), /*sync=*/true, BesideFileMode(dataPath));
    if (!saved.Ok) {
        if (error) *error = saved.Message;
        return false;
    }
    // Set only on success, so after a failure the caller's old base still fits its unsaved
    // changes.
    if (written) *written = merged;
    return true;
}

} // namespace zorvan
