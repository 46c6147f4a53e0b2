#include "windows/setup_sheet_window.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "setup_pages.h"

namespace orlen {

namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }

enum class Kind { kGroup, kLabel, kEdit, kMultiline, kCheck, kRadioFirst, kRadio, kList, kButton };
struct Control {
    Kind kind;
    int id;  // 0: a text of the template
    const char* text;
};

using PageLayout = std::vector<Control>;

const PageLayout kLocator = {{Kind::kLabel, 0, "IP address or Host name:"},
                             {Kind::kEdit, CHubLocator::kIdHostText, ""},
                             {Kind::kLabel, 0, "Well known socket address:"},
                             {Kind::kEdit, CHubLocator::kIdPort, ""},
                             {Kind::kLabel, CHubLocator::kIdStatus, ""}};

PageLayout ReceiptsLayout() {
    return {{Kind::kGroup, 0, "Printer"},
            {Kind::kRadioFirst, CReceiptsPage::kIdStandard, "Standard &Printer"},
            {Kind::kRadio, CReceiptsPage::kIdSpecial, "&Special Receipt Printer"},
            {Kind::kCheck, CReceiptsPage::kIdDialog, "Use Print &Dialog"},
            {Kind::kLabel, CReceiptsPage::kIdPortLabel, "P&ort:"},
            {Kind::kList, CReceiptsPage::kIdPort, ""},
            {Kind::kLabel, CReceiptsPage::kIdModelLabel, "T&ype:"},
            {Kind::kList, CReceiptsPage::kIdModel, ""},
            {Kind::kGroup, 0, "Options"},
            {Kind::kCheck, CReceiptsPage::kIdAutomatic, "&Automatically print receipt"},
            {Kind::kLabel, 0, "&copies:"},
            {Kind::kEdit, CReceiptsPage::kIdCopies, ""},
            {Kind::kLabel, 0, "Tax &Rate:"},
            {Kind::kEdit, CReceiptsPage::kIdTax, ""},
            {Kind::kGroup, 0, "Message"},
            {Kind::kLabel, 0, "&Title:"},
            {Kind::kEdit, CReceiptsPage::kIdTitle, ""},
            {Kind::kLabel, 0, "&Header:"},
            {Kind::kMultiline, CReceiptsPage::kIdHeader, ""},
            {Kind::kLabel, 0, "Description &1:"},
            {Kind::kEdit, CReceiptsPage::kIdDescriptions[0], ""},
            {Kind::kLabel, 0, "Description &2:"},
            {Kind::kEdit, CReceiptsPage::kIdDescriptions[1], ""},
            {Kind::kLabel, 0, "Description &3:"},
            {Kind::kEdit, CReceiptsPage::kIdDescriptions[2], ""},
            {Kind::kLabel, 0, "Description &4:"},
            {Kind::kEdit, CReceiptsPage::kIdDescriptions[3], ""},
            {Kind::kLabel, 0, "&Footer:"},
            {Kind::kMultiline, CReceiptsPage::kIdFooter, ""}};
}

PageLayout ServicesLayout() {
    PageLayout l = {{Kind::kGroup, 0, "Allowable Transactions"}};
    for (int i = 0; i < 7; ++i) {
        if (i == 5) l.push_back({Kind::kGroup, 0, "Check Guarantee"});
        l.push_back({Kind::kCheck, CServicesPage::kBoxIds[i], CServicesPage::kBoxTexts[i]});
    }
    l.push_back({Kind::kGroup, 0, "Sales Type Default"});
    l.push_back({Kind::kRadioFirst, CServicesPage::kIdTake, "&Take (Customer is present)"});
    l.push_back({Kind::kRadio, CServicesPage::kIdSend, "S&end (Mail or Phone Order)"});
    return l;
}

const PageLayout kAddenda = {
    {Kind::kGroup, 0, "Options"},
    {Kind::kCheck, CAddendumsPage::kIdFlag, "&Address Verification/Direct Marketing"},
    {Kind::kLabel, 0,
     "To qualify for the best discount rate, check this box if you take mail or phone orders.  "
     "When you enter a transaction, be sure to complete the address, zip and invoice number."}};

const PageLayout kPinPad = {
    {Kind::kGroup, 0, "Setup"},
    {Kind::kLabel, 0, "Type:"},
    {Kind::kList, CPINPadPage::kIdModel, ""},
    {Kind::kLabel, 0, "Port:"},
    {Kind::kList, CPINPadPage::kIdPort, ""},
    {Kind::kLabel, 0, "Use Test/Reset to insure the PIN Pad is operational."},
    {Kind::kButton, CPINPadPage::kIdTest, "Test/Reset"},
    {Kind::kLabel, 0,
     "Use Initialize only if instructed by your merchant service provider (bank)."},
    {Kind::kButton, CPINPadPage::kIdInitialize, "Initialize"}};

const PageLayout kPersonal = {
    {Kind::kGroup, 0, "Identification"},
    {Kind::kLabel, 0, "&Operator ID:"},
    {Kind::kEdit, CPersonalPage::kIdOperator, ""},
    {Kind::kLabel, 0, "&Initials:"},
    {Kind::kEdit, CPersonalPage::kIdInitials, ""},
    {Kind::kLabel, 0, "&Department:"},
    {Kind::kEdit, CPersonalPage::kIdDepartment, ""},
    {Kind::kLabel, 0, "&Name:"},
    {Kind::kEdit, CPersonalPage::kIdName, ""},
    {Kind::kGroup, 0, "New Transaction Defaults"},
    {Kind::kLabel, 0, "&Card Type:"},
    {Kind::kList, CPersonalPage::kIdCategory, ""},
    {Kind::kLabel, 0, "&Type:"},
    {Kind::kList, CPersonalPage::kIdType, ""},
    {Kind::kGroup, 0, "Preferences"},
    {Kind::kCheck, CPersonalPage::kIdConfirmBatch, "Confirm Delete &Batch"},
    {Kind::kCheck, CPersonalPage::kIdConfirmTransaction, "Confirm Delete or &Void Transaction"}};

// One page: widgets by the model's control ids, copied to and from the model around every
// exchange and click.
class ModelPage : public wxPanel {
  public:
    ModelPage(wxWindow* parent, ui::CPropertyPage& model, const PageLayout& layout,
              std::function<bool(int)> clicked)
        : wxPanel(parent), model_(model), clicked_(std::move(clicked)) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        wxSizer* group = sizer;
        int radioFirst = 0;
        for (const Control& c : layout) {
            wxWindow* w = nullptr;
            switch (c.kind) {
                case Kind::kGroup: {
                    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, W(c.text));
                    sizer->Add(box, 0, wxALL | wxEXPAND, 4);
                    group = box;
                    continue;
                }
                case Kind::kLabel:
                    w = new wxStaticText(this, c.id != 0 ? c.id : wxID_ANY, W(c.text));
                    break;
                case Kind::kEdit:
                case Kind::kMultiline:
                    w = new wxTextCtrl(this, c.id, "", wxDefaultPosition, wxDefaultSize,
                                       c.kind == Kind::kMultiline ? wxTE_MULTILINE : 0);
                    break;
                case Kind::kCheck:
                    w = new wxCheckBox(this, c.id, W(c.text));
                    Bind(
                        wxEVT_CHECKBOX, [this, id = c.id](wxCommandEvent&) { Clicked(id); }, c.id);
                    break;
                case Kind::kRadioFirst:
                case Kind::kRadio:
                    if (c.kind == Kind::kRadioFirst) radioFirst = c.id;
                    w = new wxRadioButton(this, c.id, W(c.text), wxDefaultPosition, wxDefaultSize,
                                          c.kind == Kind::kRadioFirst ? wxRB_GROUP : 0);
                    radios_[radioFirst].push_back(c.id);
                    Bind(
                        wxEVT_RADIOBUTTON, [this, id = c.id](wxCommandEvent&) { Clicked(id); },
                        c.id);
                    break;
                case Kind::kList:
                    w = new wxChoice(this, c.id);
                    break;
                case Kind::kButton:
                    w = new wxButton(this, c.id, W(c.text));
                    Bind(
                        wxEVT_BUTTON, [this, id = c.id](wxCommandEvent&) { Clicked(id); }, c.id);
                    break;
            }
            if (c.id != 0) widgets_[c.id] = {c.kind, w};
            group->Add(w, 0, wxALL | wxEXPAND, 3);
        }
        SetSizerAndFit(sizer);
    }

    // The widgets' states into the model's controls.
    void ToModel() {
        ui::PageControls& m = model_.Controls();
        for (auto& [id, entry] : widgets_) {
            switch (entry.kind) {
                case Kind::kEdit:
                case Kind::kMultiline:
                    m[id].text = U(static_cast<wxTextCtrl*>(entry.window)->GetValue());
                    break;
                case Kind::kCheck:
                    m[id].value = static_cast<wxCheckBox*>(entry.window)->GetValue() ? 1 : 0;
                    break;
                case Kind::kList:
                    m[id].value = static_cast<wxChoice*>(entry.window)->GetSelection();
                    break;
                default:
                    break;
            }
        }
        for (auto& [first, ids] : radios_) {
            m[first].value = -1;
            for (std::size_t i = 0; i < ids.size(); ++i)
                if (static_cast<wxRadioButton*>(widgets_[ids[i]].window)->GetValue())
                    m[first].value = int(i);
        }
    }

    // The model's controls into the widgets.
    void FromModel() {
        ui::PageControls& m = model_.Controls();
        for (auto& [id, entry] : widgets_) {
            if (!m.Has(id)) continue;
            const auto& c = m[id];
            entry.window->Enable(c.enabled);
            switch (entry.kind) {
                case Kind::kEdit:
                case Kind::kMultiline: {
                    auto* edit = static_cast<wxTextCtrl*>(entry.window);
                    if (U(edit->GetValue()) != c.text) edit->ChangeValue(W(c.text));
                    // The toolkit limits typing in single-line edits only; the page's own check
                    // refuses a longer text in the others.
                    if (entry.kind == Kind::kEdit)
                        edit->SetMaxLength(unsigned(c.limit > 0 ? c.limit : 0));
                    break;
                }
                case Kind::kLabel:
                    if (!c.text.empty())
                        static_cast<wxStaticText*>(entry.window)->SetLabel(W(c.text));
                    break;
                case Kind::kCheck:
                    static_cast<wxCheckBox*>(entry.window)->SetValue(c.value != 0);
                    break;
                case Kind::kList: {
                    auto* list = static_cast<wxChoice*>(entry.window);
                    if (int(list->GetCount()) != int(c.items.size())) {
                        list->Clear();
                        for (const auto& item : c.items) list->Append(W(item));
                    }
                    list->SetSelection(
                        c.value >= 0 && c.value < int(list->GetCount()) ? c.value : wxNOT_FOUND);
                    break;
                }
                default:
                    break;
            }
        }
        for (auto& [first, ids] : radios_) {
            if (!m.Has(first)) continue;
            const int checked = m[first].value;
            for (std::size_t i = 0; i < ids.size(); ++i)
                static_cast<wxRadioButton*>(widgets_[ids[i]].window)->SetValue(int(i) == checked);
        }
        Layout();
    }

    ui::CPropertyPage& Model() { return model_; }

  private:
    void Clicked(int id) {
        ToModel();
        if (clicked_ && clicked_(id)) FromModel();
    }

    struct Entry {
        Kind kind;
        wxWindow* window;
    };
    ui::CPropertyPage& model_;
    std::function<bool(int)> clicked_;
    std::map<int, Entry> widgets_;
    std::map<int, std::vector<int>> radios_;
};

}  // namespace

bool RunSetupSheetWindow(wxWindow* parent, ClientSetupSheet& setup, wxDialog*& shown) {
    ui::CPropertySheet& sheet = setup.Sheet();
    wxDialog dialog(parent, wxID_ANY, W(sheet.Caption()));
    shown = &dialog;
    const bool trace = std::getenv("ZOV_SHEET_TRACE") != nullptr;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* title = new wxStaticText(&dialog, wxID_ANY, "");
    sizer->Add(title, 0, wxALL, 8);
    const bool wizard = setup.IsWizard();
    // A wizard steps with its buttons; otherwise the pages are tabs.
    wxBookCtrlBase* book = wizard
                               ? static_cast<wxBookCtrlBase*>(new wxSimplebook(&dialog, wxID_ANY))
                               : new wxNotebook(&dialog, wxID_ANY);
    std::vector<ModelPage*> pages;
    auto add = [&](ui::CPropertyPage& model, const PageLayout& layout,
                   std::function<bool(int)> click) {
        pages.push_back(new ModelPage(book, model, layout, std::move(click)));
        book->AddPage(pages.back(), W(setup.Caption(int(pages.size()) - 1)));
    };
    add(setup.locatorPage, kLocator, {});
    add(setup.receipts, ReceiptsLayout(), [&](int id) { return setup.receipts.OnClicked(id); });
    add(setup.services, ServicesLayout(), {});
    add(setup.addenda, kAddenda, {});
    if (setup.pinPad) {
        CPINPadPage& pad = *setup.pinPad;
        add(pad, kPinPad, [&pad](int id) { return pad.OnClicked(id); });
    }
    add(setup.personal, kPersonal, {});
    sizer->Add(book, 1, wxALL | wxEXPAND, 8);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    wxButton* back = nullptr;
    if (wizard) {
        back = new wxButton(&dialog, wxID_BACKWARD, "< Back");
        buttons->Add(back, 0, wxALL, 4);
    }
    auto* end = new wxButton(&dialog, wxID_OK, wizard ? "Next >" : "OK");
    buttons->Add(end, 0, wxALL, 4);
    buttons->Add(new wxButton(&dialog, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);

    // Every change of page goes through the model: the page left may refuse. A tab already
    // changing moves the book itself.
    auto show = [&](int index, bool moveBook = true) {
        const int from = sheet.GetActiveIndex();
        if (from >= 0) pages[std::size_t(from)]->ToModel();
        if (!sheet.SetActivePage(index)) {
            pages[std::size_t(from)]->FromModel();
            return false;
        }
        pages[std::size_t(index)]->FromModel();
        if (moveBook) book->ChangeSelection(std::size_t(index));
        pages[std::size_t(index)]->SetFocus();
        title->SetLabel(W(setup.Caption(index)));
        end->SetLabel(W(setup.EndButtonText()));
        if (back) back->Enable(index > 0);
        if (trace)
            std::fprintf(stderr, "setup page %d: %s [%s]\n", index + 1,
                         setup.Caption(index).c_str(), setup.EndButtonText().c_str());
        return true;
    };
    dialog.SetSizerAndFit(sizer);
    show(0);
    dialog.Bind(
        wxEVT_BUTTON, [&](wxCommandEvent&) { show(sheet.GetActiveIndex() - 1); }, wxID_BACKWARD);
    if (!wizard)
        book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, [&](wxBookCtrlEvent& e) {
            if (e.GetSelection() != sheet.GetActiveIndex() && !show(e.GetSelection(), false))
                e.Veto();
        });
    dialog.Bind(
        wxEVT_BUTTON,
        [&](wxCommandEvent&) {
            const int at = sheet.GetActiveIndex();
            if (wizard && sheet.FinishText().empty()) {
                show(at + 1);
                return;
            }
            pages[std::size_t(at)]->ToModel();
            if (sheet.OnOK()) {
                dialog.EndModal(wxID_OK);
                return;
            }
            // A refusing page is shown with its value.
            show(sheet.GetActiveIndex());
        },
        wxID_OK);
    // Alt+N presses Next or Finish, Alt+B Back, as the buttons' own keys.
    wxAcceleratorEntry keys[2];
    keys[0].Set(wxACCEL_ALT, 'N', wxID_OK);
    keys[1].Set(wxACCEL_ALT, 'B', wxID_BACKWARD);
    dialog.SetAcceleratorTable(wxAcceleratorTable(2, keys));
    dialog.CentreOnScreen();
    const bool ok = dialog.ShowModal() == wxID_OK;
    shown = nullptr;
    return ok;
}

}  // namespace orlen
