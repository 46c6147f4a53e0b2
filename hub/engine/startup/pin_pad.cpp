#include "startup/pin_pad.h"

#include <memory>

#include "base/engine_state.h"
#include "host.h"
#include "line/connection.h"
#include "setup/records.h"
#include "shared/plugin_file.h"

namespace orlen {

namespace {
constexpr std::int16_t kModelListId = 800;
constexpr std::size_t kModelBufferSize = 2, kModelScript = 6;
}  // namespace

CPinPad::CPinPad() {
    line.flag = 0;
    line.port = 1;
    line.baudIndex = 3;
    line.dataBits = 0x0C00;
    line.stopBits = 0x4000;
    line.parity = 0;
}

int CPinPad::LoadModels() {
    int size = 0;
    models = GetPluginResource("PINp", kModelListId, &size);
    modelCount = models != nullptr ? std::int16_t(size / int(kPinPadModelSize)) : 0;
    if (models != nullptr) initialised = 1;
    return 0;
}

const Byte* CPinPad::SelectedModel() const {
    if (models == nullptr || modelIndex < 0 || modelIndex >= modelCount) return nullptr;
    return models + std::size_t(modelIndex) * kPinPadModelSize;
}

int CPinPad::RunModelScript(std::int16_t scriptId) {
    std::unique_ptr<CConnection> port(GetHost().MakeLine());
    if (port == nullptr) return 1;
    const Byte* model = SelectedModel();
    const std::size_t size = model != nullptr ? std::size_t(Word(model, kModelBufferSize)) : 0;
    port->ReserveBuffers(size + 1, size + 1);
    port->LineConfig() = line;
    if (!port->Open()) return 1;
    // The script runs while the progress window keeps the call going.
    GetHost().BeginAuthorizationWait();
    const int result = port->RunScriptResource(scriptId);
    CloseProgressWindow();
    port->Close();
    return result;
}

int CPinPad::RunSelectedModel() {
    const Byte* model = SelectedModel();
    return RunModelScript(model != nullptr ? Word(model, kModelScript) : 0);
}

CPinPad& PinPad() { return E().Module<CPinPad>(); }

}  // namespace orlen
