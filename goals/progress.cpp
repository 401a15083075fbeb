/*
 * Compares the time spent with the goals, once for a report and once for the current week.
 * AddGoalColumn scales the weekly goals to the days of the chosen periods and marks the sums that
 * miss them. WeekOf gathers closed days and today's open ones into a WeekSoFar, from which
 * WeekStandings judges each goal and WeekSoFarText makes one line. The readers of typed text
 * return the units the goals are stored in, minutes and hundredths of a percent, within the ranges
 * that ParseGoals accepts.
 */
#include "goals/progress.h"

#include <cmath>

#include "calculation/periods.h"
#include "calculation/weeks.h"
#include "data/arithmetic.h"
#include "data/textforms.h"
#include "data/timetext.h"
#include "track/track.h"

namespace zorvan {

// The up mark follows the sum of a budget that was exceeded, the down mark that of an aim not
// reached.
const char* const kOverMark = "\xE2\x96\xB2";  // U+25B2
const char* const kUnderMark = "\xE2\x96\xBC"; // U+25BC

namespace {

// False for an empty text, so the callers below can pass what it accepts to std::stoi, which
// throws when it finds no digits.
bool Digits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Elements that are not a TCombined are skipped, and the first compound of that name is taken.
const TCombined* CompoundNamed(const TArray& compounds, const std::string& name) {
    for (int32_t j = 0; j < compounds.Count(); ++j)
        if (const auto* compound = dynamic_cast<const TCombined*>(compounds.Get(j)))
            if (compound->Name == name) return compound;
    return nullptr;
}

// The minutes a goal's name stands for in the week: a compound's are its
// members' (a member listed twice counts twice), as its report row shows.
int32_t GoalMinutes(const WeekSoFar& week, const TArray& compounds, const std::string& name) {
    // Compounds are looked up first, so a compound hides a category of the same name.
    if (const TCombined* compound = CompoundNamed(compounds, name)) {
        int32_t minutes = 0;
        for (const std::string& member : compound->Members)
            minutes = WrapAdd(minutes, week.MinutesOf(member));
        return minutes;
    }
    return week.MinutesOf(name);
}

} // namespace

const char* GoalKindText(GoalKind kind) {
    return kind == GoalKind::AtLeast ? "at least" : "at most";
}

// The same words as in the goals file, and the ones GoalKindFromWord reads back; GoalKindText is
// the form for display.
const char* GoalKindWord(GoalKind kind) {
    return kind == GoalKind::AtLeast ? "at-least" : "at-most";
}

std::optional<GoalKind> GoalKindFromWord(const std::string& word) {
    if (word == "at-least") return GoalKind::AtLeast;
    if (word == "at-most") return GoalKind::AtMost;
    return std::nullopt;
}

// Takes one to three digits of hours and exactly two of minutes: "1:30" gives 90, "1:5" is
// refused. The largest time accepted is "168:00", the 10080 minutes of a week.
std::optional<int32_t> ReadWeeklyTime(const std::string& text) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 3) return std::nullopt;
    const std::string hours = text.substr(0, colon);
    const std::string minutes = text.substr(colon + 1);
    // Checked before std::stoi, which would let a sign or leading spaces through.
    if (!Digits(hours) || !Digits(minutes) || minutes.size() != 2) return std::nullopt;
    const int32_t h = std::stoi(hours);
    const int32_t m = std::stoi(minutes);
    if (m > 59) return std::nullopt;
    const int32_t total = h * 60 + m;
    if (total > kMaxWeeklyMinutes) return std::nullopt;
    return total;
}

// "-12.5%" loses its "%" and its sign, splits into "12" and "5", pads the fraction to "50" and
// gives -1250. Digits are needed before the dot, and after it when there is one, so ".5" and "5."
// are refused.
std::optional<int32_t> ReadAimPercent(const std::string& typed) {
    std::string text = typed;
    if (!text.empty() && text.back() == '%') text.pop_back();
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.erase(0, 1);
    }
    const size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    if (!Digits(whole) || whole.size() > 3) return std::nullopt;
    if (dot != std::string::npos && (!Digits(fraction) || fraction.size() > 2)) return std::nullopt;
    // Pads on the right, because a single digit stands for tenths: ".5" is 50 hundredths, not 5.
    while (fraction.size() < 2)
        fraction += '0';
    const int32_t value = std::stoi(whole) * 100 + std::stoi(fraction);
    if (value > 10000) return std::nullopt;
    return negative ? -value : value;
}

// The sign comes from the whole number, since the division drops it for small aims: -5 gives 0 and
// 5, shown as "-0.05%".
std::string AimText(int32_t hundredths) {
    const int32_t magnitude = hundredths < 0 ? -hundredths : hundredths;
    const std::string cents = std::to_string(magnitude % 100);
    return std::string(hundredths < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." +
           (cents.size() < 2 ? "0" : "") + cents + "%";
}

// Adds the real length of each period, so January and February of a common year give 31 + 28 = 59
// days. A start that SerialToDate cannot turn into a date adds nothing.
int64_t PeriodDays(ReportPeriod period, const std::vector<double>& selectedStarts) {
    int64_t days = 0;
    for (double start : selectedStarts) {
        if (!SerialToDate(start)) continue;
        const auto serial = static_cast<int64_t>(std::trunc(start));
        // A month or a year counts from its first day, whatever day its row
        // was chosen by.
        const int64_t first =
            period == ReportPeriod::Week ? serial : PeriodStartOf(period, serial, 0);
        days += NextPeriodStart(period, first) - first;
    }
    return days;
}

// 180 minutes a week over 30 days is 5400 / 7 = 771.4, rounded to 771.
int32_t GoalForDays(int32_t weeklyMinutes, int64_t days) {
    return static_cast<int32_t>(
        std::llround(static_cast<long double>(weeklyMinutes) * static_cast<long double>(days) / 7));
}

// Spending exactly the goal's minutes meets both kinds.
bool GoalMet(GoalKind kind, int32_t minutes, int32_t goal) {
    return kind == GoalKind::AtLeast ? minutes >= goal : minutes <= goal;
}

// Rounds to the aim's own unit before comparing: 29.996 becomes 3000 hundredths and meets an aim
// of 30.00%.
bool ValueAimMet(float value, int32_t aimHundredths) {
    return std::llround(static_cast<long double>(value) * 100) >= aimHundredths;
}

bool GoalCategoryExists(const TArray& categories, const TArray& compounds,
                        const std::string& name) {
    for (int32_t i = 0; i < categories.Count(); ++i)
        if (categories.Get(i)->Name == name) return true;
    return CompoundNamed(compounds, name) != nullptr;
}

void AddGoalColumn(ReportModel& model, const Goals& goals,
                   const std::vector<double>& selectedStarts, ReportPeriod period,
                   ReportMode mode) {
    // Adds the column once at most; a model that already has it is left as it is.
    if (model.Columns.size() < 2 || model.GoalColumn) return;
    // Sum is the last column, or the one before Average.
    const size_t sumCell = model.Columns.size() - (model.AverageColumn ? 3 : 2);
    const int64_t days = PeriodDays(period, selectedStarts);
    model.Columns.push_back("Goal");
    model.GoalColumn = true;
    const int32_t categoryRows = model.CategoryRowCount;
    for (size_t r = 0; r < model.Rows.size(); ++r) {
        ReportRow& row = model.Rows[r];
        // The caption column has no cell, so a full row has one cell fewer than there are columns.
        // The size here leaves out the goal's cell as well, which is appended at the end of the
        // loop; a short row is padded so that its goal still lands in the last column.
        row.Cells.resize(model.Columns.size() - 2);
        std::string goalText;
        const auto index = static_cast<int32_t>(r);
        // The row right after the categories holds the totals and can carry only the value aim.
        // That aim is not scaled by the days, because it is compared with a percentage, not with a
        // sum of minutes.
        if (index == categoryRows) {
            if (goals.ValueAim && mode == ReportMode::Percentage) {
                goalText = AimText(*goals.ValueAim);
                if (!ValueAimMet(model.RowTotals.Value, *goals.ValueAim) &&
                    sumCell < row.Cells.size())
                    row.Cells[sumCell] += std::string(" ") + kUnderMark;
            }
        } else if (const CategoryGoal* goal = goals.Find(row.Caption)) {
            // The totals row has no entry of its own in RowTotals, so the rows after it are one
            // lower there: with 3 category rows, row 4 uses entry 3.
            const int32_t total = index < categoryRows ? index : index - 1;
            const auto* totals = model.RowTotals.At<TCategoryData>(total);
            // The mark is decided by this rounded amount, the same one the cell shows.
            const int32_t amount = GoalForDays(goal->Minutes, days);
            goalText = MinutesToText(amount);
            if (totals && !GoalMet(goal->Kind, totals->Duration, amount) &&
                sumCell < row.Cells.size())
                row.Cells[sumCell] +=
                    std::string(" ") + (goal->Kind == GoalKind::AtMost ? kOverMark : kUnderMark);
        }
        // Rows without a goal get an empty cell, so that all rows stay equally wide.
        row.Cells.push_back(std::move(goalText));
    }
}

// A goal whose category no longer exists is still listed, with a note.
std::vector<std::string> GoalLines(const Goals& goals, const TArray& categories,
                                   const TArray& compounds) {
    std::vector<std::string> lines;
    for (const CategoryGoal& goal : goals.Categories)
        lines.push_back(goal.Category + ": " + GoalKindText(goal.Kind) + " " +
                        HoursText(goal.Minutes) + " a week" +
                        (GoalCategoryExists(categories, compounds, goal.Category)
                             ? ""
                             : " (no such category)"));
    if (goals.ValueAim) lines.push_back("value: at least " + AimText(*goals.ValueAim) + " a week");
    return lines;
}

// Zero can mean no time spent or an unknown name; WeekStandings tells the two apart with
// GoalCategoryExists.
int32_t WeekSoFar::MinutesOf(const std::string& name) const {
    for (const auto& [known, count] : minutes)
        if (known == name) return count;
    return 0;
}

// Sums the minutes by name and over all days, from the start of the week up to today.
WeekSoFar WeekOf(const Diary& diary, const std::optional<RunningRecord>& running, std::time_t now,
                 int firstWeekday) {
    WeekSoFar week;
    const TodaySoFar today = TodayOf(diary, running, now);
    const auto todaySerial = static_cast<int64_t>(std::floor(today.date));
    const int64_t start = WeekStartOf(todaySerial, firstWeekday);
    week.start = static_cast<double>(start);
    long double weighted = 0;
    // Keeps one entry a name, which MinutesOf needs because it returns the first match.
    auto add = [&](const std::string& name, int32_t count) {
        for (auto& [known, sum] : week.minutes) {
            if (known == name) {
                sum = WrapAdd(sum, count);
                return;
            }
        }
        week.minutes.emplace_back(name, count);
    };
    // Weights each day's value by its minutes, so a short day moves the result little: 60 minutes
    // at 50 and 180 at 10 give 4800 / 240 = 20, not 30.
    auto addDay = [&](int32_t minutes, float value) {
        week.total = WrapAdd(week.total, minutes);
        weighted += static_cast<long double>(value) * minutes;
    };
    // The closed days of the week up to today, as the report counts them.
    for (int32_t i = 0; i < diary.days.Count(); ++i) {
        const auto* day = diary.days.At<TTimeArray>(i);
        // Open days are left out here because today's are added from today.days below. A date with
        // a fraction is skipped too.
        if (!day->Closed || !day->Totals || day->Date != std::floor(day->Date)) continue;
        const auto date = static_cast<int64_t>(day->Date);
        if (date < start || date > todaySerial) continue;
        for (int32_t k = 0; k < day->Totals->Count(); ++k) {
            const auto* item = day->Totals->At<TCategoryData>(k);
            add(item->Name, item->Duration);
        }
        addDay(day->Totals->Duration, day->Totals->Value);
    }
    // Today's open days with today's weights.
    for (const DaySoFar& day : today.days) {
        for (const auto& [name, minutes] : day.totals)
            add(name, minutes);
        addDay(day.minutes, day.value);
    }
    // Without any minutes the value is 0, which also avoids a division by zero.
    week.value = week.total >= 1 ? static_cast<float>(weighted / week.total) : 0.0f;
    return week;
}

const char* GoalStateWord(GoalState state) {
    switch (state) {
    case GoalState::Reached:
        return "reached";
    case GoalState::Behind:
        return "behind";
    case GoalState::Over:
        return "over";
    case GoalState::Within:
        return "within";
    case GoalState::NoSuchCategory:
        break;
    }
    return "no such category";
}

// The minutes are held against the whole weekly goal on any day of the week: 100 of at least 180
// is Behind on the first day as on the last.
std::vector<GoalStanding> WeekStandings(const Goals& goals, const WeekSoFar& week,
                                        const TArray& categories, const TArray& compounds) {
    std::vector<GoalStanding> standings;
    for (const CategoryGoal& goal : goals.Categories) {
        GoalStanding s{goal.Category, goal.Kind, goal.Minutes,
                       GoalMinutes(week, compounds, goal.Category), GoalState::Within};
        // Tested before the kinds: a budget for a missing category would otherwise have 0 minutes,
        // count as Within and pass without notice in WeekSoFarText.
        if (!GoalCategoryExists(categories, compounds, goal.Category))
            s.State = GoalState::NoSuchCategory;
        else if (goal.Kind == GoalKind::AtMost)
            s.State = s.Minutes > goal.Minutes ? GoalState::Over
                                               : GoalState::Within;
        else
            s.State = s.Minutes >= goal.Minutes ? GoalState::Reached
                                                : GoalState::Behind;
        standings.push_back(s);
    }
    return standings;
}

// Joins one part a goal, and one for the value aim, with "; ". The text is empty when there are no
// goals and no aim.
std::string WeekSoFarText(const Goals& goals, const WeekSoFar& week, const TArray& categories,
                          const TArray& compounds) {
    std::string text;
    auto part = [&](const std::string& piece) { text += (text.empty() ? "" : "; ") + piece; };
    for (const GoalStanding& s : WeekStandings(goals, week, categories, compounds)) {
        std::string piece = s.Category + " " + HoursText(s.Minutes) + " of " +
                            GoalKindText(s.Kind) + " " + HoursText(s.Goal);
        // An at-most goal kept says nothing: most budgets are kept most weeks.
        if (s.State != GoalState::Within)
            piece += std::string(" (") + GoalStateWord(s.State) + ")";
        part(piece);
    }
    if (goals.ValueAim) {
        std::string piece =
            "value " + PercentText(week.value) + " of at least " + AimText(*goals.ValueAim);
        part(piece);
    }
    return text;
}

} // namespace zorvan
