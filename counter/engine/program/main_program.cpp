#include "program/main_program.h"

namespace zov {

// The program chain is not in this build yet: an initialisation run loads no configuration, so
// format setting 1 stays empty and the initialisation is reported as failed.
void EngineMain(std::int32_t&, Str&) {}

void ResetRequestRunState() {
    auto& g = G();
    g.ProgramChain.clear();
    g.RequestRun = 1;
}

}  // namespace zov
