/*
 * Clears, copies, loads and saves the stored objects. Each Load and Save runs its base class's
 * part first and then its own fields, so the order of the calls is the byte layout of the file,
 * and both sides must change together. Arrays build their items through a class reference, which
 * lets one loop in TArray read a table of days, each day its records, and each item its own
 * fields. Loading and copying both start from a virtual Clear at the bottom of the chain, so the
 * derived steps can rely on an empty object.
 */
#include "data/util.h"

#include <algorithm>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the data file is little-endian and is copied to and from memory as it is");

namespace zorvan {

namespace {
// The create function behind each class reference. The argument reaches the constructor as the
// item class, which TTimeArray and TDays ignore because they fix their own.
template <class T> std::unique_ptr<TField> Make(const TClass* argument) {
    return std::make_unique<T>(argument);
}

} // namespace

const TClass TField::Class = {"TField", &Make<TField>};
const TClass TCategory::Class = {"TCategory", &Make<TCategory>};
const TClass TCategoryData::Class = {"TCategoryData", &Make<TCategoryData>};
const TClass TCombined::Class = {"TCombined", &Make<TCombined>};
const TClass TRecord::Class = {"TRecord", &Make<TRecord>};
const TClass TArray::Class = {"TArray", &Make<TArray>};
const TClass TReport::Class = {"TReport", &Make<TReport>};
const TClass TTimeArray::Class = {"TTimeArray", &Make<TTimeArray>};
const TClass TDays::Class = {"TDays", &Make<TDays>};

namespace {
constexpr size_t kItemCost = Reader::kItemCost;
constexpr size_t kMemberCost = Reader::kMemberCost;
} // namespace

// ---- TField ----

std::unique_ptr<TField> TField::Create(TFieldClass cls, TFieldClass argument) {
    // cls must not be null, so an array needs its ItemClass before anything is added, loaded or
    // copied into it.
    return cls->create(argument);
}

void TField::Clear() {
    Name.clear();
}

void TField::Assign(const TField* source) {
    if (!source) return;
    // Clear is virtual and empties the whole derived object, not just the name. Derived classes
    // must therefore call the base Assign before they copy their own fields, or those would be
    // wiped again.
    Clear();
    Name = source->Name;
}

bool TField::Load(Reader* file) {
    if (!file) return false;
    // As in Assign, this empties the derived fields too, before any of them is read.
    Clear();
    file->ReadText(Name);
    return true;
}

bool TField::Save(Writer* file) const {
    if (!file) return false;
    file->WriteText(Name);
    return true;
}

// ---- TCategory ----

void TCategory::Clear() {
    TField::Clear();
    Comment.clear();
    Weight = 0;
}

void TCategory::Assign(const TField* source) {
    // A null source or one of an unrelated class fails the cast and leaves this object as it was.
    auto* src = dynamic_cast<const TCategory*>(source);
    if (!src) return;
    TField::Assign(src);
    Comment = src->Comment;
    Weight = src->Weight;
}

bool TCategory::Load(Reader* file) {
    if (!TField::Load(file)) return false;
    file->ReadText(Comment);
    file->ReadInt32(Weight);
    return true;
}

bool TCategory::Save(Writer* file) const {
    if (!TField::Save(file)) return false;
    file->WriteText(Comment);
    file->WriteInt32(Weight);
    return true;
}

// ---- TCategoryData ----

void TCategoryData::Clear() {
    TCategory::Clear();
    Duration = 0;
}

void TCategoryData::Assign(const TField* source) {
    // The cast asks only for a TCategory, so a plain category can fill an object with a duration;
    // the duration is then 0.
    auto* src = dynamic_cast<const TCategory*>(source);
    if (!src) return;
    TCategory::Assign(src);
    auto* data = dynamic_cast<const TCategoryData*>(src);
    Duration = data ? data->Duration : 0;
}

bool TCategoryData::Load(Reader* file) {
    if (!TCategory::Load(file)) return false;
    file->ReadInt32(Duration);
    return true;
}

bool TCategoryData::Save(Writer* file) const {
    if (!TCategory::Save(file)) return false;
    file->WriteInt32(Duration);
    return true;
}

// ---- TCombined ----

void TCombined::Clear() {
    TCategoryData::Clear();
    Members.clear();
}

void TCombined::Assign(const TField* source) {
    auto* src = dynamic_cast<const TCombined*>(source);
    if (!src) return;
    TCategoryData::Assign(src);
    Members = src->Members;
}

bool TCombined::Load(Reader* file) {
    if (!TCategoryData::Load(file)) return false;
    uint32_t count = 0;
    file->ReadUInt32(count);
    // Stops at the count or as soon as NextItem refuses, whichever comes first. The members read
    // so far stay, and Load still returns true.
    for (uint32_t i = 0; i < count && file->NextItem(kMemberCost); ++i) {
        Members.emplace_back();
        file->ReadText(Members.back());
    }
    return true;
}

bool TCombined::Save(Writer* file) const {
    if (!TCategoryData::Save(file)) return false;
    file->WriteUInt32(static_cast<uint32_t>(Members.size()));
    for (const std::string& m : Members)
        file->WriteText(m);
    return true;
}

// ---- TRecord ----

void TRecord::Clear() {
    TField::Clear();
    Start = Stop = 0;
    Comment.clear();
    Duration = Weight = 0;
}

void TRecord::Assign(const TField* source) {
    auto* src = dynamic_cast<const TRecord*>(source);
    if (!src) return;
    TField::Assign(src);
    Start = src->Start;
    Stop = src->Stop;
    Comment = src->Comment;
    Duration = src->Duration;
    Weight = src->Weight;
}

bool TRecord::Load(Reader* file) {
    if (!TField::Load(file)) return false;
    file->ReadInt32(Start);
    file->ReadInt32(Stop);
    file->ReadText(Comment);
    file->ReadInt32(Duration);
    file->ReadInt32(Weight);
    return true;
}

bool TRecord::Save(Writer* file) const {
    if (!TField::Save(file)) return false;
    file->WriteInt32(Start);
    file->WriteInt32(Stop);
    file->WriteText(Comment);
    file->WriteInt32(Duration);
    file->WriteInt32(Weight);
    return true;
}

// ---- TArray ----

TArray::~TArray() {
    // Releases the items in index order, which the vector's own destructor does not promise. The
    // call names its class because the derived parts are already gone here.
    TArray::Clear();
}

void TArray::Clear() {
    TField::Clear();
    // Items go in index order, as the owner expects.
    for (auto& item : Items)
        item.reset();
    Items.clear();
    Items.shrink_to_fit();
}

void TArray::Assign(const TField* source) {
    auto* src = dynamic_cast<const TArray*>(source);
    if (!src) return;
    TField::Assign(src);
    Items.reserve(src->Items.size());
    for (const auto& from : src->Items) {
        // A deep copy: new items are made of this array's item class, not the source's, and each
        // takes over what its own Assign accepts. Categories copied into an array of TCategoryData
        // thus get a duration of 0.
        Items.push_back(Create(ItemClass, ItemParam));
        Items.back()->Assign(from.get());
    }
}

bool TArray::Load(Reader* file) {
    if (!TField::Load(file)) return false;
    uint32_t count = 0;
    file->ReadUInt32(count);
    const bool progress = ReportsProgress() && file->progress;
    if (progress) file->progress->Begin(static_cast<int32_t>(count));
    // Room for the items is reserved once, but never for more than the bytes
    // left could hold (every stream form takes at least 6 bytes): a damaged
    // count in a short file must not allocate, and the loop ends with the bytes.
    Items.reserve(std::min<size_t>(count, file->Remaining() / 6));
    for (uint32_t i = 0; i < count && file->NextItem(kItemCost); ++i) {
        // The item is created in place first and then reads itself, so its class decides how many
        // bytes it takes.
        Get(Add())->Load(file);
        if (progress) file->progress->Step(static_cast<int32_t>(i + 1));
    }
    if (progress) file->progress->End();
    return true;
}

bool TArray::Save(Writer* file) const {
    if (!TField::Save(file)) return false;
    file->WriteUInt32(static_cast<uint32_t>(Items.size()));
    // An empty array writes its count of 0 and never starts the progress.
    if (Items.empty()) return true;
    const bool progress = ReportsProgress() && file->progress;
    if (progress) file->progress->Begin(Count());
    int32_t done = 0;
    for (const auto& item : Items) {
        item->Save(file);
        if (progress) file->progress->Step(++done);
    }
    if (progress) file->progress->End();
    return true;
}

TField* TArray::Get(int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return Items[static_cast<size_t>(index)].get();
}

int32_t TArray::Add() {
    Items.push_back(Create(ItemClass, ItemParam));
    Items.back()->Clear();
    return Count() - 1;
}

// An index out of range is ignored. Later items move down by one, so indexes kept from before no
// longer fit.
void TArray::Delete(int32_t index) {
    if (index < 0 || index >= Count()) return;
    Items.erase(Items.begin() + index);
}

// Ignoring indexes out of range is what lets MoveUp on the first item and MoveDown on the last do
// nothing. Only the owning pointers are swapped, so a TField* held elsewhere still points to the
// same object.
void TArray::Exchange(int32_t a, int32_t b) {
    if (a == b || a < 0 || b < 0 || a >= Count() || b >= Count()) return;
    std::swap(Items[static_cast<size_t>(a)], Items[static_cast<size_t>(b)]);
}

// The first item whose name matches exactly, upper and lower case included, or -1.
int32_t TArray::IndexOf(const std::string& text) const {
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i]->Name == text) return static_cast<int32_t>(i);
    return -1;
}

// ---- TReport ----

void TReport::Clear() {
    TArray::Clear();
    Duration = 0;
    Value = 0.0f;
}

bool TReport::Load(Reader* file) {
    if (!TArray::Load(file)) return false;
    file->ReadInt32(Duration);
    file->ReadFloat(Value);
    return true;
}

bool TReport::Save(Writer* file) const {
    if (!TArray::Save(file)) return false;
    file->WriteInt32(Duration);
    file->WriteFloat(Value);
    return true;
}

// Unlike Clear, this keeps the items and zeroes only the figures. The unchecked cast requires
// items of TCategoryData or a class derived from it.
void TReport::Reset() {
    for (auto& item : Items)
        static_cast<TCategoryData*>(item.get())->Duration = 0;
    Duration = 0;
    Value = 0.0f;
}

// ---- TTimeArray ----

TTimeArray::TTimeArray(TFieldClass) : TArray(&TRecord::Class) {
    // The argument is ignored: a day always holds TRecord items, with its totals in a separate
    // report.
    Totals = std::make_unique<TReport>(&TCategoryData::Class);
}

TTimeArray::~TTimeArray() {
    Totals.reset();
}

void TTimeArray::Clear() {
    TArray::Clear();
    if (Totals) Totals->Clear();
    Closed = false;
    ClosedRest[0] = ClosedRest[1] = ClosedRest[2] = 0;
    Date = 0.0;
}

bool TTimeArray::Load(Reader* file) {
    if (!TArray::Load(file)) return false;
    uint8_t flag[4] = {0, 0, 0, 0};
    // If the four bytes cannot be read, the day stays open with zero bytes, as Clear left it. Any
    // first byte other than 0 means closed and is saved as 1.
    if (file->ReadRaw(flag, 4)) {
        Closed = flag[0] != 0;
        ClosedRest[0] = flag[1];
        ClosedRest[1] = flag[2];
        ClosedRest[2] = flag[3];
    }
    file->ReadDouble(Date);
    Totals->Load(file);
    return true;
}

bool TTimeArray::Save(Writer* file) const {
    if (!TArray::Save(file)) return false;
    const uint8_t flag[4] = {static_cast<uint8_t>(Closed ? 1 : 0), ClosedRest[0], ClosedRest[1],
                             ClosedRest[2]};
    file->WriteRaw(flag, 4);
    file->WriteDouble(Date);
    Totals->Save(file);
    return true;
}

// ---- TDays ----

TDays::TDays(TFieldClass) : TArray(&TTimeArray::Class) {}

int32_t TDays::IndexOfDate(int32_t day) const {
    // Every int32 is exact as a double, so == is enough here; a Date with a fractional part
    // matches no day.
    const double wanted = day;
    for (size_t i = 0; i < Items.size(); ++i)
        if (static_cast<const TTimeArray*>(Items[i].get())->Date == wanted)
            return static_cast<int32_t>(i);
    return -1;
}

double TDays::FirstDate() const {
    // An empty table returns this start value, and LastDate its negative, so first > last then.
    // The items need not be in date order, as all are scanned.
    double first = 2147483647.0;
    for (const auto& item : Items) {
        double d = static_cast<const TTimeArray*>(item.get())->Date;
        if (d < first) first = d;
    }
    return first;
}

double TDays::LastDate() const {
    double last = -2147483647.0;
    for (const auto& item : Items) {
        double d = static_cast<const TTimeArray*>(item.get())->Date;
        if (d > last) last = d;
    }
    return last;
}

} // namespace zorvan
