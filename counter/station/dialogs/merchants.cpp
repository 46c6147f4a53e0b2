#include "dialogs/merchants.h"

#include <strings.h>

#include <cctype>

#include "shell/main_frame.h"
#include "shell/path_cleanup.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_ui.h"
#include "shell/station_view.h"

namespace station {
namespace {

constexpr unsigned kMerchantRequest = 11326, kSwitchTitle = 11404, kStartTitle = 11820,
                   kStartPrompt = 11821, kListTitle = 11802, kListPrompt = 11803,
                   kChooseOne = 11823, kListEmpty = 11826, kNameListed = 11827, kCodeListed = 11825,
                   kBadCode = 14013, kUnknownMerchant = 12038, kChecking = 12120, kNoAnswer = 12121,
                   kReady = 11842;
constexpr unsigned kMerchants = 11630, kMerchantCount = 11633, kMerchantItem = 11632;
constexpr int kNameAnswer = 64;

bool SameNoCase(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}
bool StartsNoCase(const std::string& text, const std::string& start) {
    return text.size() >= start.size() &&
           strncasecmp(text.c_str(), start.c_str(), start.size()) == 0;
}

}  // namespace

bool IsMerchantCode(const std::string& code) {
    if (code.size() != 4) return false;
    for (char c : code)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

bool QueryMerchantName(CMainFrame& frame, const std::string& code, std::string& name) {
    CZOVgui32App* app = TheApp();
    if (!app) return false;
    if (app->Ui()) app->Ui()->SetStatusPane(S(kChecking));
    EngineRequest r(RequestText({S(kMerchantRequest), code}), kNameAnswer, nullptr);
    const int result = app->SendEngineRequest(r.block(), false);
    const std::string answer = Trimmed(r.Answer());
    bool ok = false;
    if (result != 0) {
        if (!frame.Settings().m_bMultiUser) StationMessageBox(S(kNoAnswer));
    } else if (answer.empty()) {
        StationMessageBox(S(kNoAnswer));
    } else if (answer[0] == 'Y') {
        name = Trimmed(answer.substr(1));
        ok = !name.empty();
    }
    if (app->Ui()) app->Ui()->SetStatusPane(S(kReady));
    return ok;
}

bool MerchantCodeOk(CMainFrame& frame, std::string& code, std::string& name, bool& stayOpen) {
    code = Trimmed(code);
    stayOpen = false;
    if (!IsMerchantCode(code)) {
        ShowMessage(kBadCode);
        stayOpen = true;
        return false;
    }
    if (QueryMerchantName(frame, code, name)) return true;
    ShowMessage(kUnknownMerchant);
    code.clear();
    name.clear();
    return false;
}

void ApplyMerchantChange(CMainFrame& frame) {
    CZOVgui32App* app = TheApp();
    if (!app) return;
    app->WriteProfileList(kMerchants, kMerchantCount, kMerchantItem,
                          frame.Settings().m_arrMerchants);
    if (CZOVgui32View* view = frame.View()) {
        view->ResetDataPaths();
        view->ClearCurrentPage();
    }
    if (!app->CheckSetFile()) {
        frame.ChangeSettings([](StationSettings& s) { s.m_bMultiMerchant = false; });
        frame.SaveSettings();
        return;
    }
    if (CZOVgui32View* view = frame.View()) {
        view->UpdateStatusCaption();
        // The rows go to the old merchant's file, then the new one's are read.
        view->SaveInstallmentFile();
        view->SetInstallmentFileName();
    }
}

void ChooseMerchantEntry(CMainFrame& frame, int n) {
    if (n < 1 || n >= static_cast<int>(frame.Settings().m_arrMerchants.size())) return;
    if (!frame.CheckFeaturePassword(cmd::kMerchantList)) return;
    const std::string entry = frame.Settings().m_arrMerchants[static_cast<std::size_t>(n)];
    if (!frame.SendRequestWithStatus(RequestText({S(kMerchantRequest), entry.substr(0, 4)}),
                                     S(kSwitchTitle), false))
        return;
    frame.ChangeSettings([&](StationSettings& s) {
        s.m_strMerchantId = entry.substr(0, 4);
        s.m_strMerchantName = entry.substr(4);
        s.m_arrMerchants.erase(s.m_arrMerchants.begin() + n);
        s.m_arrMerchants.insert(s.m_arrMerchants.begin(), entry);
    });
    ApplyMerchantChange(frame);
}

MerchantSelect::MerchantSelect(CMainFrame& frame, int mode) : frame_(frame), mode_(mode) {
    entries_ = frame.Settings().m_arrMerchants;
    if (!entries_.empty()) {
        currentCode_ = frame.Settings().m_strMerchantId;
        currentName_ = frame.Settings().m_strMerchantName;
    } else {
        showCurrent_ = false;
    }
    for (std::size_t i = 0; i < entries_.size(); ++i)
        lines_.push_back({entries_[i].size() > 4 ? entries_[i].substr(4) : "", i});
    if (!currentName_.empty())
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (lines_[i].name == currentName_) {
                Select(static_cast<int>(i));
                break;
            }
    if (mode_ != 0) showCurrent_ = false;
}

unsigned MerchantSelect::CaptionId() const {
    return mode_ == 1 ? kStartTitle : mode_ == 2 ? kListTitle : 0;
}
unsigned MerchantSelect::PromptId() const {
    return mode_ == 1 ? kStartPrompt : mode_ == 2 ? kListPrompt : 0;
}

void MerchantSelect::Select(int line) {
    if (line < 0 || line >= static_cast<int>(lines_.size())) {
        selected_ = -1;
        selectedCode_.clear();
        return;
    }
    selected_ = line;
    selectedCode_ = entries_[lines_[static_cast<std::size_t>(line)].entry].substr(0, 4);
}

void MerchantSelect::Remove() {
    if (selected_ < 0) return;
    lines_.erase(lines_.begin() + selected_);
    if (lines_.empty())
        Select(-1);
    else
        Select(std::min(selected_, static_cast<int>(lines_.size()) - 1));
}

unsigned MerchantSelect::Add(const std::string& code, const std::string& name) {
    lastAdded_ = code;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (SameNoCase(lines_[i].name, name)) {
            ShowMessage(kNameListed, win32::kMbOk | win32::kMbIconWarning, {name});
            Select(static_cast<int>(i));
            return kNameListed;
        }
    for (const Line& line : lines_)
        if (StartsNoCase(entries_[line.entry], code)) {
            const std::string existing = line.name;
            ShowMessage(kCodeListed, win32::kMbOk | win32::kMbIconWarning, {code, existing});
            for (std::size_t i = 0; i < lines_.size(); ++i)
                if (StartsNoCase(lines_[i].name, existing)) {
                    Select(static_cast<int>(i));
                    break;
                }
            return kCodeListed;
        }
    entries_.push_back(code + name);
    lines_.push_back({name, entries_.size() - 1});
    Select(static_cast<int>(lines_.size()) - 1);
    return 0;
}

bool MerchantSelect::OnOk(const std::function<void()>& endDialog) {
    const bool choosing = mode_ != 2;
    std::string chosenName;
    if (choosing) {
        if (selected_ < 0) {
            ShowMessage(lines_.empty() ? kListEmpty : kChooseOne);
            return false;
        }
        chosenName = lines_[static_cast<std::size_t>(selected_)].name;
    }
    std::vector<std::string> list;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (choosing && static_cast<int>(i) == selected_) continue;
        list.push_back(entries_[lines_[i].entry].substr(0, 4) + lines_[i].name);
    }
    if (choosing) list.insert(list.begin(), selectedCode_ + chosenName);
    if (endDialog) endDialog();
    if (choosing) {
        result_ = frame_.SendRequestWithStatus(RequestText({S(kMerchantRequest), selectedCode_}),
                                               S(mode_ == 1 ? kStartTitle : kSwitchTitle), false);
        if (result_) {
            frame_.ChangeSettings([&](StationSettings& s) {
                s.m_strMerchantName = chosenName;
                s.m_strMerchantId = selectedCode_;
            });
        } else if (!frame_.Settings().m_strMerchantId.empty()) {
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].substr(0, 4) == frame_.Settings().m_strMerchantId) {
                    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            list.insert(list.begin(),
                        frame_.Settings().m_strMerchantId + frame_.Settings().m_strMerchantName);
        }
    }
    frame_.ChangeSettings([&](StationSettings& s) { s.m_arrMerchants = list; });
    return true;
}

}  // namespace station
