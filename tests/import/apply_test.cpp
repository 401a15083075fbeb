/*
 * Checks how ApplyImport merges a batch of parsed records into an in-memory diary: which days are
 * added, brought up to date, passed over, skipped or refused, which category a record takes, and
 * which days get closed. Source text goes through ReadRecordsCsv or ReadTimewarriorExport into an
 * ImportBatch; ApplyImport then changes the Diary and reports in an ImportSummary. The tests
 * compare both with expected values, and where nothing may change several compare a
 * DiaryStore::Snapshot taken before the import with one taken after. Category lookup and letter
 * folding are also tested on their own.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "calculation/calculate.h"
#include "data/encoding.h"
#include "data/store.h"
#include "data/textforms.h"
#include "import/apply.h"
#include "import/csv.h"
#include "import/timewarrior.h"
#include "support/import_records.h"

namespace zorvan {
namespace {

using testsupport::TimeZone;

// Starts each test with one weighed category, Work, and one open day without records on
// 2026-12-01. That day counts in diary.days, so the counts and indexes in the tests below include
// it: an import of later dates starts at index 1, not 0.
class ApplyImportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* work = diary.categories.At<TCategory>(diary.categories.Add());
        work->Name = "Work";
        work->Weight = 50;
        work->Comment = "paid";
        auto* day = diary.days.At<TTimeArray>(diary.days.Add());
        day->Date = DateToSerial(2026, 12, 1);
    }
    // Reads the text as CSV and applies it to the fixture's diary. Diary and summary are members,
    // so a second call in the same test works on what the first one left behind. A read error is
    // reported with EXPECT, which does not stop the test; callers therefore check the returned
    // result themselves.
    ImportResult Apply(const std::string& csv, double calculateBefore = 0, bool strict = false) {
        ImportBatch batch;
        ImportResult read = ReadRecordsCsv(csv, batch);
        EXPECT_TRUE(read.ok) << read.message;
        ImportOptions options;
        options.calculateBefore = calculateBefore;
        options.strict = strict;
        return ApplyImport(batch, diary, options, summary);
    }
    Diary diary;
    ImportSummary summary;
};

// The rows are out of order on purpose. The import groups them by date and sorts each day by
// start; the two records that start at 08:00 on 2026-12-03 keep the order they have in the source,
// Read before Games.
TEST_F(ApplyImportTest, RecordsGoToNewOpenDaysInDateAndStartOrder) {
    ImportResult r = Apply("date,start,end,category,comment\n"
                           "2026-12-03,10:00,11:00,Games,b\n"
                           "2026-12-02,09:00,10:00,Work,a\n"
                           "2026-12-03,08:00,09:00,Read,c\n"
                           "2026-12-03,08:00,08:30,Games,d\n");
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(summary.records, 4u);
    EXPECT_EQ(summary.addedDays.size(), 2u);
    EXPECT_EQ(summary.newCategoryNames.size(), 2u);
    EXPECT_EQ(summary.calculated, 0u);
    ASSERT_EQ(summary.addedDays.size(), 2u);
    EXPECT_EQ(summary.addedDays[0].date, DateToSerial(2026, 12, 2));
    EXPECT_EQ(summary.addedDays[0].records, 1u);
    EXPECT_EQ(summary.addedDays[0].minutes, 60);
    EXPECT_EQ(summary.addedDays[1].date, DateToSerial(2026, 12, 3));
    EXPECT_EQ(summary.addedDays[1].records, 3u);
    // 08:00-09:00, 08:00-08:30 and 10:00-11:00 make 60 + 30 + 60 = 150 minutes. Overlapping
    // records are added up, not merged.
    EXPECT_EQ(summary.addedDays[1].minutes, 150);
    // Games stands in the first row of the source, yet Read comes first: first use is counted
    // after the records are sorted by date and start, not in row order.
    EXPECT_EQ(summary.newCategoryNames, (std::vector<std::string>{"Read", "Games"}));
    EXPECT_EQ(WriteRecords(diary.days, ','), "date,start,end,category,comment\n"
                                             "2026-12-02,09:00,10:00,Work,a\n"
                                             "2026-12-03,08:00,09:00,Read,c\n"
                                             "2026-12-03,08:00,08:30,Games,d\n"
                                             "2026-12-03,10:00,11:00,Games,b\n");
    ASSERT_EQ(diary.days.Count(), 3);
    // Index 0 is the fixture's own day. The imported days stay open because calculateBefore is 0
    // here, and an open day has no totals yet.
    for (int i = 1; i < 3; ++i) {
        const auto* day = diary.days.At<TTimeArray>(i);
        EXPECT_FALSE(day->Closed);
        EXPECT_EQ(day->Name, "");
        EXPECT_EQ(day->Totals->Count(), 0);
    }
    // New categories in order of first use, with weight 0; the old one unchanged.
    ASSERT_EQ(diary.categories.Count(), 3);
    const auto* work = diary.categories.At<TCategory>(0);
    EXPECT_EQ(work->Weight, 50);
    EXPECT_EQ(work->Comment, "paid");
    EXPECT_EQ(diary.categories.Get(1)->Name, "Read");
    EXPECT_EQ(diary.categories.Get(2)->Name, "Games");
    EXPECT_EQ(diary.categories.At<TCategory>(2)->Weight, 0);
    EXPECT_EQ(diary.categories.At<TCategory>(2)->Comment, "");
}

// In strict mode one conflicting date stops the import as a whole. 2026-11-30 is free in the
// diary, but it must not go in either, and the category New must not be left behind in the table.
TEST_F(ApplyImportTest, ADateTheDiaryHasIsRefusedAndNothingChanges) {
    const std::string csv = "date,start,end,category,comment\n"
                            "2026-11-30,09:00,10:00,New,a\n"
                            "2026-12-01,09:00,10:00,New,a\n";
    ImportResult r = Apply(csv, 0, true);
    EXPECT_FALSE(r.ok);
    // The message gives the date twice, in ISO form and in the short day.month.year form.
    EXPECT_NE(r.message.find("2026-12-01 (01.12.26)"), std::string::npos) << r.message;
    EXPECT_EQ(diary.days.Count(), 1);
    EXPECT_EQ(diary.categories.Count(), 1);

    // Not strict, the diary's empty open day has every record it holds in
    // the source, and gets the source's.
    ASSERT_TRUE(Apply(csv).ok);
    ASSERT_EQ(diary.days.Count(), 2);
    EXPECT_EQ(summary.addedDays.size(), 1u);
    ASSERT_EQ(summary.updatedDays.size(), 1u);
    EXPECT_EQ(summary.updatedDays[0].date, DateToSerial(2026, 12, 1));
    // Counts the record that went into the new day and the one that went into the day already
    // there.
    EXPECT_EQ(summary.records, 2u);
    // The new day of 2026-11-30 was put in front, so the fixture's day has moved from index 0 to
    // index 1 and now holds its one record.
    EXPECT_EQ(diary.days.At<TTimeArray>(1)->Count(), 1);
    EXPECT_EQ(diary.categories.Count(), 2);
}

// New categories come in with weight 0, so a day closed with them would be calculated from weights
// nobody has set. Both dates lie before the limit of 2026-12-14, and the import is refused with a
// flag of its own that lets a caller tell this case from others.
TEST_F(ApplyImportTest, CalculateIsRefusedWhenTheImportWouldAddCategories) {
    const std::string before = DiaryStore::Snapshot(diary);
    ImportResult r = Apply("date,start,end,category,comment\n"
                           "2026-11-02,09:00,10:00,Work,a\n"
                           "2026-11-03,09:00,10:00,social media,b\n"
                           "2026-11-03,10:00,11:00,Games,c\n",
                           DateToSerial(2026, 12, 14));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.unweighedCategories);
    EXPECT_NE(r.message.find("\"social media\", \"Games\""), std::string::npos) << r.message;
    // The summary lists the new names even though the import was refused, so a caller can show
    // which categories need a weight first.
    EXPECT_EQ(summary.newCategoryNames, (std::vector<std::string>{"social media", "Games"}));
    // The snapshot covers the whole diary, so neither a day nor a category may have been added
    // before the refusal.
    EXPECT_EQ(DiaryStore::Snapshot(diary), before);

    // Without closing the days the same import goes in.
    ASSERT_TRUE(Apply("date,start,end,category,comment\n"
                      "2026-11-03,09:00,10:00,social media,b\n")
                    .ok);
    EXPECT_EQ(diary.categories.Count(), 2);
    // Any other refusal is not one for the categories.
    ImportResult again = Apply("date,start,end,category,comment\n"
                               "2026-11-03,09:00,10:00,New,b\n",
                               DateToSerial(2026, 12, 14), true);
    EXPECT_FALSE(again.ok);
    EXPECT_FALSE(again.unweighedCategories);
}

// Numbers stand for days of the month, which keeps a whole day list readable on one line. In the
// table below no source day is also a diary day, so each source day must become a new day.
struct PlaceCase {
    const char* name;
    std::vector<int> diary;    // days of December 2026, in the diary's order
    std::vector<int> source;   // days of December 2026 with a record each
    std::vector<int> expected; // the day list after the import
};

// A new day goes right after the last day in the list that is not later than it. In the unsorted
// list 2, 20, 10, 25 the day 12 goes after 10, although 20 stands further ahead; stopping at the
// first later day would put it before 20. Then 22 goes after the 12 just added and before 25.
const PlaceCase kPlaceCases[] = {
    {"after the newest day", {1, 5}, {7, 9}, {1, 5, 7, 9}},
    {"before the oldest day", {10, 12}, {3, 4}, {3, 4, 10, 12}},
    {"between the days, each at its date", {2, 6, 10}, {4, 8, 12}, {2, 4, 6, 8, 10, 12}},
    {"after the days of a date not later than its own", {2, 2, 6}, {1, 3, 5}, {1, 2, 2, 3, 5, 6}},
    {"in an unsorted diary, after the last day not later",
     {2, 20, 10, 25},
     {12, 22},
     {2, 20, 10, 12, 22, 25}},
    {"into an empty diary", {}, {9, 3}, {3, 9}},
};

TEST(ApplyImport, NewDaysGoToTheirDatesPlaceInTheDayList) {
    for (const PlaceCase& c : kPlaceCases) {
        SCOPED_TRACE(c.name);
        Diary diary;
        // The diary's days get a date and no records, since their place in the list is decided by
        // date alone.
        for (int d : c.diary)
            diary.days.At<TTimeArray>(diary.days.Add())->Date = DateToSerial(2026, 12, d);
        std::string csv = "date,start,end,category,comment\n";
        // The reader takes only two-digit days, so days below 10 get a leading zero: 3 becomes
        // 2026-12-03.
        for (int d : c.source)
            csv += "2026-12-" + std::string(d < 10 ? "0" : "") + std::to_string(d) +
                   ",09:00,10:00,Work,\n";
        ImportBatch batch;
        ASSERT_TRUE(ReadRecordsCsv(csv, batch).ok);
        ImportSummary summary;
        ASSERT_TRUE(ApplyImport(batch, diary, ImportOptions{}, summary).ok);
        std::vector<int> days;
        // Comparing the day of the month is enough, because the dates here all lie in December
        // 2026.
        for (int32_t i = 0; i < diary.days.Count(); ++i)
            days.push_back(SerialToDate(diary.days.At<TTimeArray>(i)->Date)->day);
        EXPECT_EQ(days, c.expected);
    }
}

// The category a record takes, whether it comes from a spreadsheet or from
// Timewarrior.
TEST(ApplyImport, ANameFindsTheOneCategoryThatDiffersInLetterCaseOnly) {
    // An exact name wins first: with Sleep and sleep in the table, sleep takes sleep. Otherwise a
    // name goes to a category that differs in letter case, provided there is just one. With Sleep
    // and SLEEP in the table, sleep fits both, so it becomes a category of its own. Only the
    // categories present before the import count for this: sleep and Sleep from the same source
    // stay two new categories. The record takes the table's spelling, down to its bytes.
    const struct {
        const char* what;
        std::vector<std::string> table;    // the categories before
        std::vector<std::string> imported; // one record each, in this order
        std::vector<std::string> records;  // the names the records get
        std::vector<std::string> added;    // new categories
        std::vector<std::string> matched;  // "imported=category"
    } cases[] = {
        {"exact", {"Sleep", "sleep"}, {"sleep"}, {"sleep"}, {}, {}},
        {"one match by case",
         {"Sleep", "Social media", "Work"},
         {"sleep", "social MEDIA", "Work"},
         {"Sleep", "Social media", "Work"},
         {},
         {"sleep=Sleep", "social MEDIA=Social media"}},
        {"two matches by case: a category of its own",
         {"Sleep", "SLEEP"},
         {"sleep"},
         {"sleep"},
         {"sleep"},
         {}},
        {"no match", {"Sleep"}, {"Sleeping"}, {"Sleeping"}, {"Sleeping"}, {}},
        {"accented, Greek and Cyrillic letters",
         {"\xC3\x89T\xC3\x89", "\xCE\x94\xCE\xA9", "\xD0\xA0\xD0\xB0\xD0\xB1"},
         {"\xC3\xA9t\xC3\xA9", "\xCE\xB4\xCF\x89", "\xD1\x80\xD0\xB0\xD0\xB1"},
         {"\xC3\x89T\xC3\x89", "\xCE\x94\xCE\xA9", "\xD0\xA0\xD0\xB0\xD0\xB1"},
         {},
         {"\xC3\xA9t\xC3\xA9=\xC3\x89T\xC3\x89", "\xCE\xB4\xCF\x89=\xCE\x94\xCE\xA9",
          "\xD1\x80\xD0\xB0\xD0\xB1=\xD0\xA0\xD0\xB0\xD0\xB1"}},
        {"a name of an old file's code page keeps its bytes",
         {"Caf\xE9"},
         {"CAF\xC3\x89"},
         {"Caf\xE9"},
         {},
         {"CAF\xC3\x89=Caf\xE9"}},
        {"names the source writes in other letters stay apart",
         {},
         {"Lunch", "lUNCH", "Lunch"},
         {"Lunch", "lUNCH", "Lunch"},
         {"Lunch", "lUNCH"},
         {}},
        {"a new name is not matched by one the source wrote before it",
         {"Work"},
         {"sleep", "Sleep", "WORK"},
         {"sleep", "Sleep", "Work"},
         {"sleep", "Sleep"},
         {"WORK=Work"}},
        {"the table's name and one in other letters go to it alike",
         {"Lunch"},
         {"lUNCH", "Lunch", "LUNCH"},
         {"Lunch", "Lunch", "Lunch"},
         {},
         {"lUNCH=Lunch", "LUNCH=Lunch"}},
    };
    // The same cases run through both readers, so the category a name leads to cannot come to
    // depend on the format it was read from.
    for (const bool timewarrior : {false, true}) {
        // The Timewarrior stamps below end in Z and are therefore UTC. With the local zone at UTC
        // too, 10:00Z stays 10:00 on 2026-01-01 and the records land in one day, which the check
        // on day 0 relies on.
        TimeZone zone("UTC0");
        for (const auto& c : cases) {
            const std::string what = std::string(c.what) + (timewarrior ? " (timew)" : " (csv)");
            Diary diary;
            for (const std::string& name : c.table)
                diary.categories.Get(diary.categories.Add())->Name = name;
            std::string source = timewarrior ? "[" : "date,start,end,category,comment\n";
            for (size_t i = 0; i < c.imported.size(); ++i) {
                // Each record starts an hour after the one before it, from 10:00 on, so sorting by
                // start keeps the order of the case's list and the names can be compared position
                // by position.
                const std::string hour = std::to_string(10 + i);
                if (timewarrior) {
                    // One interval of the export with a single tag, which becomes the category.
                    // For the first name the hour is 10, giving a start of 20260101T100000Z and an
                    // end of 20260101T103000Z. The name goes into the JSON unescaped, so a name
                    // with a quote or a backslash cannot be added to the table as it is.
                    source += std::string(i ? "," : "") + R"({"start":"20260101T)" + hour +
                              R"(0000Z","end":"20260101T)" + hour + R"(3000Z","tags":[")" +
                              c.imported[i] + "\"]}";
                } else {
                    source += "2026-01-01," + hour + ":00," + hour + ":30," +
                              CsvField(c.imported[i]) + ",\n";
                }
            }
            if (timewarrior) source += "]";
            ImportBatch batch;
            ImportResult read =
                timewarrior ? ReadTimewarriorExport(source, batch) : ReadRecordsCsv(source, batch);
            ASSERT_TRUE(read.ok) << what << ": " << read.message;
            ImportSummary summary;
            ASSERT_TRUE(ApplyImport(batch, diary, {}, summary).ok) << what;

            std::vector<std::string> records, matched, table;
            const auto* day = diary.days.At<TTimeArray>(0);
            for (int32_t i = 0; i < day->Count(); ++i)
                records.push_back(day->Get(i)->Name);
            // Holds the names that were sent to a category in other letters. An exact match is not
            // listed: in the last case lUNCH and LUNCH appear here, but Lunch does not.
            for (const CaseMatch& m : summary.matchedByCase)
                matched.push_back(m.name + "=" + m.category);
            for (int32_t i = 0; i < diary.categories.Count(); ++i)
                table.push_back(diary.categories.Get(i)->Name);
            // New categories are appended behind the old ones, and the old ones keep their order
            // and spelling even when a record matched them in other letters.
            std::vector<std::string> expectedTable = c.table;
            expectedTable.insert(expectedTable.end(), c.added.begin(), c.added.end());
            EXPECT_EQ(records, c.records) << what;
            EXPECT_EQ(summary.newCategoryNames, c.added) << what;
            EXPECT_EQ(summary.newCategoryNames.size(), c.added.size()) << what;
            EXPECT_EQ(matched, c.matched) << what;
            EXPECT_EQ(table, expectedTable) << what;
        }
    }
}

// Importing the same history again brings in only what is new; strict, a
// date the diary keeps otherwise refuses the whole import.
TEST(ApplyImport, ASourceDayTheDiaryHasWithTheSameRecordsIsPassedOver) {
    const std::string header = "date,start,end,category,comment\n";
    const std::string first = "2026-12-01,08:00,09:00,Work,a\n";
    // The diary keeps this one in an old file's code page; records writes it
    // as UTF-8.
    const std::string second = "2026-12-01,22:00,01:00,Caf\xC3\xA9,\xC3\xA9t\xC3\xA9\n";
    // In these cases "already" counts whole source days that the diary has, not records, and
    // "message" is a part of the refusal. A date with two diary days matches when the source has
    // the records of one of them or of both together: for 2026-12-02, 10:00 alone, or 08:00 with
    // 10:00. The pair 10:00 and 12:00 matches neither, so it is refused.
    const struct {
        const char* what;
        std::string rows;
        bool ok;
        size_t already;
        size_t added;
        const char* message;
    } cases[] = {
        {"the same records", first + second, true, 1, 0, ""},
        {"in another order", second + first, true, 1, 0, ""},
        {"a category in other letters", "2026-12-01,08:00,09:00,WORK,a\n" + second, true, 1, 0, ""},
        {"the same day and a new one", first + "2026-12-03,08:00,09:00,Work,new\n" + second, true,
         1, 1, ""},
        {"one of two days of its date", "2026-12-02,10:00,11:00,Work,\n", true, 1, 0, ""},
        {"both days of its date together",
         "2026-12-02,10:00,11:00,Work,\n2026-12-02,08:00,09:00,Work,\n", true, 1, 0, ""},
        {"a day of its date and a record more",
         "2026-12-02,10:00,11:00,Work,\n2026-12-02,12:00,13:00,Work,\n", false, 0, 0,
         "2026-12-02 (02.12.26) with other records"},
        {"every day of the diary", first + second + "2026-12-02,08:00,09:00,Work,\n", true, 2, 0,
         ""},
        {"a record more", first + second + "2026-12-01,12:00,13:00,Work,\n", false, 0, 0,
         "the diary already has a day on 2026-12-01 (01.12.26) with other records"},
        {"a record less", first, false, 0, 0, "2026-12-01 (01.12.26) with other records"},
        {"another end", "2026-12-01,08:00,09:01,Work,a\n" + second, false, 0, 0,
         "with other records"},
        {"another comment", "2026-12-01,08:00,09:00,Work,b\n" + second, false, 0, 0,
         "with other records"},
        {"another category", "2026-12-01,08:00,09:00,Play,a\n" + second, false, 0, 0,
         "with other records"},
    };
    for (const auto& c : cases) {
        Diary diary;
        for (const char* name : {"Work", "Caf\xE9"})
            diary.categories.Get(diary.categories.Add())->Name = name;
        // Appends a day with its records in the order given. Times are minutes since midnight: 480
        // is 08:00, 540 is 09:00, and a stop of 60 after a start of 1320 means 22:00 to 01:00 on
        // the next day.
        auto addDay = [&](double date,
                          std::vector<std::tuple<const char*, int, int, const char*>> rs) {
            auto* day = diary.days.At<TTimeArray>(diary.days.Add());
            day->Date = date;
            for (auto [name, start, stop, comment] : rs) {
                auto* r = day->At<TRecord>(day->Add());
                r->Name = name;
                r->Start = start;
                r->Stop = stop;
                r->Comment = comment;
            }
        };
        // Category and comment are stored here as Windows-1252 bytes, while the source rows are
        // UTF-8. The records count as the same only if the text is compared after decoding, not
        // byte by byte.
        addDay(DateToSerial(2026, 12, 1),
               {{"Work", 480, 540, "a"}, {"Caf\xE9", 1320, 60, "\xE9t\xE9"}});
        addDay(DateToSerial(2026, 12, 2), {{"Work", 480, 540, ""}});
        addDay(DateToSerial(2026, 12, 2), {{"Work", 600, 660, ""}});
        CalculateDay(*diary.days.At<TTimeArray>(0), diary.categories); // closed alike
        // Taken after the day was closed, so the comparison also shows that passing over a closed
        // day leaves its totals and record weights alone.
        const std::string before = DiaryStore::Snapshot(diary);

        ImportBatch batch;
        ASSERT_TRUE(ReadRecordsCsv(header + c.rows, batch).ok) << c.what;
        ImportSummary summary;
        ImportOptions options;
        options.strict = true;
        ImportResult r = ApplyImport(batch, diary, options, summary);
        EXPECT_EQ(r.ok, c.ok) << c.what << ": " << r.message;
        // An empty message is found at position 0 of every string, so this check passes by itself
        // for the cases that are accepted.
        EXPECT_NE(r.message.find(c.message), std::string::npos) << c.what << ": " << r.message;
        // A refused import must leave the diary as it was. The remaining checks describe an
        // accepted import, so the loop goes on with the next case.
        if (!c.ok) {
            EXPECT_EQ(DiaryStore::Snapshot(diary), before) << c.what;
            continue;
        }
        EXPECT_EQ(summary.alreadyInDiary, c.already) << c.what;
        EXPECT_EQ(summary.addedDays.size(), c.added) << c.what;
        // A category written as WORK counts as Work, so a row that differs in letter case alone
        // must not add a category either.
        EXPECT_EQ(summary.newCategoryNames, std::vector<std::string>{}) << c.what;
        // Three days were there before; days passed over add nothing, so only the new dates raise
        // the count.
        EXPECT_EQ(diary.days.Count(), static_cast<int32_t>(3 + c.added)) << c.what;
        EXPECT_EQ(diary.categories.Count(), 2) << c.what;
        if (c.added == 0) {
            EXPECT_EQ(DiaryStore::Snapshot(diary), before) << c.what;
        }
    }
}

// The days of a diary, one text each: "2026-12-01 open: 08:00-09:00 Work a,
// 12:00-13:00 Work".
std::vector<std::string> ShownDays(const Diary& diary) {
    // Days and records are shown in the order in which the diary holds them, without sorting, so a
    // comparison of the texts also checks where a new day or record was put.
    std::vector<std::string> days;
    for (int32_t i = 0; i < diary.days.Count(); ++i) {
        const auto* day = diary.days.At<TTimeArray>(i);
        std::string text = IsoDate(day->Date) + (day->Closed ? " closed:" : " open:");
        for (int32_t j = 0; j < day->Count(); ++j) {
            const auto* r = day->At<TRecord>(j);
            // The blank before the comment is left out when there is no comment; a record without
            // one therefore ends with its category name.
            text += std::string(j == 0 ? " " : ", ") + ClockText(r->Start) + "-" +
                    ClockText(r->Stop) + " " + r->Name + (r->Comment.empty() ? "" : " ") +
                    r->Comment;
        }
        days.push_back(text);
    }
    return days;
}

// History kept elsewhere goes on after it was imported: an open day whose
// records the source holds, with more, gets what it lacks; a day the diary
// keeps otherwise is skipped with the reason and left as it is; the rest
// comes in.
TEST(ApplyImport, AnOpenDayTheSourceCarriesOnIsBroughtUpToDateAndOneThatDiffersIsSkipped) {
    const std::string header = "date,start,end,category,comment\n";
    // These are exactly the two records of the diary's day on 2026-12-01, so a case that starts
    // from them carries that day on instead of contradicting it.
    const std::string a = "2026-12-01,08:00,09:00,Work,a\n2026-12-01,12:00,13:00,Work,\n";
    const std::string openDay = "2026-12-01 open: 08:00-09:00 Work a, 12:00-13:00 Work";
    const std::string twoDays[] = {"2026-12-02 open: 08:00-09:00 Work",
                                   "2026-12-02 open: 10:00-11:00 Work"};
    const std::string closedDay = "2026-12-03 closed: 08:00-09:00 Work";
    const char* const reopen = "it is closed; zorvan-cli reopen 2026-12-03 --yes opens it again";
    // What the summary should say about a day brought up to date: the records and minutes it
    // gained, not what it holds afterwards. One record 14:00-15:30 added to a day of two gives 1
    // and 90.
    struct Day {
        const char* date;
        size_t records;
        int64_t minutes;
    };
    // An open day is brought up to date only if the source holds each of its records unchanged. A
    // later end or another comment makes a different record, so the diary's own then counts as
    // lacking in the source and the day is skipped; the reason names the first such record and
    // counts the others. In the second case the gain is 10:00-11:00 and 23:00-01:00, so 60 + 120 =
    // 180 minutes. A closed day, or a date with two days, is skipped when the source has more.
    const struct {
        const char* what;
        std::string rows;                       // the source
        std::vector<Day> updated;               // summary.updatedDays
        std::vector<std::string> skipped;       // "DATE: why"
        size_t already, added;                  // alreadyInDiary, addedDays
        std::vector<std::string> newCategories; // summary.newCategoryNames
        std::vector<std::string> after;         // the diary's days after
    } cases[] = {
        {"a record more at the end (an interval that ran at the last import)",
         a + "2026-12-01,14:00,15:30,Work,b\n",
         {{"2026-12-01", 1, 90}},
         {},
         0,
         0,
         {},
         {openDay + ", 14:00-15:30 Work b", twoDays[0], twoDays[1], closedDay}},
        {"records more, one between: each before the first that starts later",
         "2026-12-01,10:00,11:00,Play,\n2026-12-01,23:00,01:00,Work,late\n" + a,
         {{"2026-12-01", 2, 180}},
         {},
         0,
         0,
         {"Play"},
         {"2026-12-01 open: 08:00-09:00 Work a, 10:00-11:00 Play, 12:00-13:00 Work, "
          "23:00-01:00 Work late",
          twoDays[0], twoDays[1], closedDay}},
        {"a record the source lacks",
         "2026-12-01,08:00,09:00,Work,a\n2026-12-01,14:00,15:00,Work,\n",
         {},
         {"2026-12-01: the source lacks 12:00 .. 13:00 Work"},
         0,
         0,
         {},
         {openDay, twoDays[0], twoDays[1], closedDay}},
        {"a record with a later end is another record",
         "2026-12-01,08:00,09:30,Work,a\n2026-12-01,12:00,13:00,Work,\n",
         {},
         {"2026-12-01: the source lacks 08:00 .. 09:00 Work"},
         0,
         0,
         {},
         {openDay, twoDays[0], twoDays[1], closedDay}},
        {"another comment on every record",
         "2026-12-01,08:00,09:00,Work,b\n2026-12-01,12:00,13:00,Work,c\n",
         {},
         {"2026-12-01: the source lacks 08:00 .. 09:00 Work and 1 other record"},
         0,
         0,
         {},
         {openDay, twoDays[0], twoDays[1], closedDay}},
        {"a closed day with a record more",
         "2026-12-03,08:00,09:00,Work,\n2026-12-03,10:00,11:00,Work,\n",
         {},
         {std::string("2026-12-03: ") + reopen},
         0,
         0,
         {},
         {openDay, twoDays[0], twoDays[1], closedDay}},
        {"a date with two days and a record more",
         "2026-12-02,08:00,09:00,Work,\n2026-12-02,12:00,13:00,Work,\n",
         {},
         {"2026-12-02: the diary has 2 days on that date"},
         0,
         0,
         {},
         {openDay, twoDays[0], twoDays[1], closedDay}},
        {"the same day: nothing changes",
         a,
         {},
         {},
         1,
         0,
         {},
         {openDay, twoDays[0], twoDays[1], closedDay}},
        {"the closed day as the diary has it: nothing changes",
         "2026-12-03,08:00,09:00,Work,\n",
         {},
         {},
         1,
         0,
         {},
         {openDay, twoDays[0], twoDays[1], closedDay}},
        {"each kind at once, and a new day",
         "2026-12-03,08:00,09:00,Work,\n2026-12-03,10:00,11:00,Work,\n" + a +
             "2026-12-01,14:00,15:00,Work,b\n2026-12-04,08:00,08:45,Work,new\n"
             "2026-12-02,08:00,09:00,Work,\n",
         {{"2026-12-01", 1, 60}},
         {std::string("2026-12-03: ") + reopen},
         1,
         1,
         {},
         {openDay + ", 14:00-15:00 Work b", twoDays[0], twoDays[1], closedDay,
          "2026-12-04 open: 08:00-08:45 Work new"}},
    };
    for (const auto& c : cases) {
        Diary diary;
        diary.categories.Get(diary.categories.Add())->Name = "Work";
        auto addDay = [&](double date, std::vector<std::tuple<int, int, const char*>> rs) {
            auto* day = diary.days.At<TTimeArray>(diary.days.Add());
            day->Date = date;
            for (auto [start, stop, comment] : rs) {
                auto* r = day->At<TRecord>(day->Add());
                r->Name = "Work";
                r->Start = start;
                r->Stop = stop;
                r->Comment = comment;
            }
        };
        addDay(DateToSerial(2026, 12, 1), {{480, 540, "a"}, {720, 780, ""}});
        addDay(DateToSerial(2026, 12, 2), {{480, 540, ""}});
        addDay(DateToSerial(2026, 12, 2), {{600, 660, ""}});
        addDay(DateToSerial(2026, 12, 3), {{480, 540, ""}});
        // Closes the day on 2026-12-03, at index 3. The other three days stay open, so the cases
        // can tell a closed day from an open one with the same kind of addition.
        CalculateDay(*diary.days.At<TTimeArray>(3), diary.categories);
        const std::string before = DiaryStore::Snapshot(diary);

        ImportBatch batch;
        ASSERT_TRUE(ReadRecordsCsv(header + c.rows, batch).ok) << c.what;
        ImportSummary summary;
        // With the default options a day that differs does not refuse the import: the result is ok
        // in each of these cases, and the conflict shows in skippedDays instead.
        ImportResult r = ApplyImport(batch, diary, {}, summary);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.message;

        std::vector<std::string> updated, expectedUpdated, skipped;
        // The days are turned into texts such as "2026-12-01 1 90", so that a failed comparison
        // prints readable values and both sides can be compared as plain lists.
        for (const ImportDay& day : summary.updatedDays) {
            updated.push_back(IsoDate(day.date) + " " + std::to_string(day.records) + " " +
                              std::to_string(day.minutes));
        }
        for (const Day& day : c.updated) {
            expectedUpdated.push_back(std::string(day.date) + " " + std::to_string(day.records) +
                                      " " + std::to_string(day.minutes));
        }
        for (const SkippedDay& day : summary.skippedDays)
            skipped.push_back(IsoDate(day.date) + ": " + day.why);
        EXPECT_EQ(updated, expectedUpdated) << c.what;
        EXPECT_EQ(skipped, c.skipped) << c.what;
        EXPECT_EQ(summary.alreadyInDiary, c.already) << c.what;
        EXPECT_EQ(summary.addedDays.size(), c.added) << c.what;
        EXPECT_EQ(summary.newCategoryNames, c.newCategories) << c.what;
        EXPECT_EQ(ShownDays(diary), c.after) << c.what;
        // When days were only skipped or passed over, the diary must not differ at all, not even
        // in something ShownDays does not show.
        if (c.updated.empty() && c.added == 0) {
            EXPECT_EQ(DiaryStore::Snapshot(diary), before) << c.what << ": byte for byte";
        }
    }
}

// --calculate closes a day brought up to date as it closes a day it adds.
TEST(ApplyImport, ADayBroughtUpToDateIsClosedWithCalculateBefore) {
    // Two open days with the same single record get the same addition, so they differ only in
    // their date. The limit is the date of the second one, which shows that it is exclusive: the
    // first day is closed, the second stays open.
    Diary diary;
    auto* work = diary.categories.At<TCategory>(diary.categories.Add());
    work->Name = "Work";
    work->Weight = 40;
    for (const int d : {1, 2}) {
        auto* day = diary.days.At<TTimeArray>(diary.days.Add());
        day->Date = DateToSerial(2026, 12, d);
        auto* r = day->At<TRecord>(day->Add());
        r->Name = "Work";
        r->Start = 480;
        r->Stop = 540;
    }
    ImportBatch batch;
    ASSERT_TRUE(ReadRecordsCsv("date,start,end,category,comment\n"
                               "2026-12-01,08:00,09:00,Work,\n2026-12-01,10:00,11:00,Work,\n"
                               "2026-12-02,08:00,09:00,Work,\n2026-12-02,10:00,11:00,Work,\n",
                               batch)
                    .ok);
    ImportOptions options;
    options.calculateBefore = DateToSerial(2026, 12, 2);
    ImportSummary summary;
    ASSERT_TRUE(ApplyImport(batch, diary, options, summary).ok);
    EXPECT_EQ(summary.calculated, 1u);
    EXPECT_EQ(ShownDays(diary),
              (std::vector<std::string>{"2026-12-01 closed: 08:00-09:00 Work, 10:00-11:00 Work",
                                        "2026-12-02 open: 08:00-09:00 Work, 10:00-11:00 Work"}));
    // The record that was there and the one added make 60 + 60 = 120 minutes, so the day was
    // calculated after the new record went in, not before.
    EXPECT_EQ(diary.days.At<TTimeArray>(0)->Totals->Duration, 120);
}

// Where --map may send a tag: a category of the table, found as imported
// names are.
TEST(ExistingCategory, IsTheTablesCategoryOfThatNameOrTheOneInOtherLetters) {
    Diary diary;
    for (const char* name : {"Travel", "Sleep", "SLEEP", "Caf\xE9"})
        diary.categories.Get(diary.categories.Add())->Name = name;
    // Sleep is found because an exact name comes first, but sleep fits both Sleep and SLEEP and so
    // gives nothing rather than a guess. The result is the table's own spelling, in its stored
    // bytes. A part of a name, such as Trave, does not match, and neither does an empty name.
    const struct {
        const char* name;
        std::optional<std::string> category;
    } cases[] = {
        {"Travel", "Travel"},    {"travel", "Travel"},       {"Sleep", "Sleep"},
        {"sleep", std::nullopt}, {"CAF\xC3\x89", "Caf\xE9"}, {"Trave", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExistingCategory(diary.categories, c.name), c.category) << c.name;
}

TEST(FoldCase, CapitalsOfTheLatinGreekAndCyrillicAlphabetsAreMadeSmall) {
    // The distance from capital to small letter varies: À to à is 32 code points, Ł to ł is 1, Ё
    // to ё is 80, and Ÿ goes back to ÿ in another block. The sign × lies among the Latin capitals
    // but is no letter and must stay, as must ß and İ. Windows-1252 text comes out as UTF-8, so
    // old and new names can be compared once folded.
    const std::pair<const char*, const char*> cases[] = {
        {"Social MEDIA 2", "social media 2"},
        {"\xC3\x80\xC3\x9E\xC3\x97\xC3\x9F", "\xC3\xA0\xC3\xBE\xC3\x97\xC3\x9F"}, // À Þ × ß
        {"\xC5\x81\xC5\xBD\xC5\xB8\xC4\xB0", "\xC5\x82\xC5\xBE\xC3\xBF\xC4\xB0"}, // Ł Ž Ÿ İ
        {"\xC5\x92\xC4\x8C", "\xC5\x93\xC4\x8D"},                                 // Œ Č
        {"\xCE\xA3\xCE\xAB", "\xCF\x83\xCF\x8B"},                                 // Σ Ϋ
        {"\xD0\x81\xD0\xAF", "\xD1\x91\xD1\x8F"},                                 // Ё Я
        {"\x8A\xC9t\xE9", "\xC5\xA1\xC3\xA9t\xC3\xA9"}, // Windows-1252 Š É
        {"\xE2\x82\xAC \xF0\x9F\x98\x80", "\xE2\x82\xAC \xF0\x9F\x98\x80"},
    };
    for (const auto& [text, folded] : cases)
        EXPECT_EQ(FoldCase(text), folded) << text;
}

TEST_F(ApplyImportTest, CalculateClosesTheDaysBeforeTheGivenDayAsCalculateDoes) {
    const std::string csv = "date,start,end,category,comment\n"
                            "2026-12-13,22:00,02:00,Work,a\n"
                            "2026-12-13,08:00,09:00,games,b\n"
                            "2026-12-13,09:00,09:45,Work,c\n"
                            "2026-12-14,08:00,09:00,Work,d\n"
                            "2026-12-15,08:00,09:00,Work,e\n";
    // Every category weighed before; one written in other letters.
    auto* games = diary.categories.At<TCategory>(diary.categories.Add());
    // The rows write this name as games. It has to match this category; otherwise the import would
    // add one and be refused for closing days with it.
    games->Name = "Games";
    games->Weight = -20;
    ImportResult r = Apply(csv, DateToSerial(2026, 12, 14));
    ASSERT_TRUE(r.ok) << r.message;
    // Only the imported day of 2026-12-13 is counted. The fixture's day of 2026-12-01 also lies
    // before the limit, but the import did not touch it.
    EXPECT_EQ(summary.calculated, 1u);
    ASSERT_EQ(diary.days.Count(), 4);

    // The same day built by hand and closed by the day calculation.
    Diary expected;
    expected.categories.Assign(&diary.categories);
    TTimeArray day;
    // The records are given in start order and with the table's spelling, as the import should
    // leave them, because the loops below compare the two days index by index. The last one runs
    // from 22:00 to 02:00, 1320 to 120.
    for (auto [name, start, stop] : {std::tuple{"Games", 480, 540}, std::tuple{"Work", 540, 585},
                                     std::tuple{"Work", 1320, 120}}) {
        auto* rec = day.At<TRecord>(day.Add());
        rec->Name = name;
        rec->Start = start;
        rec->Stop = stop;
    }
    CalculateDay(day, expected.categories);

    const auto* closed = diary.days.At<TTimeArray>(1);
    EXPECT_TRUE(closed->Closed);
    ASSERT_EQ(closed->Count(), day.Count());
    for (int i = 0; i < day.Count(); ++i) {
        EXPECT_EQ(closed->At<TRecord>(i)->Duration, day.At<TRecord>(i)->Duration);
        EXPECT_EQ(closed->At<TRecord>(i)->Weight, day.At<TRecord>(i)->Weight);
    }
    ASSERT_EQ(closed->Totals->Count(), day.Totals->Count());
    for (int i = 0; i < day.Totals->Count(); ++i) {
        EXPECT_EQ(closed->Totals->Get(i)->Name, day.Totals->Get(i)->Name);
        EXPECT_EQ(closed->Totals->At<TCategoryData>(i)->Duration,
                  day.Totals->At<TCategoryData>(i)->Duration);
    }
    // 60 minutes of Games, 45 of Work and 240 of Work over midnight: 345 in total.
    EXPECT_EQ(closed->Totals->Duration, 345);
    EXPECT_EQ(closed->Totals->Duration, day.Totals->Duration);
    EXPECT_EQ(closed->Totals->Value, day.Totals->Value);
    // The value is the average weight by minutes: 285 minutes at 50 and 60 at -20 give 14250 -
    // 1200 = 13050, divided by 345 about 37.83. It is divided as long double and then rounded to
    // float, because the comparison is exact.
    EXPECT_EQ(closed->Totals->Value, static_cast<float>((285 * 50 - 60 * 20) / 345.0L));
    EXPECT_FALSE(diary.days.At<TTimeArray>(2)->Closed); // the given day itself
    EXPECT_FALSE(diary.days.At<TTimeArray>(3)->Closed);
}

} // namespace
} // namespace zorvan
