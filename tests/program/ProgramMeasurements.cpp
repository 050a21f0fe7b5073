/*
 * Echoes each figure found in a run's output to standard output and records it as a property of
 * the running test.
 */
#include "ProgramMeasurements.h"

#include <gtest/gtest.h>

#include <iostream>
#include <regex>

void ReportMeasurements(const std::string& run, const std::string& output)
{
    for (const char* key : {"startup-ms", "level-load-ms", "peak-rss-kib"}) {
        const std::regex pattern(std::string(key) + ": (-?[0-9]+)");
        std::smatch match;
        // A missing figure is skipped, and only the first match counts.
        if (!std::regex_search(output, match, pattern))
            continue;
        std::cout << run << " " << key << ": " << match[1] << "\n";
        ::testing::Test::RecordProperty(run + "-" + key, match[1].str());
    }
}
