#include "form/form_view.h"

#include "shell/main_frame.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_ui.h"

namespace station {
namespace {

constexpr std::size_t kNameLength = 4;
constexpr int kHeaderLines = 4;

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

bool TransactionFormView::MultiUser() const {
    const CZOVgui32App* app = TheApp();
    return app && app->MainFrame() && app->MainFrame()->Settings().m_bMultiUser;
}

bool TransactionFormView::Ask(std::initializer_list<std::string> fields, std::string& answer,
                              bool answerMayLackY, const EngineModes* modes) {
    CZOVgui32App* app = TheApp();
    if (!app) return false;
    if (ui_) ui_->SetStatusPane(S(kQueryRunning));
    EngineRequest request(RequestText(fields), kQueryAnswerSize, nullptr);
    const int result = modes ? app->SendEngineRequest(request.block(), false, *modes)
                             : app->SendEngineRequest(request.block(), false);
    if (ui_) ui_->SetStatusPane(S(kQueryDone));
    if (result != 0) {
        if (!MultiUser()) ShowMessage(kQueryRefused, win32::kMbOk);
        return false;
    }
    answer = Trimmed(request.Answer());
    if (answer.empty() || (!answerMayLackY && answer[0] != 'Y')) {
        ShowMessage(kQueryRefused, win32::kMbOk);
        return false;
    }
    return true;
}

bool TransactionFormView::QueryDataDirectories() {
    m_dataFiles.m_strDataDir.clear();
    m_dataFiles.m_strSecondDir.clear();
    std::string answer;
    if (!Ask({"UI", "20"}, answer)) return false;
    std::string dir = answer.substr(1);
    if (dir.empty()) {
        ShowMessage(kQueryRefused, win32::kMbOk);
        return false;
    }
    if (dir.back() != '\\') dir += '\\';
    CMainFrame* frame = TheApp()->MainFrame();
    const bool multiUser = MultiUser();
    const char masterDrive = frame && !frame->Settings().m_strMasterDrive.empty()
                                 ? frame->Settings().m_strMasterDrive[0]
                                 : '\0';
    if (multiUser) {
        m_cDataDrive = dir[0];
        if (masterDrive) dir[0] = masterDrive;
    }
    m_dataFiles.m_strDataDir = dir;

    // The second directory is the live one: asked with training mode off.
    EngineModes live = frame ? frame->Modes() : EngineModes{};
    live.training = false;
    if (!Ask({"UI", "13"}, answer, false, frame ? &live : nullptr)) return false;
    std::string second = answer.substr(1);
    if (multiUser && masterDrive && !second.empty()) second[0] = masterDrive;
    m_dataFiles.m_strSecondDir = second;
    return QueryBatchLetters();
}

bool TransactionFormView::QueryBatchLetters() {
    m_dataFiles.m_strBatchLetters = "C";
    for (const char* p = kCardLettersAsked; *p; ++p) {
        std::string answer;
        if (!Ask({"UI", "24", std::string(1, *p)}, answer, true)) {
            m_dataFiles.m_strBatchLetters.clear();
            return false;
        }
        if (answer[0] == 'Y') m_dataFiles.m_strBatchLetters += *p;
    }
    return true;
}

bool TransactionFormView::QueryCardTypes(std::string& letters, std::vector<std::string>& names) {
    letters.clear();
    names.clear();
    const std::string asked = m_dataFiles.m_strBatchLetters.empty()
                                  ? std::string("C") + kCardLettersAsked + "DG"
                                  : m_dataFiles.m_strBatchLetters + "DG";
    for (char letter : asked) {
        std::string answer;
        if (!Ask({"UI", "24", std::string(1, letter)}, answer, true)) {
            letters.clear();
            return false;
        }
        if (answer[0] != 'Y') continue;
        const std::string type = Trimmed(answer.substr(1));
        if (type.empty()) continue;
        letters += letter;
        names.push_back(type.size() > kNameLength ? type.substr(type.size() - kNameLength) : type);
    }
    if (letters.empty()) {
        ShowMessage(kQueryRefused, win32::kMbOk);
        return false;
    }
    return true;
}

bool TransactionFormView::QueryCardTypes(std::vector<std::pair<char, std::string>>& types) {
    types.clear();
    std::string letters;
    std::vector<std::string> names;
    if (!QueryCardTypes(letters, names)) return false;
    for (std::size_t i = 0; i < letters.size(); ++i) types.emplace_back(letters[i], names[i]);
    return true;
}

bool TransactionFormView::LoadReceiptHeader(CTransRecord& record) {
    for (int n = 1; n <= kHeaderLines; ++n) record.m_strHeader[n].clear();
    for (int n = 1; n <= kHeaderLines; ++n) {
        std::string answer;
        if (!Ask({"UI", std::to_string(n)}, answer)) return false;
        record.m_strHeader[n] = answer.substr(1);
    }
    return true;
}

CDataFileSet* TransactionFormView::GetDataFileSet() {
    if ((m_dataFiles.m_strDataDir.empty() || m_dataFiles.m_strSecondDir.empty() ||
         m_dataFiles.m_strBatchLetters.empty()) &&
        !QueryDataDirectories()) {
        ShowMessage(kDataPathsUnknown);
        return nullptr;
    }
    m_dataFiles.m_nListKind = CurrentListKind();
    // Whether the review opens for a search or a check-out is what the view's command asked.
    m_dataFiles.m_nCheckOut = dataFileSet.m_nCheckOut;
    if (const CZOVgui32App* app = TheApp()) {
        if (const CMainFrame* frame = app->MainFrame()) {
            m_dataFiles.m_bOffLineMode = frame->Settings().m_bOffLineMode;
            m_dataFiles.m_bTrainingMode = frame->Settings().m_bTrainingMode;
            m_dataFiles.m_bMultiUser = frame->Settings().m_bMultiUser;
        }
        m_dataFiles.m_nConfigFlag = app->m_bTaxInclusive;
    }
    const ScreenKeys keys = CurrentScreenKeys();
    m_dataFiles.m_cIndustryKey = keys[0], m_dataFiles.m_cCreditKey = keys[1];
    m_dataFiles.m_cDebitKey = keys[2], m_dataFiles.m_cCheckKey = keys[3];
    return &m_dataFiles;
}

CTransRecord* TransactionFormView::GetCurrentRecord() {
    bool complete = true;
    for (int n = 1; n <= kHeaderLines; ++n) complete = complete && !m_record.m_strHeader[n].empty();
    if (!complete && !LoadReceiptHeader(m_record)) {
        ShowMessage(kDataPathsUnknown);
        return nullptr;
    }
    return &m_record;
}

void TransactionFormView::ResetDataPaths() {
    for (int n = 1; n <= kHeaderLines; ++n) m_record.m_strHeader[n].clear();
    m_dataFiles.m_strDataDir.clear();
    m_dataFiles.m_strSecondDir.clear();
    m_dataFiles.m_strBatchLetters.clear();
    m_strCustomerFile.clear();
}

int TransactionFormView::OnEngineProgress(const std::string& text) {
    m_status.ClearMessages();
    m_status.AddMessage(text);
    return -1;
}

}  // namespace station
