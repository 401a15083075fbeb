#include "import/batch.h"

namespace zorvan {
namespace import_detail {

std::string SizeText(uint64_t bytes) {
    if (bytes < (uint64_t{1} << 20)) return std::to_string(bytes) + " bytes";
    return std::to_string(bytes >> 20) + " MiB";
}

std::string Records::Refusal() const {
    return "the records would take more than " + SizeText(budget_) +
           " of memory, the most an import of this source may take (" +
           std::to_string(kRecordBytesPerSourceByte) + " bytes for each byte of it, and " +
           SizeText(kRecordSlackBytes) + ")";
}

} // namespace import_detail
} // namespace zorvan
