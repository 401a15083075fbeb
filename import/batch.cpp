#include "import/batch.h"

#include "import/source.h"

namespace zorvan {
namespace import_detail {

std::string Records::Refusal() const {
    return "the records would take more than " + SizeText(budget_) +
           " of memory, the most an import of this source may take (" +
           std::to_string(kRecordBytesPerSourceByte) + " bytes for each byte of it, and " +
           SizeText(kRecordSlackBytes) + ")";
}

} // namespace import_detail
} // namespace zorvan
