#pragma once
// Where a period or the running week stands against the goals: the goal of
// a period, met or missed, the report's Goal column and this week so far.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calculation/report.h"
#include "data/datafile.h"
#include "goals/goals.h"
#include "track/running.h"

namespace zorvan {

// "at least", "at most"; and the words of zorvan-cli, "at-least", "at-most".
const char* GoalKindText(GoalKind kind);
const char* GoalKindWord(GoalKind kind);
std::optional<GoalKind> GoalKindFromWord(const std::string& word);

// A weekly amount as typed: "3:00", "03:00", "12:30", at most "168:00".
std::optional<int32_t> ReadWeeklyTime(const std::string& text);
// A value aim as typed, in hundredths: "30", "30.5", "30.00", "30%", "-5";
// from -100 to 100 percent, as weights go.
std::optional<int32_t> ReadAimPercent(const std::string& text);
// "30.00%"
std::string AimText(int32_t hundredths);

// The days of the selected periods together (a week 7, a month its days, a
// year 365 or 366); starts as the period list gives them.
int64_t PeriodDays(ReportPeriod period, const std::vector<double>& selectedStarts);
// The goal of a period of that many days: the weekly amount times days / 7,
// to the nearest minute.
int32_t GoalForDays(int32_t weeklyMinutes, int64_t days);
// An aim is met at or above its goal, a budget at or below it.
bool GoalMet(GoalKind kind, int32_t minutes, int32_t goal);
// A value aim is met when the value, as shown to two decimals, reaches it.
bool ValueAimMet(float value, int32_t aimHundredths);

// Whether a goal's category is still there: a category of the table or a
// compound, of exactly that name.
bool GoalCategoryExists(const TArray& categories, const TArray& compounds, const std::string& name);

// The marks a missed goal puts after its Sum cell, so that it can be told
// without colour: over a budget, under an aim.
extern const char* const kOverMark;  // "▲"
extern const char* const kUnderMark; // "▼"

// Appends the "Goal" column to a computed table: for each category and
// compound row with a goal its amount for the selected periods, and in
// Percentage mode the Result row's value aim; the Sum cell of a missed goal
// gets its mark. A table without columns is left as it is.
void AddGoalColumn(ReportModel& model, const Goals& goals,
                   const std::vector<double>& selectedStarts, ReportPeriod period, ReportMode mode);

// "Sport: at least 3:00 a week", "value: at least 30.00% a week", and
// " (no such category)" for a goal whose category is gone.
std::vector<std::string> GoalLines(const Goals& goals, const TArray& categories,
                                   const TArray& compounds);

// This week so far: its closed days and today's open days as Calculate!
// would close them now (with the running record's minutes until now).
struct WeekSoFar {
    double start = 0;                                     // the week's first day
    std::vector<std::pair<std::string, int32_t>> minutes; // per category name, first seen first
    int32_t total = 0;
    float value = 0;
    int32_t MinutesOf(const std::string& name) const;
};
// The week of status and the tray starts on Monday, as the reports window's
// week list does unless told otherwise.
constexpr int kGoalsFirstWeekday = 1;
WeekSoFar WeekOf(const Diary& diary, const std::optional<RunningRecord>& running, std::time_t now,
                 int firstWeekday);

// Where each category goal stands this week so far, in the goals' order.
enum class GoalState { Reached, Behind, Over, Within, NoSuchCategory };
struct GoalStanding {
    std::string Category;
    GoalKind Kind = GoalKind::AtLeast;
    int32_t Goal = 0;    // minutes a week
    int32_t Minutes = 0; // so far
    GoalState State = GoalState::Within;
};
std::vector<GoalStanding> WeekStandings(const Goals& goals, const WeekSoFar& week,
                                        const TArray& categories, const TArray& compounds);
// "reached", "behind", "over", "within", "no such category"
const char* GoalStateWord(GoalState state);

// "Sport 1:30 of at least 3:00 (behind); TV 5:40 of at most 5:00 (over); value
// 27.40% of at least 30.00%": empty without goals.
std::string WeekSoFarText(const Goals& goals, const WeekSoFar& week, const TArray& categories,
                          const TArray& compounds);

} // namespace zorvan
