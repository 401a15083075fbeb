#pragma once
// zorvan-cli's chart command handed to zorvan-chart, which draws with Qt.
#include <string>

namespace zorvan {

// The chart is drawn with Qt, which zorvan-cli does not link, so that its
// other commands start without loading Qt's libraries. Its chart command is
// therefore run whole by zorvan-chart, with the same arguments, so that what
// it prints and its exit status are the command's: beside this program in a
// build, in <prefix>/libexec/zorvan when installed. Returns only when neither
// could be started, with the reason.
std::string RunChartProgram(int argc, char** argv);

} // namespace zorvan
