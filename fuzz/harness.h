#pragma once
// A freshly reset engine for one fuzz input, set up as the tests' fixtures set it up: new
// globals, attached, a clock standing still, every message box answered with its default
// button, every COM port mapped to a device that does not exist and printed text handed to a
// command that discards it. With an installation, the working directory (the engine's program
// directory) holds a fresh copy of the sample installation. At the end every numbered file is
// closed and the engine reset again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/fatal.h"

namespace zov::fuzz {

class Engine {
  public:
    explicit Engine(bool installation = true);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The installation's directory, ending with "/".
    const std::string& dir() const;
    // Writes a file of the installation (the name relative to it), creating its folders.
    void write(const std::string& name, std::string_view bytes) const;
    // Runs one request text through the library's entry; its result.
    int request(std::string_view text, unsigned capacity = 256) const;
    // Runs a routine of the engine; the engine's fatal end of a request stops it, as the
    // library's entry stops the request.
    template <class F>
    static void Run(F&& routine);
};

// The input as text.
inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

template <class F>
void Engine::Run(F&& routine) {
    try {
        routine();
    } catch (const EngineFatalEnd&) {
    }
}

}  // namespace zov::fuzz
