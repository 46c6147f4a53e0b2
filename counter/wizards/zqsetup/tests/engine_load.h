#pragma once
// Loads a set file in the engine, as the station does: a copy of the sample installation with
// the set file put in its place, "I1", then setting queries. The engine runs in a child process,
// so that every load starts from a freshly loaded library.
#include <string>
#include <vector>

namespace zqsetup::testing {

struct EngineLoad {
    int initResult = -1;
    std::vector<std::string> notices;  // status texts of the "I1"
    std::vector<std::string> answers;  // one per query, in order
};

// setFile: the bytes of VANDRELL.SET; queries: request texts such as "\"UI\",\"1\"".
EngineLoad LoadInEngine(const std::string& setFile, const std::vector<std::string>& queries);

}  // namespace zqsetup::testing
