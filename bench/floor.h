#pragma once
// A path names the floor it is measured against and its aim in its label, where
// scripts/bench-table finds them: the floor's run is the named benchmark with the path's numeric
// arguments. An aim is "Nx" (at most N times the floor), "linear", or both joined by a comma.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace zov::bench {

inline void AgainstFloor(benchmark::State& state, const std::string& floor, const std::string& aim,
                         const std::string& note = {}) {
    state.SetLabel((note.empty() ? "" : note + " ") + "floor=" + floor + " aim=" + aim);
}

// Sorts the round trips in microseconds and sets the p50 and p99 counters from them.
inline void LatencyCounters(benchmark::State& state, std::vector<double>& trips) {
    std::sort(trips.begin(), trips.end());
    const auto at = [&](double q) {
        return trips.empty() ? 0.0
                             : trips[std::min(trips.size() - 1,
                                              static_cast<std::size_t>(q * double(trips.size())))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
}

}  // namespace zov::bench
