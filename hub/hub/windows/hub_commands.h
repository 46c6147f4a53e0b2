#pragma once
// The hub's menu commands without a toolkit: their ids, when each is enabled or checked, and the
// Control menu's actions. Every question goes through the message-box layer; the Alt override is
// read on the UI thread (win32::is_key_down), never through the engine's worker-thread chords.
#include "ui/command_update.h"

namespace orlen {

class CHubApp;

enum HubCommand : int {
    kCmdOpen = 57601,
    kCmdClose = 57602,
    kCmdExport = 32788,
    kCmdSetup = 32781,
    kCmdPrintSetup = 57606,
    kCmdExit = 57665,
    kCmdDisconnect = 32790,
    kCmdCloseAll = 32791,
    kCmdSettleAll = 32792,
    kCmdStopProcessing = 32793,
    kCmdDiagnostics = 32794,
    kCmdHubStatus = 32776,
    kCmdMerchants = 32798,
    kCmdWorkStations = 32780,
    kCmdBatches = 32779,
    kCmdToolbar = 59392,
    kCmdStatusBar = 59393,
    kCmdHelpTopics = 57667,
    kCmdAbout = 57664,
};

// What the menu handlers need to know of the windows.
struct HubWindowsState {
    bool status = false, merchants = false, workstations = false, batches = false;
    bool batchSelected = false;
    bool toolbar = false, statusBar = false;
};

using CommandUi = ui::CommandUpdate;
CommandUi HubCommandState(int command, const HubWindowsState& windows);

// The Control menu. Close-all and settle-all post hub queue items that the idle loop runs.
class HubControl {
  public:
    explicit HubControl(CHubApp* app) : app_(app) {}
    // True when the lines were told to end.
    bool Disconnect();
    // True when the close was posted; a settle-first primary agency shows its alert instead
    // unless Alt is held.
    bool CloseAll();
    bool SettleAll();
    void ToggleStopProcessing();
    void ToggleDiagnostics();

  private:
    CHubApp* app_;
};

}  // namespace orlen
