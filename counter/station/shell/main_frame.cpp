#include "shell/main_frame.h"

#include <strings.h>

#include <fstream>
#include <iterator>

#include "shell/passwords.h"
#include "shell/path_cleanup.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_ui.h"
#include "shell/station_view.h"
#include "win32/clock.h"
#include "win32/durable_file.h"
#include "win32/file_names.h"
#include "win32/process.h"
#include "win32/timers.h"
#include "zovapi.h"

namespace station {
namespace {

constexpr unsigned kSending = 11841, kReady = 11842, kFailed = 11381, kAccepted = 11382,
                   kRefused = 11383;
constexpr unsigned kPasswords = 11620;
constexpr unsigned kHelpNotFound = 11297, kHelpNotFoundEither = 11298;
constexpr unsigned kReaderError = 12035, kReaderBusy = 12036, kReaderTimeOut = 12037;
constexpr unsigned kAskDeleteGroup = 11366, kDeleteGroupTitle = 11365, kDeleteGroupCode = 11315,
                   kAskSubstationTest = 11370, kSubstationTestTitle = 11369,
                   kSubstationTestCode = 11317, kAskSettleOffLine = 11920, kSettleTitle = 11367,
                   kSettleCode = 11316, kSettled = 15066, kTransmitTitle = 15011,
                   kRetrieveTitle = 15012, kTransmitCode = 11318, kRetrieveCode = 11311,
                   kAskTransmit = 15013, kAskRestoreGroup = 15014, kAskRetrieve = 15016;
constexpr std::int64_t kRetrieveDelayMs = 300000;
constexpr int kOrdinaryAnswer = 64;
const char* const kAutoSettling = "Performing Auto Settlement... Please wait...";

std::string WithoutFirstAmpersand(std::string text) {
    const auto at = text.find('&');
    if (at != std::string::npos) text.erase(at, 1);
    return text;
}

long FileSize(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size;
}

}  // namespace

std::string FeatureNameOf(const std::string& menuText) {
    std::string name = menuText.substr(0, 256);
    name = name.substr(0, name.find('\t'));
    name = name.substr(0, name.find("..."));
    return WithoutFirstAmpersand(name);
}

CMainFrame::CMainFrame(CZOVgui32App& app, StationUi& ui)
    : passwordPrompt([](PasswordEntry&, const std::string&) {
          // Without windows nobody can enter a password.
          return false;
      }),
      m_pApp(app),
      ui_(ui) {}

CMainFrame::~CMainFrame() {
    if (m_nRetrieveTimer) win32::timers::kill_timer(m_nRetrieveTimer);
}

void CMainFrame::OnRetrieveTimer() {
    win32::timers::kill_timer(m_nRetrieveTimer);
    m_nRetrieveTimer = 0;
    if (StationMessageBox(S(kAskRetrieve), win32::kMbYesNo | win32::kMbIconWarning) ==
        win32::kIdYes)
        OnCommand(cmd::kRetrieveResponses, false);
}

void CMainFrame::ShowStatusMessage(const std::string& text) {
    if (!m_pView) return;
    m_pView->ClearMessages();
    m_pView->AddMessage(text);
}

bool CMainFrame::SendRequestWithStatus(const std::string& request, const std::string& title,
                                       bool quiet) {
    if (m_pView) m_pView->ClearCurrentPage();
    ui_.PumpMessagesFor(100);
    EngineRequest r(request, kOrdinaryAnswer, m_pView ? &CZOVgui32App::ViewProgress : nullptr);
    ui_.SetStatusPane(S(kSending));
    const int result = m_pApp.SendEngineRequest(r.block(), false);
    const std::string answer = Trimmed(r.Answer());
    ui_.SetStatusPane(S(kReady));
    std::string line = title;
    if (result != 0) {
        line += S(kFailed);
        if (!answer.empty()) line += " : " + answer;
        ShowStatusMessage(line);
        return false;
    }
    if (quiet) return true;
    if (!answer.empty() && (answer[0] == 'Y' || answer[0] == 'Q')) {
        line += S(kAccepted);
        if (answer != "Y") line += " : " + answer.substr(1);
        ShowStatusMessage(line);
        return true;
    }
    line += S(kRefused);
    if (!answer.empty()) line += " : " + (answer[0] == 'N' ? answer.substr(1) : answer);
    ShowStatusMessage(line);
    return false;
}

bool CMainFrame::CheckFeaturePassword(int commandId) {
    const std::string section = S(kPasswords), entry = std::to_string(commandId);
    if (Trimmed(m_pApp.Profile().get_string(section, entry)).empty()) return true;
    if (!CheckStoredPassword(m_pApp.Profile(), section, entry,
                             FeatureNameOf(ui_.MenuText(commandId)), passwordPrompt))
        return false;
    if (m_pView) m_pView->SetRefreshFlag();
    return true;
}

void CMainFrame::OnAutoSettlement() {
    if (settings_.m_bMultiUser) return;
    const int hour = win32::clock::local_now().hour;
    if (hour == m_nLastAutoSettleHour) return;
    m_nLastAutoSettleHour = hour;
    ui_.SetStatusPane(kAutoSettling);
    const std::int64_t start = win32::clock::elapsed_ms();
    EngineRequest r(RequestText({"M0", "", ""}), kOrdinaryAnswer,
                    m_pView ? &CZOVgui32App::ViewProgress : nullptr);
    const int result = m_pApp.SendEngineRequest(r.block(), false);
    if (win32::clock::elapsed_ms() - start > 30000 && m_pView) {
        m_pView->RefreshCurrentList();
        m_pView->ClearMessages();
    }
    // A failed run says so where the clerk looks, instead of the ready text.
    if (result != 0) {
        const std::string answer = Trimmed(r.Answer());
        ui_.SetStatusPane(S(kFailed) + (answer.empty() ? "" : " : " + answer));
    } else {
        ui_.SetStatusPane(S(kReady));
    }
}

void CMainFrame::ShowHelp(const HelpPage* page) {
    const std::string file = std::string("ZOVGUI32") + ".HLP";
    const std::string programDir = WithTrailingSeparator(settings_.m_strProgramDir);
    std::string why;
    if (ui_.ShowHelpFile(win32::map_file_name(programDir + file), why, page)) return;
    // The message says why the file could not be read.
    auto tell = [&why](const std::string& text) {
        StationMessageBox(text + "\n" + why, win32::kMbOk | win32::kMbIconWarning);
    };
    const std::string& workDir = m_pApp.m_strWorkDir;
    const bool same = ::strcasecmp(workDir.c_str(), programDir.c_str()) == 0;
    if (!same) {
        if (ui_.ShowHelpFile(win32::map_file_name(workDir + file), why, page)) return;
        tell(SFormat(kHelpNotFoundEither, {file, settings_.m_strProgramDir, workDir}));
        return;
    }
    tell(SFormat(kHelpNotFound, {file, settings_.m_strProgramDir}));
}

void CMainFrame::StartCardReader() {
    int kind = 0;
    if (settings_.m_nCardReaderType == 0 || settings_.m_nCardReaderType == 1)
        kind = 1;
    else if (settings_.m_nCardReaderType == 2)
        kind = 2;
    else
        return;
    if (m_bCardReaderOpen) {
        zovSerDevEndSession(m_hCardReader);
        m_hCardReader = 0;
        m_bCardReaderOpen = false;
    }
    if (settings_.m_strCardReaderPort.empty()) return;
    ui_.BeginWaitCursor();
    const int handle = zovSerDevBeginSession(settings_.m_strCardReaderPort.c_str(), kind, 1);
    ui_.EndWaitCursor();
    if (handle < 0) {
        ShowMessage(handle == -8 ? kReaderTimeOut : handle == -7 ? kReaderBusy : kReaderError);
        return;
    }
    m_hCardReader = handle;
    m_bCardReaderOpen = true;
    zovSerDevCallbackIs(handle, [](int32_t, const char* data) {
        const CZOVgui32App* app = TheApp();
        if (data && app && app->View()) app->View()->OnSwipeData(data);
    });
    zovSerDevActivateCardSwipe(handle);
}

void CMainFrame::SetStatusIndicator(int state) {
    m_nStatusIndicator = state;
    ui_.DrawStatusIndicator(state);
}

std::vector<PopupItem> CMainFrame::MerchantMenuEntries() const {
    std::vector<PopupItem> entries;
    if (settings_.m_arrMerchants.size() < 2) return entries;
    // Entry 0 is the current merchant.
    for (std::size_t n = 1; n < settings_.m_arrMerchants.size() && n <= 10; ++n) {
        const std::string& entry = settings_.m_arrMerchants[n];
        entries.push_back({cmd::kFirstMerchant + static_cast<int>(n) - 1,
                           entry.size() > 4 ? entry.substr(4) : std::string()});
    }
    return entries;
}

void CMainFrame::ShowMerchantMenu() {
    const std::vector<PopupItem> entries = MerchantMenuEntries();
    if (!entries.empty()) ui_.ShowPopupMenu(entries);
}

bool CMainFrame::CheckOffLineGroupFile() {
    if (!m_pView) return true;
    const std::string name = settings_.m_bTrainingMode
                                 ? m_pView->DataDirectory() + S(15001) + ".inb"
                                 : m_pView->OffLineGroupInputPath();
    if (name.empty()) return true;
    const std::string path = win32::map_file_name(name);
    if (FileSize(path) > 0) return true;
    const std::string backup = path.substr(0, path.size() - 3) + "bxx";
    if (FileSize(backup) <= 0) return true;
    if (ShowMessage(kAskRestoreGroup, win32::kMbYesNo) == win32::kIdNo) return false;
    std::ifstream in(backup, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    return in.good() || in.eof() ? win32::replace_file_durably(path, bytes) : false;
}

bool CMainFrame::NormalList() const {
    const int list = m_pView ? m_pView->CurrentListKind() : -1;
    return list != 3 && list != -1;
}

CommandState CMainFrame::UpdateCommand(int id) const {
    const int list = m_pView ? m_pView->CurrentListKind() : -1;
    const bool normal = NormalList();
    auto pages = [&](int kind) { return m_pView && m_pView->HasPages(kind); };
    if (id >= cmd::kFirstMerchant && id <= cmd::kLastMerchant) return {true, false};
    switch (id) {
        case cmd::kCredit:
            return {pages(0), list == 0};
        case cmd::kDebit:
            return {pages(1), list == 1};
        case cmd::kCheck:
            return {pages(2), list == 2};
        case cmd::kFourth:
            return {pages(0), list == 3};
        case cmd::kBatchNumber:
        case cmd::kDeleteOffLineGroup:
        case cmd::kYmodemSend:
        case cmd::kTransmitWithFiles:
        case cmd::kSettleReport:
        case cmd::kOffLineGroupReport:
        case cmd::kLastGroupReport:
        case cmd::kDuplicatesReport:
        case cmd::kSettle:
        case cmd::kTransmitGroup:
        case cmd::kRetrieveResponses:
        case cmd::kImport:
        case cmd::kExport:
            return {normal, false};
        case cmd::kClearBatch:
        case cmd::kDeleteBatch:
            return {normal && !settings_.m_bOffLineMode, false};
        case cmd::kMerchantList:
        case cmd::kMerchantPopup:
            return {settings_.m_bMultiMerchant, false};
        case cmd::kSubstationTest:
            return {settings_.m_bMultiUser, false};
        case cmd::kCreditReport:
            return {normal && pages(0), false};
        case cmd::kDebitReport:
            return {normal && pages(1), false};
        case cmd::kCheckReport:
            return {normal && pages(2), false};
        case cmd::kOffLineMode:
            return {list != 1 && list != -1, settings_.m_bOffLineMode};
        case cmd::kInstallments:
            return {list != 0, false};
        case cmd::kToolTips:
            return {true, settings_.m_bToolTips};
        case cmd::kHelpPane:
            return {true, settings_.m_bHelpPane};
        case cmd::kPasswordSetup:
        case cmd::kCustomers:
        case cmd::kMultiMerchantErrors:
        case cmd::kSettings:
        case cmd::kReceiptPrinter:
        case cmd::kReportPrinter:
        case cmd::kTipOfTheDay:
        case cmd::kInventory:
        case cmd::kRateTable:
        case cmd::kAbout:
        case cmd::kHelp:
            return {true, false};
        default:
            return {false, false};
    }
}

bool CMainFrame::OnCommand(int commandId, bool fromMenuOrAccelerator) {
    if (fromMenuOrAccelerator && !CheckFeaturePassword(commandId)) return false;
    RunCommand(commandId);
    return true;
}

void CMainFrame::RunCommand(int id) {
    auto hook = dialogHooks.find(id);
    auto runHook = [&] {
        if (hook != dialogHooks.end()) hook->second();
        if (m_pView) m_pView->SetRefreshFlag();
    };
    switch (id) {
        case cmd::kDeleteOffLineGroup:
            if (ShowMessage(kAskDeleteGroup, win32::kMbYesNo | win32::kMbIconQuestion) ==
                win32::kIdYes)
                SendRequestWithStatus(RequestText({S(kDeleteGroupCode)}), S(kDeleteGroupTitle),
                                      false);
            return;
        case cmd::kSubstationTest:
            if (ShowMessage(kAskSubstationTest, win32::kMbYesNo) != win32::kIdNo)
                SendRequestWithStatus(RequestText({S(kSubstationTestCode), "Y"}),
                                      S(kSubstationTestTitle), false);
            return;
        case cmd::kSettle: {
            if (settings_.m_bOffLineMode &&
                ShowMessage(kAskSettleOffLine, win32::kMbOkCancel | win32::kMbIconWarning) !=
                    win32::kIdOk)
                return;
            // The settlement dialog is a hook; a settlement runs only when it answers OK.
            bool ok = hook != dialogHooks.end();
            if (settlementDialog)
                ok = settlementDialog();
            else if (ok)
                hook->second();
            if (ok) {
                settings_.m_bOffLineMode = false;
                ui_.PumpMessagesFor(100);
                const std::string title = S(kSettleTitle);
                // A settlement the engine refused or could not run is not reported as done: the
                // status line above it already says why.
                const bool settled = SendRequestWithStatus(RequestText({S(kSettleCode)}), title,
                                                           settings_.m_bMultiMerchant);
                if (m_pView) {
                    if (settled && settings_.m_bMultiMerchant)
                        m_pView->AddMessage(title + " performed.");
                    if (settled) m_pView->AddMessage(S(kSettled));
                    m_pView->RefreshCurrentList();
                }
            }
            if (m_pView) m_pView->SetRefreshFlag();
            return;
        }
        case cmd::kTransmitGroup:
            if (!CheckOffLineGroupFile()) return;
            if (StationMessageBox(S(kAskTransmit), win32::kMbYesNo | win32::kMbIconWarning) ==
                win32::kIdNo)
                return;
            if (SendRequestWithStatus(RequestText({S(kTransmitCode)}),
                                      WithoutFirstAmpersand(S(kTransmitTitle)), false)) {
                if (m_nRetrieveTimer) win32::timers::kill_timer(m_nRetrieveTimer);
                m_nRetrieveTimer =
                    win32::timers::set_timer(kRetrieveDelayMs, [this] { OnRetrieveTimer(); });
            }
            return;
        case cmd::kRetrieveResponses:
            if (SendRequestWithStatus(RequestText({S(kRetrieveCode)}),
                                      WithoutFirstAmpersand(S(kRetrieveTitle)), false) &&
                m_pView)
                m_pView->RefreshCurrentList();
            return;
        case cmd::kOffLineMode:
            settings_.m_bOffLineMode = !settings_.m_bOffLineMode;
            if (m_pView) m_pView->ClearCurrentPage();
            return;
        case cmd::kToolTips:
            settings_.m_bToolTips = !settings_.m_bToolTips;
            return;
        case cmd::kHelpPane:
            settings_.m_bHelpPane = !settings_.m_bHelpPane;
            if (!settings_.m_bHelpPane && m_pView && m_pView->HelpPaneVisible())
                m_pView->ShowHelpLines({});
            return;
        case cmd::kReceiptPrinter:
        case cmd::kReportPrinter: {
            std::string queue;
            if (ui_.ChooseQueue(queue)) {
                // The spooler has queues, not drivers and ports: the driver is the spooler
                // program, the device the queue, the port names the queue for the printer layer.
                const bool receipt = id == cmd::kReceiptPrinter;
                (receipt ? settings_.m_strReceiptDriver : settings_.m_strReportDriver) = "lp";
                (receipt ? settings_.m_strReceiptDevice : settings_.m_strReportDevice) = queue;
                (receipt ? settings_.m_strReceiptPort : settings_.m_strReportPort) = "LP:" + queue;
            }
            if (m_pView) m_pView->SetRefreshFlag();
            return;
        }
        case cmd::kHelp:
            ShowHelp();
            return;
        case cmd::kMerchantPopup:
            ShowMerchantMenu();
            return;
        case cmd::kInstallments:
            if (m_pView) m_pView->SaveInstallmentFile();
            runHook();
            return;
        default:
            runHook();
            return;
    }
}

}  // namespace station
