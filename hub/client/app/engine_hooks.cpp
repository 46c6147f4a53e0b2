#include "engine_hooks.h"

#include <string>

#include "base/engine_state.h"
#include "client_app.h"
#include "client_batch.h"
#include "client_ui.h"
#include "plugins/plugin_tables.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "win32/program_folder.h"

namespace orlen {

void ClientEngineHost::BeginAuthorizationWait() {
    const std::string text = "Wait for authorization... ";
    Byte p[256];
    p[0] = Byte(text.size());
    text.copy(reinterpret_cast<char*>(p + 1), text.size());
    ShowProgressWindow(nullptr, p, 1);
}

void ClientEngineHost::EndAuthorizationWait() { CloseProgressWindow(); }

void ClientEngineHost::SaveOptions() {
    SetupFile().PutResource(GlobalOptions(), "Opts", kGlobalOptionsId, kGlobalOptionsSize, "");
}

bool ClientEngineHost::HasProgressWindow() { return ui_.HasProgressWindow(); }

void ClientEngineHost::CreateProgressWindow(const std::string& caption) {
    ui_.CreateProgressWindow(caption);
}

void ClientEngineHost::DestroyProgressWindow() { ui_.DestroyProgressWindow(); }

void ClientEngineHost::SetProgressText(const Byte* text) {
    if (ui_.HasProgressWindow()) ui_.SetProgressText(std::string(text + 1, text + 1 + text[0]));
}

void ClientEngineHost::PumpMessages() { ui_.PumpMessages(); }

void ClientEngineHost::PostEngineCallback(std::uintptr_t wParam, std::intptr_t lParam) {
    app_.PostEngineCallback(wParam, lParam);
}

bool ClientEngineHost::IsKeyDown(int virtualKey) { return win32::is_key_down(virtualKey); }

CWorkStation* ClientEngineHost::MakeWorkStation() { return new CWorkStationLink; }

}  // namespace orlen
