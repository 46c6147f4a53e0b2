#pragma once
// The batch list window of both programs on the toolkit, over its model and the program's view
// of its batches; with the Select Batches and Export Batch dialogs.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/mdi.h>
#include <wx/stattext.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "registry/profile.h"
#include "shared/batch_list_window.h"
#include "shared/export_dialog.h"

namespace orlen {

class CBatchListFrame : public wxMDIChildFrame {
  public:
    // The frame keeps its place in the profile's "BatchList" section when one is given.
    CBatchListFrame(wxMDIParentFrame* parent, std::unique_ptr<BatchListSource> source, bool hubBuild,
                    registry::Profile* places = nullptr, const wxPoint& at = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize);
    ~CBatchListFrame() override;
    CBatchListDialog& Form() { return form_; }
    BatchListSource& Source() { return *source_; }

  private:
    void Sync();

    std::unique_ptr<BatchListSource> source_;
    CBatchListDialog form_;
    wxChoice* combo_;
    wxListCtrl* list_;
    wxStaticText* count_;
    std::map<int, wxButton*> buttons_;
    bool syncPending_ = false;
};

// The Select Batches dialog; false for Cancel.
bool RunSelectBatches(wxWindow* parent, BatchSelectCriteria& criteria);

// The Export Batch dialog over its model; true for Export with the two characters taken.
bool RunExportDialog(wxWindow* parent, CExportBatchDlg& model, std::uint8_t& separator, std::uint8_t& quote);

}  // namespace orlen
