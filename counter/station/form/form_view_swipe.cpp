// The transaction form's side of a swipe: the keyboard hook hands the wedge's keys to the active
// form, which gathers the tracks and fills its page.
#include <string.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "form/card_swipe_input.h"
#include "form/form_view.h"
#include "shell/main_frame.h"
#include "shell/path_cleanup.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "win32/clock.h"
#include "win32/file_names.h"
#include "win32/timers.h"

namespace station {
namespace {

TransactionFormView* ActiveForm() {
    CZOVgui32App* app = TheApp();
    return app ? dynamic_cast<TransactionFormView*>(app->View()) : nullptr;
}

}  // namespace

int KeyboardHookProc(int code, const WedgeKey& key) {
    if (code < 0 || key.virtualKey == kVkShift) return 0;
    TransactionFormView* form = ActiveForm();
    return form && form->FilterWedgeKey(key, false) ? 1 : 0;
}

bool InstallKeyboardHook(const std::function<bool()>& install) {
    if (ActiveForm() && install && install()) return true;
    ShowMessage(kHookNotInstalled);
    return false;
}

bool TransactionFormView::FilterWedgeKey(const WedgeKey& key, bool flushCheck) {
    CWedgeCapture::Host host;
    host.startTimer = [this] {
        if (m_swipeTimer) return;
        m_swipeTimer = win32::timers::set_timer(kSwipeTimerMs, [this] { OnTimer(kSwipeTimerId); });
    };
    host.complete = [this](const std::string& text, bool fresh) { OnWedgeTrack(text, fresh); };
    host.replay = [this](const WedgeFocus& edit, const std::string& text) {
        if (replayIntoEdit) {
            replayIntoEdit(edit, text);
            return;
        }
        // The page models: the edit's page window must still hold it.
        for (const auto& [window, dlg] : m_pageDialogs)
            if (dlg.get() == edit.parent)
                if (PageControl* control = dlg->Control(static_cast<int>(edit.controlId))) {
                    const std::size_t start =
                        std::min<std::size_t>(edit.selectionStart, control->text.size());
                    const std::size_t end =
                        std::clamp<std::size_t>(edit.selectionEnd, start, control->text.size());
                    control->text.replace(start, end - start, text);
                }
    };
    return WedgeCapture().Filter(key, flushCheck, host);
}

void TransactionFormView::OnTimer(int timerId) {
    if (timerId == kSubmitTimer) return BlinkSubmitIndicator();
    if (timerId != kSwipeTimerId) return;
    if (FilterWedgeKey({}, true) && m_swipeTimer) {
        win32::timers::kill_timer(m_swipeTimer);
        m_swipeTimer = 0;
    }
}

void TransactionFormView::OnWedgeTrack(const std::string& text, bool fresh) {
    const bool cardKinds = m_nListKind == 0 || m_nListKind == 1;
    if (text.empty()) return;
    if (text[0] != '%' && text[0] != '!') {
        if (text.find(";600") == std::string::npos && text.find(";636") == std::string::npos) {
            if (fresh) m_cardData.Clear();
            m_cardData.m_strTrack2 = text;
            m_cardData.ParseTracks();
            DeliverSwipe(1);
        } else if (!cardKinds) {
            m_licenseData.m_strTrack2 = text;
            m_licenseData.ParseTracks();
            DeliverSwipe(3);
        }
        return;
    }
    if (fresh) {
        const char second = text.size() > 1 ? text[1] : '\0';
        if (second == '0' || second == 'A' || second == 'B') {
            m_cardData.Clear();
            m_cardData.m_strTrack1 = text;
            m_cardData.ParseTracks();
            DeliverSwipe(1);
            return;
        }
        m_licenseData.Clear();
        if (!cardKinds) {
            m_licenseData.m_strTrack1 = text;
            m_licenseData.ParseTracks();
            DeliverSwipe(3);
        }
        return;
    }
    if (!cardKinds) {
        m_licenseData.m_strTrack3 = text;
        m_licenseData.ParseTracks();
        DeliverSwipe(3);
    }
}

void TransactionFormView::OnSwipeData(const std::string& raw) {
    const SwipeTracks t = SplitSwipeData(raw);
    if (t.track1.empty() && t.track2.empty()) return;
    const char second = t.track1.size() > 1 ? t.track1[1] : '\0';
    if (t.track1.empty() || second == '0' || second == 'A' || second == 'B') {
        m_cardData.Clear();
        m_cardData.m_strTrack1 = t.track1;
        m_cardData.m_strTrack2 = t.track2;
        m_cardData.ParseTracks();
        DeliverSwipe(1);
    } else if (!t.track3.empty()) {
        m_licenseData.Clear();
        if (m_nListKind != 0 && m_nListKind != 1) {
            m_licenseData.m_strTrack1 = t.track1;
            m_licenseData.m_strTrack2 = t.track2;
            m_licenseData.m_strTrack3 = t.track3;
            m_licenseData.ParseTracks();
            DeliverSwipe(3);
        }
    }
}

void TransactionFormView::DeliverSwipe(int fillMode) {
    if (m_bFormLocked || m_nListKind < 0) return;
    if (m_nListKind == 3) {
        CInstallmentsForm* form = InstallmentsForm();
        if (m_nInstallmentTab == 0 && form && form->entry) {
            form->entry->FillFromSwipe(fillMode, &m_cardData, &m_licenseData);
            form->Changed();
        }
        return;
    }
    if (fillMode == 3 && m_nListKind != 2) return;
    if (CTransEntryDlg* dlg = PageDialog(GetCurrentPage())) {
        // A card after an answer is the next sale: the answered one is cleared away first, as
        // the clerk's Clear would (its amount is not this card's, and Submit is off until then).
        if (m_submission.answered && !m_submit.enabled && !m_submission.busy) OnClear();
        dlg->FillFromSwipe(fillMode, m_nListKind);
        FocusPageField(*dlg);
    }
    if (onFormChanged) onFormChanged();
}

void TransactionFormView::FocusPageField(const CTransEntryDlg& dlg) {
    CPageWindow* page = GetCurrentPageWindow();
    if (!page || !dlg.focusedId) return;
    for (std::size_t i = 0; i < dlg.fields.size() && i < page->controls.size(); ++i)
        if (dlg.fields[i].controlId == dlg.focusedId) {
            FocusWindow(page->controls[i]);
            OnUserMessage(kMsgControlFocus, page->controls[i]);
            return;
        }
}

void TransactionFormView::OnDemoAccount() {
    if (m_bFormLocked || m_nListKind < 0) return;
    const CZOVgui32App* app = TheApp();
    const CMainFrame* frame = app ? app->MainFrame() : nullptr;
    std::string dir = frame ? frame->Settings().m_strProgramDir : std::string();
    if (!dir.empty() && dir.back() != '/') dir += '/';
    std::vector<std::string> lines;
    {
        std::ifstream in(win32::map_file_name(dir + kDemoAccountFile), std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
    }
    int& next = WedgeCapture().m_nDemoLine;
    if (lines.empty()) {
        m_cardData.Clear();
        m_cardData.m_strTrack1 = S(kDemoTrack1);
        m_cardData.m_strTrack2 = S(kDemoTrack2);
        m_cardData.ParseTracks();
        DeliverSwipe(1);
    } else {
        if (next < 0 || next >= static_cast<int>(lines.size())) next = 0;
        std::string tracks;
        if (ParseDemoLine(lines[static_cast<std::size_t>(next)], tracks)) {
            const std::size_t question = tracks.find('?');
            m_cardData.Clear();
            m_cardData.m_strTrack1 =
                tracks.substr(0, question == std::string::npos ? question : question + 1);
            m_cardData.m_strTrack2 =
                question == std::string::npos ? std::string() : tracks.substr(question + 1);
            m_cardData.ParseTracks();
            DeliverSwipe(1);
        }
        ++next;
    }
    RebuildFocusOrder();
    // The focus stays where the card put it, and the focus order goes on from there.
    if (CTransEntryDlg* dlg = PageDialog(GetCurrentPage())) {
        dlg->DoVScroll(kSbTop);
        FocusPageField(*dlg);
    }
}

}  // namespace station
