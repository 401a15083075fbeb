#pragma once
// The chart picture is drawn by a module that zorvan-cli loads only when it
// is asked for a chart, so that its other commands start without the
// graphics libraries.
#include <string>

#include "reports/core_chart.h"

// Name of the module, next to the executable.
#define ZORVAN_CHART_MODULE "zorvan-chart.so"
#define ZORVAN_CHART_ENTRY "zorvan_write_chart_png"

// Draws the chart of input into a PNG file; false with a reason on failure.
using ZorvanWriteChartPng = bool (*)(const zorvan::ChartInput& input, const std::string& path,
                                     std::string& error);
