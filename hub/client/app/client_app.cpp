#include "client_app.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "base/engine_state.h"
#include "base/platform.h"
#include "batch/batch_list.h"
#include "batch/export_layout.h"
#include "batch/batch_view.h"
#include "batch/open_batches.h"
#include "client_batch_list.h"
#include "client_strings.h"
#include "client_ui.h"
#include "dde_request.h"
#include "engine_hooks.h"
#include "link/hub_locator.h"
#include "net/ui_loop.h"
#include "setup_pages.h"
#include "startup/pin_pad.h"
#include "plugins/plugin_tables.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "shared/hub_record.h"
#include "shared/plugin_file.h"
#include "shared/program_password.h"
#include "shared/socket_errors.h"
#include "startup/startup.h"
#include "win32/file_names.h"
#include "win32/message_box.h"

namespace orlen {

namespace {

CClientApp* g_app = nullptr;
constexpr std::int16_t kClientAgency = 50;

// The change callback of the batch list and the station's batch: the batch list window shows the
// batch, the totals are drawn again.
void ClientChangeHook(CStoredItem* item, std::uint32_t) {
    GetHost().ShowBatchInList(static_cast<CBatch*>(item));
    GetHost().RefreshBatchTotals();
}
void ClientBatchListHook(CBatch* batch, std::uint32_t) {
    GetHost().ShowBatchInList(batch);
    GetHost().RefreshBatchTotals();
}

// The folder made current, created first when it is missing; false when neither works.
bool EnterFolder(const std::string& folder) {
    if (::chdir(folder.c_str()) == 0) return true;
    if (::mkdir(folder.c_str(), 0700) != 0) return false;
    return ::chdir(folder.c_str()) == 0;
}

// The program password: asked through the windows, read from the client's profile.
class ClientPasswordUi : public ProgramPasswordUi {
  public:
    ClientPasswordUi(registry::Profile& profile, ClientUi& ui) : profile_(profile), ui_(ui) {}
    std::string ProfileValue(const std::string& entry) override {
        return profile_.get_string("init", entry, kNoProgramPassword);
    }
    bool RunPasswordDialog(CProgramPasswordDlg& dialog) override {
        return ui_.RunProgramPasswordDialog(dialog);
    }
    std::string AppName() override { return ClientString(kStrAppTitle); }

  private:
    registry::Profile& profile_;
    ClientUi& ui_;
};

}  // namespace

registry::Profile ClientProfile() {
    const std::string title = ClientString(kStrAppTitle);
    return registry::Profile(title, title);
}

CClientApp::CClientApp(ClientUi& ui, registry::Profile profile)
    : ui_(ui), profile_(std::move(profile)), batchList_(std::make_unique<CClientBatchList>()) {
    g_app = this;
    SetClientLinkHost(this);
    SetHubSocketHost(this);
}

CClientApp::~CClientApp() {
    for (int id = 1; id <= 2; ++id) KillFrameTimer(id);
    SetClientDownloadStarter(nullptr);
    if (GetHost().HasProgressWindow() || engineHost_ != nullptr) SetHost(nullptr);
    SetBatchList(nullptr);
    SetClientLinkHost(nullptr);
    SetHubSocketHost(nullptr);
    if (g_app == this) g_app = nullptr;
}

CClientApp* CClientApp::Get() { return g_app; }

bool CClientApp::CheckVersion() {
    platformId_ = 2;
    uiReady_ = false;
    exiting_ = false;
    spareFlag_ = false;
    return true;
}

bool CClientApp::InitInstance(const std::string& folder) {
    // 1.
    CheckVersion();
    sessionState_ = kSessionNone;
    session_ = nullptr;
    hubAddress_ = HubAddress{};
    // 2.
    engineHost_ = std::make_unique<ClientEngineHost>(*this, ui_);
    SetHost(engineHost_.get());
    SetBatchList(batchList_.get());
    batchList_->SetChangeCallback(ClientBatchListHook, 0);
    batchList_->batchCallback = ClientChangeHook;
    InitFindCriteria(ClientFindCriteria());
    SetClientDownloadStarter([this](bool silent) {
        auto* download = new CHubDownloadSocket(hubAddress_, silent);
        download->Start();
    });
    // 3.
    ClientPasswordUi passwordUi(profile_, ui_);
    if (!CheckProgramPassword(passwordUi, "data3")) return false;
    // 4 and 5 are the windows' (command line, recent files, the document template).
    // 6.
    if (!ui_.CreateMainFrame()) return false;
    // 7.
    if (!SetUpFolders(folder)) return false;
    if (!LoadNetworkPlugins(programFolder_)) return false;
    // 8.
    setupWizard_ = !std::filesystem::exists(win32::map_file_name(setupPath_));
    // 9.
    const int opened = OpenSetupFileKeepingDamaged(SetupFile(), setupPath_);
    if (opened != 0) {
        FmCheckError(opened);
        return false;
    }
    // 10.
    LoadHubIdentifiers();
    // 11. The client works for the hub's agency: the setup's primary agency is that one before
    // the engine reads its plug-in tables.
    if (!LoadGlobalOptions()) return false;
    if (Word(GlobalOptions(), 14) != kClientAgency) {
        SetWord(GlobalOptions(), 14, kClientAgency);
        SetupFile().PutResource(GlobalOptions(), "Opts", kGlobalOptionsId, kGlobalOptionsSize,
                                "Global");
    }
    if (!EngineStartup(kEngineModeClient)) return false;
    InitEngineLimits();
    // 12.
    uiReady_ = true;
    // 13: the sockets need no start-up here.
    // 14.
    if (setupWizard_) {
        RunSetupSheet();
        setupWizard_ = false;
    }
    // 15.
    if (!LogOnToHub(true)) return false;
    // 16.
    SetFrameTimer(kHeaderTimer, kHeaderMs);
    // 17. Without the service (another program has the name) the client still runs.
    ddeServer_ = std::make_unique<CClientDdeServer>(profile_.get_string("init", "allowgroup", ""));
    ddeServer_->Start();
    return true;
}

int CClientApp::ExitInstance() {
    LogOffHub();
    if (CWorkStation* station = Station()) {
        CBatch* batch = station->CurrentBatch();
        station->SetCurrentBatch(nullptr);
        delete batch;
    }
    document_.reset();
    for (int id = 1; id <= 2; ++id) KillFrameTimer(id);
    SetupFile().Close();
    return 0;
}

bool CClientApp::SetUpFolders(const std::string& folder) {
    programFolder_ = folder;
    if (!programFolder_.empty() && programFolder_.back() != '/') programFolder_ += '/';
    // Created as the hub creates them, found in any case.
    setupPath_ = win32::map_file_name(programFolder_ + "Setup.orl");
    transactFolder_ = win32::map_file_name(programFolder_ + ClientString(kStrTransactFolder));
    const bool entered = EnterFolder(transactFolder_);
    batchIndexPath_ = win32::map_file_name(transactFolder_ + "/Batches.BDI");
    E().programFolder = programFolder_;
    return entered;
}

bool CClientApp::ChangeTransactionFolder() {
    std::string folder = BatchState().folder;
    if (folder.empty()) return false;
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (!EnterFolder(folder)) return false;
    transactFolder_ = folder;
    batchIndexPath_ = win32::map_file_name(folder + "/Batches.BDI");
    return true;
}

void CClientApp::LoadHubIdentifiers() {
    hubPort_ = profile_.get_int("NetworkID", "port", 54321);
    std::uint32_t address = 0;
    ParseDottedAddress(profile_.get_string("NetworkID", "IPAddr", "0.0.0.0"), address);
    hubAddress_.address = address;
    hubAddress_.SetName(profile_.get_string("NetworkID", "Name", "Server"));
}

void CClientApp::SaveHubIdentifiers() {
    profile_.write_int("NetworkID", "port", hubPort_);
    profile_.write_string("NetworkID", "IPAddr", DottedAddress(hubAddress_.address));
    profile_.write_string("NetworkID", "Name", hubAddress_.Name());
}

CWorkStation* CClientApp::Station() const { return CurrentWorkStation(); }

bool CClientApp::ConnectSession() {
    delete session_;
    session_ = new CHubListenSocket(hubAddress_);
    return session_->Connect();
}

bool CClientApp::AskRetryLogon() {
    const int answer =
        win32::message_box(0, ClientString(kStrHubUnreachable), ClientString(kStrAppTitle),
                           win32::kMbAbortRetryIgnore | win32::kMbIconError);
    if (answer == win32::kIdAbort) return false;
    if (answer == win32::kIdIgnore) RunSetupSheet();
    return true;
}

bool CClientApp::LogOnToHub(bool showProgress) {
    for (;;) {
        if (showProgress) {
            const Byte empty[1] = {0};
            ShowProgressWindow(nullptr, empty, 1);
            ui_.SetProgressText("Logging on to Orlenta*Hub\n" + HubAddressText(hubAddress_));
        }
        if (ConnectSession()) {
            sessionState_ = kSessionLogonSent;
            const std::string logon = LogonRecord(stationName_);
            session_->Send(logon.data(), int(logon.size()));
            return true;
        }
        if (showProgress && KeepRunning() == 0) {
            delete session_;
            session_ = nullptr;
            return false;
        }
        CloseProgressWindow();
        delete session_;
        session_ = nullptr;
        if (!AskRetryLogon()) return false;
    }
}

bool CClientApp::ReconnectHub() {
    // Run inside the close notification, a connect whose session closes at once would nest
    // another reconnection in its wait, without end.
    if (reconnectPosted_) return true;
    reconnectPosted_ = true;
    net::UiLoop::Main().Post([this] {
        reconnectPosted_ = false;
        if (!exiting_) ReconnectNow();
    });
    return true;
}

bool CClientApp::ReconnectNow() {
    if (session_ != nullptr) return true;
    if (!ConnectSession()) {
        delete session_;
        session_ = nullptr;
        SetFrameTimer(kReconnectTimer, kReconnectMs);
        return false;
    }
    const std::string logon = LogonRecord(stationName_);
    session_->Send(logon.data(), int(logon.size()));
    return true;
}

bool CClientApp::LogOffHub() {
    if (session_ == nullptr) return true;
    const std::string logoff = LogoffRecord();
    session_->Send(logoff.data(), int(logoff.size()));
    // The hub reads the logoff before the connection goes; what it sends meanwhile is handled.
    net::UiLoop::Main().RunUntil([] { return false; }, kLogoffWaitMs);
    delete session_;
    session_ = nullptr;
    return true;
}

void CClientApp::RunSetupSheet() {
    // The PIN pad settings are made once, with the first sheet that has a model list.
    CPinPad* pad = nullptr;
    if (GetPluginResource("PINp", kPinPadModelsId) != nullptr) {
        if (!pinPadMade_) {
            PinPad().LoadModels();
            pinPadMade_ = true;
        }
        pad = &PinPad();
    }
    ClientSetupSheet sheet(hubAddress_, std::uint16_t(hubPort_), Station(), pad, setupWizard_);
    if (ui_.RunSetupSheet(sheet)) {
        std::uint16_t port = std::uint16_t(hubPort_);
        sheet.Apply(hubAddress_, port);
        hubPort_ = port;
        SaveSetupRecords();
        SaveHubIdentifiers();
    }
    setupWizard_ = false;
}

bool CClientApp::RequestOpenBatch(const std::string& batchName) {
    if (session_ == nullptr) return false;
    const std::string open = OpenBatchRecord(batchName);
    return session_->Send(open.data(), int(open.size())) >= 0;
}

CAuthDoc* CClientApp::OpenBatchDocument(const std::string& batchName) {
    Byte name[256];
    name[0] = Byte(std::min<std::size_t>(batchName.size(), 255));
    std::memcpy(name + 1, batchName.data(), name[0]);
    CBatch* batch = batchList_->FindByName(name);
    if (batch == nullptr) {
        ShowMessage(ClientString(kStrBatchNotInFolder));
        return nullptr;
    }
    if (document_ != nullptr) {
        if (document_->Batch() != nullptr && document_->Batch()->IsSameBatch(batch))
            return document_.get();
        if (!document_->CanClose()) return nullptr;
        CloseCurrentDocument();
    }
    ui_.ShowPercentWindow(1, 100);
    document_ = std::make_unique<CAuthDoc>(batchName);
    document_->SetStation(Station(), Station() != nullptr ? Station()->CurrentBatch() : nullptr);
    ConnectDocument();
    ui_.ClosePercentWindow();
    return document_.get();
}

void CClientApp::ReportSocketError(int error) { ShowMessage(SocketErrorText(error)); }

void CClientApp::PostEngineCallback(std::uintptr_t, std::intptr_t) {
    if (uiReady_ && ui_.MainFrameExists()) ui_.WakeMainWindow();
}

void CClientApp::ConnectDocument() {
    if (!document_) return;
    document_->SetWindows(ui_.DocumentWindows());
    document_->SetHubLine(hubAddress_, this);
}

CAuthDoc* CClientApp::EnsureDocument() {
    if (document_) return document_.get();
    CWorkStation* station = Station();
    if (station == nullptr) return nullptr;
    if (station->CurrentBatch() == nullptr) {
        OnFileNew();
        return document_.get();
    }
    document_ = std::make_unique<CAuthDoc>("Batch.trx");
    document_->SetStation(station, station->CurrentBatch());
    ConnectDocument();
    return document_.get();
}

void CClientApp::OnSetup() {
    const HubAddress before = hubAddress_;
    RunSetupSheet();
    ConnectDocument();
    if (!(before == hubAddress_)) LogOnToHub(true);
}

void CClientApp::OnFileNew() {
    CWorkStation* station = Station();
    if (station == nullptr) return;
    CBatch* old = station->CurrentBatch();
    station->SetCurrentBatch(nullptr);
    delete old;
    auto* batch = new CClientBatch(station, batchList_.get());
    station->SetCurrentBatch(batch);
    batch->changeCallback = ClientChangeHook;
    document_ = std::make_unique<CAuthDoc>("Batch.trx");
    document_->SetStation(station, batch);
    ConnectDocument();
}

bool CClientApp::IsFileOpenEnabled() { return !ui_.IsBatchListOpen() || ui_.HasSelectedBatch(); }

void CClientApp::OnFileOpen() {
    if (!batchesOk_) {
        ShowMessage("You are not allowed to see batch lists");
        return;
    }
    if (ui_.IsBatchListOpen()) {
        RequestOpenBatch(ui_.SelectedBatchName());
        return;
    }
    OnShowBatches();
}

void CClientApp::OnShowBatches() {
    if (!batchesOk_) {
        ShowMessage("You are not allowed to view batch lists");
        return;
    }
    if (ui_.IsBatchListOpen()) {
        ui_.RestoreBatchList();
        return;
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(batchIndexPath_, error);
    const auto batches = error ? 0 : std::int64_t(size / kBatchRecordSize);
    if (batches > 20) ui_.ShowPercentWindow(1, int(batches));
    ui_.ShowBatchList();
    if (batches > 20) ui_.ClosePercentWindow();
}

void CClientApp::OnSwitchMerchant() {
    std::string name = stationName_;
    if (!ui_.ChooseMerchant(name)) return;
    CloseCurrentDocument();
    if (ui_.IsBatchListOpen()) ui_.CloseBatchList();
    SetStationName(name);
    LogOnToHub(true);
}

bool CClientApp::OnExportBatch() {
    // The export walks the batch window's rows from the first.
    if (CBatchView* view = RegisteredBatchView(CurrentDocument())) view->rowCursor = 0;
    return ExportBatchToText(CurrentWorkStation());
}

void CClientApp::OnExit() { exiting_ = true; }

void CClientApp::OnProgressCancelled() {
    if (sessionState_ == kSessionLogonSent && session_ != nullptr) session_->CloseSession();
}

void CClientApp::SetFrameTimer(int id, int ms) {
    KillFrameTimer(id);
    timers_[id] = win32::timers::set_timer(ms, [this, id] { OnFrameTimer(id); });
}

void CClientApp::KillFrameTimer(int id) {
    if (timers_[id] != 0) win32::timers::kill_timer(timers_[id]);
    timers_[id] = 0;
}

bool CClientApp::IsFrameTimerSet(int id) const { return timers_[id] != 0; }

void CClientApp::OnFrameTimer(int id) {
    if (id == kReconnectTimer) {
        // It keeps running: while a session socket exists it does nothing.
        ReconnectNow();
    } else if (id == kHeaderTimer) {
        StartClientDownload(true);
        SetFrameTimer(kHeaderTimer, kHeaderMs);
    }
}

void CClientApp::ShowMessage(const std::string& text) {
    win32::message_box(0, text, ClientString(kStrAppTitle), win32::kMbOk);
}

void CClientApp::SetHubRights(bool settleOk, bool batchesOk, bool transOk) {
    settleOk_ = settleOk;
    batchesOk_ = batchesOk;
    transOk_ = transOk;
}

void CClientApp::CloseCurrentDocument() {
    ui_.CloseBatchWindows(document_.get());
    document_.reset();
}

void CClientApp::OnShowTransactions() {
    if (CAuthDoc* document = EnsureDocument()) ui_.ShowBatchWindow(document);
}

void CClientApp::BeginViewUpdate() {
    if (document_ != nullptr) document_->BeginViewUpdate();
}

void CClientApp::EndViewUpdate() {
    if (document_ != nullptr) document_->EndViewUpdate();
}

void CClientApp::RefreshViews() {
    if (document_ != nullptr) document_->RefreshViews();
}

}  // namespace orlen

namespace orlen {

std::string CClientApp::LinkText(unsigned id) { return ClientString(id); }

bool CClientApp::WaitCancelled() { return ui_.HasProgressWindow() && KeepRunning() == 0; }

}  // namespace orlen
