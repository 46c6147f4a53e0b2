#include "windows/hub_commands.h"

#include "agency/agency.h"
#include "app/hub_app.h"
#include "base/hub_log.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "base/buffers.h"
#include "batch/open_batches.h"
#include "routines/hub_routines.h"
#include "shared/program_strings.h"
#include "startup/startup.h"
#include "win32/message_box.h"
#include "win32/program_folder.h"

namespace orlen {

namespace {

constexpr int kAltKey = 0x12;
constexpr unsigned kStrNotSettled = 619;

bool Ask(const char* text) {
    return win32::message_box(0, text, "Orlenta*Hub", win32::kMbYesNo | win32::kMbIconQuestion) ==
           win32::kIdYes;
}

void PostNow(std::int32_t kind) { PostHubQueueItem(kind, nullptr, 0, 0, 0); }

}  // namespace

CommandUi HubCommandState(int command, const HubWindowsState& w) {
    CommandUi ui;
    switch (command) {
        case kCmdOpen:
            ui.enabled = !w.batches || w.batchSelected;
            break;
        case kCmdExport:
            ui.enabled = w.batches && w.batchSelected;
            break;
        case kCmdDisconnect:
            ui.enabled = Hub().status == kHubAuthorizing || Hub().status == kHubSettling;
            break;
        case kCmdCloseAll:
        case kCmdSettleAll:
            ui.enabled = FirstBatch() != nullptr;
            break;
        case kCmdStopProcessing:
            ui.checked = Hub().transactionsStopped;
            break;
        case kCmdDiagnostics:
            ui.checked = Hub().diagnosticsOn;
            break;
        case kCmdHubStatus:
            ui.checked = w.status;
            break;
        case kCmdMerchants:
            ui.checked = w.merchants;
            break;
        case kCmdWorkStations:
            ui.checked = w.workstations;
            break;
        case kCmdBatches:
            ui.checked = w.batches;
            break;
        case kCmdToolbar:
            ui.checked = w.toolbar;
            break;
        case kCmdStatusBar:
            ui.checked = w.statusBar;
            break;
        default:
            break;
    }
    return ui;
}

bool HubControl::Disconnect() {
    if (Hub().status != kHubAuthorizing && Hub().status != kHubSettling) return false;
    HubLogString(kTextAborted);
    if (app_ != nullptr) app_->DisconnectLines();
    return true;
}

bool HubControl::CloseAll() {
    CAgency* primary = PrimaryAgency();
    if (primary != nullptr && (primary->Options() & 1) != 0 && !win32::is_key_down(kAltKey)) {
        Byte entry[256];
        LoadIndexedString(entry, primary->number, 1);
        const std::string text = std::string(reinterpret_cast<const char*>(entry + 1), entry[0]) +
                                 ProgramString(kStrNotSettled);
        win32::message_box(0, text, "Orlenta*Hub", win32::kMbOk | win32::kMbIconWarning);
        return false;
    }
    if (!Ask("Do you really wish to close all batches?")) return false;
    PostNow(kQueueCloseAll);
    return true;
}

bool HubControl::SettleAll() {
    if (!Ask("Do you really wish to settle all open batches?")) return false;
    PostNow(kQueueSettleAll);
    return true;
}

void HubControl::ToggleStopProcessing() {
    Hub().transactionsStopped = !Hub().transactionsStopped;
    HubLogLine(ProgramString(Hub().transactionsStopped ? 1020 : 1021));
}

void HubControl::ToggleDiagnostics() {
    Hub().diagnosticsOn = !Hub().diagnosticsOn;
    HubLogString(Hub().diagnosticsOn ? 12 : 13);
}

}  // namespace orlen
