#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>
#include <vector>

#include "common/windows/date_time_edit_window.h"
#include "common/windows/owner_draw_list_window.h"
#include "windows/report_windows.h"
#include "yvreports/properties_sheet.h"

namespace fwd {
namespace {

wxString Text(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

void Fill(wxChoice* choice, const std::vector<std::string>& items, const std::string& chosen) {
    choice->Clear();
    for (const auto& item : items) choice->Append(Text(item));
    choice->SetStringSelection(Text(chosen));
}

std::string Chosen(const wxChoice* choice) {
    return choice->GetSelection() == wxNOT_FOUND ? std::string() : Utf8(choice->GetStringSelection());
}

// A page's panel, how it shows its model, and how it hands the controls' state back.
struct PageWindow {
    wxPanel* panel = nullptr;
    YReportPage* model = nullptr;
    std::function<void()> show = [] {};
    std::function<void()> read = [] {};
};

PageWindow DescriptionPage(wxWindow* book, PropertiesDescription& m, const std::function<void()>& changed) {
    PageWindow p{new wxPanel(book, 146), &m};
    auto* name = new wxTextCtrl(p.panel, 1128, "", wxDefaultPosition, wxSize(300, -1));
    auto* description = new wxTextCtrl(p.panel, 1090, "", wxDefaultPosition, wxSize(300, 120), wxTE_MULTILINE);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(p.panel, wxID_ANY, "Report Name:"), 0, wxLEFT | wxTOP, 8);
    top->Add(name, 0, wxALL | wxEXPAND, 8);
    top->Add(new wxStaticText(p.panel, wxID_ANY, "Description:"), 0, wxLEFT, 8);
    top->Add(description, 1, wxALL | wxEXPAND, 8);
    p.panel->SetSizerAndFit(top);
    for (auto* edit : {name, description})
        edit->Bind(wxEVT_TEXT, [&m, changed](wxCommandEvent&) {
            m.OnEditChange();
            changed();
        });
    p.show = [=, &m] {
        name->ChangeValue(Text(m.name));
        description->ChangeValue(Text(m.description));
    };
    p.read = [=, &m] {
        m.name = Utf8(name->GetValue());
        m.description = Utf8(description->GetValue());
    };
    return p;
}

template <typename Window, typename Model>
void Pull(Window* window, Model& model) {
    window->Pull();
    model.SetWindowText(window->model().GetWindowText());
}

template <typename Window, typename Model>
void Push(Window* window, const Model& model) {
    window->model().SetWindowText(model.GetWindowText());
    window->Push();
}

PageWindow OptionsPage(wxWindow* book, YPropReportOptions& m, const std::function<void()>& changed) {
    PageWindow p{new wxPanel(book, 155), &m};
    wxPanel* panel = p.panel;
    auto* range = new wxStaticBoxSizer(wxVERTICAL, panel, "Date Range");
    auto* grid = new wxFlexGridSizer(3, 4, 4);
    grid->Add(new wxStaticText(panel, wxID_ANY, ""));
    grid->Add(new wxStaticText(panel, wxID_ANY, "Date"));
    grid->Add(new wxStaticText(panel, wxID_ANY, "Time"));
    auto edit_row = [&](const char* label, int date_id, int date_spin, int time_id, int time_spin) {
        grid->Add(new wxStaticText(panel, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* date = new DateEditWindow(panel, date_id, wxDefaultPosition, wxSize(110, -1));
        auto* spin = new DateSpinWindow(panel, date_spin);
        spin->SetBuddy(date);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(date);
        row->Add(spin, 0, wxEXPAND);
        grid->Add(row);
        auto* time = new TimeEditWindow(panel, time_id, wxDefaultPosition, wxSize(110, -1));
        auto* time_spin_window = new DateSpinWindow(panel, time_spin);
        time_spin_window->SetBuddy(time);
        auto* time_row = new wxBoxSizer(wxHORIZONTAL);
        time_row->Add(time);
        time_row->Add(time_spin_window, 0, wxEXPAND);
        grid->Add(time_row);
        return std::pair{date, time};
    };
    const auto from = edit_row("From:", YPropReportOptions::kFromDate, 1130, YPropReportOptions::kFromTime, 1131);
    const auto to = edit_row("To:", YPropReportOptions::kToDate, 1132, YPropReportOptions::kToTime, 1133);
    DateEditWindow *from_date = from.first, *to_date = to.first;
    TimeEditWindow *from_time = from.second, *to_time = to.second;
    range->Add(grid, 0, wxALL, 5);

    auto* destination = new wxStaticBoxSizer(wxHORIZONTAL, panel, "Destination");
    auto* screen = new wxRadioButton(panel, 1067, "Screen", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    auto* printer = new wxRadioButton(panel, 1068, "Printer");
    destination->Add(screen, 0, wxALL, 5);
    destination->Add(printer, 0, wxALL, 5);
    screen->Bind(wxEVT_RADIOBUTTON, [&m](wxCommandEvent&) { m.OnScreen(); });
    printer->Bind(wxEVT_RADIOBUTTON, [&m](wxCommandEvent&) { m.OnPrinter(); });

    struct Check {
        wxCheckBox* box;
        bool* flag;
    };
    auto checks = std::make_shared<std::vector<Check>>();
    auto* groups = new wxBoxSizer(wxHORIZONTAL);
    auto group = [&](YPropReportOptions::Group bit, int id, const char* title,
                     std::initializer_list<std::tuple<int, const char*, bool*>> boxes) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, panel, title);
        box->GetStaticBox()->SetId(id);
        for (const auto& [check_id, caption, flag] : boxes) {
            auto* check = new wxCheckBox(panel, check_id, caption);
            check->Bind(wxEVT_CHECKBOX, [&m, changed](wxCommandEvent&) {
                m.OnCheck();
                changed();
            });
            box->Add(check, 0, wxALL, 3);
            checks->push_back({check, flag});
        }
        groups->Add(box, 0, wxALL, 4);
        if (!(m.groups & bit)) groups->Hide(box, true);
    };
    group(YPropReportOptions::kDetail, 1124, "Detail", {{1114, "Detailed", &m.detailed}});
    group(YPropReportOptions::kSummary, 1121, "Summary", {{1115, "Summary", &m.summary}});
    group(YPropReportOptions::kApproval, 1123, "Approval", {{1112, "Approved", &m.approved}, {1113, "Denied", &m.denied}});
    group(YPropReportOptions::kMessages, 1122, "Messages",
          {{1116, "Errors", &m.errors}, {1117, "Warnings", &m.warnings}, {1118, "Traces", &m.traces}});

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(range, 0, wxALL | wxEXPAND, 8);
    top->Add(destination, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);
    top->Add(groups, 0, wxALL, 4);
    panel->SetSizerAndFit(top);

    p.show = [=, &m] {
        Push(from_date, m.from_date_edit);
        Push(to_date, m.to_date_edit);
        Push(from_time, m.from_time_edit);
        Push(to_time, m.to_time_edit);
        screen->SetValue(!m.printer_checked);
        printer->SetValue(m.printer_checked);
        for (const Check& c : *checks) c.box->SetValue(*c.flag);
    };
    p.read = [=, &m] {
        Pull(from_date, m.from_date_edit);
        Pull(to_date, m.to_date_edit);
        Pull(from_time, m.from_time_edit);
        Pull(to_time, m.to_time_edit);
        for (const Check& c : *checks) *c.flag = c.box->GetValue();
    };
    return p;
}

PageWindow StoresPage(wxWindow* book, PropertiesMerchantStore& m, const std::function<void()>& changed) {
    PageWindow p{new wxPanel(book, 147), &m};
    wxPanel* panel = p.panel;
    // The list windows draw these; they are filled from the page's rows.
    auto lists = std::make_shared<std::pair<COwnerDrawListCtrl, COwnerDrawListCtrl>>();
    auto make = [&](COwnerDrawListCtrl& model, int id, const char* title, wxSizer* into) {
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(new wxStaticText(panel, wxID_ANY, title));
        auto* list = new OwnerDrawListWindow(panel, id, model, wxDefaultPosition, wxSize(220, 180));
        model.AddColumn("Merchant", kLvcfmtLeft, -1);
        model.AddColumn("Store", kLvcfmtLeft, -1);
        column->Add(list, 1, wxEXPAND);
        into->Add(column, 1, wxALL | wxEXPAND, 6);
        return list;
    };
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* available = make(lists->first, 1092, "Available", row);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    const std::pair<int, const char*> captions[] = {{1038, ">"}, {1096, ">>"}, {1039, "<"}, {1097, "<<"}};
    for (const auto& [id, caption] : captions)
        buttons->Add(new wxButton(panel, id, caption, wxDefaultPosition, wxSize(40, -1)), 0, wxALL, 3);
    row->Add(buttons, 0, wxALIGN_CENTER_VERTICAL);
    auto* use = make(lists->second, 1093, "Use", row);
    panel->SetSizerAndFit(row);

    auto fill = [](COwnerDrawListCtrl& model, const std::vector<PropertiesMerchantStore::Row>& rows) {
        model.DeleteAllItems();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int item = model.InsertItem(static_cast<int>(i), rows[i].merchant);
            model.SetItemText(item, 1, rows[i].store);
        }
    };
    p.show = [=, &m] {
        fill(lists->first, m.available);
        fill(lists->second, m.use);
        available->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
        use->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
        panel->FindWindow(1038)->Enable(m.add_enabled);
        panel->FindWindow(1096)->Enable(m.add_all_enabled);
        panel->FindWindow(1039)->Enable(m.remove_enabled);
        panel->FindWindow(1097)->Enable(m.remove_all_enabled);
    };
    p.read = [=, &m] {
        for (std::size_t i = 0; i < m.available.size(); ++i)
            m.available[i].selected = lists->first.IsItemSelected(static_cast<int>(i));
        for (std::size_t i = 0; i < m.use.size(); ++i)
            m.use[i].selected = lists->second.IsItemSelected(static_cast<int>(i));
        m.UpdateButtons();
    };
    auto act = [p, changed, &m](void (PropertiesMerchantStore::*action)()) {
        p.read();
        (m.*action)();
        p.show();
        changed();
    };
    panel->Bind(wxEVT_BUTTON, [=](wxCommandEvent&) { act(&PropertiesMerchantStore::OnAdd); }, 1038);
    panel->Bind(wxEVT_BUTTON, [=](wxCommandEvent&) { act(&PropertiesMerchantStore::OnAddAll); }, 1096);
    panel->Bind(wxEVT_BUTTON, [=](wxCommandEvent&) { act(&PropertiesMerchantStore::OnRemove); }, 1039);
    panel->Bind(wxEVT_BUTTON, [=](wxCommandEvent&) { act(&PropertiesMerchantStore::OnRemoveAll); }, 1097);
    available->Bind(wxEVT_LIST_ITEM_ACTIVATED, [=](wxListEvent&) { act(&PropertiesMerchantStore::OnAdd); });
    use->Bind(wxEVT_LIST_ITEM_ACTIVATED, [=](wxListEvent&) { act(&PropertiesMerchantStore::OnRemove); });
    for (auto* list : {available, use})
        list->Bind(wxEVT_LIST_ITEM_SELECTED, [=, &m](wxListEvent& e) {
            e.Skip();
            list->CallAfter([=, &m] {
                p.read();
                panel->FindWindow(1038)->Enable(m.add_enabled);
                panel->FindWindow(1039)->Enable(m.remove_enabled);
            });
        });
    return p;
}

PageWindow SortsPage(wxWindow* book, PropertiesSorts& m, const std::function<void()>& changed) {
    PageWindow p{new wxPanel(book, 163), &m};
    wxPanel* panel = p.panel;
    auto* grid = new wxFlexGridSizer(3, 6, 6);
    const int field_ids[] = {1144, 1143, 1145}, order_ids[] = {1149, 1150, 1151};
    const char* titles[] = {"Primary:", "Secondary:", "Tertiary:"};
    std::vector<wxChoice*> fields, orders;
    for (int n = 0; n < 3; ++n) {
        grid->Add(new wxStaticText(panel, wxID_ANY, titles[n]), 0, wxALIGN_CENTER_VERTICAL);
        fields.push_back(new wxChoice(panel, field_ids[n], wxDefaultPosition, wxSize(200, -1)));
        orders.push_back(new wxChoice(panel, order_ids[n]));
        orders.back()->Append("Ascending");
        orders.back()->Append("Descending");
        grid->Add(fields.back());
        grid->Add(orders.back());
        for (wxChoice* c : {fields.back(), orders.back()})
            c->Bind(wxEVT_CHOICE, [&m, changed](wxCommandEvent&) {
                m.OnChange();
                changed();
            });
    }
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxALL, 10);
    panel->SetSizerAndFit(top);
    p.show = [=, &m] {
        for (int n = 0; n < 3; ++n) {
            Fill(fields[static_cast<std::size_t>(n)], m.labels, m.field[n]);
            orders[static_cast<std::size_t>(n)]->SetStringSelection(Text(m.order[n]));
        }
    };
    p.read = [=, &m] {
        for (int n = 0; n < 3; ++n) {
            m.field[n] = Chosen(fields[static_cast<std::size_t>(n)]);
            if (m.field[n].empty()) m.field[n] = PropertiesSorts::kNone;
            m.order[n] = Chosen(orders[static_cast<std::size_t>(n)]);
        }
    };
    return p;
}

PageWindow ConstraintsPage(wxWindow* book, PropertiesConstraints& m, const std::function<void()>& changed) {
    PageWindow p{new wxPanel(book, 165), &m};
    wxPanel* panel = p.panel;
    auto* list = new wxListBox(panel, PropertiesConstraints::kList, wxDefaultPosition, wxSize(360, 160));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    const std::pair<int, const char*> captions[] = {{1038, "Add"}, {1040, "Modify"}, {1039, "Delete"}};
    for (const auto& [id, caption] : captions) buttons->Add(new wxButton(panel, id, caption), 0, wxRIGHT, 4);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(list, 1, wxALL | wxEXPAND, 8);
    top->Add(buttons, 0, wxALL, 8);
    panel->SetSizerAndFit(top);
    p.show = [=, &m] {
        list->Clear();
        for (const auto& item : m.items) list->Append(Text(item.Text()));
        if (m.selection >= 0) list->SetSelection(m.selection);
    };
    p.read = [=, &m] { m.selection = list->GetSelection(); };
    auto act = [p, changed, &m](void (PropertiesConstraints::*action)()) {
        p.read();
        (m.*action)();
        p.show();
        changed();
    };
    panel->Bind(wxEVT_BUTTON, [=](wxCommandEvent&) { act(&PropertiesConstraints::OnAdd); }, 1038);
    panel->Bind(wxEVT_BUTTON, [=](wxCommandEvent&) { act(&PropertiesConstraints::OnModify); }, 1040);
    panel->Bind(wxEVT_BUTTON, [=](wxCommandEvent&) { act(&PropertiesConstraints::OnDelete); }, 1039);
    list->Bind(wxEVT_LISTBOX_DCLICK, [=](wxCommandEvent&) { act(&PropertiesConstraints::OnModify); });
    return p;
}

}  // namespace

bool ShowConstraintWindow(CConstraintDlg& model, wxWindow* parent) {
    model.OnInitDialog();
    wxDialog dialog(parent, 166, "Constraint");
    auto* field = new wxChoice(&dialog, CConstraintDlg::kField, wxDefaultPosition, wxSize(200, -1));
    auto* is = new wxChoice(&dialog, CConstraintDlg::kIs);
    auto* op = new wxChoice(&dialog, CConstraintDlg::kOperator, wxDefaultPosition, wxSize(160, -1));
    auto* value = new wxTextCtrl(&dialog, CConstraintDlg::kValue, Text(model.value), wxDefaultPosition,
                                 wxSize(200, -1));
    Fill(field, model.field_labels, model.field);
    Fill(is, {"is", "is not"}, model.is);
    Fill(op, model.operator_labels, model.op);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (wxWindow* w : std::initializer_list<wxWindow*>{field, is, op, value}) row->Add(w, 0, wxALL, 4);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, 0, wxALL, 6);
    top->Add(dialog.CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 8);
    dialog.SetSizerAndFit(top);
    field->Bind(wxEVT_CHOICE, [&](wxCommandEvent&) {
        model.op = Chosen(op);
        model.OnFieldChange(Chosen(field));
        Fill(op, model.operator_labels, model.op);
    });
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        model.field = Chosen(field);
        model.is = Chosen(is);
        model.op = Chosen(op);
        model.value = Utf8(value->GetValue());
        if (model.OnOk()) dialog.EndModal(wxID_OK);
        else if (wxWindow* w = dialog.FindWindow(model.focus)) w->SetFocus();
    }, wxID_OK);
    return dialog.ShowModal() == wxID_OK;
}

bool ShowPropertiesSheet(YPropertiesPropertySheet& sheet, wxWindow* parent) {
    wxDialog dialog(parent, wxID_ANY, Text(sheet.caption));
    auto* book = new wxNotebook(&dialog, wxID_ANY);
    std::vector<PageWindow> pages;
    auto changed = [&] {
        if (wxWindow* apply = dialog.FindWindow(wxID_APPLY)) apply->Enable(sheet.SaveAsEnabled());
    };
    auto add = [&](PageWindow page, const char* title) {
        pages.push_back(page);
        book->AddPage(page.panel, title);
    };
    add(DescriptionPage(book, sheet.description, changed), "Description");
    add(OptionsPage(book, sheet.options, changed), "Options");
    if (sheet.stores) add(StoresPage(book, *sheet.stores, changed), "Merchants and Stores");
    add(SortsPage(book, sheet.sorts, changed), "Sort");
    add(ConstraintsPage(book, sheet.constraints, changed), "Constraints");

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* run = new wxButton(&dialog, wxID_OK, YPropertiesPropertySheet::kOkText);
    run->SetDefault();
    buttons->Add(run, 0, wxRIGHT, 4);
    buttons->Add(new wxButton(&dialog, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(&dialog, wxID_APPLY, YPropertiesPropertySheet::kApplyText));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(book, 1, wxALL | wxEXPAND, 8);
    top->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 8);
    dialog.SetSizerAndFit(top);

    auto page = [&](int index) -> PageWindow& { return pages[static_cast<std::size_t>(index)]; };
    auto read_active = [&] {
        if (sheet.GetActiveIndex() >= 0) page(sheet.GetActiveIndex()).read();
    };
    // After a refusal the sheet names the page that refused and its control.
    auto show_refusal = [&] {
        const int index = sheet.GetActiveIndex();
        if (book->GetSelection() != index) book->ChangeSelection(static_cast<std::size_t>(index));
        page(index).show();
        int& focus = page(index).model->focus;
        if (wxWindow* w = focus ? page(index).panel->FindWindow(focus) : nullptr) w->SetFocus();
        focus = 0;
    };
    sheet.OnInitDialog();
    page(0).show();
    changed();
    book->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, [&](wxBookCtrlEvent& e) {
        read_active();
        if (!sheet.ChangePage(e.GetSelection())) {
            e.Veto();
            show_refusal();
            return;
        }
        page(e.GetSelection()).show();
        changed();
    });
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        read_active();
        if (sheet.OnRunReport()) dialog.EndModal(wxID_OK);
        else show_refusal();
    }, wxID_OK);
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        read_active();
        sheet.SaveReportAs();
        dialog.SetTitle(Text(sheet.caption));
        show_refusal();
        changed();
    }, wxID_APPLY);
    return dialog.ShowModal() == wxID_OK;
}

}  // namespace fwd
