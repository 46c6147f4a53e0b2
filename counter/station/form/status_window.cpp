#include "form/status_window.h"

#include <cctype>
#include <cstring>

#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_view.h"
#include "win32/clock.h"

namespace station {
namespace {

constexpr std::size_t kApprovalLength = 6, kLongAnswer = 20, kFirstLineRead = 30;

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

unsigned CStatusDlg::IndustryTextId(char industry) {
    switch (industry) {
        case '2': case '3': case 'D': case 'M': case 'P': return 12204;
        case 'A': return 12206;
        case 'B': return 12202;
        case 'C': return 12210;
        case 'E': case 'Q': case 'R': return 12200;
        case 'F': return 12201;
        case 'H': return 12203;
        case 'I': return 12212;
        case 'L': return 12208;
        case 'S': return 12205;
        case 'T': return 12209;
        case 'U': return 12217;
        case 'X': return 12207;
        case 'Y': return 12218;
        default: return kUnknownIndustryText;
    }
}

unsigned CStatusDlg::AvsTextId(char letter) {
    static constexpr const char* kLetters = "AENRUWXYZ";
    const char* at = letter ? std::strchr(kLetters, letter) : nullptr;
    return at ? 11870 + static_cast<unsigned>(at - kLetters) : 0;
}

void CStatusDlg::OnInitDialog() {
    m_strDateFormat = "dddd, MMMM dd, yyyy";
    m_strTimeFormat = "hh:mm:ss tt";
    m_strLog.clear();
    Changed();
}

void CStatusDlg::SetModeText(char industry) {
    m_strLine1 = S(IndustryTextId(industry));
    Changed();
}

void CStatusDlg::SetCaption(const std::string& text) {
    m_strCaption = text;
    Changed();
}

void CStatusDlg::SetModeLines(const std::string& line3, const std::string& line4) {
    m_strLine3 = line3, m_strLine4 = line4;
    Changed();
}

void CStatusDlg::AddMessage(const std::string& text) {
    const std::string line = Trimmed(text);
    if (line.empty()) return;
    std::string log = Trimmed(m_strLog);
    if (!log.empty()) log += "\r\n";
    m_strLog = log + line;
    Changed();
}

void CStatusDlg::ClearMessages() {
    m_strLog.clear();
    Changed();
}

void CStatusDlg::ShowStatus(bool show) {
    m_bHidden = !show;
    m_strLog.clear();
    Changed();
}

void CStatusDlg::Redraw() {
    ++redraws;
    Changed();
}

void CStatusDlg::ReshowWindow() { Changed(); }

void CStatusDlg::ShowApprovalText(const std::string& answer, std::string& approval,
                                  std::string& reference) {
    const CZOVgui32App* app = TheApp();
    ShowApprovalText(answer, approval, reference, app && app->m_bAddressFields != 0);
}

void CStatusDlg::ShowApprovalText(const std::string& answer, std::string& approval,
                                  std::string& reference, bool avsDisplay) {
    approval.clear();
    reference.clear();
    approval = answer.size() > 1 ? answer.substr(1, kApprovalLength) : std::string();
    AddMessage(S(kApprovedText) + approval);
    const std::size_t length = answer.size();
    if (length <= kApprovalLength + 1) return;
    if (length > kLongAnswer) {
        AddMessage(answer.substr(kApprovalLength + 1));
        return;
    }
    std::size_t from = kApprovalLength + 1;
    const char letter = answer[from];
    const unsigned avs = AvsTextId(letter);
    if (std::isalpha(static_cast<unsigned char>(letter)) && avsDisplay && avs) {
        AddMessage(S(kAvsText) + S(avs));
        if (length == kApprovalLength + 2) return;
        ++from;
    }
    reference = answer.substr(from);
    AddMessage(S(kReferenceText) + reference);
}

bool CStatusDlg::IsLastResultApproved() const {
    const std::string first = Trimmed(m_strLog.substr(0, m_strLog.find("\r\n")).substr(0, kFirstLineRead));
    return !first.empty() && first.find(S(kDeclinedText)) == std::string::npos &&
           first.rfind(S(kApprovedText), 0) == 0;
}

void CStatusDlg::OnTimer(int second, bool multiUserClient, bool& viewRepaintRequest,
                         const std::function<void()>& repaintPage,
                         const std::function<void()>& post1124) {
    Changed();
    if (viewRepaintRequest) {
        Redraw();
        viewRepaintRequest = false;
        if (repaintPage) repaintPage();
    }
    if (!multiUserClient && (second == 0 || second == 1) && post1124) post1124();
}

std::string CStatusDlg::TimeText() const {
    static const char* const kHalves[] = {"AM", "PM"};
    const win32::clock::LocalDateTime now = win32::clock::local_now();
    const int hour12 = now.hour % 12 == 0 ? 12 : now.hour % 12;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d %s", hour12, now.minute, now.second,
                  kHalves[now.hour >= 12]);
    return text;
}

std::string CStatusDlg::DateText() const {
    static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    static const char* const kMonths[] = {"January", "February", "March",     "April",
                                          "May",     "June",     "July",      "August",
                                          "September", "October", "November", "December"};
    const win32::clock::LocalDateTime now = win32::clock::local_now();
    char text[64];
    std::snprintf(text, sizeof text, "%s, %s %02d, %04d", kDays[(now.weekday % 7 + 7) % 7],
                  kMonths[(now.month + 11) % 12], now.day, now.year);
    return text;
}

int32_t EngineStatusCallback(const char* text) {
    if (const CZOVgui32App* app = TheApp(); app && app->View())
        app->View()->OnEngineProgress(text ? text : "");
    return -1;
}

}  // namespace station
