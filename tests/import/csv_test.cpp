/*
 * Checks how CSV text becomes an ImportBatch and how diary records become text again.
 * ReadRecordsCsv is tested for the rows it takes, for refusals that name the line, for the range
 * of dates from LikelyDates and for the category map in ReadOptions. WriteRecords is then tested
 * by a round trip: a seeded random diary is written, read, applied to an empty diary with
 * ApplyImport and compared with the first one. Its tab-separated form is checked separately, since
 * it gives up exact text for one line per record.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "data/textforms.h"
#include "import/apply.h"
#include "import/csv.h"
#include "support/import_records.h"

namespace zorvan {
namespace {

using testsupport::ExpectRefused;
using testsupport::Shown;

TEST(ReadRecordsCsv, RowsAreRecordsAsWritten) {
    // One text with the forms a reader must accept: a byte order mark, CRLF and LF line ends, an
    // empty line, quoted fields with a comma, doubled quotes and a line break, and a last row
    // without a line end. A category of one blank is kept as it is. The batch stays in row order,
    // 22:00 before 08:00; sorting is left to ApplyImport.
    const std::string csv =
        "\xEF\xBB\xBF"
        "date,start,end,category,comment\r\n"
        "2026-12-14,22:00,02:00,Sleep,over midnight\r\n"
        "\r\n"
        "2026-12-14,08:00,08:00,\"Work, paid\",\"said \"\"hi\"\"\nthen left\"\r\n"
        "2024-02-29,00:00,23:59,Caf\xC3\xA9,\n"
        "2026-12-15,09:30,10:00, ,a blank is a name";
    ImportBatch batch;
    ImportResult r = ReadRecordsCsv(csv, batch);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(Shown(batch), (std::vector<std::string>{
                                "2026-12-14 22:00-02:00 Sleep|over midnight",
                                "2026-12-14 08:00-08:00 Work, paid|said \"hi\"\nthen left",
                                "2024-02-29 00:00-23:59 Caf\xC3\xA9|",
                                "2026-12-15 09:30-10:00  |a blank is a name",
                            }));
}

TEST(ReadRecordsCsv, RefusalsNameTheLine) {
    const std::string header = "date,start,end,category,comment\n";
    const struct {
        std::string csv;
        const char* message;
    } cases[] = {
        {"", "line 1: the header date,start,end,category,comment is missing"},
        {"date,start,end,category\n", "line 1: the header is not"},
        {"Date,Start,End,Category,Comment\n", "line 1: the header is not"},
        {"2026-12-14,08:00,09:00,Work,x\n", "line 1: the header is not"},
        {header + "2026-12-14,08:00,09:00,Work,x\n2026-12-14,08:00,09:00,Work\n",
         "line 3: the column comment is missing (5 columns expected, 4 found)"},
        {header + "2026-12-14,08:00\n", "line 2: the column end is missing"},
        {header + "2026-12-14,08:00,09:00,Work,x,y\n", "line 2: 6 columns, 5 expected"},
        {header + "2025-02-29,08:00,09:00,Work,x\n",
         "line 2: \"2025-02-29\" is not a date YYYY-MM-DD"},
        {header + "14.12.26,08:00,09:00,Work,x\n", "line 2: \"14.12.26\" is not a date"},
        {header + "2026-12-1,08:00,09:00,Work,x\n", "line 2: \"2026-12-1\" is not a date"},
        {header + "2026-12-14,24:00,09:00,Work,x\n",
         "line 2: the start \"24:00\" is not a time from 00:00 to 23:59"},
        {header + "2026-12-14,08:00,12:60,Work,x\n", "line 2: the end \"12:60\" is not a time"},
        {header + "2026-12-14,08:00,09:00,Work,x\n2026-12-15,09:30,10:00,,no category\n",
         "line 3: the category is empty; every record needs one"},
        {header + "2026-12-15,09:30,10:00,\"\",x\n", "line 2: the category is empty"},
        {header + "2026-12-14,8:00,09:00,Work,x\n", "line 2: the start \"8:00\""},
        {header + "2026-12-14,08:00:00,09:00,Work,x\n", "line 2: the start \"08:00:00\""},
        {header + "2026-12-14,08:00,09:00,Work,\"x\n", "line 2: a quoted field is not closed"},
        {header + "2026-12-14,08:00,09:00,\"Work\"x,y\n", "line 2: text after a closing quote"},
        {header + "2026-12-14,08:00,09:00,Work,\"a\nb\nc\"\n2026-12-14,08:00,09:00\n",
         "line 5: the column category is missing"},
        {header + std::string("2026-12-14,08:00,09:00,Work,a\0b\n", 32),
         "line 2: a NUL character in the comment"},
    };
    for (const auto& c : cases)
        ExpectRefused(ReadRecordsCsv, c.csv, c.message);
}

TEST(ReadRecordsCsv, ALineOfTenMillionFieldsIsRefusedByItsCount) {
    // The fields past the fifth are counted, not kept.
    const std::string csv = "date,start,end,category,comment\n2026-12-14,08:00,09:00,Work,x" +
                            std::string(10'000'000, ',') + "\n";
    // The row has five filled fields, and the ten million commas after them add as many empty
    // ones, hence 10000005 columns.
    ImportBatch batch;
    ImportResult r = ReadRecordsCsv(csv, batch);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("line 2: 10000005 columns, 5 expected"), std::string::npos)
        << r.message;
}

TEST(ReadRecordsCsv, DatesOutsideTheRangeGivenAreRefusedAsMistypedYears) {
    const std::string header = "date,start,end,category,comment\n";
    const double today = DateToSerial(2026, 12, 15);
    // Both ends of the range belong to it: with today at 2026-12-15, the dates 1900-01-01 and
    // 2027-12-15 are taken, and the day before the one and the day after the other are refused.
    const struct {
        const char* date;
        bool anyDate;
        const char* message; // empty when the row is taken
    } cases[] = {
        {"0026-12-15", false,
         "line 2: the date 0026-12-15 lies before 1900-01-01; is its year mistyped?"},
        {"1899-12-31", false, "line 2: the date 1899-12-31 lies before 1900-01-01"},
        {"1900-01-01", false, ""},
        {"2026-12-15", false, ""},
        {"2027-12-15", false, ""},
        {"2027-12-16", false,
         "line 2: the date 2027-12-16 lies more than a year after today (2027-12-15)"},
        {"2206-12-15", false, "line 2: the date 2206-12-15 lies more than a year after today"},
        {"0026-12-15", true, ""},
        {"9999-12-31", true, ""},
    };
    for (const auto& c : cases) {
        ReadOptions options;
        // Without a range from LikelyDates the default options stay in place, and these take even
        // the years 26 and 9999.
        if (!c.anyDate) options.dates = LikelyDates(today);
        ImportBatch batch;
        ImportResult r = ReadRecordsCsv(header + c.date + ",08:00,09:00,Work,x\n", batch, options);
        EXPECT_EQ(r.ok, !*c.message) << c.date;
        // The flag must be set for exactly the rows refused because of their date, so that a
        // caller can tell a mistyped year from other errors.
        EXPECT_EQ(r.unlikelyDate, !!*c.message) << c.date;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.date << ": " << r.message;
    }
}

TEST(LikelyDates, RunFrom1900ToADateAYearAfterToday) {
    // A year after 2028-02-29 there is no 29 February, so the range ends on 2029-02-28.
    const struct {
        double today;
        double last;
    } cases[] = {
        {DateToSerial(2026, 12, 15), DateToSerial(2027, 12, 15)},
        {DateToSerial(2028, 2, 29), DateToSerial(2029, 2, 28)},
        {DateToSerial(2027, 2, 28), DateToSerial(2028, 2, 28)},
        {DateToSerial(2026, 12, 31), DateToSerial(2027, 12, 31)},
    };
    for (const auto& c : cases) {
        const DateRange range = LikelyDates(c.today);
        EXPECT_FALSE(range.any);
        EXPECT_EQ(range.first, DateToSerial(1900, 1, 1)) << IsoDate(c.today);
        EXPECT_EQ(range.last, c.last) << IsoDate(c.today);
        EXPECT_EQ(range.Refusal(c.last), "") << IsoDate(c.today);
        // Serial dates count days, so adding 1 gives the first date past the end, which must be
        // refused with a text; an empty text means the date is accepted.
        EXPECT_NE(range.Refusal(c.last + 1), "") << IsoDate(c.today);
    }
}

TEST(ReadRecordsCsv, TheMapSendsACategoryToAnother) {
    const std::string header = "date,start,end,category,comment\n";
    // The map is looked up with the whole name, letter case included, so Bus and "bus stop" pass
    // unchanged. The lookup comes after the quotes are taken off: the field "a,b" in quotes finds
    // the key a,b.
    const struct {
        std::map<std::string, std::string> map;
        std::string category;
        const char* read;
    } cases[] = {
        {{{"bus", "Travel"}}, "bus", "Travel"},
        {{{"bus", "Travel"}}, "Bus", "Bus"}, // the source's name exactly
        {{{"bus", "Travel"}}, "bus stop", "bus stop"},
        {{{"bus", "Travel"}, {"train", "Travel"}}, "train", "Travel"},
        {{{"a,b", "Caf\xC3\xA9"}}, "\"a,b\"", "Caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        ReadOptions options;
        options.map = c.map;
        ImportBatch batch;
        ImportResult r = ReadRecordsCsv(header + "2026-12-14,08:00,09:00," + c.category + ",x\n",
                                        batch, options);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(Shown(batch),
                  std::vector<std::string>{std::string("2026-12-14 08:00-09:00 ") + c.read + "|x"})
            << c.category;
    }
}

// ---- records ----

// A diary of random days and records whose texts need quoting.
void Seed(Diary& diary, uint32_t seed) {
    // The import groups rows by date, sorts them by start and sees no day without records. To come
    // back unchanged, the diary is built to fit that: each date is later than the last, each day
    // has one to five records, and starts never go down.
    std::mt19937 random(seed);
    const char* names[] = {"Work", "Sleep", "Caf\xC3\xA9 \xE2\x98\x95", "a,b", "say \"x\""};
    const char* comments[] = {"", "plain", "two\nlines", "comma, here", "\"quoted\"", "tab\there"};
    double date = DateToSerial(1999, 12, 30);
    for (int d = 0; d < 40; ++d) {
        date += 1 + random() % 3;
        auto* day = diary.days.At<TTimeArray>(diary.days.Add());
        day->Date = date;
        int32_t start = random() % 300;
        const int n = 1 + random() % 5;
        for (int i = 0; i < n; ++i) {
            auto* r = day->At<TRecord>(day->Add());
            r->Name = names[random() % 5];
            r->Comment = comments[random() % 6];
            r->Start = start;
            // The end wraps at midnight: a start of 1439 plus 399 minutes is 1838, stored as 398,
            // or 06:38 on the next day.
            r->Stop = (start + random() % 400) % 1440;
            // Capped at 1439, the last minute of a day, which keeps the start a valid time. Equal
            // starts can occur; the import keeps those in the order of the rows.
            start = std::min<int32_t>(1439, start + random() % 300);
        }
    }
}

TEST(WriteRecords, ImportedIntoAnEmptyDiaryGivesTheSameRecordsBack) {
    Diary original;
    Seed(original, 20261215);
    const std::string csv = WriteRecords(original.days, ',');

    ImportBatch batch;
    ImportResult read = ReadRecordsCsv(csv, batch);
    ASSERT_TRUE(read.ok) << read.message;
    Diary copy;
    ImportSummary summary;
    ASSERT_TRUE(ApplyImport(batch, copy, {}, summary).ok);

    // Comparing the texts alone could miss a fault that writing hides, so the fields are compared
    // one by one as well.
    EXPECT_EQ(WriteRecords(copy.days, ','), csv);
    ASSERT_EQ(copy.days.Count(), original.days.Count());
    for (int d = 0; d < original.days.Count(); ++d) {
        const auto* a = original.days.At<TTimeArray>(d);
        const auto* b = copy.days.At<TTimeArray>(d);
        EXPECT_EQ(a->Date, b->Date);
        ASSERT_EQ(a->Count(), b->Count());
        for (int i = 0; i < a->Count(); ++i) {
            const auto* x = a->At<TRecord>(i);
            const auto* y = b->At<TRecord>(i);
            // The bytes can be equal because Seed uses UTF-8 names. A Windows-1252 name would be
            // written as UTF-8 and come back with other bytes.
            EXPECT_EQ(x->Name, y->Name);
            EXPECT_EQ(x->Start, y->Start);
            EXPECT_EQ(x->Stop, y->Stop);
            EXPECT_EQ(x->Comment, y->Comment);
        }
    }
}

TEST(WriteRecords, TextsAreDecodedAndTabSeparatedTextKeepsOneLinePerRecord) {
    Diary diary;
    auto* day = diary.days.At<TTimeArray>(diary.days.Add());
    day->Date = DateToSerial(2026, 12, 14);
    auto* r = day->At<TRecord>(day->Add());
    r->Name = "Caf\xE9"; // Windows-1252, as an old file holds it
    r->Start = 570;
    r->Stop = 60;
    r->Comment = "a\tb\r\nc";
    // With commas the comment is quoted and keeps its tab and line break. With tabs nothing is
    // quoted: the tab, CR and LF each become one blank, so "a b  c" has two blanks where the line
    // break was, and the exact text cannot be read back from that form.
    EXPECT_EQ(WriteRecords(diary.days, ','), "date,start,end,category,comment\n"
                                             "2026-12-14,09:30,01:00,Caf\xC3\xA9,\"a\tb\r\nc\"\n");
    EXPECT_EQ(WriteRecords(diary.days, '\t'), "date\tstart\tend\tcategory\tcomment\n"
                                              "2026-12-14\t09:30\t01:00\tCaf\xC3\xA9\ta b  c\n");
}

} // namespace
} // namespace zorvan
