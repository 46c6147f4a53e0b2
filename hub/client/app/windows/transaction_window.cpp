#include "windows/transaction_window.h"

#include <wx/msgdlg.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "client_strings.h"
#include "entry/auth_doc.h"
#include "printer/printer.h"
#include "ui/print_dialog.h"
#include "win32/message_box.h"
#include "win32/program_folder.h"

namespace orlen {

using namespace entry;

namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

// Where a control sits on the painted form: x from left to right, y = rows x h + offset, height
// h + grow.
struct Spot {
    int id, left, right, rows, offset, grow;
};
const Spot kSpots[] = {
    {kCardNumber, 6, 220, 0, 0, 1},      {kExpiry, 225, 290, 0, 0, 1},
    {kAuthCode, 420, 490, 0, 0, 1},      {kInitials, 442, 509, 2, 26, 0},
    {kDepartment, 511, 599, 2, 26, 0},   {kDescription1, 252, 509, 4, 28, 4},
    {kAmount1, 511, 599, 4, 28, 4},      {kDescription2, 252, 509, 5, 33, 4},
    {kAmount2, 511, 599, 5, 33, 4},      {kDescription3, 252, 509, 6, 38, 4},
    {kAmount3, 511, 599, 6, 38, 4},      {kDescription4, 252, 509, 7, 43, 4},
    {kAmount4, 511, 599, 7, 43, 4},      {kSubtotal, 511, 599, 8, 49, 6},
    {kTax, 511, 599, 9, 56, 6},          {kTip, 511, 599, 10, 63, 6},
    {kTotal, 511, 599, 11, 70, 6},       {kCheckNumber, 42, 90, 3, 73, 0},
    {kDriverState, 126, 146, 3, 73, 0},  {kAddress, 56, 236, 13, 0, -4},
    {kZip, 56, 236, 14, 0, -6},
};

const Spot* SpotOf(int id) {
    for (const Spot& s : kSpots)
        if (s.id == id) return &s;
    return nullptr;
}

}  // namespace

CTransactionFrame::CTransactionFrame(wxMDIParentFrame* parent, CAuthDoc* document)
    : wxMDIChildFrame(parent, wxID_ANY, "Transaction", wxPoint(4, 4), wxSize(612, 360),
                      wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX),
      view_(document, this) {
    panel_ = new wxPanel(this);
    panel_->SetBackgroundColour(*wxWHITE);
    h_ = std::max(panel_->GetCharHeight(), 12);
    SetSize(wxSize(612, 22 * h_));
    panel_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(panel_);
        const wxSize size = panel_->GetClientSize();
        ui::DrawElements(dc, view_.Paint(h_, size.x, size.y));
    });
    Build();
    Bind(wxEVT_CLOSE_WINDOW, &CTransactionFrame::OnClose, this);
}

wxRect CTransactionFrame::Place(int id) const {
    const Spot* s = SpotOf(id);
    if (s == nullptr) return wxRect(0, 0, 80, h_);
    // The top row's fields stand on the underlines at y 20.
    const int top = s->rows == 0 ? std::max(0, 19 - h_) : s->rows * h_ + s->offset;
    return wxRect(s->left, top, s->right - s->left, h_ + s->grow);
}

void CTransactionFrame::MakeEdit(int id) {
    const Spot* s = SpotOf(id);
    long style = wxTE_PROCESS_TAB | wxTE_PROCESS_ENTER;
    if (id >= kAmount1 && id <= kTip) style |= wxTE_RIGHT;
    if (id == kSubtotal || id == kTotal) style |= wxTE_RIGHT;
    (void)s;
    const wxRect at = Place(id);
    auto* edit = new wxTextCtrl(panel_, id, "", at.GetPosition(), at.GetSize(), style | wxBORDER_NONE);
    edit->Bind(wxEVT_CHAR, [this, id](wxKeyEvent& e) { OnChar(e, id); });
    // The edit's own Ctrl+A (select all) would hide the window's Authorize.
    edit->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        if (e.ControlDown() && !e.AltDown() && e.GetKeyCode() == 'A') {
            Command(kCmdAuthorize);
            return;
        }
        if (e.ControlDown() && !e.AltDown() && e.GetKeyCode() == WXK_SPACE) {
            Command(kCmdAmountCycle);
            return;
        }
        e.Skip();
    });
    edit->Bind(wxEVT_SET_FOCUS, [this, id](wxFocusEvent& e) {
        if (!syncing_) view_.SetFocus(id);
        e.Skip();
    });
    edit->Bind(wxEVT_KILL_FOCUS, [this, id](wxFocusEvent& e) {
        if (!syncing_) {
            view_.AmountLostFocus(id);
            CallAfter([this] { Sync(); });
        }
        e.Skip();
    });
    edits_[id] = edit;
}

void CTransactionFrame::Build() {
    const int h = h_;
    for (const Spot& s : kSpots)
        if (view_.HasField(s.id)) MakeEdit(s.id);
    // The frame's own caption and the main window's carry the title.
    title_ = new wxStaticText(panel_, wxID_ANY, "", wxPoint(340, 17 * h + 6), wxSize(90, h));
    title_->Hide();
    agency_ = new wxStaticText(panel_, kAgencyText, "Agency", wxPoint(6, 3 * h + 96), wxSize(238, h));
    merchant_ = new wxStaticText(panel_, kMerchantText, "", wxPoint(6, 4 * h + 96), wxSize(238, 2 * h));
    status_ = new wxStaticText(panel_, kStatusText, "", wxPoint(10, 17 * h + 11), wxSize(316, 2 * h));
    categories_ = new wxChoice(panel_, kCategoryList, wxPoint(40, h + 25), wxSize(195, h + 6));
    types_ = new wxChoice(panel_, kTypeList, wxPoint(240, h + 25), wxSize(195, h + 6));
    for (wxChoice* list : {categories_, types_}) {
        const int id = list->GetId();
        list->Bind(wxEVT_CHOICE, [this, id](wxCommandEvent& e) {
            view_.OnListChanged(id, e.GetSelection());
            Sync();
        });
    }
    auto* take = new wxRadioButton(panel_, 1013, "Take", wxPoint(40, 2 * h + 28), wxDefaultSize, wxRB_GROUP);
    auto* send = new wxRadioButton(panel_, 1012, "Send", wxPoint(110, 2 * h + 28));
    auto* entryMode = new wxStaticText(panel_, 1014, "Entry Mode", wxPoint(180, 2 * h + 28));
    auto* duplicate = new wxCheckBox(panel_, 1015, "Force Duplicate", wxPoint(340, 17 * h + 6));
    auto* voidButton = new wxButton(panel_, 1081, "Void", wxPoint(340, 18 * h + 6), wxSize(110, h + 8));
    auto* authorize = new wxButton(panel_, 1017, "Authorize", wxPoint(470, 18 * h + 6), wxSize(120, h + 8));
    auto* tax = new wxCheckBox(panel_, 1019, "Tax", wxPoint(404, 9 * h + 56));
    // Those on the raised bands take the bands' gray.
    for (wxWindow* w : std::initializer_list<wxWindow*>{take, send, entryMode, duplicate})
        w->SetBackgroundColour(wxColour(192, 192, 192));
    buttons_ = {{Button::kTake, take},           {Button::kSend, send},
                {Button::kEntryMode, entryMode}, {Button::kForceDuplicate, duplicate},
                {Button::kVoid, voidButton},     {Button::kAuthorize, authorize},
                {Button::kTaxBox, tax}};
    authorize->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Command(kCmdAuthorize); });
    voidButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        view_.OnVoid();
        if (!closing_) Sync();
    });
    tax->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        view_.OnTax();
        Sync();
    });
}

void CTransactionFrame::Sync() {
    if (closing_) return;
    syncing_ = true;
    if (rebuild_) {
        rebuild_ = false;
        for (auto it = edits_.begin(); it != edits_.end();) {
            if (!view_.HasField(it->first)) {
                it->second->Destroy();
                it = edits_.erase(it);
            } else {
                ++it;
            }
        }
        for (const Spot& s : kSpots)
            if (view_.HasField(s.id) && !edits_.count(s.id)) MakeEdit(s.id);
    }
    for (auto& [id, edit] : edits_) {
        const LimitEdit* f = view_.Field(id);
        if (!f) continue;
        if (edit->GetValue() != W(f->text)) edit->ChangeValue(W(f->text));
        edit->SetEditable(!f->readOnly);
    }
    auto fill = [](wxChoice* list, FieldCombo& model) {
        list->Clear();
        for (const auto& [text, data] : model.items) list->Append(W(text));
        list->SetSelection(model.selection);
        list->Enable(model.enabled);
    };
    fill(categories_, view_.Categories());
    fill(types_, view_.Types());
    for (auto& [which, window] : buttons_) {
        const ButtonState& state = view_.ButtonOf(which);
        window->Enable(state.enabled);
        if (auto* box = dynamic_cast<wxCheckBox*>(window)) box->SetValue(state.checked);
        if (auto* radio = dynamic_cast<wxRadioButton*>(window)) radio->SetValue(state.checked);
    }
    status_->SetLabel(W(view_.StatusText()));
    agency_->SetLabel(W(view_.AgencyText()));
    merchant_->SetLabel(W(view_.MerchantText()));
    title_->SetLabel(W(view_.Title()));
    SetTitle(W(view_.Title()));
    ShowTitleOnMainFrame(true);
    // The model keeps the caret: the focused field shows its selection.
    if (auto it = edits_.find(view_.Focus()); it != edits_.end()) {
        if (FindFocus() != it->second) it->second->SetFocus();
        const LimitEdit* f = view_.Field(view_.Focus());
        it->second->SetSelection(long(std::min(f->selStart, f->selEnd)),
                                 long(std::max(f->selStart, f->selEnd)));
    }
    syncing_ = false;
}

void CTransactionFrame::OnChar(wxKeyEvent& event, int id) {
    const int key = event.GetKeyCode();
    if (event.ControlDown() || event.AltDown()) {
        event.Skip();
        return;
    }
    int c = key == WXK_TAB ? '\t' : key == WXK_RETURN || key == WXK_NUMPAD_ENTER ? '\r'
          : key == WXK_BACK ? '\b' : int(event.GetUnicodeKey());
    if (c <= 0 || c > 255) {
        event.Skip();  // arrows and the like move the caret
        return;
    }
    win32::set_key_down(win32::kVkShift, event.ShiftDown());
    view_.SetFocus(id);
    view_.KeyChar(static_cast<unsigned char>(c));
    win32::set_key_down(win32::kVkShift, false);
    for (const win32::Tone& tone : win32::take_tones()) {
        (void)tone;
        wxBell();
    }
    Sync();
}

void CTransactionFrame::Command(int command) {
    if (command == kCmdAuthorize) {
        if (!view_.ButtonOf(Button::kAuthorize).enabled) return;
        view_.OnAuthorize();
    } else if (command == kCmdAmountCycle) {
        view_.FocusAmountCycle();
    } else if (command == kCmdPrint || command == kCmdPrintPreview) {
        view_.OnFilePrint(command == kCmdPrintPreview);
    }
    Sync();
}

bool CTransactionFrame::Confirm(const std::string& text) {
    return win32::message_box(win32::WindowHandle{}, text, "", win32::kMbOkCancel) == win32::kIdOk;
}

bool CTransactionFrame::AskPrint(ui::PrintSetup& setup) {
    // Printer names as open_printer reads them: the default, then each queue.
    setup.printers = {setup.printer};
    for (const std::string& queue : printer::spooler_queues()) setup.printers.push_back("LP:" + queue);
    return ui::RunPrintDialog(this, setup);
}

void CTransactionFrame::ShowPreview(ui::PrintPreview preview) {
    ui::ShowPrintPreview(GetParent(), "Receipt - Print Preview", std::move(preview));
}

void CTransactionFrame::CloseFrame() {
    closing_ = true;
    CallAfter([this] {
        ShowTitleOnMainFrame(false);
        Destroy();
    });
}

void CTransactionFrame::OnClose(wxCloseEvent& event) {
    // The flag is asked before it is cleared: unrecorded changes are offered for saving.
    if (view_.modified && event.CanVeto()) {
        const int answer = win32::message_box(win32::WindowHandle{}, ClientString(140),
                                              ClientString(141), win32::kMbYesNo);
        view_.modified = false;
        if (answer == win32::kIdYes) {
            view_.OnRecord();
            event.Veto();
            return;
        }
    }
    closing_ = true;
    ShowTitleOnMainFrame(false);
    Destroy();
}

void CTransactionFrame::ShowTitleOnMainFrame(bool shown) {
    // Children are tabs of the main window here, so its caption names the active transaction.
    wxMDIParentFrame* main = GetMDIParent();
    if (main == nullptr || (shown && main->GetActiveChild() != this && main->GetActiveChild()))
        return;
    const wxString app = W(ClientString(kStrFrameTitle));
    main->SetTitle(shown ? app + " - " + GetTitle() : app);
}

}  // namespace orlen
