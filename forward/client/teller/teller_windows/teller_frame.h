#pragma once
// YVCLIENT's main window: the transaction bar on the left, the form, the menus, and the
// dialogs the form asks for, over the toolkit-free models.
#include <wx/frame.h>

#include <map>
#include <memory>

#include "main_frame.h"
#include "teller_view.h"
#include "common/windows/desk_windows.h"

class wxButton;
class wxStaticBox;
class wxStaticText;
class wxPanel;
class wxBitmapButton;
class wxTextCtrl;

namespace teller {

class TellerFrame : public wxFrame, public TellerDialogs {
  public:
    explicit TellerFrame(Exports exports);
    ~TellerFrame() override;

    CYvclientView& View() { return *view_; }
    CMainFrame& FrameModel() { return frame_; }
    wxWindow* ValueControl(In field) const;
    wxWindow* ResultControl(Out field) const;
    wxWindow* BarButtonWindow(TxType type) const;
    wxWindow* FormButton(int id) const;
    // The type's command, as its bar button or menu item gives it.
    void OnType(TxType type);
    void ResizeToForm();

    // TellerDialogs
    bool Call(std::string& approvalCode) override;
    int AuthorizationSuccessful(const std::string& approval, const std::string& message) override;
    bool Lookup(std::string& sequenceNumber) override;
    bool Login(CLoginDlg& dlg) override;
    std::unique_ptr<fwd::CProgressDlg> Progress() override;
    ui::Window* MainWindow() override { return &owner_; }
    void ShowValues() override;
    void LayoutType() override;
    void Focus(In field, bool selectAll) override;
    void FocusClearButton() override;
    void Indicator(bool connected) override;
    void EnableForm(bool enable) override;

  private:
    void MakeMenus();
    void MakeBar();
    void MakeForm();
    void FillLists();
    void OnSettings();
    void OnUserFields();
    void OnStoreInformation();
    void OnAbout();
    void SetTitleFor(std::optional<TxType> type);
    void TextChanged(In field);

    CTellerOptions options_;
    CMainFrame frame_{options_};
    std::unique_ptr<CYvclientView> view_;
    fwd::WxOwner owner_{this};
    wxPanel* bar_ = nullptr;
    wxPanel* form_ = nullptr;
    std::map<TxType, wxBitmapButton*> typeButtons_;
    wxBitmapButton* connect_ = nullptr;
    std::map<int, wxWindow*> inputControls_;  // by input field
    std::map<int, wxStaticText*> inputLabels_, inputHints_;
    std::map<int, wxWindow*> resultControls_;
    std::map<int, wxStaticText*> resultLabels_;
    wxStaticBox *typeBox_ = nullptr, *responseBox_ = nullptr, *outer_ = nullptr;
    std::map<int, wxButton*> buttons_;
    wxBitmapButton* logo_ = nullptr;
    bool showing_ = false;
    bool destroyed_ = false;
};

}  // namespace teller
