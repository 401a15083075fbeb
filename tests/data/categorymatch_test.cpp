// Which category a typed name stands for, and the near names offered when
// none does.
#include "data/categorymatch.h"

#include <gtest/gtest.h>

#include "support/track_diary.h"

namespace zorvan {
namespace {

using testsupport::SmallDiary;

TEST(MatchCategory, TakesTheExactNameOrTheOneThatDiffersInLetterCase) {
    // "Work" and "work" are both present on purpose: "WORK" differs from each only in case, so it
    // is refused with both names offered, while "LUNCH" has a single candidate and matches. An
    // exact "work" wins although "Work" comes first.
    const SmallDiary diary(
        {{"Work", 50}, {"Lunch", 0}, {"work", 10}, {"Sport", 20}, {"Reading", 0}}, {});
    struct Case {
        const char* typed;
        const char* name;    // matched, or empty
        const char* message; // when refused
    } cases[] = {
        {"Work", "Work", ""},
        {"work", "work", ""},
        {"LUNCH", "Lunch", ""},
        {"sport", "Sport", ""},
        {"WORK", "", "no category \"WORK\"; did you mean \"Work\" or \"work\"?"},
        {"Wrok", "", "no category \"Wrok\"; did you mean \"Work\" or \"work\"?"},
        {"Read", "", "no category \"Read\"; did you mean \"Reading\"?"},
        {"Lnch", "", "no category \"Lnch\"; did you mean \"Lunch\"?"},
        {"Gardening", "", "no category \"Gardening\""},
        {"", "", "no category \"\""},
    };
    for (const Case& c : cases) {
        const CategoryMatch match = MatchCategory(diary.categories, c.typed);
        // An empty expected name marks a refusal: *c.name is then the closing zero, so Ok must be
        // false.
        EXPECT_EQ(match.Ok, *c.name != 0) << c.typed;
        EXPECT_EQ(match.Name, c.name) << c.typed;
        EXPECT_EQ(match.Message, c.message) << c.typed;
    }
}

TEST(MatchCategory, NamesAtMostFiveNearOnes) {
    // Each of the six names is one character longer than "Ab", so the limit has to drop one of
    // them, here Ab6, and "or" joins the last two that remain.
    const SmallDiary diary({{"Ab1", 0}, {"Ab2", 0}, {"Ab3", 0}, {"Ab4", 0}, {"Ab5", 0}, {"Ab6", 0}},
                           {});
    EXPECT_EQ(MatchCategory(diary.categories, "Ab").Message,
              "no category \"Ab\"; did you mean \"Ab1\", \"Ab2\", \"Ab3\", \"Ab4\" or \"Ab5\"?");
}

} // namespace
} // namespace zorvan
