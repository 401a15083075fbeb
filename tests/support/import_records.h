#pragma once
// What the import tests share: a time zone for one test, and records shown
// as one line of text each, so that a table of cases can list them.
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "data/textforms.h"
#include "import/batch.h"
#include "import/csv.h"
#include "support/test_environment.h"

namespace zorvan::testsupport {

// Runs the test in a time zone and restores the process's own afterwards.
class TimeZone {
  public:
    explicit TimeZone(const char* zone) : zone_(std::in_place, "TZ", zone) { ::tzset(); }
    ~TimeZone() {
        zone_.reset();
        ::tzset();
    }

  private:
    std::optional<ScopedEnvironment> zone_;
};

// A record as "YYYY-MM-DD hh:mm-hh:mm category|comment".
inline std::string Show(const ImportRecord& r) {
    return IsoDate(r.date) + " " + ClockText(r.start) + "-" + ClockText(r.stop) + " " + r.category +
           "|" + r.comment;
}

inline std::vector<std::string> Shown(const ImportBatch& batch) {
    std::vector<std::string> out;
    for (const auto& r : batch.records)
        out.push_back(Show(r));
    return out;
}

// A reader of another tool's export refuses the source, and its message
// holds the words the case names.
using SourceReader = ImportResult (*)(std::string_view, ImportBatch&);
inline void ExpectRefused(SourceReader read, std::string_view source, std::string_view message) {
    ImportBatch batch;
    ImportResult r = read(source, batch);
    EXPECT_FALSE(r.ok) << source;
    EXPECT_NE(r.message.find(message), std::string::npos) << source << "\n  gave: " << r.message;
}

} // namespace zorvan::testsupport
