#include "windows/hub_setup_pages.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "setup/records.h"
#include "shared/program_password.h"
#include "shared/program_strings.h"
#include "win32/message_box.h"

namespace orlen {

namespace {

enum : std::size_t {
    kMode = 96,
    kHour = 98,
    kMinute = 100,
    kRetries = 104,
    kReject = 112,
    kLogNotApproved = 114,
    kDataDirectory = 125,
};
constexpr unsigned kStrPasswordMismatch = 127;

std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02i", value);
    return text;
}

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

void Alert(const std::string& text) {
    win32::message_box(0, text, "Orlenta*Hub", win32::kMbOk | win32::kMbIconWarning);
}

}  // namespace

CHubAdminPage::CHubAdminPage(const Byte* r) {
    mode = Word(r, kMode) - 1;
    const int h = Word(r, kHour);
    minute = TwoDigits(Word(r, kMinute));
    amPm = h < 12 ? "AM" : "PM";
    hour = TwoDigits(h < 12 ? h : h - 12);
    previousHour_ = hour;
    previousAmPm_ = amPm;
    reject = r[kReject] != 0 ? 1 : 0;
    logNotApproved = r[kLogNotApproved] != 0 ? 1 : 0;
    retries = Word(r, kRetries);
    const char* text = reinterpret_cast<const char*>(r + kDataDirectory);
    dataDirectory.assign(text, strnlen(text, kServerSettingsSize - kDataDirectory));
}

void CHubAdminPage::OnInitDialog() {
    Controls()[kIdMode].items = {" ", "Close", "Settle"};
    OnFocus(kIdHour);
}

bool CHubAdminPage::OnSetActive() {
    if (Sheet() != nullptr && Sheet()->IsWizardMode()) Sheet()->SetFinishText("Finish");
    return CPropertyPage::OnSetActive();
}

void CHubAdminPage::DoDataExchange(ui::CDataExchange& dx) {
    ui::DDX_CBIndex(dx, kIdMode, mode);
    ui::DDX_Text(dx, kIdHour, hour);
    ui::DDV_MaxChars(dx, hour, 2);
    ui::DDX_Text(dx, kIdMinute, minute);
    ui::DDV_MaxChars(dx, minute, 2);
    ui::DDX_Text(dx, kIdAmPm, amPm);
    ui::DDV_MaxChars(dx, amPm, 2);
    ui::DDX_Check(dx, kIdReject, reject);
    ui::DDX_Check(dx, kIdLogNotApproved, logNotApproved);
    ui::DDX_Text(dx, kIdRetries, retries);
    ui::DDV_MinMaxInt(dx, retries, 0, 99);
    ui::DDX_Text(dx, kIdDataDirectory, dataDirectory);
    ui::DDV_MaxChars(dx, dataDirectory, kDataDirectoryLimit);
}

void CHubAdminPage::Store(Byte* r) const {
    SetWord(r, kMode, mode + 1);
    r[kReject] = reject != 0 ? 1 : 0;
    r[kLogNotApproved] = logNotApproved != 0 ? 1 : 0;
    SetWord(r, kMinute, std::atoi(minute.c_str()));
    SetWord(r, kHour, std::atoi(hour.c_str()) + (amPm == "PM" ? 12 : 0));
    SetWord(r, kRetries, retries);
    Byte* field = r + kDataDirectory;
    const std::size_t room = kServerSettingsSize - kDataDirectory;
    std::memset(field, 0, room);
    std::memcpy(field, dataDirectory.data(), std::min(dataDirectory.size(), room - 1));
}

void CHubAdminPage::OnFocus(int id) {
    const int high = id == kIdHour ? 11 : id == kIdMinute ? 59 : id == kIdAmPm ? 1 : -1;
    if (high < 0) return;
    spin.SetRange(0, high);
    spin.SetBuddy(&Controls()[id], id);
}

void CHubAdminPage::OnSpin(int delta) {
    if (spin.BuddyId() == 0) return;
    spinClicked_ = true;
    spin.Step(delta);
    OnChanged(spin.BuddyId());
}

void CHubAdminPage::ChangeTimeBox(int id, int high) {
    std::string& text = Controls()[id].text;
    std::string& previous = previousHour_;
    selectionFrom = selectionTo = int(text.size());
    if (spinClicked_) {
        spinClicked_ = false;
        if (id == kIdHour && std::abs(std::atoi(text.c_str()) - std::atoi(previous.c_str())) == 11) {
            std::string& ampm = Controls()[kIdAmPm].text;
            ampm = ampm == "AM" ? "PM" : "AM";
            previousAmPm_ = ampm;
        }
        if (text.size() != 2) text = "0" + text;
    } else if (text.size() == 1 && !IsDigit(text[0])) {
        text.clear();
    } else if (text.size() == 2 && !IsDigit(text[1])) {
        text.resize(1);
        selectionFrom = selectionTo = 1;
    } else if (!text.empty() && std::atoi(text.c_str()) > high) {
        text = TwoDigits(high);
        selectionFrom = 0;
        selectionTo = -1;
    }
    if (id == kIdHour) previous = text;
}

void CHubAdminPage::OnChanged(int id) {
    if (id == kIdHour) {
        ChangeTimeBox(id, 11);
    } else if (id == kIdMinute) {
        ChangeTimeBox(id, 59);
    } else if (id == kIdAmPm) {
        std::string& text = Controls()[id].text;
        if (spinClicked_) {
            spinClicked_ = false;
            text = previousAmPm_ != "AM" ? "AM" : "PM";
        } else if (text.size() == 1) {
            const char c = char(std::toupper(static_cast<unsigned char>(text[0])));
            text = c == 'A' ? "AM" : c == 'P' ? "PM" : "";
        }
        selectionFrom = 0;
        selectionTo = -1;
        if (!text.empty()) previousAmPm_ = text;
    } else {
        return;
    }
    // The box's window takes the selection the change left.
    Controls().Select(id, selectionFrom, selectionTo);
}

void CHubAdminPage::OnLeave(int id) {
    std::string& text = Controls()[id].text;
    if (id == kIdHour || id == kIdMinute) {
        if (text.size() != 2) text = "0" + text;
        if (id == kIdHour) previousHour_ = text;
    } else if (id == kIdAmPm && text.empty()) {
        text = previousAmPm_ == "PM" ? "PM" : "AM";
    }
}

bool CHubAdminPage::OnClicked(int id) {
    if (id != kIdBrowse || !browse) return false;
    std::string start = Controls()[kIdDataDirectory].text;
    if (start.size() > 260) start.resize(260);
    const std::string chosen = browse(start);
    if (chosen.empty()) return false;
    Controls()[kIdDataDirectory].text = chosen;
    return true;
}

void CAdministrativePage::DoDataExchange(ui::CDataExchange& dx) {
    const int limit = int(kProgramPasswordLength);
    ui::DDX_Text(dx, kIdSetup, setup);
    ui::DDV_MaxChars(dx, setup, limit);
    ui::DDX_Text(dx, kIdSetupConfirm, setupConfirm);
    ui::DDV_MaxChars(dx, setupConfirm, limit);
    ui::DDX_Text(dx, kIdApplication, application);
    ui::DDV_MaxChars(dx, application, limit);
    ui::DDX_Text(dx, kIdApplicationConfirm, applicationConfirm);
    ui::DDV_MaxChars(dx, applicationConfirm, limit);
}

void CAdministrativePage::OnChanged(int id) {
    if (id == kIdSetup || id == kIdSetupConfirm) setupChanged = true;
    if (id == kIdApplication || id == kIdApplicationConfirm) applicationChanged = true;
}

bool CAdministrativePage::OnKillActive() {
    if (!UpdateData(true)) return false;
    if (setup != setupConfirm || application != applicationConfirm) {
        Alert(ProgramString(kStrPasswordMismatch));
        return false;
    }
    return true;
}

void CAdministrativePage::Store(registry::Profile& profile) const {
    const auto write = [&](const char* entry, std::string text) {
        for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
        profile.write_string("init", entry, text.empty() ? kNoProgramPassword : MakeProgramPassword(text));
    };
    if (setupChanged) write("data4", setup);
    if (applicationChanged) write("data3", application);
}

void CHubWorkstationPage::DoDataExchange(ui::CDataExchange& dx) {
    ui::DDX_Text(dx, kIdPort, port);
    ui::DDV_MinMaxInt(dx, port, 300, 65535);
}

bool CTransPasswordPage::OnSetActive() {
    if (!warned && !startingKey.empty()) {
        warned = true;
        Alert(kWarning);
    }
    return CPropertyPage::OnSetActive();
}

void CTransPasswordPage::DoDataExchange(ui::CDataExchange& dx) {
    ui::DDX_Text(dx, kIdKey, key);
    ui::DDV_MaxChars(dx, key, 4);
    ui::DDX_Text(dx, kIdConfirm, confirmation);
    ui::DDV_MaxChars(dx, confirmation, 4);
}

bool CTransPasswordPage::OnKillActive() {
    if (!UpdateData(true)) return false;
    const auto digits = [](const std::string& s) {
        if (s.size() != 4) return false;
        for (char c : s)
            if (!IsDigit(c)) return false;
        return true;
    };
    if (!digits(key)) {
        Alert(kNotDigits);
        return false;
    }
    if (key != confirmation) {
        Alert(kMismatch);
        return false;
    }
    return true;
}

}  // namespace orlen
