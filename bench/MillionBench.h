#pragma once

#include "BenchDump.h"

#include <string>

namespace orvinel::bench {

// The window at a million locators against its floors (MillionBench.cpp).
void RegisterMillionBenchmarks();
std::string MeasureMillionMemory();
void PrintMillionRatios(const MedianReporter& reporter);

}  // namespace orvinel::bench
