// dump: the diary's three tables as one JSON object.
#include <string_view>

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/readdiary.h"
#include "data/diaryscan.h"

namespace zorvan {

namespace {

void Category(Json& j, const CategoryFields& c) {
    j.Field("name", c.Name);
    j.Field("comment", c.Comment);
    j.Field("weight", c.Weight);
}

// Writes each table as the scan reaches it. A day's flag, date and totals
// come after its records in the file but before them in the JSON, so the
// records and the totals' items of one day are formed aside and the day is
// written once it has been read.
class DumpHandler : public DiaryHandler {
  public:
    explicit DumpHandler(std::ostream& out) : json_(out) {}

    bool WantsRecords() const override { return true; }

    void BeginTable(DiaryTable table) override {
        if (table == DiaryTable::Categories) json_.Open('{');
        json_.Key(table == DiaryTable::Categories ? "categories"
                  : table == DiaryTable::Days     ? "days"
                                                  : "compounds");
        json_.Open('[');
    }
    void EndTable(DiaryTable table) override {
        json_.Close(']');
        if (table == DiaryTable::Compounds) {
            json_.Close('}');
            json_.Raw("\n");
        }
    }

    void Category(const CategoryFields& category) override {
        json_.Open('{');
        zorvan::Category(json_, category);
        json_.Close('}');
        json_.FlushSometimes();
    }

    void BeginDay(std::string_view comment) override {
        comment_.assign(comment);
        records_.Clear();
        records_.Open('[');
        items_.Clear();
        items_.Open('[');
    }
    void Record(const RecordFields& r) override {
        records_.Open('{');
        records_.Field("category", r.Category);
        records_.Field("start", r.Start);
        records_.Field("stop", r.Stop);
        records_.Field("comment", r.Comment);
        records_.Field("duration", r.Duration);
        records_.Field("weight", r.Weight);
        records_.Close('}');
    }
    void DayDate(bool closed, double date) override {
        closed_ = closed;
        date_ = date;
    }
    void TotalsItem(const CategoryFields& item) override {
        items_.Open('{');
        zorvan::Category(items_, item);
        items_.Field("duration", item.Duration);
        items_.Close('}');
    }
    void EndDay(int32_t minutes, float value) override {
        records_.Close(']');
        items_.Close(']');
        json_.Open('{');
        json_.Field("comment", std::string_view(comment_));
        json_.Field("date", date_);
        json_.Field("closed", closed_);
        json_.Key("records");
        json_.Value(records_.Text());
        json_.Key("totals");
        json_.Open('{');
        json_.Field("duration", minutes);
        json_.Field("value", value);
        json_.Key("items");
        json_.Value(items_.Text());
        json_.Close('}');
        json_.Close('}');
        json_.FlushSometimes();
    }

    void BeginCompound(const CategoryFields& compound) override {
        json_.Open('{');
        zorvan::Category(json_, compound);
        json_.Field("duration", compound.Duration);
        json_.Key("members");
        json_.Open('[');
    }
    void Member(std::string_view name) override { json_.Text(name); }
    void EndCompound() override {
        json_.Close(']');
        json_.Close('}');
        json_.FlushSometimes();
    }

  private:
    Json json_;
    Json records_;
    Json items_;
    std::string comment_;
    bool closed_ = false;
    double date_ = 0.0;
};

} // namespace

int RunDumpCommand(const CommandLine& line, const CommandContext& context) {
    // Written to out as the file is read; nothing is written when the file
    // cannot be read.
    DumpHandler dump(context.out);
    return ReadStatus(line.data, ScanDiaryFile(line.data, dump), context.err);
}

} // namespace zorvan
