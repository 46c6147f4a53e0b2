#pragma once
// The PIN pad settings: the models of the plug-ins ('PINp' 800, 58-byte entries with the buffer
// size in their second word, the script id in their fourth and a name at 26), the selected
// model and the PIN pad line's configuration; a model's script runs on a line of its own.
#include <cstdint>

#include "base/types.h"
#include "shared/serial_config.h"

namespace orlen {

inline constexpr std::size_t kPinPadModelSize = 58;

class CPinPad {
  public:
    CPinPad();

    // The models of the loaded plug-ins; always 0 (an absent list leaves it empty).
    int LoadModels();
    // Runs the script on a line from the host's factory, opened with the PIN pad's
    // configuration and buffers of the selected model's size: the script's result, 1 when no
    // line could be opened.
    int RunModelScript(std::int16_t scriptId);
    int RunSelectedModel();
    int Test() { return RunSelectedModel(); }

    // The selected model's entry, null when there is none.
    const Byte* SelectedModel() const;

    std::int16_t modelIndex = 0;
    std::int16_t modelCount = 0;
    const Byte* models = nullptr;
    SerialConfig line;
    Byte initialised = 0;
};

// The process's PIN pad settings.
CPinPad& PinPad();

}  // namespace orlen
