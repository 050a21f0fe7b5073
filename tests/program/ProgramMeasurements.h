// The figures a driver run prints about itself (start-up time, level-load
// time, peak memory), passed on to the test's output and its XML report.
#pragma once

#include <string>

// Shows each figure found in `output` under the run's name; measured, never asserted.
void ReportMeasurements(const std::string& run, const std::string& output);
