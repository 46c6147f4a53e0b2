#pragma once
// The station's main frame: the settings block, the commands that are not transactions, the
// request runner with its status line, the hourly processing and the feature passwords. The wx
// frame window drives it; nothing here needs a display.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "shell/station_settings.h"

namespace station {

class CZOVgui32App;
class CZOVgui32View;
class StationUi;
struct HelpPage;
struct PasswordEntry;
struct PopupItem;

// Menu and toolbar commands of the frame.
namespace cmd {
inline constexpr int kFirstMerchant = 300, kLastMerchant = 309;
inline constexpr int kCredit = 31770, kDebit = 31771, kCheck = 31772, kFourth = 31773;
inline constexpr int kBatchNumber = 31790, kClearBatch = 31791, kDeleteBatch = 31792,
                     kDeleteOffLineGroup = 31794, kYmodemSend = 31795, kMerchantList = 31796,
                     kSubstationTest = 31797, kTransmitWithFiles = 31798, kPasswordSetup = 31803,
                     kCustomers = 31804, kCreditReport = 31810, kDebitReport = 31811,
                     kCheckReport = 31812, kSettleReport = 31813, kOffLineGroupReport = 31814,
                     kLastGroupReport = 31815, kDuplicatesReport = 31816,
                     kMultiMerchantErrors = 32925, kOffLineMode = 31832, kSettle = 31860,
                     kTransmitGroup = 31862, kRetrieveResponses = 31863, kSettings = 31907,
                     kReceiptPrinter = 31910, kImport = 31911, kExport = 31912,
                     kReportPrinter = 31913, kInstallments = 31914, kMerchantPopup = 31932,
                     kTipOfTheDay = 31937, kToolTips = 31938, kHelpPane = 31939, kInventory = 32922,
                     kRateTable = 32923, kAbout = 57664, kHelp = 57670;
}  // namespace cmd

// One row of the command table: what enables it, and whether it shows a check mark.
struct CommandState {
    bool enabled = false;
    bool checked = false;
};

class CMainFrame {
  public:
    CMainFrame(CZOVgui32App& app, StationUi& ui);
    ~CMainFrame();
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    void AttachView(CZOVgui32View* view) { m_pView = view; }
    CZOVgui32View* View() const { return m_pView; }

    // The settings as loaded (and as changed since); a changed copy comes back by ApplySettings.
    const StationSettings& Settings() const { return settings_; }
    void ApplySettings(StationSettings settings) { settings_ = std::move(settings); }
    // The same for a few fields: edit is called on a copy, which then comes back.
    template <class Edit>
    void ChangeSettings(Edit&& edit) {
        StationSettings settings = settings_;
        edit(settings);
        ApplySettings(std::move(settings));
    }
    EngineModes Modes() const { return settings_.Modes(); }

    void LoadSettings();
    // Writes the settings, then closes the frame window.
    void SaveSettings();
    void WriteSettings();

    bool SendRequestWithStatus(const std::string& request, const std::string& title, bool quiet);
    void ShowStatusMessage(const std::string& text);
    bool CheckFeaturePassword(int commandId);
    // User message 1124: the hourly request-file processing and automatic settlement.
    void OnAutoSettlement();
    // The help file at its contents, or at the page when one is given.
    void ShowHelp(const HelpPage* page = nullptr);
    void StartCardReader();
    void SetStatusIndicator(int state);
    int StatusIndicator() const { return m_nStatusIndicator; }
    // The serial card reader's session (0: none) and the PIN pad's keys the engine handed out:
    // the working key (16 characters) and the master key (-1: none selected yet).
    int CardReader() const { return m_hCardReader; }
    void UseCardReader(int handle) { m_hCardReader = handle; }
    const std::string& WorkingKey() const { return m_strWorkingKey; }
    int MasterKeyIndex() const { return m_nMasterKeyIndex; }
    void SetPinPadKeys(std::string workingKey, int masterKeyIndex) {
        m_strWorkingKey = std::move(workingKey);
        m_nMasterKeyIndex = masterKeyIndex;
    }
    // Command 31932: the merchants after the current one, ten at most, as commands 300-309;
    // nothing with fewer than two merchants.
    void ShowMerchantMenu();
    std::vector<PopupItem> MerchantMenuEntries() const;
    bool CheckOffLineGroupFile();
    // Timer 8: five minutes after a successful grouped transmission, the offer to retrieve its
    // responses; it runs once.
    void OnRetrieveTimer();
    std::uint64_t m_nRetrieveTimer = 0;

    // The command gate and the command table. Commands of dialogs that later parts of the
    // program build are hooks: a command without one does nothing but set the refresh flag.
    bool OnCommand(int commandId, bool fromMenuOrAccelerator = true);
    CommandState UpdateCommand(int commandId) const;
    std::map<int, std::function<void()>> dialogHooks;

    // The password entry dialog (the main window shows it): true when it ended with OK.
    std::function<bool(PasswordEntry& entry, const std::string& featureName)> passwordPrompt;

    // The settlement dialog: true when the clerk confirmed the settlement.
    std::function<bool()> settlementDialog;

    // The hour of the last automatic settlement (-1 at start).
    int m_nLastAutoSettleHour = -1;

  private:
    void RunCommand(int commandId);
    bool NormalList() const;

    CZOVgui32App& m_pApp;
    StationUi& ui_;
    CZOVgui32View* m_pView = nullptr;
    StationSettings settings_;
    int m_nStatusIndicator = 0;
    int m_hCardReader = 0;
    bool m_bCardReaderOpen = false;
    std::string m_strWorkingKey;
    int m_nMasterKeyIndex = -1;
};

// The feature name shown in the password prompt: the menu text cut before its first tab and its
// first "...", less its first "&".
std::string FeatureNameOf(const std::string& menuText);

}  // namespace station
