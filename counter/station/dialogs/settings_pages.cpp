#include "dialogs/settings_pages.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

#include "registry/profile.h"
#include "shell/main_frame.h"
#include "shell/path_cleanup.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_view.h"
#include "win32/clock.h"
#include "win32/date_pictures.h"
#include "win32/message_box.h"

namespace station {
namespace {

constexpr unsigned kNoDirectory = 14010, kBadDrive = 14002, kNoStation = 14011,
                   kClerkListed = 11893, kNoClerkName = 14003, kNoPort = 14001;
constexpr unsigned kStation = 11640, kReceiptMessage = 11634, kReceiptCount = 11635,
                   kReceiptFlag = 11636, kLineItemTotal = 11637, kClerks = 11650,
                   kClerkCount = 11651, kClerkItem = 11652;
constexpr std::size_t kMessageLength = 30;
constexpr int kMaxReceipts = 10, kMaxStation = 999;

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The one rule for a receipt count: at most 10, never negative.
int ReceiptCount(int stored) { return std::clamp(stored, 0, kMaxReceipts); }

// The default locale's pictures (en-US).
const char* const kShortDates[] = {"M/d/yy",   "M/d/yyyy",   "MM/dd/yy", "MM/dd/yyyy",
                                   "yy/MM/dd", "yyyy-MM-dd", "dd-MMM-yy"};
const char* const kLongDates[] = {"dddd, MMMM dd, yyyy", "MMMM dd, yyyy", "dddd, dd MMMM, yyyy",
                                  "dd MMMM, yyyy"};
const char* const kTimes[] = {"h:mm:ss tt", "hh:mm:ss tt", "H:mm:ss", "HH:mm:ss"};

}  // namespace

void CPageModes::OnInitDialog() {
    debug = frame_.Settings().m_bDebugMode;
    training = frame_.Settings().m_bTrainingMode;
    multiMerchant = frame_.Settings().m_bMultiMerchant;
}

bool CPageModes::OnOK() {
    frame_.ChangeSettings([&](StationSettings& s) {
        s.m_bDebugMode = debug;
        s.m_bTrainingMode = training;
        s.m_bMultiMerchant = multiMerchant;
    });
    return true;
}

void CPageClerks::OnInitDialog() {
    clerks = frame_.Settings().m_arrClerks;
    selected = -1;
}

bool CPageClerks::Add(const std::string& name) {
    for (std::size_t i = 0; i < clerks.size(); ++i)
        if (strcasecmp(clerks[i].c_str(), name.c_str()) == 0) {
            ShowMessage(kClerkListed);
            selected = static_cast<int>(i);
            return false;
        }
    clerks.push_back(name);
    selected = static_cast<int>(clerks.size()) - 1;
    SetModified();
    return true;
}

void CPageClerks::Remove() {
    if (selected < 0 || selected >= static_cast<int>(clerks.size())) return;
    clerks.erase(clerks.begin() + selected);
    selected = clerks.empty() ? -1 : std::min(selected, static_cast<int>(clerks.size()) - 1);
    SetModified();
}

bool CPageClerks::OnOK() {
    frame_.ChangeSettings([&](StationSettings& s) { s.m_arrClerks = clerks; });
    if (CZOVgui32App* app = TheApp())
        app->WriteProfileList(kClerks, kClerkCount, kClerkItem, clerks);
    if (frame_.View()) frame_.View()->RefreshClerkCombos();
    return true;
}

bool ClerkNameOk(std::string& name) {
    name = Trimmed(name);
    if (!name.empty()) return true;
    ShowMessage(kNoClerkName);
    return false;
}

void CPageSubstation::OnInitDialog() {
    substation = frame_.Settings().m_bMultiUser;
    number = frame_.Settings().m_nStationNumber;
    directory = frame_.Settings().m_strRequestDir;
    drive = frame_.Settings().m_strMasterDrive;
}

bool CPageSubstation::OnKillActive() {
    if (!substation) return true;
    directory = Trimmed(directory);
    NormalizeDirectoryPath(directory);
    if (directory.empty()) {
        ShowMessage(kNoDirectory);
        SetFocusControl(5720);
        return false;
    }
    drive = Trimmed(drive);
    if (drive.size() != 1 || !std::isalpha(static_cast<unsigned char>(drive[0]))) {
        ShowMessage(kBadDrive);
        SetFocusControl(5724);
        return false;
    }
    if (number == 0) {
        ShowMessage(kNoStation);
        SetFocusControl(5721);
        return false;
    }
    number = std::clamp(number, 0, kMaxStation);
    return true;
}

bool CPageSubstation::OnOK() {
    frame_.ChangeSettings([&](StationSettings& s) {
        if (substation) {
            s.m_nStationNumber = number;
            s.m_strRequestDir =
                !directory.empty() && directory.back() != '\\' ? directory + "\\" : directory;
            s.m_strMasterDrive = drive;
        }
        s.m_bMultiUser = substation;
    });
    return true;
}

void CPageReceipt::OnInitDialog() {
    CZOVgui32App* app = TheApp();
    if (!app) return;
    registry::Profile& profile = app->Profile();
    message = Upper(
        Trimmed(profile.get_string(S(kStation), S(kReceiptMessage))).substr(0, kMessageLength));
    count = ReceiptCount(profile.get_int(S(kStation), S(kReceiptCount), 1));
    flag = false;
    if (CZOVgui32View* view = frame_.View()) {
        view->SetReceiptMessage(message);
        view->SetReceiptCount(count);
    }
}

bool CPageReceipt::OnKillActive() {
    // The fields cannot take more; values typed past them are refused as the fields would.
    if (count < 0 || count > kMaxReceipts || Trimmed(message).size() > kMessageLength) {
        SetFocusControl(count < 0 || count > kMaxReceipts ? 5850 : 5853);
        StationMessageBox(FocusControl() == 5850 ? "Please enter an integer between 0 and 10."
                                         : ui::MaxCharsText(static_cast<int>(kMessageLength)),
                          win32::kMbOk | win32::kMbIconWarning);
        return false;
    }
    return true;
}

bool CPageReceipt::OnOK() {
    message = Upper(Trimmed(message));
    CZOVgui32App* app = TheApp();
    if (app) {
        registry::Profile& profile = app->Profile();
        profile.write_string(S(kStation), S(kReceiptMessage), message);
        profile.write_int(S(kStation), S(kReceiptCount), count);
        profile.write_string(S(kStation), S(kReceiptFlag), flag ? "ON" : "OFF");
    }
    if (CZOVgui32View* view = frame_.View()) {
        view->SetReceiptMessage(message);
        view->SetReceiptCount(count);
        view->SetReceiptFlag(flag);
    }
    return true;
}

void CPageLIDTotal::OnInitDialog() {
    const CZOVgui32View* view = frame_.View();
    on = view && view->LineItemTotal();
}

bool CPageLIDTotal::OnOK() {
    if (CZOVgui32App* app = TheApp())
        app->Profile().write_string(S(kStation), S(kLineItemTotal), on ? "ON" : "OFF");
    if (CZOVgui32View* view = frame_.View()) view->SetLineItemTotal(on);
    return true;
}

void CPageDevice::OnInitDialog() {
    port = Trimmed(frame_.Settings().m_strCardReaderPort);
    const int type = frame_.Settings().m_nCardReaderType;
    radio = port.empty() || type < 0 || type > 2 ? 0 : type + 1;
}

bool CPageDevice::OnKillActive() {
    if (radio != 0 && Trimmed(port).empty()) {
        ShowMessage(kNoPort);
        SetFocusControl(5272);
        return false;
    }
    return true;
}

bool CPageDevice::OnOK() {
    if (radio == 0) {
        frame_.ChangeSettings([](StationSettings& s) { s.m_strCardReaderPort.clear(); });
        return true;
    }
    frame_.ChangeSettings([&](StationSettings& s) {
        s.m_strCardReaderPort = Trimmed(port);
        s.m_nCardReaderType = radio - 1;
    });
    frame_.StartCardReader();
    return true;
}

void CPageClock::OnInitDialog() {
    const auto now = win32::clock::local_now();
    auto add = [](std::vector<std::string>& samples, std::vector<std::string>& pictures,
                  const std::string& sample, const char* picture) {
        if (std::find(samples.begin(), samples.end(), sample) != samples.end()) return;
        samples.push_back(sample);
        pictures.push_back(picture);
    };
    for (const char* p : kShortDates)
        add(dateSamples, datePictures, win32::format_date_picture(p, now), p);
    for (const char* p : kLongDates)
        add(dateSamples, datePictures, win32::format_date_picture(p, now), p);
    for (const char* p : kTimes)
        add(timeSamples, timePictures, win32::format_time_picture(p, now), p);
    dateSelected = timeSelected = 0;
}

bool CPageClock::OnOK() {
    frame_.ChangeSettings([&](StationSettings& s) {
        if (timeSelected >= 0 && timeSelected < static_cast<int>(timePictures.size()))
            s.m_strTimeFormat = timePictures[static_cast<std::size_t>(timeSelected)];
        if (dateSelected >= 0 && dateSelected < static_cast<int>(datePictures.size()))
            s.m_strDateFormat = datePictures[static_cast<std::size_t>(dateSelected)];
    });
    return true;
}

ModesBefore ModesOf(const CMainFrame& frame) {
    const StationSettings& s = frame.Settings();
    return {s.m_bMultiUser, s.m_bTrainingMode, s.m_bMultiMerchant};
}

void AfterSettingsSheet(CMainFrame& frame, const ModesBefore& before,
                        const std::function<bool(bool& result)>& selectMerchant) {
    constexpr unsigned kEngineReady = 12124, kAppName = 10, kLeaveMultiMerchant = 12023;
    constexpr unsigned kMerchants = 11630, kMerchantCount = 11633, kMerchantItem = 11632;
    CZOVgui32App* app = TheApp();
    CZOVgui32View* view = frame.View();
    if (!app) return;
    if (frame.Settings().m_bMultiUser != before.multiUser) {
        if (view) {
            view->ResetDataPaths();
            view->ClearCurrentPage();
        }
        const bool wasReady = app->m_bEngineReady;
        if (!app->CheckSetFile()) {
            frame.ChangeSettings([&](StationSettings& s) { s.m_bMultiUser = before.multiUser; });
            frame.SaveSettings();
            return;
        }
        if (!wasReady && app->m_bEngineReady) frame.ShowStatusMessage(S(kEngineReady));
    }
    if (frame.Settings().m_bTrainingMode != before.training && view) {
        view->ClearCurrentPage();
        view->RefreshCurrentList();
        view->SaveInstallmentFile();
        view->SetInstallmentFileName();
    }
    if (frame.Settings().m_bMultiMerchant == before.multiMerchant) {
        if (view) view->SetRefreshFlag();
    } else if (frame.Settings().m_bMultiMerchant) {
        bool result = false;
        const bool ok = selectMerchant && selectMerchant(result);
        if (ok) {
            app->WriteProfileList(kMerchants, kMerchantCount, kMerchantItem,
                                  frame.Settings().m_arrMerchants);
            if (result) {
                if (view) {
                    view->ResetDataPaths();
                    view->ClearCurrentPage();
                }
                if (!app->CheckSetFile()) {
                    frame.ChangeSettings([](StationSettings& s) { s.m_bMultiMerchant = false; });
                    frame.SaveSettings();
                    return;
                }
                if (view) {
                    view->UpdateStatusCaption();
                    view->SaveInstallmentFile();
                    view->SetInstallmentFileName();
                }
            }
        }
        if (!ok || !result)
            frame.ChangeSettings([](StationSettings& s) { s.m_bMultiMerchant = false; });
        if (view) view->SetRefreshFlag();
    } else {
        const std::string name = S(kAppName);
        if (win32::message_box({}, SFormat(kLeaveMultiMerchant, {name}), name,
                               win32::kMbOkCancel | win32::kMbIconWarning) == win32::kIdOk) {
            frame.SaveSettings();
            return;
        }
        frame.ChangeSettings([](StationSettings& s) { s.m_bMultiMerchant = true; });
        if (view) view->SetRefreshFlag();
    }
}

SettingsSheet::SettingsSheet(CMainFrame& frame)
    : modes(frame),
      clerks(frame),
      substation(frame),
      receipt(frame),
      device(frame),
      clock(frame),
      lineItemTotal(frame) {
    for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{
             &modes, &clerks, &substation, &receipt, &device, &clock, &lineItemTotal})
        sheet.AddPage(page);
    sheet.SetApplyModifiedOnly();
}

}  // namespace station
