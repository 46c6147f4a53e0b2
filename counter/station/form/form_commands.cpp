// The form's commands on stored transactions of the open batch (find, book to ship, delete,
// stop editing, save, reprint), a picked transaction put on the form, and the line-item list as
// the pages show it.
#include "form/form_keys.h"
#include "form/form_view.h"
#include "shell/main_frame.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_ui.h"

namespace station {
namespace {

CMainFrame* Frame() {
    CZOVgui32App* app = TheApp();
    return app ? app->MainFrame() : nullptr;
}

class WaitCursor {
  public:
    WaitCursor() {
        if (CZOVgui32App* app = TheApp(); app && app->Ui()) app->Ui()->BeginWaitCursor();
    }
    ~WaitCursor() {
        if (CZOVgui32App* app = TheApp(); app && app->Ui()) app->Ui()->EndWaitCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

bool TransactionFormView::ViewCommandEnabled(int id) const {
    const bool credit = m_nListKind == 0;
    const bool editing = review && m_bFormLocked && credit;
    switch (id) {
        case kFindSettledCommand:
        case kBatchReviewCommand:
            return credit;
        case kCheckOutPickCommand:
            return credit && m_bBookToShipEnabled;
        case keys::kDelete: {
            if (!editing || !m_pPicked) return false;
            const std::string& column = m_pPicked->m_strColumn0;
            return column.empty() || column.find(S(12010)) != std::string::npos;
        }
        case keys::kStopEditing:
        case keys::kSave:
            return editing;
        case keys::kPrintReceipt:
            return !m_bFormLocked && m_nListKind != 2 && m_nListKind != 3 &&
                   m_status.IsLastResultApproved();
        default:
            return false;
    }
}

void TransactionFormView::OnViewCommand(int id) {
    if (!ViewCommandEnabled(id)) return;
    switch (id) {
        case kFindSettledCommand:
            OnTransactionLookup();
            break;
        case kBatchReviewCommand:
            OnFindTransaction();
            break;
        case kCheckOutPickCommand:
            OnBookToShip();
            break;
        case keys::kDelete:
            OnDeleteTransaction();
            break;
        case keys::kStopEditing:
            OnStopEditing();
            break;
        case keys::kSave:
            OnSaveTransaction();
            break;
        case keys::kPrintReceipt:
            OnPrintReceipt();
            break;
        default:
            break;
    }
}

void TransactionFormView::OnFindTransaction() {
    dataFileSet.m_nCheckOut = 0;
    OpenBatchReview(nullptr);
}

void TransactionFormView::OnBookToShip() {
    dataFileSet.m_nCheckOut = 1;
    OpenBatchReview(nullptr);
}

void TransactionFormView::OpenBatchReview(const CListTransaction* pick) {
    SetFormLocked(false);
    if (!review) review = std::make_unique<CBatchReviewDlg>(this);
    if (!pick) {
        if (review->ShowReview(true) && onReviewShown) onReviewShown(kBatchReviewCommand);
        return;
    }
    CMainFrame* frame = Frame();
    if (frame && !frame->CheckFeaturePassword(kBatchReviewCommand)) return;
    dataFileSet.m_nCheckOut = 0;
    if (review->ShowReview(true, pick) && onReviewShown) onReviewShown(kBatchReviewCommand);
}

void TransactionFormView::ShowTransactionPage(int mode, CListTransaction* picked,
                                              CTransRecord* record) {
    m_pPicked = picked;
    CTransactionDef* page = picked ? picked->m_pTransaction : nullptr;
    if (!page) return;
    FormTabControl* tabs = GetCurrentTabControl();
    if (tabs && m_nTab >= 0) {
        for (std::size_t i = 0; i < tabs->tabs.size(); ++i) {
            if (tabs->tabs[i].second != page) continue;
            if (CTransEntryDlg* old = PageDialog(GetCurrentPage()); old && old != PageDialog(page))
                old->ShowPage(false);
            if (CTransEntryDlg* dlg = PageDialog(page)) dlg->ShowPage(true, page);
            if (page->m_pPage)
                for (CRunTimeControl* control : page->m_pPage->controls)
                    HandAcceleratorToChild(control, &m_accelerators[m_nListKind]);
            tabs->selected = static_cast<int>(i);
            m_nTab = static_cast<int>(i);
            break;
        }
    }
    m_status.ClearMessages();
    SetFormLocked(mode == 1);
    if (mode == 2 && record) {
        m_record.m_nKind = record->m_nKind;
        for (int i = 0; i < 17; ++i) m_record.m_strField[i] = record->m_strField[i];
        m_record.m_nValue1 = 1;
        m_record.m_nValue2 = record->m_nValue2;
    }
    if (CTransEntryDlg* dlg = PageDialog(page)) dlg->LoadRecord(mode, *picked);
    if (mode == 3) ShowMessage(keys::kConvertNotice, win32::kMbOk | win32::kMbIconWarning);
    if (onFormChanged) onFormChanged();
}

void TransactionFormView::OnDeleteTransaction() {
    if (!review || !m_bFormLocked || m_nListKind != 0) return;
    if (ShowMessage(keys::kDeleteQuestion, win32::kMbYesNo | win32::kMbIconQuestion) !=
        win32::kIdYes)
        return;
    bool done = false;
    {
        WaitCursor wait;
        done = review->RewriteDataFile(RewriteMode::kMarkDeleted);
        if (done) {
            SetFormLocked(false);
            if (CTransEntryDlg* dlg = PageDialog(m_pPicked ? m_pPicked->m_pTransaction : nullptr))
                dlg->ClearFields();
            m_status.ClearMessages();
            if (!OffLineMode()) RefreshCurrentList();
        }
    }
    if (!done) {
        ShowMessage(keys::kDeleteFailed);
        return;
    }
    if (review->ShowReview(true) && onReviewShown) onReviewShown(kBatchReviewCommand);
}

void TransactionFormView::OnSaveTransaction() {
    if (!review || !m_bFormLocked || m_nListKind != 0) return;
    CTransEntryDlg* dlg = PageDialog(m_pPicked ? m_pPicked->m_pTransaction : nullptr);
    std::string request;
    if (!dlg || !dlg->BuildRequest(request)) return;
    bool done = false;
    {
        WaitCursor wait;
        done = review->RewriteDataFile(RewriteMode::kReplace, request);
        if (done) {
            SetFormLocked(false);
            dlg->ClearFields();
            m_status.ClearMessages();
            if (!OffLineMode()) RefreshCurrentList();
        }
    }
    if (!done) {
        ShowMessage(keys::kSaveFailed);
        return;
    }
    if (review->ShowReview(true) && onReviewShown) onReviewShown(kBatchReviewCommand);
}

void TransactionFormView::OnStopEditing() {
    OnClear();
    m_submit.enabled = m_clear.enabled = true;
    if (review && review->ShowReview(true) && onReviewShown) onReviewShown(kBatchReviewCommand);
}

void TransactionFormView::OnPrintReceipt() { PrintReceipt(m_record); }

}  // namespace station
