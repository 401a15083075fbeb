#pragma once
// One pass over the data file's stream form that builds nothing: every
// category, day, record, totals item and compound is handed to a handler as
// it is read, its texts as views into a small buffer that is refilled as the
// pass goes on. The reports' index and zorvan-cli's dump are such handlers.
//
// The pass reads the file in chunks into one buffer that is used again and
// again, rather than holding it whole or mapping it: a mapped file that
// shrinks under the reader (another program, a failing disk) ends the
// process with a bus error, and touching a whole file's worth of fresh
// memory costs more than the parsing itself.
//
// The pass follows the loader rule for rule: counts are not trusted, the end
// of the bytes ends every list and leaves the fields it cuts off zero, and
// the result says whether the bytes held the whole stream form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include "data/datafile.h"

namespace zorvan {

// A category of the category table, an item of a day's totals or a compound
// without its members: the fields they share.
struct CategoryFields {
    std::string_view Name;
    std::string_view Comment;
    int32_t Weight = 0;
    int32_t Duration = 0; // totals items and compounds only
};

struct RecordFields {
    std::string_view Category;
    std::string_view Comment;
    int32_t Start = 0;
    int32_t Stop = 0;
    int32_t Duration = 0;
    int32_t Weight = 0;
};

enum class DiaryTable { Categories, Days, Compounds };

// Parts of the file that can be read on their own, given where they start:
// a day's tail (its flag, date and totals) and the compound table.
enum class DiaryPart { DayTail, Compounds };

// The views a handler receives stay valid only until it returns.
class DiaryHandler {
  public:
    virtual ~DiaryHandler();
    // Records are passed over unless the handler asks for them.
    virtual bool WantsRecords() const { return false; }
    // Before anything else: how many bytes there are, an upper bound for how
    // much the handler may have to hold.
    virtual void Begin(size_t /*size*/) {}

    virtual void BeginTable(DiaryTable) {}
    // Where a part starts in the bytes, for a handler that remembers where
    // to read it again: a day's tail before its DayDate, the compound table
    // before its BeginTable.
    virtual void PartAt(DiaryPart, size_t /*position*/) {}
    virtual void EndTable(DiaryTable) {}
    virtual void Category(const CategoryFields&) {}
    // A day: its comment, its records, then its flag and date, then its
    // totals' items, then the totals' own minutes and value.
    virtual void BeginDay(std::string_view /*comment*/) {}
    virtual void Record(const RecordFields&) {}
    virtual void DayDate(bool /*closed*/, double /*date*/) {}
    virtual void TotalsItem(const CategoryFields&) {}
    virtual void EndDay(int32_t /*minutes*/, float /*value*/) {}
    // A compound, then its members, then its end.
    virtual void BeginCompound(const CategoryFields&) {}
    virtual void Member(std::string_view) {}
    virtual void EndCompound() {}
};

// Scans the file at path. NoFile or CannotOpen (with the reason) when it
// cannot be read, else Complete or EndedEarly with the bytes read, exactly as
// loading the file would say.
LoadResult ScanDiaryFile(const std::string& path, DiaryHandler& handler);
// Opens path for a scan: the descriptor and the file's status, or NoFile or
// CannotOpen with the reason (a folder or a device is not a diary).
LoadResult OpenDiaryFile(const std::string& path, int& fd, struct stat& status);
// Scans the file open at fd, of size bytes, from its start.
LoadResult ScanDiaryFd(int fd, size_t size, DiaryHandler& handler);
// Reads the tails of days of the file open at fd, of size bytes, starting at
// positions (rising, as PartAt gave them), passing over the bytes between
// them; expected is about how many bytes that takes. False when the bytes do
// not hold them whole there.
bool ScanDayTails(int fd, size_t size, const size_t* positions, size_t count, size_t expected,
                  DiaryHandler& handler);
// Reads the compound table of the file open at fd from position at. False
// when the bytes do not hold it whole there or something follows it.
bool ScanCompoundTable(int fd, size_t size, size_t at, DiaryHandler& handler);
// Scans bytes in memory. chunk, when not 0, is how many bytes each refill of
// the buffer may take at most, which lets tests cut the bytes anywhere.
LoadResult ScanDiaryBytes(const char* data, size_t size, DiaryHandler& handler, size_t chunk = 0);

} // namespace zorvan
