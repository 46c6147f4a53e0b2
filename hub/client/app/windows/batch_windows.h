#pragma once
// The batch windows on the toolkit: the batch list, the batch window with its totals, and the
// modal dialogs. Each mirrors its model; every click and key goes to the model first.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/mdi.h>
#include <wx/stattext.h>

#include <cstdint>
#include <map>
#include <string>

#include "batch/batch_dialogs.h"
#include "batch/batch_totals.h"
#include "batch/batch_view.h"
#include "client_batch_list.h"
#include "shared/batch_list_window.h"
#include "shared/export_dialog.h"
#include "shared/windows/batch_list_frame.h"

namespace orlen {

class CAuthDoc;
class CClientApp;

class CBatchFrame : public wxMDIChildFrame, public batchwin::BatchViewHost {
  public:
    CBatchFrame(wxMDIParentFrame* parent, CClientApp& app, CAuthDoc* document);
    ~CBatchFrame() override;
    CBatchView& View() { return view_; }
    const CAuthDoc* Document() const { return view_.Document(); }
    // The Refresh command (F5, the main window's menu): the batch is downloaded again.
    void RefreshBatch();

    // BatchViewHost.
    void Repaint() override;
    void SetFrameTitle(const std::string& title) override;
    void MessageBox(const std::string& text, const std::string& caption) override;
    bool SettleAllowed() override;
    int RunSettleDialog(batchwin::CSettleBatchDlg& dialog) override;
    bool RunReportChoice(batchwin::CReportChoiceDlg& dialog) override;
    bool RunSelectTransactions(batchwin::CSelectTransactionsDlg& dialog) override;
    void ShowTotals() override;
    bool AskPrint(ui::PrintSetup& setup) override;
    void ShowPreview(ui::PrintPreview preview) override;
    bool StartTransactionDownload() override;
    static constexpr int kCmdRefresh = 32790;

  private:
    void Sync();

    CClientApp& app_;
    CBatchView view_;
    wxChoice* combo_;
    wxListCtrl* list_;
    std::map<int, wxStaticText*> labels_;
    std::map<int, wxWindow*> buttons_;
    bool syncPending_ = false;
};

class CBatchTotalsFrame : public wxMDIChildFrame {
  public:
    CBatchTotalsFrame(wxMDIParentFrame* parent, CAuthDoc* document);
    ~CBatchTotalsFrame() override;
    const CAuthDoc* Document() const { return document_; }
    void Sync();

  private:
    CAuthDoc* document_;
    CBatchTotalsView view_;
    wxListCtrl* list_;
};

// The Choose Merchant dialog over its model; false for Cancel.
bool RunChooseMerchant(wxWindow* parent, const HubAddress& hub, std::string& name);

}  // namespace orlen
