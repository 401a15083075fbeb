#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/clock.h"

namespace zorvan {
namespace {

// The C library takes a TZ it cannot read for UTC; the import asks first.
TEST(KnownTimeZone, ZoneFilesPathsAndPosixRulesAreKnownAndAnythingElseIsNot) {
    const std::string zones = "/usr/share/zoneinfo";
    if (!std::filesystem::exists(zones + "/Europe/Berlin")) GTEST_SKIP() << "no zone files";
    const struct {
        const char* tz; // nullptr: TZ not set
        bool known;
    } cases[] = {
        {nullptr, true},
        {"", true},
        {":", true},
        {"Europe/Berlin", true},
        {":Europe/Berlin", true},
        {"UTC", true},
        {"/usr/share/zoneinfo/Asia/Tokyo", true},
        {":/usr/share/zoneinfo/Asia/Tokyo", true},
        {"UTC0", true},
        {"IST-5:30", true},
        {"EST5EDT4,M3.2.0/2:00:00,M11.1.0/2:00:00", true},
        {"CET-1CEST,M3.5.0,M10.5.0/3", true},
        {"<+0330>-3:30", true},
        {"AAA3BBB,J60/-1,300/167", true},
        {"CET-1CEST", true}, // the C library's own rule for the change
        {"Bogus/Zone", false},
        {":Bogus/Zone", false},
        {"/nonexistent/zone", false},
        {"Europe", false}, // a folder
        {"europe/berlin", false},
        {"Europe/../Europe/Bogus", false},
        {"UTC+", false},
        {"UT0", false}, // a name of three letters at least
        {"CET-1CEST,M3.5.0", false},
        {"CET-1CEST,M13.5.0,M10.5.0/3", false},
        {"CET-1CEST,M3.5.0,M10.5.0/3x", false},
        {"UTC0 ", false},
        {"<+03>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KnownTimeZone(c.tz, zones), c.known) << (c.tz ? c.tz : "(not set)");
}

} // namespace
} // namespace zorvan
