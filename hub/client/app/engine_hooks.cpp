#include "engine_hooks.h"

#include <algorithm>
#include <string>

#include "base/engine_state.h"
#include "client_app.h"
#include "client_batch.h"
#include "client_ui.h"
#include "net/ui_loop.h"
#include "pages/batch_source.h"
#include "plugins/plugin_tables.h"
#include "serial_port.h"
#include "shared/export_dialog.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/trans_password_file.h"
#include "shared/utilities.h"
#include "win32/program_folder.h"

namespace orlen {

void ClientEngineHost::BeginAuthorizationWait() {
    const std::string text = "Wait for authorization... ";
    Byte p[256];
    p[0] = Byte(text.size());
    text.copy(reinterpret_cast<char*>(p + 1), text.size());
    ShowProgressWindow(nullptr, p, 1);
    ShowBusyCursor();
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

CConnection* ClientEngineHost::MakeLine() { return new CSerialPort(); }

int ClientEngineHost::GetTransactionPassword(Byte* out) {
    return TransPasswordFile().GetPassword(out);
}

void ClientEngineHost::PumpMessages() {
    // The window loop's sockets and DDE conversations are messages too: a request that comes
    // while the engine waits on its line is served inside the wait.
    if (E().engineMode != 1) net::UiLoop::Main().Poll();
    orlen::PumpMessages(E().engineMode);
}

void DrawEngineTextBox(const Byte* text, int length, const std::int16_t* box, int alignment) {
    orlen::DrawTextBox(text, length, TextRect{box[1], box[0], box[3], box[2]}, alignment);
}

void ClientEngineHost::DrawTextBox(const Byte* text, int length, const std::int16_t* rect,
                                   int alignment) {
    DrawEngineTextBox(text, length, rect, alignment);
}

bool ClientEngineHost::DoExportBatchDialog(ExportSettings& settings) {
    return RunExportBatchDialog(settings, [this](CExportBatchDlg& dialog, std::uint8_t& separator, std::uint8_t& quote) {
        return ui_.RunExportDialog(dialog, separator, quote);
    });
}

void ClientEngineHost::AskSaveFileName(const Byte* proposed, SaveFileReply& reply) {
    AskEngineSaveFileName(proposed, reply);
}

void ClientEngineHost::PostEngineCallback(std::uintptr_t wParam, std::intptr_t lParam) {
    app_.PostEngineCallback(wParam, lParam);
}

bool ClientEngineHost::IsKeyDown(int virtualKey) { return win32::is_key_down(virtualKey); }

CWorkStation* ClientEngineHost::MakeWorkStation() { return new CWorkStationLink; }

}  // namespace orlen
