#pragma once
// The client's engine hooks: the engine runs on the user-interface thread, so each hook acts on
// the windows at once.
#include "host.h"

namespace orlen {

class CClientApp;
class ClientUi;

// A text box of the engine's reports onto the print surface; the engine gives its box as left,
// top, right, bottom.
void DrawEngineTextBox(const Byte* text, int length, const std::int16_t* box, int alignment);

class ClientEngineHost : public Host {
  public:
    ClientEngineHost(CClientApp& app, ClientUi& ui) : app_(app), ui_(ui) {}

    void BeginAuthorizationWait() override;
    void EndAuthorizationWait() override;
    void SaveOptions() override;

    bool HasProgressWindow() override;
    void CreateProgressWindow(const std::string& caption) override;
    void DestroyProgressWindow() override;
    void SetProgressText(const Byte* text) override;

    void PumpMessages() override;
    void DrawTextBox(const Byte* text, int length, const std::int16_t* rect,
                     int alignment) override;
    void AskSaveFileName(const Byte* proposed, SaveFileReply& reply) override;
    bool DoExportBatchDialog(ExportSettings& settings) override;
    void PostEngineCallback(std::uintptr_t wParam, std::intptr_t lParam) override;
    bool IsKeyDown(int virtualKey) override;
    CWorkStation* MakeWorkStation() override;
    // The receipt printer's and PIN pad's serial line.
    CConnection* MakeLine() override;
    int GetTransactionPassword(Byte* out) override;

    // The batch windows.
    CTransaction* NextBatchViewTransaction(void* spare, int advance) override;
    CBatch* NextListedBatch(int advance) override;
    void ShowBatchInList(CBatch* batch) override;
    void RefreshBatchTotals() override;

  private:
    CClientApp& app_;
    ClientUi& ui_;
};

}  // namespace orlen
