// The set-file configuration check: the engine is asked for the items this station needs.
#include <cstdlib>

#include "shell/main_frame.h"
#include "shell/path_cleanup.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_ui.h"
#include "shell/station_view.h"

namespace station {
namespace {

constexpr const char* kItems = "112612323334562927283058";
constexpr unsigned kChecking = 12120, kQueryFailed = 12121, kClientQueryFailed = 12123,
                   kBadBusinessType = 15055, kBadAmountFormat = 15056, kBadDateFormat = 15057,
                   kNoProcessor = 15058, kReady = 11842;
constexpr int kQueryAnswer = 255, kVersionAnswer = 64;

// Item 26: a number with two implied decimals.
float ImpliedDecimals(const std::string& v) {
    std::string text;
    if (v.size() == 1)
        text = ".0" + v;
    else if (v.size() == 2)
        text = "." + v;
    else
        text = v.substr(0, v.size() - 2) + "." + v.substr(v.size() - 2);
    return std::strtof(text.c_str(), nullptr);
}

}  // namespace

bool CZOVgui32App::CheckSetFile() {
    const StationSettings& f = frame_->Settings();
    ScreenKeys keys{'-', '-', '-', '-'};
    m_fItem26 = 0;
    m_strItem12.clear();
    const int oldAddress = m_bAddressFields, oldAmount = m_nAmountFormat,
              oldTaxInclusive = m_bTaxInclusive, oldDate = m_nDateFormat;
    m_fItem58 = 0;
    m_nAmountFormat = 0;
    m_nItem27 = 0;
    m_bTaxInclusive = 0;
    m_nDateFormat = 0;
    if (ui_) ui_->SetStatusPane(S(kChecking));

    for (const char* p = kItems; *p; p += 2) {
        const std::string item(p, 2);
        EngineRequest r(RequestText({"UI", item}), kQueryAnswer, nullptr);
        if (SendEngineRequest(r.block(), false) != 0) {
            if (!f.m_bMultiUser) ShowMessage(kQueryFailed, win32::kMbOk);
            return false;
        }
        const std::string answer = Trimmed(r.Answer());
        if (answer.size() <= 1 || answer[0] != 'Y') {
            if (item == "58") continue;
            ShowMessage(f.m_bMultiUser ? kClientQueryFailed : kQueryFailed, win32::kMbOk);
            return false;
        }
        const std::string v = Trimmed(answer.substr(1));
        const char first = v.empty() ? '\0' : v[0];
        const int number = std::atoi(v.c_str());
        if (item == "11") {
            if (first != 'M' && first != 'R') {
                ShowMessage(kBadBusinessType);
                return false;
            }
            keys[0] = first;
        } else if (item == "26") {
            m_fItem26 = ImpliedDecimals(v);
        } else if (item == "12") {
            m_strItem12 = v;
        } else if (item == "32" || item == "33" || item == "34") {
            if (first) keys[static_cast<std::size_t>(item[1] - '1')] = first;
        } else if (item == "56") {
            m_bAddressFields = first != '0';
        } else if (item == "29") {
            m_nAmountFormat = number;
            if (number < 0 || number > 3) {
                ShowMessage(kBadAmountFormat);
                return false;
            }
        } else if (item == "27") {
            m_nItem27 = number;
        } else if (item == "28") {
            m_bTaxInclusive = first != '0';
        } else if (item == "30") {
            m_nDateFormat = number;
            if (number < 0 || number > 2) {
                ShowMessage(kBadDateFormat);
                return false;
            }
        } else if (item == "58") {
            m_fItem58 = static_cast<float>(number) * 0.01f;
        }
    }
    if (keys[1] == '-' && keys[2] == '-' && keys[3] == '-') {
        ShowMessage(kNoProcessor);
        return false;
    }
    if (ui_) ui_->SetStatusPane(S(kReady));
    if (view_) {
        if (keys == view_->CurrentScreenKeys()) {
            if (m_bAddressFields != oldAddress) view_->ShowAddressFields(m_bAddressFields != 0);
            if (m_nAmountFormat != oldAmount || m_nDateFormat != oldDate) view_->ClearCurrentPage();
            view_->RefreshCurrentList();
            view_->Repaint();
        } else {
            if (ui_) ui_->BeginWaitCursor();
            view_->SetScreenKeys(keys, oldTaxInclusive);
            if (ui_) ui_->EndWaitCursor();
        }
    }
    return true;
}

std::string CZOVgui32App::GetEngineVersion() {
    const bool client = frame_ && frame_->Settings().m_bMultiUser;
    std::string& cache = client ? m_strVersionMulti : m_strVersionSingle;
    if (!cache.empty()) return cache;
    if (ui_) ui_->SetStatusPane(S(kChecking));
    EngineRequest r(RequestText({"UI", "0"}), kVersionAnswer, nullptr);
    if (SendEngineRequest(r.block(), false) != 0) {
        if (!client) ShowMessage(kQueryFailed, win32::kMbOk);
        if (ui_) ui_->SetStatusPane(S(kReady));
        return {};
    }
    const std::string answer = Trimmed(r.Answer());
    std::string version;
    if (!answer.empty() && answer[0] == 'Y') version = answer.substr(1);
    if (!version.empty()) cache = version;
    if (ui_) ui_->SetStatusPane(S(kReady));
    return version;
}

}  // namespace station
