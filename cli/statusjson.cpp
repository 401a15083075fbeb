/*
 * Writes the status as one JSON object, in a single pass and a fixed order: date and time, running
 * record, days of today, goals, value aim. Whatever is missing keeps its key, as null or an empty
 * array, so a reader can rely on the same top-level keys. The clock, the elapsed minutes and the
 * week are taken from the one now passed in, and the week's figures serve both the goals and the
 * value aim.
 */
#include "cli/statusjson.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "cli/json.h"
#include "data/clock.h"
#include "data/textforms.h"
#include "goals/progress.h"

namespace zorvan {

namespace {

void Text(Json& json, const char* key, const std::string& value) {
    json.Field(key, std::string_view(value));
}

// A value to two decimals, as the text shows it, so that a bar shows what
// the window shows.
void Percent(Json& json, const char* key, float value) {
    // Scaled and rounded as a double: 87.456 becomes 8746 and is written as 87.46.
    json.Key(key);
    json.Float(std::round(static_cast<double>(value) * 100) / 100);
}

} // namespace

void PrintStatusJson(const Diary& tables, const std::optional<RunningRecord>& running,
                     const TodaySoFar& today, const Goals& goals, std::time_t now,
                     std::ostream& out) {
    const LocalMoment clock = LocalMomentOf(now);
    Json json(out);
    json.Open('{');
    json.Field("version", 1);
    Text(json, "date", IsoDate(clock.date));
    Text(json, "time", ClockText(clock.minute));
    json.Key("running");
    if (running) {
        const int64_t elapsed = RunningMinutes(*running, now);
        json.Open('{');
        Text(json, "category", running->category);
        Text(json, "comment", running->comment);
        Text(json, "date", IsoDate(running->date));
        Text(json, "start", ClockText(running->start));
        // Held to the largest int32_t before the cast, since a start very far back could give more
        // minutes than the field takes.
        json.Field("minutes", static_cast<int32_t>(std::min<int64_t>(elapsed, INT32_MAX)));
        json.Close('}');
    } else {
        json.Null();
    }
    json.Key("today");
    json.Open('[');
    for (const DaySoFar& day : today.days) {
        json.Open('{');
        Text(json, "comment", day.name);
        json.Field("minutes", day.minutes);
        Percent(json, "value", day.value);
        json.Key("gaps");
        json.Open('[');
        for (const GapOrOverlap& item : day.gaps) {
            json.Open('{');
            json.Field("kind",
                       std::string_view(item.kind == GapOrOverlap::Kind::Gap ? "gap" : "overlap"));
            // A stretch past midnight ends on the next date: its time is of
            // that date, as the text writes it.
            Text(json, "from",
                 ClockText((item.from % kMinutesPerDay + kMinutesPerDay) % kMinutesPerDay));
            // The inner remainder can be negative for a time before midnight, so a day is added
            // and the remainder taken again: -30 gives 1410, or 23:30, and 1470 gives 30, or
            // 00:30. An end of exactly 1440 becomes 00:00.
            Text(json, "to",
                 ClockText((item.to % kMinutesPerDay + kMinutesPerDay) % kMinutesPerDay));
            json.Key("categories");
            json.Open('[');
            for (const std::string& name : item.categories)
                json.Text(name);
            json.Close(']');
            json.Close('}');
        }
        json.Close(']');
        json.Close('}');
    }
    json.Close(']');
    json.Key("goals");
    json.Open('[');
    // Without goals the week is not computed from the diary; an empty one is passed on.
    const WeekSoFar week =
        goals.Empty() ? WeekSoFar() : WeekOf(tables, running, now, kGoalsFirstWeekday);
    for (const GoalStanding& s : WeekStandings(goals, week, tables.categories, tables.compounds)) {
        json.Open('{');
        Text(json, "category", s.Category);
        json.Field("kind", std::string_view(GoalKindWord(s.Kind)));
        json.Field("goal", s.Goal);
        json.Field("minutes", s.Minutes);
        json.Field("state", std::string_view(GoalStateWord(s.State)));
        json.Close('}');
    }
    json.Close(']');
    json.Key("value_aim");
    if (goals.ValueAim) {
        json.Open('{');
        json.Key("aim");
        // The aim is held in hundredths, so 8050 is written as 80.5.
        json.Float(*goals.ValueAim / 100.0);
        Percent(json, "value", week.value);
        // ValueAimMet is given the value as computed, not the rounded one written just above.
        json.Field("state", std::string_view(ValueAimMet(week.value, *goals.ValueAim) ? "reached"
                                                                                      : "behind"));
        json.Close('}');
    } else {
        json.Null();
    }
    json.Close('}');
    json.Raw("\n");
}

} // namespace zorvan
