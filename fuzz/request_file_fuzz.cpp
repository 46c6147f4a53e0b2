// A request file dropped in the request directory of the sample installation: the engine is
// initialised with that directory, and a request run that brings no request of its own (as the
// library's entry starts one) lets the dispatcher take the file up: run at once, or handed over
// line by line.
#include "harness.h"
#include "program/main_program.h"
#include "runtime/engine_globals.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zov;
    fuzz::Engine engine;
    if (engine.request("\"I1\",\"-LREQ/\"") != 0) return 0;
    engine.write("REQ/VANDR002.REQ", fuzz::Text(data, size));
    fuzz::Engine::Run([] {
        auto& g = G();
        g.WorkString.clear();
        ResetRequestRunState();
        EngineMainBody();
    });
    return 0;
}
