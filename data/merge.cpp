#include "data/merge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "data/encoding.h"
#include "data/textforms.h"

namespace zorvan {

namespace {

// An item of a table as the merge sees it: what it is known by (its date's
// bits or its name, and its order among the items known alike), and its
// stream form, which tells whether two versions are the same.
struct Item {
    std::string key;
    int order = 0;
    std::string bytes;
    double date = 0.0; // days only
    std::string name;  // categories and compounds
};
using Key = std::pair<std::string, int>;

// A side of a merge: a table and its items, item i being the table's item i.
struct Side {
    const TArray& table;
    const std::vector<Item>& items;
};

std::string DateKey(double date) {
    // A serial's fraction and the sign of zero are no part of its day: days
    // of one calendar date are merged as one date. A date no calendar shows
    // is known by its bits.
    if (std::isfinite(date)) date = std::trunc(date) + 0.0;
    char bits[sizeof date];
    std::memcpy(bits, &date, sizeof date);
    return std::string(bits, sizeof bits);
}

std::vector<Item> Items(const TArray& table, bool days) {
    std::vector<Item> items;
    items.reserve(table.Items.size());
    std::map<std::string, int> seen;
    for (const auto& field : table.Items) {
        Item item;
        item.bytes = StreamForm(*field);
        if (days) {
            item.date = static_cast<const TTimeArray&>(*field).Date;
            item.key = DateKey(item.date);
        } else {
            item.name = field->Name;
            item.key = item.name;
        }
        item.order = seen[item.key]++;
        items.push_back(std::move(item));
    }
    return items;
}

std::map<Key, const Item*> ByKey(const std::vector<Item>& items) {
    std::map<Key, const Item*> map;
    for (const Item& item : items)
        map.emplace(Key(item.key, item.order), &item);
    return map;
}

// Days that came in take the place of their date in out: before the first
// day of a later date, so that a diary kept in date order stays in date
// order. All are placed in one pass (a copy may bring thousands of days).
std::vector<Item> PlaceDays(std::vector<Item> out, std::vector<Item> cameIn) {
    if (cameIn.empty()) return out;
    // The first day of a later date than d is the first whose running
    // maximum of dates is later than d.
    std::vector<double> latest(out.size());
    for (size_t i = 0; i < out.size(); ++i)
        latest[i] = i == 0 ? out[i].date : std::max(latest[i - 1], out[i].date);
    std::vector<std::vector<Item>> before(out.size() + 1);
    for (Item& day : cameIn) {
        const size_t at = static_cast<size_t>(
            std::upper_bound(latest.begin(), latest.end(), day.date) - latest.begin());
        before[at].push_back(std::move(day));
    }
    std::vector<Item> placed;
    placed.reserve(out.size() + cameIn.size());
    for (size_t i = 0; i <= out.size(); ++i) {
        std::stable_sort(before[i].begin(), before[i].end(),
                         [](const Item& a, const Item& b) { return a.date < b.date; });
        for (Item& day : before[i])
            placed.push_back(std::move(day));
        if (i < out.size()) placed.push_back(std::move(out[i]));
    }
    return placed;
}

class TableMerge {
  public:
    TableMerge(const TArray& table, MergeConflict::Part part, MergeReport& report)
        : itemClass_(table.ItemClass), part_(part), report_(report) {}

    // Three ways: ours with theirs' changes since base.
    std::vector<Item> Merge(const std::vector<Item>& base, const std::vector<Item>& ours,
                            const std::vector<Item>& theirs) {
        const auto inBase = ByKey(base), inOurs = ByKey(ours), inTheirs = ByKey(theirs);
        TakeNames(ours);
        TakeNames(theirs);
        std::vector<Item> out;
        for (const Item& o : ours) {
            const Key key(o.key, o.order);
            const auto b = inBase.find(key);
            const auto t = inTheirs.find(key);
            const Item* was = b == inBase.end() ? nullptr : b->second;
            const Item* now = t == inTheirs.end() ? nullptr : t->second;
            if (was && now) {
                if (o.bytes == was->bytes) {
                    out.push_back(*now); // changed there, or not at all
                } else if (now->bytes == was->bytes || now->bytes == o.bytes) {
                    out.push_back(o); // changed here
                } else {
                    out.push_back(o);
                    out.push_back(Conflict(*now));
                }
            } else if (was) {
                // Deleted there: it goes, unless it changed here.
                if (o.bytes != was->bytes) {
                    out.push_back(o);
                    Report(o);
                }
            } else if (now) {
                // Added on both sides under one key.
                out.push_back(o);
                if (now->bytes != o.bytes) out.push_back(Conflict(*now));
            } else {
                out.push_back(o);
            }
        }
        for (const Item& t : theirs) {
            const Key key(t.key, t.order);
            if (inOurs.count(key)) continue;
            const auto b = inBase.find(key);
            if (b != inBase.end()) {
                // Deleted here: it goes, unless it changed there.
                if (t.bytes == b->second->bytes) continue;
                Report(t);
            }
            out.push_back(t);
        }
        return out;
    }

    // Two ways, without an ancestor.
    std::vector<Item> MergeInto(const std::vector<Item>& ours, const std::vector<Item>& other) {
        TakeNames(ours);
        TakeNames(other);
        // What each of ours gets right after it: the other side's version of
        // it, when the two differ.
        std::vector<std::vector<Item>> after(ours.size());
        std::vector<Item> out;
        std::map<Key, size_t> inOurs;
        std::unordered_set<std::string_view> kept = KeptAlready(ours);
        for (size_t i = 0; i < ours.size(); ++i)
            inOurs.emplace(Key(ours[i].key, ours[i].order), i);
        for (const Item& t : other) {
            const auto o = inOurs.find(Key(t.key, t.order));
            if (o == inOurs.end())
                out.push_back(t);
            else if (ours[o->second].bytes != t.bytes && !kept.count(t.bytes))
                after[o->second].push_back(Conflict(t));
        }
        std::vector<Item> merged;
        merged.reserve(ours.size() + out.size());
        for (size_t i = 0; i < ours.size(); ++i) {
            merged.push_back(ours[i]);
            for (Item& copy : after[i])
                merged.push_back(std::move(copy));
        }
        for (Item& item : out)
            merged.push_back(std::move(item));
        return merged;
    }

  private:
    // The stream form of a category or compound under another name.
    std::string Renamed(const Item& item, const std::string& name) const {
        std::unique_ptr<TField> object = TField::Create(itemClass_);
        Reader reader(item.bytes.data(), item.bytes.size());
        object->Load(&reader);
        object->Name = name;
        return StreamForm(*object);
    }

    // The other side's versions that an earlier merge of the same other
    // diary kept already, under a conflict name, as they were before it was
    // renamed: merging it again must not add them once more.
    std::unordered_set<std::string_view> KeptAlready(const std::vector<Item>& ours) {
        std::unordered_set<std::string_view> kept;
        const std::string mark = " (conflict";
        for (const Item& item : ours) {
            const size_t at = item.name.rfind(mark);
            if (at == std::string::npos || item.name.back() != ')') continue;
            unrenamed_.push_back(Renamed(item, item.name.substr(0, at)));
        }
        for (const std::string& bytes : unrenamed_)
            kept.insert(bytes);
        return kept;
    }

    void TakeNames(const std::vector<Item>& items) {
        for (const Item& item : items)
            names_.insert(item.name);
    }

    void Report(const Item& item) {
        MergeConflict conflict;
        conflict.part = part_;
        conflict.name = item.name;
        report_.conflicts.push_back(std::move(conflict));
    }

    // The other side's version, kept beside ours under a name of its own.
    Item Conflict(const Item& theirs) {
        Report(theirs);
        Item copy = theirs;
        // The first free "NAME (conflict N)", counted on from the last one
        // given for that name, so that many conflicts of one name stay cheap.
        int& number = conflictNumbers_[theirs.name];
        do {
            ++number;
            copy.name = theirs.name + (number == 1 ? std::string(" (conflict)")
                                                   : " (conflict " + std::to_string(number) + ")");
        } while (names_.count(copy.name));
        names_.insert(copy.name);
        copy.key = copy.name;
        copy.bytes = Renamed(theirs, copy.name);
        return copy;
    }

    TFieldClass itemClass_;
    MergeConflict::Part part_;
    MergeReport& report_;
    std::unordered_set<std::string> names_;
    std::unordered_map<std::string, int> conflictNumbers_;
    std::vector<std::string> unrenamed_;
};

// ---- days ----
//
// A day is merged by its records. A record is its category, start, end and
// comment (its duration and weight are worked out from those when the day is
// closed); a day of a date never comes to hold one twice through a merge,
// since a record held twice is time counted twice in every report.

const TTimeArray& DayAt(const Side& side, size_t index) {
    return static_cast<const TTimeArray&>(*side.table.Items[index]);
}

void PutNumber(std::string& key, uint64_t number) {
    char bytes[sizeof number];
    std::memcpy(bytes, &number, sizeof number);
    key.append(bytes, sizeof bytes);
}

// What a record is known by: its category, start and comment, and, unless
// withStop is false, its end (texts led by their lengths, so that no two
// records share a key).
std::string RecordKey(const TRecord& record, bool withStop = true) {
    std::string key;
    PutNumber(key, record.Name.size());
    key += record.Name;
    PutNumber(key, record.Comment.size());
    key += record.Comment;
    PutNumber(key, static_cast<uint32_t>(record.Start));
    if (withStop) PutNumber(key, static_cast<uint32_t>(record.Stop));
    return key;
}

// The minutes a record runs, over midnight when it ends before it starts.
int64_t RunsFor(const TRecord& record) {
    const int64_t minutes = (static_cast<int64_t>(record.Stop) - record.Start) % 1440;
    return minutes < 0 ? minutes + 1440 : minutes;
}

// The records of some days of one date, each once, in the order first met.
struct Records {
    std::vector<const TRecord*> list;
    std::unordered_set<std::string> keys;

    void Add(const TTimeArray& day) {
        for (const auto& field : day.Items) {
            const auto* record = dynamic_cast<const TRecord*>(field.get());
            if (record && keys.insert(RecordKey(*record)).second) list.push_back(record);
        }
    }
    bool Holds(const std::string& key) const { return keys.count(key) > 0; }
    bool SameAs(const Records& other) const {
        if (keys.size() != other.keys.size()) return false;
        for (const std::string& key : keys)
            if (!other.Holds(key)) return false;
        return true;
    }
};

// A day's comment as the parts the merge joins: two versions of a comment
// are kept as "one / other", and a part is never written twice, so that
// merging the same copy again changes nothing.
const char kCommentJoint[] = " / ";

std::vector<std::string> CommentParts(const std::string& comment) {
    std::vector<std::string> parts;
    size_t from = 0;
    while (from <= comment.size()) {
        size_t at = comment.find(kCommentJoint, from);
        if (at == std::string::npos) at = comment.size();
        if (at > from) parts.push_back(comment.substr(from, at - from));
        from = at + sizeof kCommentJoint - 1;
    }
    return parts;
}

std::string JoinedComment(const std::vector<std::string>& parts) {
    std::string comment;
    for (const std::string& part : parts)
        comment += (comment.empty() ? "" : kCommentJoint) + part;
    return comment;
}

// The comments of several versions of a day, each part once.
std::string UnitedComment(const std::vector<const std::string*>& comments) {
    if (comments.empty()) return std::string();
    bool alike = true;
    for (const std::string* comment : comments)
        alike = alike && *comment == *comments.front();
    if (alike) return *comments.front();
    std::vector<std::string> parts;
    std::unordered_set<std::string> seen;
    for (const std::string* comment : comments)
        for (std::string& part : CommentParts(*comment))
            if (seen.insert(part).second) parts.push_back(std::move(part));
    return JoinedComment(parts);
}

class DayMerge {
  public:
    explicit DayMerge(MergeReport& report) : report_(report) {}

    // Three ways. A date that only one side changed takes that side's days;
    // a date both changed is merged record by record.
    std::vector<Item> Merge(const Side& base, const Side& ours, const Side& theirs) {
        Dates dates;
        dates.Take(ours, &Date::ours);
        dates.Take(base, &Date::base);
        dates.Take(theirs, &Date::theirs);
        Placed placed(ours.items.size());
        for (const std::string* key : dates.order) {
            const Date& date = dates.byKey[*key];
            placed.Put(ours, date.ours, MergeDate(base, ours, theirs, date), report_);
        }
        return placed.Days();
    }

    // Two ways. A date whose days the other side holds all already stays as
    // it is; otherwise its versions (ours and the other side's new ones)
    // become the one that holds every record of them all, or, when none
    // does, one day holding each of their records once.
    std::vector<Item> MergeInto(const Side& ours, const Side& other) {
        Dates dates;
        dates.Take(ours, &Date::ours);
        dates.Take(other, &Date::theirs);
        Placed placed(ours.items.size());
        for (const std::string* key : dates.order) {
            const Date& date = dates.byKey[*key];
            placed.Put(ours, date.ours, UniteDate(ours, other, date), report_);
        }
        return placed.Days();
    }

  private:
    // The days of one date on each side, as indexes into the side's table.
    struct Date {
        std::vector<size_t> base, ours, theirs;
    };
    // Every date met, in the order met: ours first, so that a date of ours
    // keeps its place.
    struct Dates {
        std::unordered_map<std::string, Date> byKey;
        std::vector<const std::string*> order;

        void Take(const Side& side, std::vector<size_t> Date::*days) {
            for (size_t i = 0; i < side.items.size(); ++i) {
                const auto [at, made] = byKey.try_emplace(side.items[i].key);
                if (made) order.push_back(&at->first);
                (at->second.*days).push_back(i);
            }
        }
    };

    // The merged days of each date: where ours' first day of the date was,
    // or, for a date ours did not hold, in the place of its date. What is
    // not one of ours' days of the date came in from the other side.
    class Placed {
      public:
        explicit Placed(size_t count) : at_(count) {}
        void Put(const Side& ours, const std::vector<size_t>& mine, std::vector<Item> merged,
                 MergeReport& report) {
            std::unordered_map<std::string_view, int> had;
            for (size_t i : mine)
                ++had[ours.items[i].bytes];
            for (const Item& day : merged)
                if (had[day.bytes]-- <= 0) report.daysIn.push_back(day.date);
            std::vector<Item>& to = mine.empty() ? cameIn_ : at_[mine.front()];
            for (Item& day : merged)
                to.push_back(std::move(day));
        }
        std::vector<Item> Days() {
            std::vector<Item> out;
            for (std::vector<Item>& days : at_)
                for (Item& day : days)
                    out.push_back(std::move(day));
            return PlaceDays(std::move(out), std::move(cameIn_));
        }

      private:
        std::vector<std::vector<Item>> at_;
        std::vector<Item> cameIn_;
    };

    static std::vector<std::string> SortedBytes(const Side& side, const std::vector<size_t>& days) {
        std::vector<std::string> bytes;
        bytes.reserve(days.size());
        for (size_t i : days)
            bytes.push_back(side.items[i].bytes);
        std::sort(bytes.begin(), bytes.end());
        return bytes;
    }

    static std::vector<Item> ItemsOf(const Side& side, const std::vector<size_t>& days) {
        std::vector<Item> items;
        for (size_t i : days)
            items.push_back(side.items[i]);
        return items;
    }

    static Records RecordsOf(const Side& side, const std::vector<size_t>& days) {
        Records records;
        for (size_t i : days)
            records.Add(DayAt(side, i));
        return records;
    }

    static bool HoldsAnEmptyDay(const Side& side, const std::vector<size_t>& days) {
        for (size_t i : days)
            if (DayAt(side, i).Items.empty() && DayAt(side, i).Name.empty()) return true;
        return false;
    }

    static std::string CommentOf(const Side& side, const std::vector<size_t>& days) {
        std::vector<const std::string*> comments;
        for (size_t i : days)
            comments.push_back(&DayAt(side, i).Name);
        return UnitedComment(comments);
    }

    std::vector<Item> MergeDate(const Side& base, const Side& ours, const Side& theirs,
                                const Date& date) {
        const std::vector<std::string> was = SortedBytes(base, date.base),
                                       mine = SortedBytes(ours, date.ours),
                                       now = SortedBytes(theirs, date.theirs);
        if (mine == was) return ItemsOf(theirs, date.theirs); // changed there, or not at all
        if (now == was || now == mine) return ItemsOf(ours, date.ours); // changed here
        // Deleted on one side and changed on the other: the changed version
        // stays, and the user hears of it.
        if (date.ours.empty() || date.theirs.empty()) {
            const bool here = date.theirs.empty();
            std::vector<Item> kept = here ? ItemsOf(ours, date.ours) : ItemsOf(theirs, date.theirs);
            ReportDay(kept.front().date);
            return kept;
        }

        // Changed on both sides: record by record.
        const Records b = RecordsOf(base, date.base), o = RecordsOf(ours, date.ours),
                      t = RecordsOf(theirs, date.theirs);
        std::vector<const TRecord*> kept;
        Records result;
        const auto take = [&](const TRecord* record, const std::string& key) {
            // Removed on one side: it goes; added on either or kept on both:
            // it stays, once.
            if (result.Holds(key) || (b.Holds(key) && (!o.Holds(key) || !t.Holds(key)))) return;
            result.keys.insert(key);
            result.list.push_back(record);
        };
        for (const TRecord* record : o.list)
            take(record, RecordKey(*record));
        for (const TRecord* record : t.list)
            take(record, RecordKey(*record));
        result = OneRunningRecord(result, b, o, t);

        // The comment: a part removed on one side goes, one added on either
        // comes in.
        const std::vector<std::string> wasParts = CommentParts(CommentOf(base, date.base));
        const std::unordered_set<std::string> wasSet(wasParts.begin(), wasParts.end());
        std::vector<std::string> mineParts = CommentParts(CommentOf(ours, date.ours)),
                                 nowParts = CommentParts(CommentOf(theirs, date.theirs));
        const std::unordered_set<std::string> mineSet(mineParts.begin(), mineParts.end()),
            nowSet(nowParts.begin(), nowParts.end());
        std::vector<std::string> parts;
        std::unordered_set<std::string> seen;
        for (const auto* side : {&mineParts, &nowParts})
            for (const std::string& part : *side)
                if (!(wasSet.count(part) && (!mineSet.count(part) || !nowSet.count(part))) &&
                    seen.insert(part).second)
                    parts.push_back(part);
        const std::string comment = JoinedComment(parts);

        // A side whose records the result holds, no more and no fewer, gives
        // the day (closed, when it was); a closed version is taken before an
        // open one.
        const bool asOurs = result.SameAs(o), asTheirs = result.SameAs(t);
        const bool oursClosed = date.ours.size() == 1 && DayAt(ours, date.ours[0]).Closed;
        const bool theirsClosed = date.theirs.size() == 1 && DayAt(theirs, date.theirs[0]).Closed;
        const Side* from = nullptr;
        const std::vector<size_t>* days = nullptr;
        if (asOurs && (!asTheirs || oursClosed || !theirsClosed)) {
            from = &ours;
            days = &date.ours;
        } else if (asTheirs) {
            from = &theirs;
            days = &date.theirs;
        }
        // Nothing left of the date (each side deleted what the other kept):
        // no empty day is made up for it.
        if (result.list.empty() && comment.empty() && !HoldsAnEmptyDay(ours, date.ours) &&
            !HoldsAnEmptyDay(theirs, date.theirs))
            return {};
        if (from && days->size() == 1) return {WithComment(*from, days->front(), comment)};
        if (!from) ReportDay(ours.items[date.ours.front()].date);
        return {BuiltDay(DayAt(ours, date.ours.front()), comment, result.list)};
    }

    // Two records that both sides added with the same category, start and
    // comment, where the common version had none such, are one running
    // record that two machines stopped: the one that runs longer (the later
    // end) is kept. Edits of a record the common version held stay both.
    static Records OneRunningRecord(const Records& result, const Records& b, const Records& o,
                                    const Records& t) {
        std::unordered_set<std::string> wasRunning;
        for (const TRecord* record : b.list)
            wasRunning.insert(RecordKey(*record, false));
        struct Running {
            bool here = false, there = false;
            const TRecord* longest = nullptr;
        };
        std::unordered_map<std::string, Running> running;
        for (const TRecord* record : result.list) {
            const std::string key = RecordKey(*record);
            const bool here = o.Holds(key), there = t.Holds(key);
            if (here == there) continue; // on both sides alike
            Running& r = running[RecordKey(*record, false)];
            (here ? r.here : r.there) = true;
            if (!r.longest || RunsFor(*record) > RunsFor(*r.longest)) r.longest = record;
        }
        Records kept;
        for (const TRecord* record : result.list) {
            const std::string key = RecordKey(*record);
            const std::string runKey = RecordKey(*record, false);
            const auto r = running.find(runKey);
            if (r != running.end() && r->second.here && r->second.there &&
                !wasRunning.count(runKey) && r->second.longest != record)
                continue;
            kept.keys.insert(key);
            kept.list.push_back(record);
        }
        return kept;
    }

    std::vector<Item> UniteDate(const Side& ours, const Side& other, const Date& date) {
        std::unordered_set<std::string_view> there;
        for (size_t i : date.ours)
            there.insert(ours.items[i].bytes);
        // The other side's days that are not one of ours, each once: a day it
        // holds twice comes in once.
        std::vector<size_t> fresh;
        for (size_t i : date.theirs)
            if (there.insert(other.items[i].bytes).second) fresh.push_back(i);
        if (fresh.empty()) return ItemsOf(ours, date.ours);

        struct Version {
            const Side* side;
            size_t index;
        };
        std::vector<Version> versions;
        for (size_t i : date.ours)
            versions.push_back({&ours, i});
        for (size_t i : fresh)
            versions.push_back({&other, i});
        Records all;
        std::vector<const std::string*> comments;
        for (const Version& v : versions) {
            all.Add(DayAt(*v.side, v.index));
            comments.push_back(&DayAt(*v.side, v.index).Name);
        }
        const std::string comment = UnitedComment(comments);

        // The version that holds every record gives way to none: an older
        // copy's open day beside the closed day of the same records goes.
        const Version* fullest = nullptr;
        for (const Version& v : versions) {
            Records own;
            own.Add(DayAt(*v.side, v.index));
            if (own.keys.size() != all.keys.size()) continue;
            if (!fullest ||
                (DayAt(*v.side, v.index).Closed && !DayAt(*fullest->side, fullest->index).Closed))
                fullest = &v;
        }
        if (fullest) return {WithComment(*fullest->side, fullest->index, comment)};
        const TTimeArray& first = DayAt(*versions.front().side, versions.front().index);
        ReportDay(first.Date);
        return {BuiltDay(first, comment, all.list)};
    }

    // The day at index of side under comment.
    static Item WithComment(const Side& side, size_t index, const std::string& comment) {
        Item item = side.items[index];
        if (DayAt(side, index).Name == comment) return item;
        TTimeArray copy;
        Reader reader(item.bytes.data(), item.bytes.size());
        copy.Load(&reader);
        copy.Name = comment;
        item.bytes = StreamForm(copy);
        return item;
    }

    // A day of like's date holding records in time order, open: it equals
    // no closed version, so it is worked out anew when the user closes it.
    static Item BuiltDay(const TTimeArray& like, const std::string& comment,
                         std::vector<const TRecord*> records) {
        std::stable_sort(records.begin(), records.end(), [](const TRecord* a, const TRecord* b) {
            return a->Start != b->Start ? a->Start < b->Start : a->Stop < b->Stop;
        });
        TTimeArray day;
        day.Date = like.Date;
        day.Name = comment;
        for (const TRecord* record : records)
            day.Get(day.Add())->Assign(record);
        Item item;
        item.date = like.Date;
        item.key = DateKey(like.Date);
        item.bytes = StreamForm(day);
        return item;
    }

    void ReportDay(double date) {
        MergeConflict conflict;
        conflict.part = MergeConflict::Part::Day;
        conflict.date = date;
        report_.conflicts.push_back(std::move(conflict));
    }

    MergeReport& report_;
};

// Builds table anew from the merged items' stream forms (copies, so table
// may be one of the merge's sources).
void Rebuild(TArray& table, const std::vector<Item>& items) {
    table.Clear();
    for (const Item& item : items) {
        Reader reader(item.bytes.data(), item.bytes.size());
        table.Get(table.Add())->Load(&reader);
    }
}

bool SameItems(const std::vector<Item>& a, const std::vector<Item>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].bytes != b[i].bytes) return false;
    return true;
}

struct Part {
    TArray Diary::*table;
    MergeConflict::Part part;
};
const Part kParts[] = {{&Diary::categories, MergeConflict::Part::Category},
                       {nullptr, MergeConflict::Part::Day},
                       {&Diary::compounds, MergeConflict::Part::Compound}};

TArray& TableOf(Diary& diary, const Part& part) {
    return part.table ? diary.*part.table : diary.days;
}
const TArray& TableOf(const Diary& diary, const Part& part) {
    return part.table ? diary.*part.table : diary.days;
}

template <class MergeTable>
MergeReport MergeTables(const Diary& ours, Diary& result, MergeTable mergeTable) {
    MergeReport report;
    std::vector<Item> merged[3], mine[3];
    for (int i = 0; i < 3; ++i) {
        const bool days = kParts[i].part == MergeConflict::Part::Day;
        mine[i] = Items(TableOf(ours, kParts[i]), days);
        merged[i] = mergeTable(Side{TableOf(ours, kParts[i]), mine[i]}, i, report);
    }
    for (int i = 0; i < 3; ++i) {
        if (SameItems(merged[i], mine[i]) && &result == &ours) continue;
        if (!SameItems(merged[i], mine[i])) report.changed = true;
        Rebuild(TableOf(result, kParts[i]), merged[i]);
    }
    return report;
}

} // namespace

MergeReport MergeDiaries(const Diary& base, const Diary& ours, const Diary& theirs, Diary& result) {
    return MergeTables(ours, result, [&](const Side& mine, int i, MergeReport& report) {
        const bool days = kParts[i].part == MergeConflict::Part::Day;
        const std::vector<Item> was = Items(TableOf(base, kParts[i]), days);
        const std::vector<Item> now = Items(TableOf(theirs, kParts[i]), days);
        if (days)
            return DayMerge(report).Merge(Side{TableOf(base, kParts[i]), was}, mine,
                                          Side{TableOf(theirs, kParts[i]), now});
        return TableMerge(mine.table, kParts[i].part, report).Merge(was, mine.items, now);
    });
}

MergeReport MergeDiaryInto(Diary& diary, const Diary& other) {
    return MergeTables(diary, diary, [&](const Side& mine, int i, MergeReport& report) {
        const bool days = kParts[i].part == MergeConflict::Part::Day;
        const std::vector<Item> theirs = Items(TableOf(other, kParts[i]), days);
        if (days) return DayMerge(report).MergeInto(mine, Side{TableOf(other, kParts[i]), theirs});
        return TableMerge(mine.table, kParts[i].part, report).MergeInto(mine.items, theirs);
    });
}

std::optional<std::string> UnwritableDay(const Diary& diary) {
    const TArray& days = diary.days;
    for (size_t i = 0; i < days.Items.size(); ++i) {
        const auto& day = static_cast<const TTimeArray&>(*days.Items[i]);
        if (!SerialHasDate(day.Date))
            return "day " + std::to_string(i + 1) +
                   " of the diary has no calendar date (it is dated " + SerialNumberText(day.Date) +
                   ")";
        for (size_t r = 0; r < day.Items.size(); ++r) {
            const auto* record = dynamic_cast<const TRecord*>(day.Items[r].get());
            if (!record) continue;
            const std::string where =
                "day " + IsoDate(day.Date) + ", record " + std::to_string(r + 1) + ": ";
            const auto outside = [](int32_t minute) { return minute < 0 || minute > 1439; };
            if (outside(record->Start))
                return where + "its start " + std::to_string(record->Start) +
                       " lies outside 00:00-23:59";
            if (outside(record->Stop))
                return where + "its end " + std::to_string(record->Stop) +
                       " lies outside 00:00-23:59";
            if (record->Name.empty()) return where + "it has no category";
        }
    }
    return std::nullopt;
}

std::string ConflictText(const MergeConflict& conflict) {
    switch (conflict.part) {
    case MergeConflict::Part::Day:
        return "day " + IsoDate(conflict.date);
    case MergeConflict::Part::Category:
        return "category " + DecodeToUtf8(conflict.name);
    case MergeConflict::Part::Compound:
        return "compound " + DecodeToUtf8(conflict.name);
    }
    return std::string();
}

std::string ConflictName(const std::string& name, const std::vector<std::string>& taken) {
    const std::set<std::string> names(taken.begin(), taken.end());
    std::string candidate = name + " (conflict)";
    for (int n = 2; names.count(candidate); ++n)
        candidate = name + " (conflict " + std::to_string(n) + ")";
    return candidate;
}

} // namespace zorvan
