#pragma once
// The chart command's picture, drawn with Qt in the calling process: by
// zorvan-chart, and by the tests that run the commands in their own process.
#include <string>

#include "calculation/chart.h"

namespace zorvan {

// Draws the chart of input into a PNG file at path; false with the reason in
// error. Creates the application object Qt's fonts need when there is none.
bool WriteChartPng(const ChartInput& input, const std::string& path, std::string& error);

} // namespace zorvan
