#include "windows/transaction_window.h"

#include <wx/msgdlg.h>
#include <wx/settings.h>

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

constexpr int kRow = 24, kLabel = 110;

struct Spot {
    int id, column, row, width;
    const char* label;
};
// The form's rows: card and dates on top, the item lines down the amount column.
const Spot kSpots[] = {
    {kCardNumber, 0, 0, 220, "Account Number"}, {kDriverState, 1, 0, 40, ""},
    {kExpiry, 2, 0, 70, ""},                    {kAuthCode, 0, 1, 80, "Auth Code"},
    {kInitials, 1, 1, 50, ""},                  {kDepartment, 2, 1, 70, ""},
    {kInvoice, 0, 2, 120, "Invoice"},           {kCustomerCode, 1, 2, 130, ""},
    {kDescription1, 0, 3, 220, "Items"},        {kAmount1, 2, 3, 90, ""},
    {kDescription2, 0, 4, 220, ""},             {kAmount2, 2, 4, 90, ""},
    {kDescription3, 0, 5, 220, ""},             {kAmount3, 2, 5, 90, ""},
    {kDescription4, 0, 6, 220, ""},             {kAmount4, 2, 6, 90, ""},
    {kCheckNumber, 1, 3, 80, ""},               {kSubtotal, 2, 7, 90, ""},
    {kTax, 2, 8, 90, ""},                       {kTip, 2, 9, 90, ""},
    {kTotal, 2, 10, 90, ""},                    {kAddress, 0, 10, 200, "Address"},
    {kZip, 0, 11, 100, "Zip"},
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
    Build();
    Bind(wxEVT_CLOSE_WINDOW, &CTransactionFrame::OnClose, this);
}

wxPoint CTransactionFrame::Place(int id) const {
    const Spot* s = SpotOf(id);
    const int columns[] = {kLabel, kLabel + 240, kLabel + 380};
    return s ? wxPoint(columns[s->column], 8 + s->row * kRow) : wxPoint(0, 0);
}

void CTransactionFrame::MakeEdit(int id) {
    const Spot* s = SpotOf(id);
    long style = wxTE_PROCESS_TAB | wxTE_PROCESS_ENTER;
    if (id >= kAmount1 && id <= kTip) style |= wxTE_RIGHT;
    if (id == kSubtotal || id == kTotal) style |= wxTE_RIGHT;
    auto* edit = new wxTextCtrl(panel_, id, "", Place(id), wxSize(s ? s->width : 80, kRow - 2), style);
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
    for (const Spot& s : kSpots) {
        if (s.label[0] && s.column == 0)
            new wxStaticText(panel_, wxID_ANY, s.label, wxPoint(8, 10 + s.row * kRow));
        if (view_.HasField(s.id)) MakeEdit(s.id);
    }
    for (const auto& [row, text] : {std::pair{7, "Subtotal"}, {8, "Tax"}, {9, "Tip/Misc"}, {10, "Total"}})
        new wxStaticText(panel_, wxID_ANY, text, wxPoint(kLabel + 300, 10 + row * kRow));
    title_ = new wxStaticText(panel_, wxID_ANY, "", wxPoint(8, 8 + 12 * kRow), wxSize(220, kRow));
    agency_ = new wxStaticText(panel_, kAgencyText, "Agency", wxPoint(8, 8 + 13 * kRow), wxSize(220, kRow));
    merchant_ = new wxStaticText(panel_, kMerchantText, "", wxPoint(kLabel + 240, 8 + 11 * kRow), wxSize(150, 2 * kRow));
    status_ = new wxStaticText(panel_, kStatusText, "", wxPoint(8, 8 + 14 * kRow), wxSize(330, 2 * kRow));
    categories_ = new wxChoice(panel_, kCategoryList, wxPoint(kLabel, 8 + 8 * kRow), wxSize(150, kRow));
    types_ = new wxChoice(panel_, kTypeList, wxPoint(kLabel, 8 + 9 * kRow + 6), wxSize(190, kRow));
    for (wxChoice* list : {categories_, types_}) {
        const int id = list->GetId();
        list->Bind(wxEVT_CHOICE, [this, id](wxCommandEvent& e) {
            view_.OnListChanged(id, e.GetSelection());
            Sync();
        });
    }
    auto* take = new wxRadioButton(panel_, 1013, "Take", wxPoint(kLabel, 8 + 7 * kRow), wxDefaultSize, wxRB_GROUP);
    auto* send = new wxRadioButton(panel_, 1012, "Send", wxPoint(kLabel + 70, 8 + 7 * kRow));
    auto* entryMode = new wxStaticText(panel_, 1014, "Entry Mode", wxPoint(kLabel + 140, 8 + 7 * kRow));
    auto* duplicate = new wxCheckBox(panel_, 1015, "Force Duplicate", wxPoint(kLabel + 240, 8 + 12 * kRow));
    auto* voidButton = new wxButton(panel_, 1081, "Void", wxPoint(kLabel + 240, 8 + 13 * kRow));
    auto* authorize = new wxButton(panel_, 1017, "Authorize", wxPoint(kLabel + 380, 8 + 13 * kRow));
    auto* tax = new wxCheckBox(panel_, 1019, "Tax", wxPoint(kLabel + 240, 8 + 8 * kRow));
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
