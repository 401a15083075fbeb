/*
 * Checks the conversion between a count of minutes and its "hours:minutes" text in both
 * directions. Tables of fixed cases pin each direction by itself, including the 32-bit and 64-bit
 * limits, the errors for unreadable parts and the cut of a long minutes part. The last test joins
 * the two functions: what MinutesToText writes, TextToMinutes must read back as the same number.
 * TextToMinutes accepts more spellings than MinutesToText produces, so only the way from number to
 * text and back is exact.
 */
#include "data/timetext.h"

#include <gtest/gtest.h>

#include <random>

namespace zorvan {
namespace {

// Hours are padded to two digits but grow beyond that: 6000 minutes give "100:00", not a day count
// or a wrapped clock time. INT64_MIN has a magnitude that no positive int64_t can hold, so it
// cannot be formatted by simply negating it first.
TEST(MinutesToText, HoursAreNotLimited) {
    const struct {
        int64_t minutes;
        const char* text;
    } cases[] = {
        {0, "00:00"},
        {5, "00:05"},
        {59, "00:59"},
        {60, "01:00"},
        {75, "01:15"},
        {600, "10:00"},
        {1439, "23:59"},
        {1440, "24:00"},
        {1500, "25:00"},
        {5999, "99:59"},
        {6000, "100:00"},
        {100000, "1666:40"},
        // A negative count has one sign, before the whole.
        {-5, "-00:05"},
        {-60, "-01:00"},
        {-65, "-01:05"},
        {-600, "-10:00"},
        {INT32_MAX, "35791394:07"},
        {INT32_MIN, "-35791394:08"},
        // Sums of minutes beyond 32 bits are shown as they are.
        {int64_t{INT32_MAX} + 1, "35791394:08"},
        {INT64_MAX, "153722867280912930:07"},
        {INT64_MIN, "-153722867280912930:08"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MinutesToText(c.minutes), c.text) << c.minutes;
    }
}

// Minutes are neither padded by need nor limited to 59: "1:75" is 60 + 75 = 135. Blanks before a
// number and a plus sign are accepted in both parts.
TEST(TextToMinutes, ReadsHoursAndMinutes) {
    const struct {
        const char* text;
        int64_t minutes;
    } cases[] = {
        {"07:05", 425},
        {"7:5", 425},
        {"1:75", 135},
        {"100:00", 6000},
        {"0:0", 0},
        {" 1: 2", 62},
        // The sign before the hours is the sign of the whole.
        {"-1:30", -90},
        {"-00:05", -5},
        {"+2:+1", 121},
        {"35791394:07", INT32_MAX},
        {"-35791394:08", INT32_MIN},
        // Beyond int32 minutes the count goes on, without wrapping around.
        {"35791395:00", int64_t{35791395} * 60},
        {"153722867280912930:07", INT64_MAX},
        {"-153722867280912930:08", INT64_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextToMinutes(c.text), c.minutes) << '"' << c.text << '"';
    }
}

// The text is split at the first colon, so "1:2:3" complains about "2:3". A blank after a number
// is refused, although one before it is not. 153722867280912931 fits into 64 bits as a number, but
// times 60 it does not, and the hours are still the part named.
TEST(TextToMinutes, UnreadablePartIsNamedInTheError) {
    const struct {
        const char* text;
        const char* part;
    } cases[] = {
        {"", ""},
        {"12", ""},
        {":30", ""},
        {"12:", ""},
        {"ab:30", "ab"},
        {"12:3x", "3x"},
        {"1:2:3", "2:3"},
        {"12 :30", "12 "},
        {"99999999999999999999:00", "99999999999999999999"},
        {"153722867280912931:00", "153722867280912931"},
    };
    for (const auto& c : cases) {
        try {
            TextToMinutes(c.text);
            // Reached only if nothing was thrown. It records the failure without leaving the loop,
            // so the remaining rows are still tried.
            ADD_FAILURE() << "no error for \"" << c.text << '"';
        } catch (const EConvertError& error) {
            EXPECT_EQ(std::string(error.what()),
                      std::string("'") + c.part + "' is not a valid integer value")
                << '"' << c.text << '"';
        }
    }
}

// The limit counts leading blanks too, not just digits.
TEST(TextToMinutes, MinutesPartIsCutAfter255Characters) {
    // 255 characters read; the junk after them is never looked at.
    const std::string minutes = std::string(254, ' ') + "7";
    // 254 blanks and the 7 fill the 255 characters exactly, so "junk" is cut off and the result is
    // 60 + 7.
    EXPECT_EQ(TextToMinutes("1:" + minutes + "junk"), 67);
    // Here the 7 is character 256. Only blanks remain after the cut, and a blank part is an error,
    // not zero.
    EXPECT_THROW(TextToMinutes("1:" + std::string(255, ' ') + "7"), EConvertError);
}

TEST(TextToMinutes, ReadsBackEveryMinutesText) {
    // Covers hours of two, three and four digits without a gap, up to 200000 minutes, which is
    // "3333:20".
    for (int32_t n = 0; n <= 200000; ++n) {
        ASSERT_EQ(TextToMinutes(MinutesToText(n)), n);
    }
    // The fixed seed keeps the engine's sequence the same from run to run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> any(0, INT32_MAX);
    for (int i = 0; i < 10000; ++i) {
        const int32_t n = any(random);
        ASSERT_EQ(TextToMinutes(MinutesToText(n)), n);
    }
    // Negative counts and counts beyond 32 bits read back too.
    std::uniform_int_distribution<int64_t> wide(INT64_MIN + 1, INT64_MAX);
    for (int i = 0; i < 10000; ++i) {
        const int64_t n = wide(random);
        ASSERT_EQ(TextToMinutes(MinutesToText(n)), n);
        // The remainder is taken before the negation, so the value stays within -99999 to 99999
        // and cannot overflow. It has the opposite sign of n, which brings in small counts of both
        // signs, such as -5, where the sign stands before zero hours.
        ASSERT_EQ(TextToMinutes(MinutesToText(-(n % 100000))), -(n % 100000));
    }
}

} // namespace
} // namespace zorvan
