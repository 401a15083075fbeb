// Any bytes as a data file: loading never crashes, hangs or leaks, and what
// loads saves to bytes that load again to the very same tables.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/datafile.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    zorvan::Diary full;
    zorvan::LoadResult r = zorvan::LoadTablesFromBytes(bytes, size, full);
    Check(r.BytesRead <= size && r.FileSize == size);
    Check(r.Status == zorvan::LoadStatus::Complete || r.Status == zorvan::LoadStatus::EndedEarly ||
          r.Status == zorvan::LoadStatus::ExtraBytes);
    // Bytes after the compound table are not part of the diary: they stay
    // unread and are reported; otherwise every byte was read.
    Check(r.Status == zorvan::LoadStatus::ExtraBytes ? r.BytesRead < size : r.BytesRead == size);

    // What was read, complete or not, saves and loads again unchanged.
    const std::string saved = zorvan::SaveTablesToBytes(full);
    zorvan::Diary again;
    zorvan::LoadResult r2 = zorvan::LoadTablesFromBytes(saved.data(), saved.size(), again);
    Check(r2.Status == zorvan::LoadStatus::Complete && r2.BytesRead == saved.size());
    Check(zorvan::SaveTablesToBytes(again) == saved);

    return 0;
}
