#pragma once
// The transaction window: an MDI child that mirrors the entry form's model in wx controls made
// at run time. Every character typed into a control goes to the model (which offers it to the
// swipe capture first); the controls are then set from the model again.
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/mdi.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/button.h>

#include <map>

#include "entry/trx_view.h"

namespace orlen {

class CAuthDoc;

class CTransactionFrame : public wxMDIChildFrame, public entry::TrxViewHost {
  public:
    CTransactionFrame(wxMDIParentFrame* parent, CAuthDoc* document);
    CTrxView& View() { return view_; }
    // Controls from the model.
    void Sync();
    // Keys that the main frame hands on: Ctrl+A, Ctrl+Space.
    void Command(int command);

    // TrxViewHost.
    void Repaint() override { Refresh(); }
    void FieldsChanged() override { rebuild_ = true; }
    void CloseFrame() override;
    bool Confirm(const std::string& text) override;
    bool AskPrint(ui::PrintSetup& setup) override;
    void ShowPreview(ui::PrintPreview preview) override;

    static constexpr int kCmdAuthorize = 32778, kCmdAmountCycle = 32784, kCmdPrint = 57607,
                         kCmdPrintPreview = 57609;

  private:
    void Build();
    void MakeEdit(int id);
    wxRect Place(int id) const;
    void OnChar(wxKeyEvent& event, int id);
    void OnClose(wxCloseEvent& event);
    void ShowTitleOnMainFrame(bool shown);

    CTrxView view_;
    wxPanel* panel_;
    std::map<int, wxTextCtrl*> edits_;
    wxChoice* categories_ = nullptr;
    wxChoice* types_ = nullptr;
    std::map<entry::Button, wxWindow*> buttons_;
    wxStaticText* status_ = nullptr;
    wxStaticText* agency_ = nullptr;
    wxStaticText* merchant_ = nullptr;
    wxStaticText* title_ = nullptr;
    int h_ = 16;  // the line height the form is laid out in
    bool rebuild_ = false;
    bool syncing_ = false;
    bool closing_ = false;
};

}  // namespace orlen
