#include "data/merge.h"

#include <algorithm>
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

std::string DateKey(double date) {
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

// Items grouped by a text of theirs (their stream form, their date), each
// group in table order, handed out one after the other.
class Groups {
  public:
    void Add(std::string_view text, size_t index) { groups_[text].items.push_back(index); }
    // The next item of the group of text that taken does not hold, or -1.
    long Next(std::string_view text, const std::vector<bool>& taken) {
        const auto group = groups_.find(text);
        if (group == groups_.end()) return -1;
        Group& g = group->second;
        while (g.next < g.items.size() && taken[g.items[g.next]])
            ++g.next;
        return g.next < g.items.size() ? static_cast<long>(g.items[g.next]) : -1;
    }

  private:
    struct Group {
        std::vector<size_t> items;
        size_t next = 0;
    };
    std::unordered_map<std::string_view, Group> groups_;
};

class TableMerge {
  public:
    TableMerge(const TArray& table, MergeConflict::Part part, MergeReport& report)
        : days_(part == MergeConflict::Part::Day), itemClass_(table.ItemClass), part_(part),
          report_(report) {}

    // Three ways: ours with theirs' changes since base.
    std::vector<Item> Merge(const std::vector<Item>& base, std::vector<Item> ours,
                            std::vector<Item> theirs) {
        if (days_) {
            AlignDays(base, ours, kOurs);
            AlignDays(base, theirs, kTheirs);
            PairAdded(ours, theirs);
        }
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
        std::vector<Item> cameIn;
        for (const Item& t : theirs) {
            const Key key(t.key, t.order);
            if (inOurs.count(key)) continue;
            const auto b = inBase.find(key);
            if (b != inBase.end()) {
                // Deleted here: it goes, unless it changed there.
                if (t.bytes == b->second->bytes) continue;
                Report(t);
            }
            CameIn(out, cameIn, t);
        }
        return PlaceDays(std::move(out), std::move(cameIn));
    }

    // Two ways, without an ancestor.
    std::vector<Item> MergeInto(const std::vector<Item>& ours, const std::vector<Item>& other) {
        TakeNames(ours);
        TakeNames(other);
        // What each of ours gets right after it: the other side's version of
        // it, when the two differ.
        std::vector<std::vector<Item>> after(ours.size());
        std::vector<Item> out, cameIn;
        if (!days_) {
            std::map<Key, size_t> inOurs;
            std::unordered_set<std::string_view> kept = KeptAlready(ours);
            for (size_t i = 0; i < ours.size(); ++i)
                inOurs.emplace(Key(ours[i].key, ours[i].order), i);
            for (const Item& t : other) {
                const auto o = inOurs.find(Key(t.key, t.order));
                if (o == inOurs.end())
                    CameIn(out, cameIn, t);
                else if (ours[o->second].bytes != t.bytes && !kept.count(t.bytes))
                    after[o->second].push_back(Conflict(t));
            }
        } else {
            // A day of the other diary that is one of ours is the same day,
            // whatever their order among the days of its date.
            Groups sameBytes, sameDate;
            for (size_t i = 0; i < ours.size(); ++i) {
                sameBytes.Add(ours[i].bytes, i);
                sameDate.Add(ours[i].key, i);
            }
            std::vector<bool> taken(ours.size(), false);
            std::vector<const Item*> left;
            for (const Item& t : other) {
                const long same = sameBytes.Next(t.bytes, taken);
                if (same >= 0)
                    taken[static_cast<size_t>(same)] = true;
                else
                    left.push_back(&t);
            }
            // What is left differs from every day of ours: beside a day of
            // ours of that date that found no twin it is a conflict, else it
            // came in.
            for (const Item* t : left) {
                const long partner = sameDate.Next(t->key, taken);
                if (partner < 0) {
                    CameIn(out, cameIn, *t);
                    continue;
                }
                taken[static_cast<size_t>(partner)] = true;
                after[static_cast<size_t>(partner)].push_back(Conflict(*t));
            }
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
        return PlaceDays(std::move(merged), std::move(cameIn));
    }

  private:
    // Where the days that a side added are counted from: above any place
    // among the days of a date, and apart for each side until the two are
    // paired up.
    static constexpr int kOurs = 1 << 20;
    static constexpr int kTheirs = 2 << 20;

    // Which day of base each day of a side is, among the days of its date:
    // the one it is byte for byte, else the next one left in order (a day
    // changed in place); days left over were added on that side. Known by
    // their order alone, a day deleted or put before another of its date
    // would make every later day of that date look changed.
    static void AlignDays(const std::vector<Item>& base, std::vector<Item>& side, int added) {
        Groups sameBytes, sameDate;
        for (size_t i = 0; i < base.size(); ++i) {
            sameBytes.Add(base[i].bytes, i);
            sameDate.Add(base[i].key, i);
        }
        std::vector<bool> taken(base.size(), false), placed(side.size(), false);
        for (size_t i = 0; i < side.size(); ++i) {
            const long same = sameBytes.Next(side[i].bytes, taken);
            if (same < 0) continue;
            taken[static_cast<size_t>(same)] = true;
            side[i].order = base[static_cast<size_t>(same)].order;
            placed[i] = true;
        }
        std::map<std::string, int> addedSoFar;
        for (size_t i = 0; i < side.size(); ++i) {
            if (placed[i]) continue;
            const long next = sameDate.Next(side[i].key, taken);
            if (next >= 0) {
                taken[static_cast<size_t>(next)] = true;
                side[i].order = base[static_cast<size_t>(next)].order;
            } else {
                side[i].order = added + addedSoFar[side[i].key]++;
            }
        }
    }

    // A day both sides added alike (the same import on two machines) is one
    // day; days both added differently on one date are that date's new day,
    // changed on both sides: a conflict.
    static void PairAdded(const std::vector<Item>& ours, std::vector<Item>& theirs) {
        Groups sameBytes, sameDate;
        for (size_t i = 0; i < ours.size(); ++i) {
            if (ours[i].order < kOurs) continue;
            sameBytes.Add(ours[i].bytes, i);
            sameDate.Add(ours[i].key, i);
        }
        std::vector<bool> taken(ours.size(), false), paired(theirs.size(), false);
        for (size_t i = 0; i < theirs.size(); ++i) {
            if (theirs[i].order < kTheirs) continue;
            const long same = sameBytes.Next(theirs[i].bytes, taken);
            if (same < 0) continue;
            taken[static_cast<size_t>(same)] = true;
            theirs[i].order = ours[static_cast<size_t>(same)].order;
            paired[i] = true;
        }
        for (size_t i = 0; i < theirs.size(); ++i) {
            if (theirs[i].order < kTheirs || paired[i]) continue;
            const long next = sameDate.Next(theirs[i].key, taken);
            if (next < 0) continue;
            taken[static_cast<size_t>(next)] = true;
            theirs[i].order = ours[static_cast<size_t>(next)].order;
        }
    }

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
        conflict.date = item.date;
        conflict.name = item.name;
        report_.conflicts.push_back(std::move(conflict));
    }

    void CameIn(std::vector<Item>& out, std::vector<Item>& days, const Item& item) {
        if (days_) {
            report_.daysIn.push_back(item.date);
            days.push_back(item);
        } else {
            out.push_back(item);
        }
    }

    // The other side's version, kept beside ours: a day as a second day of
    // its date, a category or compound under a name of its own.
    Item Conflict(const Item& theirs) {
        Report(theirs);
        Item copy = theirs;
        if (days_) {
            report_.daysIn.push_back(theirs.date);
            return copy;
        }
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

    bool days_;
    TFieldClass itemClass_;
    MergeConflict::Part part_;
    MergeReport& report_;
    std::unordered_set<std::string> names_;
    std::unordered_map<std::string, int> conflictNumbers_;
    std::vector<std::string> unrenamed_;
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
        TableMerge merge(TableOf(ours, kParts[i]), kParts[i].part, report);
        merged[i] = mergeTable(merge, mine[i], i);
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
    return MergeTables(ours, result, [&](TableMerge& merge, const std::vector<Item>& mine, int i) {
        const bool days = kParts[i].part == MergeConflict::Part::Day;
        return merge.Merge(Items(TableOf(base, kParts[i]), days), mine,
                           Items(TableOf(theirs, kParts[i]), days));
    });
}

MergeReport MergeDiaryInto(Diary& diary, const Diary& other) {
    return MergeTables(diary, diary, [&](TableMerge& merge, const std::vector<Item>& mine, int i) {
        const bool days = kParts[i].part == MergeConflict::Part::Day;
        return merge.MergeInto(mine, Items(TableOf(other, kParts[i]), days));
    });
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
