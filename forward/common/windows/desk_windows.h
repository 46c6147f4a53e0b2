#pragma once
// The wx windows of the desktop programs' shared models: the progress dialog and the store list
// editor with its Store Information dialog.
#include <wx/dialog.h>
#include <wx/gauge.h>

#include <memory>
#include <string>

#include "common/progress_dlg.h"
#include "common/store_editor.h"

class wxWindow;

namespace fwd {

class OwnerDrawListWindow;
class COwnerDrawListCtrl;

// A window that stands for a wx top-level window to the progress dialog.
class WxOwner : public ui::Window {
  public:
    explicit WxOwner(wxWindow* window) : window_(window) {}
    std::string ClassName() const override { return "Frame"; }
    bool IsEnabled() const override;
    void Enable(bool enable) override;
    bool IsVisible() const override;
    unsigned Style() const override { return 0; }
    ui::Rect ScreenRect() const override { return {}; }
    void SetFocus() override {}

  private:
    wxWindow* window_;
};

class ProgressWindow : public CProgressDlg {
  public:
    ProgressWindow(unsigned textId, std::string module, wxWindow* parent)
        : CProgressDlg(textId, std::move(module)), parent_(parent) {}
    ~ProgressWindow() override { DestroyWindow(); }
    wxDialog* Dialog() const { return dialog_; }

  private:
    bool CreateWindow() override;
    void RemoveWindow() override;
    void ShowBar() override;
    void Pump() override;
    wxWindow* parent_;
    wxDialog* dialog_ = nullptr;
    wxGauge* gauge_ = nullptr;
};

// Runs the store list editor modally; its result (win32::kIdOk or kIdCancel).
int RunStoreEditor(wxWindow* parent, const StoreEditorStyle& style, const std::string& title);

// The store list dialog: the model shown on a list with its buttons.
class StoreListWindow : public wxDialog {
  public:
    StoreListWindow(wxWindow* parent, const StoreEditorStyle& style, const std::string& title);
    ~StoreListWindow() override;
    CStoreListDlg& Model() { return model_; }
    OwnerDrawListWindow& List() { return *list_; }

  private:
    void Refill();
    void Select();
    int RunInfo(CStoreInfoDlg& info);
    StoreEditorStyle style_;
    CStoreListDlg model_;
    std::unique_ptr<COwnerDrawListCtrl> rows_;
    OwnerDrawListWindow* list_ = nullptr;
};

}  // namespace fwd
