// Submit: the current page's request goes to the engine; its answer decides the status lines,
// the list refresh, the receipt, the line items, the tip and the off-line group.
#include <algorithm>

#include "common/records.h"
#include "form/form_view.h"
#include "shell/main_frame.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_ui.h"
#include "win32/clock.h"

namespace station {
namespace {

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

CMainFrame* FrameOf() {
    CZOVgui32App* app = TheApp();
    return app ? app->MainFrame() : nullptr;
}

// The debug-log writer handed to the engine as the request's owner.
void LogWriter(const char* text) { CZOVgui32App::LogProgressText(text); }

}  // namespace

void TransactionFormView::BlinkSubmitIndicator() {
    CMainFrame* frame = FrameOf();
    if (!frame) return;
    if (m_submission.running)
        frame->SetStatusIndicator(frame->StatusIndicator() == 1 ? 0 : 1);
    else
        frame->SetStatusIndicator(0);
}

void TransactionFormView::OnSubmit() {
    CZOVgui32App* app = TheApp();
    CMainFrame* frame = FrameOf();
    if (!app || !frame || !m_submit.visible || !m_submit.enabled) return;
    if (m_nListKind < 0 || m_nListKind > 2 || m_submission.busy) return;
    if (m_tabs[m_nListKind].selected < 0) return;
    CTransactionDef* page = GetCurrentPage();
    CTransEntryDlg* dlg = PageDialog(page);
    if (!dlg) return;
    m_status.ClearMessages();
    if (m_dataFiles.m_strBatchLetters.empty() && !QueryBatchLetters()) return;
    app->m_bPrivateLabel =
        m_dataFiles.m_strBatchLetters.find_first_of("12345") != std::string::npos;

    SubmissionState& s = m_submission;
    s.addedToGroup = s.transmitGroup = false;
    s.carriesLineItems = false;
    if (!dlg->BuildRequest(s.request)) {
        dlg->DoVScroll(kSbTop);
        s.focusedControl = dlg->focusedId;
        m_focusOrder.SetCurrentByIndex(0);
        return;
    }

    s.busy = true;
    frame->SetStatusIndicator(1);
    s.timer = win32::timers::set_timer(kSubmitTimerMs, [this] { OnTimer(kSubmitTimer); });
    s.running = true;

    EngineRequest request(s.request, kSubmitAnswerSize, &EngineStatusCallback);
    request.block()->nOwner = reinterpret_cast<uintptr_t>(&LogWriter);
    const int result = app->SendEngineRequest(request.block(), false);
    s.answer = request.Answer();
    m_status.ClearMessages();

    auto finish = [&] {
        s.busy = false;
        frame->SetStatusIndicator(2);
        s.running = false;
        if (s.timer) win32::timers::kill_timer(s.timer);
        s.timer = 0;
        m_submit.enabled = false;
        s.answered = true;
        s.focusedControl = kClearButtonId;
        m_focusOrder.SetCurrentByIndex(0);
        if (onFormChanged) onFormChanged();
    };
    const bool multiUser = frame->Settings().m_bMultiUser;
    if (result != 0 && !multiUser) {
        const std::string answer = Trimmed(s.answer);
        m_status.AddMessage(S(kRequestFailed) + (answer.empty() ? "" : " : " + answer));
        finish();
        return;
    }

    const bool offLine = frame->Settings().m_bOffLineMode;
    if (frame->Settings().m_bTrainingMode && !multiUser && !offLine && !s.addedToGroup) {
        if (StationUi* ui = app->Ui()) ui->BeginWaitCursor();
        m_status.AddMessage(S(kTrainingDialling));
        win32::clock::sleep_ms(kTrainingWaitMs);
        m_status.ClearMessages();
        m_status.AddMessage(S(kTrainingWaiting));
        win32::clock::sleep_ms(kTrainingWaitMs);
        if (StationUi* ui = app->Ui()) ui->EndWaitCursor();
    }

    m_status.ClearMessages();
    s.answer = Trimmed(s.answer);
    const std::string& answer = s.answer;
    const char first = answer.empty() ? '\0' : answer[0];
    bool approved = false;
    if (first == '\0') {
        m_status.AddMessage(S(kAnswerEmpty));
        RefreshCurrentList();
    } else if (first == 'N') {
        m_status.AddMessage(S(kAnswerDeclined) + answer.substr(1));
        if (!offLine) RefreshCurrentList();
    } else if (first != 'Q' && first != 'Y') {
        m_status.AddMessage(S(kAnswerError) + answer);
        RefreshCurrentList();
    } else {
        approved = true;
        if (offLine || s.addedToGroup) {
            m_status.AddMessage(S(kAddedToGroup));
        } else {
            m_status.ShowApprovalText(answer, s.approval, s.reference);
            RefreshCurrentList();
            if (m_nListKind == 0 || m_nListKind == 1) {
                CTransRecord& record = m_record;
                record.m_nValue1 = 0;
                const win32::clock::LocalDateTime now = win32::clock::local_now();
                record.m_strField[2] = SFormat(kApprovalDate, {now.month, now.day, now.year});
                record.m_strField[4] = SFormat(kApprovalTime, {now.hour, now.minute, now.second});
                if (s.lastStored) {
                    std::string sent = s.request;
                    while (!sent.empty() && sent.back() == '\n') sent.pop_back();
                    if (m_nListKind == 1) {
                        const std::size_t comma = sent.rfind(',');
                        if (comma != std::string::npos) sent.erase(comma);
                    }
                    const auto [storedRequest, storedRecord] = s.lastStored(m_nListKind);
                    if (storedRequest.find(sent) != std::string::npos && !storedRecord.empty()) {
                        record.m_strField[3] = GetQuotedField(storedRecord, 5);
                        const std::string date = GetQuotedField(storedRecord, 0);
                        if (!record.m_strField[3].empty() && !date.empty()) {
                            record.m_strField[2] = date;
                            const std::string time = GetQuotedField(storedRecord, 1);
                            if (!time.empty()) record.m_strField[4] = time;
                        }
                    }
                }
                PrintReceipt(nullptr, false);
            }
        }
    }
    (void)approved;

    if (m_bLineItemCapable && s.carriesLineItems && !multiUser) SendLineItems();
    if (m_nListKind == 0 && first == 'Q' && s.askTip) {
        std::string tip;
        if (s.askTip(tip) && !tip.empty()) UpdateCmxField(tip);
    }
    if (s.addedToGroup && s.transmitGroup) {
        if (s.sendGroupedOffline)
            s.sendGroupedOffline();
        else
            frame->OnCommand(cmd::kTransmitGroup, false);
    }
    if (CTransEntryDlg* shown = PageDialog(GetCurrentPage())) shown->DoVScroll(kSbTop);
    finish();
}

void TransactionFormView::UpdateCmxField(const std::string& value) {
    std::string request = m_submission.request;
    CPageSet* set = GetPageSet(m_nListKind);
    if (value.empty() || request.empty() || !set) return;
    while (!request.empty() && request.back() == '\n') request.pop_back();
    const std::string code = Trimmed(GetQuotedField(request, 0));
    const CTransactionDef* page = nullptr;
    for (const auto& p : set->m_arrTransactions)
        if (p && p->m_strCode == code) page = p.get();
    if (!page) return;
    const std::string& layout = page->m_strLayoutKey;
    if (layout.find("CMx") == std::string::npos && layout.find("CMX") == std::string::npos) return;
    int index = -1;
    for (const auto& def : page->m_arrFields)
        if (def && (def->m_strCode == "CMx" || def->m_strCode == "CMX") &&
            def->m_nFieldIndex != kAppendFieldIndex)
            index = def->m_nFieldIndex;
    if (index < 0) return;
    std::vector<std::string_view> views;
    SplitQuotedFields(request, views);
    std::vector<std::string> fields(views.begin(), views.end());
    if (static_cast<std::size_t>(index) + 1 >= fields.size()) return;
    fields[static_cast<std::size_t>(index) + 1] = value;
    fields[0] = "TU";
    CZOVgui32App* app = TheApp();
    if (!app) return;
    EngineRequest correction(RequestText(fields) + "\n", kTipAnswerSize, nullptr);
    const int result = app->SendEngineRequest(correction.block(), false);
    const std::string answer = Trimmed(correction.Answer());
    const bool ok = result == 0 && !answer.empty() && answer[0] == 'Y';
    if (ok) RefreshCurrentList();
    m_status.AddMessage(S(kTipLine) + S(ok ? kTipAccepted : kTipRefused));
}

}  // namespace station
