// Any bytes as a data file: a reading of some weeks through the summary kept
// of the file gives exactly what a reading of the whole file gives, and a
// summary damaged in any byte (its hash made to match) is either
// refused or read without a crash, a hang or a leak.
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "data/diaryindex.h"
#include "data/hash.h"
#include "data/indexcache.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

template <class T> bool SameBits(T a, T b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameIndex(const zorvan::DiaryIndex& a, const zorvan::DiaryIndex& b) {
    if (a.Days().size() != b.Days().size()) return false;
    for (size_t i = 0; i < a.Days().size(); ++i) {
        const zorvan::IndexedDay& x = a.Days()[i];
        const zorvan::IndexedDay& y = b.Days()[i];
        if (!SameBits(x.Date, y.Date) || x.Closed != y.Closed || x.Duration != y.Duration ||
            !SameBits(x.Value, y.Value) || x.ItemCount != y.ItemCount)
            return false;
        for (uint32_t k = 0; k < x.ItemCount; ++k) {
            const zorvan::IndexedItem& p = a.ItemsOf(x)[k];
            const zorvan::IndexedItem& q = b.ItemsOf(y)[k];
            if (a.Names().Name(p.NameId) != b.Names().Name(q.NameId) || p.Weight != q.Weight ||
                p.Duration != q.Duration)
                return false;
        }
    }
    const auto ca = a.ReportCategories(), cb = b.ReportCategories();
    if (ca.size() != cb.size()) return false;
    for (size_t i = 0; i < ca.size(); ++i)
        if (a.Names().Name(ca[i].NameId) != b.Names().Name(cb[i].NameId) ||
            ca[i].Weight != cb[i].Weight || ca[i].Duration != cb[i].Duration)
            return false;
    if (a.Closed().First() != b.Closed().First() || a.Closed().Last() != b.Closed().Last())
        return false;
    if (a.Compounds().Count() != b.Compounds().Count()) return false;
    for (int32_t i = 0; i < a.Compounds().Count(); ++i) {
        const auto* x = a.Compounds().At<zorvan::TCombined>(i);
        const auto* y = b.Compounds().At<zorvan::TCombined>(i);
        if (x->Name != y->Name || x->Weight != y->Weight || x->Members != y->Members) return false;
    }
    return true;
}

std::string Folder() {
    static std::string folder = [] {
        char pattern[] = "/tmp/zorvan-fuzz-summary-XXXXXX";
        return std::string(::mkdtemp(pattern) ? pattern : "/tmp");
    }();
    return folder;
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = Folder() + "/base.dat", cache = Folder() + "/index";
    Write(path, bytes);
    ::unlink(cache.c_str());
    // The kept span comes from the input: around the date of one of its
    // days, up to a few weeks long, and sometimes empty.
    const uint64_t hash = zorvan::HashBytes(bytes);
    zorvan::DiaryIndex all;
    all.ReadFile(path);
    int64_t centre = 0;
    if (!all.Days().empty()) {
        const double date = all.Days()[hash % all.Days().size()].Date;
        if (std::isfinite(date) && std::fabs(date) < 1e15) centre = static_cast<int64_t>(date);
    }
    const int64_t first = centre - static_cast<int64_t>((hash >> 12) % 8);
    const int64_t last = first + static_cast<int64_t>((hash >> 16) % 64) - 1;
    const int64_t later = INT64_MAX / 2;

    zorvan::DiaryIndex whole;
    whole.KeepOnly(first, last);
    const zorvan::LoadResult expected = whole.ReadFile(path);
    for (int pass = 0; pass < 2; ++pass) {
        zorvan::DiaryIndex index;
        index.KeepOnly(first, last);
        const zorvan::SummaryReading r = zorvan::ReadWithSummary(index, path, cache, later);
        Check(r.Result.Status == expected.Status && r.Result.BytesRead == expected.BytesRead);
        Check(SameIndex(index, whole));
        Check(r.BySummary == (pass == 1 && r.Result.Status == zorvan::LoadStatus::Complete));
    }

    // One byte of the summary changed, and its hash made to match, so that
    // the reading goes past the hash.
    std::string summary = Read(cache);
    if (summary.size() < 24) return 0;
    const size_t at = 8 + static_cast<size_t>((hash >> 20) % (summary.size() - 16));
    summary[at] = static_cast<char>(summary[at] ^ static_cast<char>(1 + (hash >> 40) % 255));
    const uint64_t fixed = zorvan::HashBytes(std::string_view(summary.data(), summary.size() - 8));
    std::memcpy(summary.data() + summary.size() - 8, &fixed, 8);
    Write(cache, summary);
    zorvan::DiaryIndex damaged;
    damaged.KeepOnly(first, last);
    zorvan::ReadWithSummary(damaged, path, cache, later);
    return 0;
}
