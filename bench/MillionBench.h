#pragma once

#include "BenchDump.h"

#include <string>

namespace orvinel::bench {

// The window at a million locators against its floors (MillionBench.cpp).
void RegisterMillionBenchmarks();
std::string MeasureMillionMemory();
std::string MeasureMillionStretches();
void PrintMillionRatios(const MedianReporter& reporter);

}  // namespace orvinel::bench
