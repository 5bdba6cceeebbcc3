// The mixer's row of the benchmark.
#pragma once
#include <string>

void BenchMixer(bool quick, int rounds, const std::string& dataDir);
