#pragma once
// Goals: for a category (or a compound) a weekly amount of time to reach (an
// aim, "at least") or to stay within (a budget, "at most"), and for the
// diary a weekly value to reach. They live beside the diary in a small text
// file of their own, "NAME.goals" for "NAME.dat", so that every program that
// opens the diary sees them; no goals means no file.
//
// The file is UTF-8 text, one "key=value" a line:
//
//   zorvan-goals 1
//   goal=at-least 180 Sport
//   goal=at-most 300 TV
//   value=at-least 3000
//
// A goal gives its kind, its minutes a week and the category's exact name
// (the rest of the line; a backslash stands before "n" or "\" as in the
// running record). The value aim is in hundredths of a percent. Unknown keys
// are skipped.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorvan {

enum class GoalKind { AtLeast, AtMost };

struct CategoryGoal {
    std::string Category;
    GoalKind Kind = GoalKind::AtLeast;
    int32_t Minutes = 0; // a week
};

struct Goals {
    // One goal a name, in the order they were first set.
    std::vector<CategoryGoal> Categories;
    // The weekly value to reach, in hundredths of a percent.
    std::optional<int32_t> ValueAim;

    bool Empty() const { return Categories.empty() && !ValueAim; }
    const CategoryGoal* Find(const std::string& category) const;
    // Replaces the goal of that name in its place, or appends it.
    void Set(const CategoryGoal& goal);
    // False when there was none.
    bool Remove(const std::string& category);
};

bool operator==(const CategoryGoal& a, const CategoryGoal& b);
bool operator==(const Goals& a, const Goals& b);
inline bool operator!=(const Goals& a, const Goals& b) {
    return !(a == b);
}

// "<dir>/NAME.goals" for the diary at dataPath, beside the file the path
// leads to, as the running record is.
std::string GoalsPath(const std::string& dataPath);

std::string GoalsText(const Goals& goals);
// Reads the text of the file; nothing, with *error set, when it is not one.
std::optional<Goals> ParseGoals(const std::string& text, std::string* error);

// A larger file is not one this program wrote: it is refused unread.
constexpr size_t kMaxGoalsFileBytes = 64 * 1024;
// More minutes than a week has cannot be spent in one.
constexpr int32_t kMaxWeeklyMinutes = 7 * 24 * 60;

struct GoalsState {
    enum class Status { None, Read, Unreadable };
    Status Status = Status::None;
    Goals Found;         // when Read (empty otherwise)
    std::string Message; // why it is Unreadable
};

// The goals of the diary at dataPath. Only a plain file is read, never
// through a link and never waiting on a FIFO.
GoalsState ReadGoals(const std::string& dataPath);

// What `mine` changed against `base` (goals added, changed or removed by
// name, the value aim set, changed or removed) applied over `now`: another
// writer's changes to other goals stay.
Goals MergeGoals(const Goals& base, const Goals& mine, const Goals& now);

// Writes this writer's changes (base as it read the file, mine as it wants
// it) over what the file holds now, whole or not at all, under the diary's
// write lock (waiting up to waitMs). A new file is no more open than the
// diary; no goals left removes it. *written gets what the file holds
// afterwards, the writer's next base. False with *error set when it failed,
// and then nothing was written.
bool WriteGoals(const std::string& dataPath, const Goals& base, const Goals& mine, int waitMs,
                Goals* written, std::string* error);

} // namespace zorvan
