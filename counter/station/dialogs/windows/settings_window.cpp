#include "dialogs/windows/settings_window.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/propdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <functional>

#include "common/windows/zq_dialog.h"
#include "dialogs/settings_pages.h"
#include "dialogs/windows/merchant_windows.h"
#include "shell/main_frame.h"
#include "shell/station_strings.h"

namespace station {
namespace {

// A tab's room beside its text: the toolkit's padding and border, with some to spare.
constexpr int kTabPadding = 32;

wxString W(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string U(const wxString& text) { return std::string(text.utf8_str()); }

// One page window: it shows its model, and reads its controls back before each check.
struct PageWindow {
    wxPanel* panel = nullptr;
    CPropertyPage* model = nullptr;
    std::function<void()> show, read;
};

bool AskClerkName(wxWindow* parent, std::string& name) {
    ZQDialog dialog(5016, parent, false, "Clerk");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(&dialog, wxID_ANY, "Clerk name:"), 0, wxALL, 4);
    auto* field = new wxTextCtrl(&dialog, 5621);
    field->SetMaxLength(25);
    sizer->Add(field, 0, wxEXPAND | wxALL, 4);
    sizer->Add(dialog.CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    dialog.SetSizerAndFit(sizer);
    dialog.Bind(
        wxEVT_BUTTON,
        [&](wxCommandEvent&) {
            name = U(field->GetValue());
            if (ClerkNameOk(name))
                dialog.EndModal(wxID_OK);
            else
                field->SetFocus();
        },
        wxID_OK);
    return dialog.ShowModal() == wxID_OK;
}

}  // namespace

bool PickDirectory(wxWindow* parent, std::string& directory) {
    wxDirDialog dialog(parent, W(S(15019)), W(directory), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) return false;
    directory = U(dialog.GetPath());
    return true;
}

namespace {

// The modes page.
PageWindow ModesPage(wxBookCtrlBase* book, SettingsSheet& settings, CMainFrame& frame) {
    PageWindow p{new wxPanel(book), &settings.modes, {}, {}};
    auto* s = new wxBoxSizer(wxVERTICAL);
    auto* debug = new wxCheckBox(p.panel, 5203, "Debug mode");
    auto* training = new wxCheckBox(p.panel, 5200, "Training mode");
    auto* merchants = new wxCheckBox(p.panel, 5207, "Multi-merchant mode");
    auto* table = new wxButton(p.panel, 5208, "Merchants...");
    for (wxWindow* w : std::initializer_list<wxWindow*>{debug, training, merchants, table})
        s->Add(w, 0, wxALL, 4);
    p.panel->SetSizer(s);
    CPageModes& m = settings.modes;
    p.show = [=, &m] {
        debug->SetValue(m.debug);
        training->SetValue(m.training);
        merchants->SetValue(m.multiMerchant);
    };
    p.read = [=, &m] {
        m.debug = debug->GetValue();
        m.training = training->GetValue();
        m.multiMerchant = merchants->GetValue();
    };
    p.panel->Bind(wxEVT_CHECKBOX, [&m](wxCommandEvent&) { m.SetModified(); });
    table->Bind(wxEVT_BUTTON,
                [&frame, panel = p.panel](wxCommandEvent&) { RunMerchantSelect(panel, frame, 2); });
    return p;
}

// The clerks page.
PageWindow ClerksPage(wxBookCtrlBase* book, SettingsSheet& settings) {
    PageWindow p{new wxPanel(book), &settings.clerks, {}, {}};
    auto* s = new wxBoxSizer(wxVERTICAL);
    auto* list = new wxListBox(p.panel, 5700, wxDefaultPosition, wxSize(220, 140));
    auto* add = new wxButton(p.panel, 5701, "Add...");
    auto* remove = new wxButton(p.panel, 5702, "Remove");
    s->Add(list, 1, wxEXPAND | wxALL, 4);
    s->Add(add, 0, wxALL, 4);
    s->Add(remove, 0, wxALL, 4);
    p.panel->SetSizer(s);
    CPageClerks& m = settings.clerks;
    p.show = [=, &m] {
        list->Clear();
        for (const auto& c : m.clerks) list->Append(W(c));
        if (m.selected >= 0) list->SetSelection(m.selected);
        remove->Enable(m.RemoveEnabled());
    };
    p.read = [=, &m] { m.selected = list->GetSelection(); };
    list->Bind(wxEVT_LISTBOX, [=, &m](wxCommandEvent&) { m.selected = list->GetSelection(); });
    add->Bind(wxEVT_BUTTON, [=, &m, show = p.show](wxCommandEvent&) {
        std::string name;
        if (AskClerkName(p.panel, name)) m.Add(name);
        show();
    });
    remove->Bind(wxEVT_BUTTON, [=, &m, show = p.show](wxCommandEvent&) {
        m.selected = list->GetSelection();
        m.Remove();
        show();
        if (!m.RemoveEnabled()) add->SetFocus();
    });
    return p;
}

// The substation page.
PageWindow SubstationPage(wxBookCtrlBase* book, SettingsSheet& settings) {
    PageWindow p{new wxPanel(book), &settings.substation, {}, {}};
    auto* s = new wxBoxSizer(wxVERTICAL);
    auto* mode = new wxCheckBox(p.panel, 5728, "Substation mode");
    auto* number = new wxSpinCtrl(p.panel, 5721, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxSP_ARROW_KEYS, 0, 999);
    auto* directory = new wxTextCtrl(p.panel, 5720);
    directory->SetMaxLength(255);
    auto* browse = new wxButton(p.panel, 5723, "Browse...");
    auto* drive = new wxTextCtrl(p.panel, 5724);
    drive->SetMaxLength(1);
    s->Add(mode, 0, wxALL, 4);
    s->Add(new wxStaticText(p.panel, wxID_ANY, "Station number:"), 0, wxLEFT | wxTOP, 4);
    s->Add(number, 0, wxALL, 4);
    s->Add(new wxStaticText(p.panel, wxID_ANY, "Request directory:"), 0, wxLEFT | wxTOP, 4);
    s->Add(directory, 0, wxEXPAND | wxALL, 4);
    s->Add(browse, 0, wxALL, 4);
    s->Add(new wxStaticText(p.panel, wxID_ANY, "Master station's drive:"), 0, wxLEFT | wxTOP, 4);
    s->Add(drive, 0, wxALL, 4);
    p.panel->SetSizer(s);
    CPageSubstation& m = settings.substation;
    auto follow = [=] {
        for (wxWindow* w : std::initializer_list<wxWindow*>{number, directory, browse, drive})
            w->Enable(mode->GetValue());
    };
    p.show = [=, &m] {
        mode->SetValue(m.substation);
        number->SetValue(m.number);
        directory->ChangeValue(W(m.directory));
        drive->ChangeValue(W(m.drive));
        follow();
    };
    p.read = [=, &m] {
        m.substation = mode->GetValue();
        m.number = number->GetValue();
        m.directory = U(directory->GetValue());
        m.drive = U(drive->GetValue());
    };
    mode->Bind(wxEVT_CHECKBOX, [=, &m](wxCommandEvent&) {
        follow();
        m.SetModified();
    });
    p.panel->Bind(wxEVT_TEXT, [&m](wxCommandEvent&) { m.SetModified(); });
    number->Bind(wxEVT_SPINCTRL, [&m](wxSpinEvent&) { m.SetModified(); });
    browse->Bind(wxEVT_BUTTON, [=, &m](wxCommandEvent&) {
        std::string chosen = U(directory->GetValue());
        if (!PickDirectory(p.panel, chosen)) return;
        directory->ChangeValue(W(chosen));
        m.SetModified();
    });
    return p;
}

// The receipt page.
PageWindow ReceiptPage(wxBookCtrlBase* book, SettingsSheet& settings) {
    PageWindow p{new wxPanel(book), &settings.receipt, {}, {}};
    auto* s = new wxBoxSizer(wxVERTICAL);
    auto* message = new wxTextCtrl(p.panel, 5853);
    message->SetMaxLength(30);
    auto* count = new wxSpinCtrl(p.panel, 5850, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxSP_ARROW_KEYS, 0, 10);
    s->Add(new wxStaticText(p.panel, wxID_ANY, "Receipt message:"), 0, wxLEFT | wxTOP, 4);
    s->Add(message, 0, wxEXPAND | wxALL, 4);
    s->Add(new wxStaticText(p.panel, wxID_ANY, "Number of receipts:"), 0, wxLEFT | wxTOP, 4);
    s->Add(count, 0, wxALL, 4);
    p.panel->SetSizer(s);
    CPageReceipt& m = settings.receipt;
    p.show = [=, &m] {
        message->ChangeValue(W(m.message));
        count->SetValue(m.count);
    };
    p.read = [=, &m] {
        m.message = U(message->GetValue());
        m.count = count->GetValue();
    };
    p.panel->Bind(wxEVT_TEXT, [&m](wxCommandEvent&) { m.SetModified(); });
    count->Bind(wxEVT_SPINCTRL, [&m](wxSpinEvent&) { m.SetModified(); });
    return p;
}

// The device page.
PageWindow DevicePage(wxBookCtrlBase* book, SettingsSheet& settings) {
    PageWindow p{new wxPanel(book), &settings.device, {}, {}};
    auto* s = new wxBoxSizer(wxVERTICAL);
    wxRadioButton* radios[4] = {new wxRadioButton(p.panel, 5277, "No card reader",
                                                  wxDefaultPosition, wxDefaultSize, wxRB_GROUP),
                                new wxRadioButton(p.panel, 5273, "PIN pad (first model)"),
                                new wxRadioButton(p.panel, 5274, "PIN pad (second model)"),
                                new wxRadioButton(p.panel, 5275, "Card reader")};
    for (auto* r : radios) s->Add(r, 0, wxALL, 4);
    auto* port = new wxTextCtrl(p.panel, 5272);
    s->Add(new wxStaticText(p.panel, wxID_ANY, "Port:"), 0, wxLEFT | wxTOP, 4);
    s->Add(port, 0, wxEXPAND | wxALL, 4);
    p.panel->SetSizer(s);
    CPageDevice& m = settings.device;
    p.show = [=, &m] {
        radios[m.radio]->SetValue(true);
        port->ChangeValue(W(m.port));
        port->Enable(m.PortEnabled());
    };
    p.read = [=, &m] {
        for (int i = 0; i < 4; ++i)
            if (radios[i]->GetValue()) m.radio = i;
        m.port = U(port->GetValue());
    };
    for (auto* r : radios)
        r->Bind(wxEVT_RADIOBUTTON, [=, &m, read = p.read](wxCommandEvent&) {
            read();
            port->Enable(m.PortEnabled());
            m.SetModified();
        });
    port->Bind(wxEVT_TEXT, [&m](wxCommandEvent&) { m.SetModified(); });
    return p;
}

// The clock page.
PageWindow ClockPage(wxBookCtrlBase* book, SettingsSheet& settings) {
    PageWindow p{new wxPanel(book), &settings.clock, {}, {}};
    auto* s = new wxBoxSizer(wxVERTICAL);
    auto* dates = new wxChoice(p.panel, 5832);
    auto* times = new wxChoice(p.panel, 5833);
    s->Add(new wxStaticText(p.panel, wxID_ANY, "Date:"), 0, wxLEFT | wxTOP, 4);
    s->Add(dates, 0, wxEXPAND | wxALL, 4);
    s->Add(new wxStaticText(p.panel, wxID_ANY, "Time:"), 0, wxLEFT | wxTOP, 4);
    s->Add(times, 0, wxEXPAND | wxALL, 4);
    p.panel->SetSizer(s);
    CPageClock& m = settings.clock;
    p.show = [=, &m] {
        dates->Clear();
        times->Clear();
        for (const auto& d : m.dateSamples) dates->Append(W(d));
        for (const auto& t : m.timeSamples) times->Append(W(t));
        dates->SetSelection(m.dateSelected);
        times->SetSelection(m.timeSelected);
        times->SetFocus();
    };
    p.read = [=, &m] {
        m.dateSelected = dates->GetSelection();
        m.timeSelected = times->GetSelection();
    };
    p.panel->Bind(wxEVT_CHOICE, [&m](wxCommandEvent&) { m.SetModified(); });
    return p;
}

// The line-item total page.
PageWindow LineItemTotalPage(wxBookCtrlBase* book, SettingsSheet& settings) {
    PageWindow p{new wxPanel(book), &settings.lineItemTotal, {}, {}};
    auto* s = new wxBoxSizer(wxVERTICAL);
    auto* on = new wxCheckBox(p.panel, 5860, "Total purchase-card amounts from the line items");
    s->Add(on, 0, wxALL, 4);
    p.panel->SetSizer(s);
    CPageLIDTotal& m = settings.lineItemTotal;
    p.show = [=, &m] { on->SetValue(m.on); };
    p.read = [=, &m] { m.on = on->GetValue(); };
    on->Bind(wxEVT_CHECKBOX, [&m](wxCommandEvent&) { m.SetModified(); });
    return p;
}

}  // namespace

void RunSettingsSheet(wxWindow* parent, CMainFrame& frame) {
    const ModesBefore before = ModesOf(frame);
    SettingsSheet settings(frame);
    wxPropertySheetDialog dialog(parent, wxID_ANY, W(S(15009)));
    dialog.CreateButtons(wxOK | wxCANCEL | wxAPPLY);
    wxBookCtrlBase* book = dialog.GetBookCtrl();
    std::vector<PageWindow> pages;

    auto add = [&](const PageWindow& page, const char* title) {
        pages.push_back(page);
        book->AddPage(page.panel, title);
    };
    add(ModesPage(book, settings, frame), "Modes");
    add(ClerksPage(book, settings), "Clerks");
    add(SubstationPage(book, settings), "Substation");
    add(ReceiptPage(book, settings), "Receipt");
    add(DevicePage(book, settings), "Device");
    add(ClockPage(book, settings), "Clock");
    add(LineItemTotalPage(book, settings), "Line Items");

    auto activate = [&](int index) {
        settings.sheet.SetActivePage(index);
        pages[static_cast<std::size_t>(index)].show();
    };
    auto readActive = [&] {
        const int active = settings.sheet.GetActiveIndex();
        if (active >= 0) pages[static_cast<std::size_t>(active)].read();
    };
    auto focusFailed = [&] {
        const int active = settings.sheet.GetActiveIndex();
        if (active < 0) return;
        const int id = pages[static_cast<std::size_t>(active)].model->FocusControl();
        if (wxWindow* w = id ? dialog.FindWindow(id) : nullptr) w->SetFocus();
    };
    activate(0);
    book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGING, [&](wxBookCtrlEvent& event) {
        readActive();
        const int active = settings.sheet.GetActiveIndex();
        if (active >= 0 && !pages[static_cast<std::size_t>(active)].model->OnKillActive()) {
            event.Veto();
            focusFailed();
        }
    });
    book->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, [&](wxBookCtrlEvent& event) {
        const int index = event.GetSelection();
        if (index >= 0 && index != settings.sheet.GetActiveIndex()) {
            // The old page's check already passed on the way out.
            settings.sheet.SetActivePage(index);
        }
        if (index >= 0) pages[static_cast<std::size_t>(index)].show();
    });
    auto apply = [&] {
        readActive();
        if (!settings.sheet.OnOK()) {
            focusFailed();
            return false;
        }
        return true;
    };
    dialog.Bind(
        wxEVT_BUTTON,
        [&](wxCommandEvent&) {
            if (apply()) dialog.EndModal(wxID_OK);
        },
        wxID_OK);
    dialog.Bind(
        wxEVT_BUTTON, [&](wxCommandEvent&) { apply(); }, wxID_APPLY);
    // The toolkit's tabs scroll rather than widen the sheet: it is made as wide as its tabs
    // need, within the screen.
    int tabs = 0;
    for (std::size_t i = 0; i < book->GetPageCount(); ++i)
        tabs += book->GetTextExtent(book->GetPageText(i)).x + kTabPadding;
    const int wanted = std::min(tabs + 2 * kTabPadding, wxGetClientDisplayRect().width - 40);
    if (dialog.GetSizer()) dialog.GetSizer()->SetMinSize(wxSize(wanted, -1));
    dialog.LayoutDialog();
    dialog.ShowModal();
    AfterSettingsSheet(frame, before,
                       [&](bool& result) { return RunMerchantSelect(parent, frame, 1, &result); });
}

}  // namespace station
