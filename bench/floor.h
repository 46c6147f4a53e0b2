#pragma once
// A path names the floor it is measured against and its aim in its label, where
// scripts/bench-table finds them: the floor's run is the named benchmark with the path's numeric
// arguments. An aim is "Nx" (at most N times the floor), "linear", or both joined by a comma.
#include <benchmark/benchmark.h>

#include <string>

namespace zov::bench {

inline void AgainstFloor(benchmark::State& state, const std::string& floor, const std::string& aim,
                         const std::string& note = {}) {
    state.SetLabel((note.empty() ? "" : note + " ") + "floor=" + floor + " aim=" + aim);
}

}  // namespace zov::bench
