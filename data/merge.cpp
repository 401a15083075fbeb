#include "data/merge.h"

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "data/encoding.h"
#include "data/textforms.h"

namespace zorvan {

namespace {

std::string StreamForm(const TField& object) {
    std::string bytes;
    Writer writer(&bytes);
    object.Save(&writer);
    return bytes;
}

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

// Where a day that came in goes: before the first day of a later date, so
// that a diary kept in date order stays in date order.
void PlaceDay(std::vector<Item>& items, Item item) {
    auto at = items.begin();
    while (at != items.end() && !(at->date > item.date))
        ++at;
    items.insert(at, std::move(item));
}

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
            // A day both sides added alike (the same import on two
            // machines) is one day; days both added differently on one date
            // are that date's new day, changed on both sides: a conflict.
            std::map<std::string, std::vector<const Item*>> added;
            for (const Item& o : ours)
                if (o.order >= kOurs) added[o.key].push_back(&o);
            std::vector<bool> paired(theirs.size(), false);
            for (size_t i = 0; i < theirs.size(); ++i) {
                if (theirs[i].order < kTheirs) continue;
                std::vector<const Item*>& mine = added[theirs[i].key];
                for (auto it = mine.begin(); it != mine.end(); ++it) {
                    if ((*it)->bytes != theirs[i].bytes) continue;
                    theirs[i].order = (*it)->order;
                    paired[i] = true;
                    mine.erase(it);
                    break;
                }
            }
            for (size_t i = 0; i < theirs.size(); ++i) {
                std::vector<const Item*>& mine = added[theirs[i].key];
                if (theirs[i].order < kTheirs || paired[i] || mine.empty()) continue;
                theirs[i].order = mine.front()->order;
                mine.erase(mine.begin());
            }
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
                    Conflict(out, *now);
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
                if (now->bytes != o.bytes) Conflict(out, *now);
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
            CameIn(out, t);
        }
        return out;
    }

    // Two ways, without an ancestor.
    std::vector<Item> MergeInto(const std::vector<Item>& ours, const std::vector<Item>& other) {
        TakeNames(ours);
        TakeNames(other);
        std::vector<Item> out = ours;
        if (!days_) {
            const auto inOurs = ByKey(ours);
            for (const Item& t : other) {
                const auto o = inOurs.find(Key(t.key, t.order));
                if (o == inOurs.end())
                    CameIn(out, t);
                else if (o->second->bytes != t.bytes && !KeptAlready(ours, t))
                    Conflict(out, t, o->second);
            }
            return out;
        }
        // A day of the other diary that is one of ours is the same day,
        // whatever their order among the days of its date.
        std::map<std::string, std::vector<size_t>> unmatched; // date -> our days
        for (size_t i = 0; i < ours.size(); ++i)
            unmatched[ours[i].key].push_back(i);
        std::vector<const Item*> left;
        for (const Item& t : other) {
            std::vector<size_t>& mine = unmatched[t.key];
            auto same = mine.begin();
            while (same != mine.end() && ours[*same].bytes != t.bytes)
                ++same;
            if (same != mine.end())
                mine.erase(same);
            else
                left.push_back(&t);
        }
        // What is left differs from every day of ours: beside a day of ours
        // of that date that found no twin it is a conflict, else it came in.
        for (const Item* t : left) {
            std::vector<size_t>& mine = unmatched[t->key];
            if (mine.empty()) {
                CameIn(out, *t);
                continue;
            }
            const Item& partner = ours[mine.front()];
            mine.erase(mine.begin());
            Conflict(out, *t, &partner);
        }
        return out;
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
        std::map<std::string, std::vector<const Item*>> left; // base days of a date
        for (const Item& item : base)
            left[item.key].push_back(&item);
        std::vector<bool> placed(side.size(), false);
        for (size_t i = 0; i < side.size(); ++i) {
            std::vector<const Item*>& mine = left[side[i].key];
            for (auto it = mine.begin(); it != mine.end(); ++it) {
                if ((*it)->bytes != side[i].bytes) continue;
                side[i].order = (*it)->order;
                placed[i] = true;
                mine.erase(it);
                break;
            }
        }
        std::map<std::string, int> addedSoFar;
        for (size_t i = 0; i < side.size(); ++i) {
            if (placed[i]) continue;
            std::vector<const Item*>& mine = left[side[i].key];
            if (!mine.empty()) {
                side[i].order = mine.front()->order;
                mine.erase(mine.begin());
            } else {
                side[i].order = added + addedSoFar[side[i].key]++;
            }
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

    // Whether an earlier merge of the same other diary kept its version
    // already, under a conflict name: merging it again must not add it
    // once more.
    bool KeptAlready(const std::vector<Item>& ours, const Item& theirs) const {
        const std::string prefix = theirs.name + " (conflict";
        for (const Item& item : ours) {
            if (item.name.compare(0, prefix.size(), prefix) == 0 &&
                item.bytes == Renamed(theirs, item.name))
                return true;
        }
        return false;
    }

    void TakeNames(const std::vector<Item>& items) {
        for (const Item& item : items)
            names_.push_back(item.name);
    }

    void Report(const Item& item) {
        MergeConflict conflict;
        conflict.part = part_;
        conflict.date = item.date;
        conflict.name = item.name;
        report_.conflicts.push_back(std::move(conflict));
    }

    void CameIn(std::vector<Item>& out, const Item& item) {
        if (days_) {
            report_.daysIn.push_back(item.date);
            PlaceDay(out, item);
        } else {
            out.push_back(item);
        }
    }

    // Both versions stay: the other side's right after ours (after the one
    // it conflicts with, when given, else after the last item), a day as a
    // second day of its date, a category or compound under a name of its own.
    void Conflict(std::vector<Item>& out, const Item& theirs, const Item* ours = nullptr) {
        Report(theirs);
        Item copy = theirs;
        if (days_) {
            report_.daysIn.push_back(theirs.date);
        } else {
            copy.name = ConflictName(theirs.name, names_);
            names_.push_back(copy.name);
            copy.key = copy.name;
            copy.bytes = Renamed(theirs, copy.name);
        }
        auto at = out.end();
        if (ours) {
            for (auto it = out.begin(); it != out.end(); ++it)
                if (it->key == ours->key && it->bytes == ours->bytes) at = it + 1;
        }
        out.insert(at, std::move(copy));
    }

    bool days_;
    TFieldClass itemClass_;
    MergeConflict::Part part_;
    MergeReport& report_;
    std::vector<std::string> names_;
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
