// "Tessaro Reports Settings" and the entry dialogs it opens, each a wx window over its model.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/windows/date_time_edit_window.h"
#include "common/windows/owner_draw_list_window.h"
#include "windows/report_windows.h"
#include "yvreports/settings_sheet.h"

namespace fwd {
namespace {

wxString Text(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

// "Merchant List" and "Store List": a list box of numbers; OK or a double click takes one.
bool ShowDistinctList(wxWindow* parent, CDistinctListDlg& model, const char* caption, int id) {
    wxDialog window(parent, wxID_ANY, caption);
    model.OnInitDialog();
    auto* list = new wxListBox(&window, id, wxDefaultPosition, wxSize(200, 160));
    for (const std::string& text : model.list) list->Append(Text(text));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(list, 1, wxALL | wxEXPAND, 10);
    top->Add(window.CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 10);
    window.SetSizerAndFit(top);
    auto ok = [&] {
        model.selection = list->GetSelection();
        model.OnOk();
        window.EndModal(wxID_OK);
    };
    window.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ok(); }, wxID_OK);
    list->Bind(wxEVT_LISTBOX_DCLICK, [&](wxCommandEvent&) { ok(); });
    return window.ShowModal() == wxID_OK;
}

// "Merchant Information" and "Store Information": a number with its "..." and a name.
template <typename Model>
bool ShowInfo(wxWindow* parent, Model& model, const char* caption, int number_id, int browse_id, int name_id,
              int merchant_id) {
    wxDialog window(parent, wxID_ANY, caption);
    auto* grid = new wxFlexGridSizer(3, 5, 5);
    if constexpr (std::is_same_v<Model, CStoreInfoDlg>) {
        grid->Add(new wxStaticText(&window, wxID_ANY, "Merchant Name:"), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxStaticText(&window, merchant_id, Text(model.merchant_name)));
        grid->AddSpacer(1);
    }
    auto* number = new NumberEditWindow(&window, number_id);
    number->SetMaxLength(Model::kNumberLimit);
    number->ChangeValue(Text(model.number));
    auto* name = new wxTextCtrl(&window, name_id, Text(model.name));
    name->SetMaxLength(Model::kNameLimit);
    grid->Add(new wxStaticText(&window, wxID_ANY, std::is_same_v<Model, CStoreInfoDlg> ? "Store Number:"
                                                                                       : "Merchant Number:"),
              0, wxALIGN_CENTER_VERTICAL);
    grid->Add(number, 1, wxEXPAND);
    grid->Add(new wxButton(&window, browse_id, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT));
    grid->Add(new wxStaticText(&window, wxID_ANY, std::is_same_v<Model, CStoreInfoDlg> ? "Store Name:"
                                                                                       : "Merchant Name:"),
              0, wxALIGN_CENTER_VERTICAL);
    grid->Add(name, 1, wxEXPAND);
    grid->AddSpacer(1);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxALL | wxEXPAND, 10);
    top->Add(window.CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 10);
    window.SetSizerAndFit(top);
    auto pull = [&] {
        model.number = Utf8(number->GetValue());
        model.name = Utf8(name->GetValue());
    };
    auto focus = [&] {
        if (model.focus == Model::Field::kName) name->SetFocus();
        else number->SetFocus();
    };
    window.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        pull();
        model.OnBrowse();
        number->ChangeValue(Text(model.number));
        focus();
    }, browse_id);
    window.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        pull();
        if (model.OnOk()) window.EndModal(wxID_OK);
        else focus();
    }, wxID_OK);
    number->SetFocus();
    return window.ShowModal() == wxID_OK;
}

// Adds the list's Add, Delete and Modify buttons (1038-1040) under it.
wxSizer* ListWithButtons(wxWindow* page, OwnerDrawListWindow* list) {
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(page, 1038, "Add"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(page, 1039, "Delete"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(page, 1040, "Modify"));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(list, 1, wxALL | wxEXPAND, 5);
    column->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 5);
    return column;
}

class SettingsWindow : public wxDialog {
  public:
    explicit SettingsWindow(CSettingsPropertySheet& sheet)
        : wxDialog(nullptr, wxID_ANY, Text(sheet.caption)), sheet_(sheet) {
        sheet_.windows.merchant_info = [this](CMerchantInfoDlg& d) {
            return ShowInfo(this, d, "Merchant Information", 1052, 1050, 1053, 0);
        };
        sheet_.windows.merchant_list = [this](CMerchantListDlg& d) {
            return ShowDistinctList(this, d, "Merchant List", 1056);
        };
        sheet_.windows.store_info = [this](CStoreInfoDlg& d) {
            return ShowInfo(this, d, "Store Information", 1048, 1054, 1049, 1051);
        };
        sheet_.windows.store_list = [this](CStoreListDlg& d) { return ShowDistinctList(this, d, "Store List", 1055); };
        sheet_.windows.choose_data_source = ShowChooseDataSourceWindow;

        book_ = new wxNotebook(this, wxID_ANY);
        for (int i = 0; i < sheet_.GetPageCount(); ++i) {
            ui::CPropertyPage* page = sheet_.GetPage(i);
            if (page == &sheet_.merchant) AddMerchantPage();
            else if (page == &sheet_.store) AddStorePage();
            else if (page == &sheet_.defaults) AddDefaultsPage();
            else AddDatasourcePage();
        }
        auto* top = new wxBoxSizer(wxVERTICAL);
        top->Add(book_, 1, wxALL | wxEXPAND, 8);
        top->Add(CreateButtonSizer(wxOK | wxCANCEL | wxAPPLY), 0, wxALL | wxEXPAND, 8);
        SetSizerAndFit(top);

        Activate(0);
        if (merchants_) merchants_->SetFocus();
        book_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
            if (e.GetEventObject() == book_) Activate(e.GetSelection());
        });
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            wxBusyCursor wait;
            if (sheet_.OnOK()) EndModal(wxID_OK);
            else Refused();
        }, wxID_OK);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            wxBusyCursor wait;
            if (!sheet_.Apply()) Refused();
            Mirror();
        }, wxID_APPLY);
    }

  private:
    void Activate(int index) {
        sheet_.SetActivePage(index);
        Mirror();
    }
    void Refused() {
        if (book_->GetSelection() != sheet_.GetActiveIndex()) book_->SetSelection(sheet_.GetActiveIndex());
        Mirror();
    }

    // The model's selection onto the list, whose rows may have moved under it.
    static void ShowSelection(OwnerDrawListWindow* window, const COwnerDrawListCtrl& model) {
        window->Refill();
        for (int i = 0; i < model.GetItemCount(); ++i)
            window->SetItemState(i, model.IsItemSelected(i) ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    }
    static void TakeSelection(OwnerDrawListWindow* window, COwnerDrawListCtrl& model) {
        const int selected = window->FirstSelected();
        for (int i = 0; i < model.GetItemCount(); ++i) model.SetItemSelected(i, i == selected);
    }

    void Mirror() {
        if (merchants_) {
            ShowSelection(merchants_, sheet_.merchant.list);
            merchant_page_->FindWindow(1039)->Enable(sheet_.merchant.delete_enabled);
            merchant_page_->FindWindow(1040)->Enable(sheet_.merchant.modify_enabled);
        }
        if (stores_) {
            SettingsPropertyPage2& store = sheet_.store;
            combo_->Clear();
            for (const std::string& name : store.merchants) combo_->Append(Text(name));
            if (store.merchant_selection >= 0) combo_->SetSelection(store.merchant_selection);
            ShowSelection(stores_, store.list);
            store_page_->FindWindow(1038)->Enable(store.add_enabled);
            store_page_->FindWindow(1039)->Enable(store.delete_enabled);
            store_page_->FindWindow(1040)->Enable(store.modify_enabled);
        }
        if (defaults_page_) {
            SettingsPropertyPage3& d = sheet_.defaults;
            bool* flags[] = {&d.show_user1, &d.show_user2, &d.show_sequence, &d.highlight};
            const int flag_ids[] = {1041, 1042, 1043, 1107};
            for (int i = 0; i < 4; ++i)
                static_cast<wxCheckBox*>(defaults_page_->FindWindow(flag_ids[i]))->SetValue(*flags[i]);
            std::string* texts[] = {&d.user1_label, &d.user2_label, &d.sequence_label, &d.company};
            const int text_ids[] = {1044, 1045, 1046, 1108};
            for (int i = 0; i < 4; ++i)
                static_cast<wxTextCtrl*>(defaults_page_->FindWindow(text_ids[i]))->ChangeValue(Text(*texts[i]));
        }
        if (datasource_page_) {
            static_cast<wxTextCtrl*>(datasource_page_->FindWindow(1100))->ChangeValue(Text(sheet_.datasource.user_name));
            static_cast<wxTextCtrl*>(datasource_page_->FindWindow(1061))->ChangeValue(Text(sheet_.datasource.data_source));
        }
        FindWindow(wxID_APPLY)->Enable(sheet_.IsModified());
    }

    template <typename Page>
    void BindList(OwnerDrawListWindow* list, wxWindow* page, Page& model) {
        auto changed = [this, list, &model](wxEvent& e) {
            e.Skip();
            CallAfter([this, list, &model] {
                TakeSelection(list, model.list);
                model.OnListEvent();
                Mirror();
            });
        };
        list->Bind(wxEVT_LIST_ITEM_SELECTED, changed);
        list->Bind(wxEVT_LIST_ITEM_DESELECTED, changed);
        list->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, changed);
        list->Bind(wxEVT_LIST_KEY_DOWN, changed);
        list->Bind(wxEVT_LIST_BEGIN_DRAG, changed);
        list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this, list, &model](wxListEvent&) {
            TakeSelection(list, model.list);
            model.OnModify();
            Mirror();
        });
        auto act = [this, list, &model](void (Page::*action)()) {
            return [this, list, &model, action](wxCommandEvent&) {
                TakeSelection(list, model.list);
                (model.*action)();
                Mirror();
            };
        };
        page->Bind(wxEVT_BUTTON, act(&Page::OnAdd), 1038);
        page->Bind(wxEVT_BUTTON, act(&Page::OnDelete), 1039);
        page->Bind(wxEVT_BUTTON, act(&Page::OnModify), 1040);
    }

    void AddMerchantPage() {
        merchant_page_ = new wxPanel(book_, 132);
        merchants_ = new OwnerDrawListWindow(merchant_page_, SettingsPropertyPage1::kList, sheet_.merchant.list,
                                             wxDefaultPosition, wxSize(360, 200));
        merchant_page_->SetSizerAndFit(ListWithButtons(merchant_page_, merchants_));
        BindList(merchants_, merchant_page_, sheet_.merchant);
        book_->AddPage(merchant_page_, "Merchant");
    }

    void AddStorePage() {
        store_page_ = new wxPanel(book_, 104);
        combo_ = new wxChoice(store_page_, SettingsPropertyPage2::kMerchants);
        stores_ = new OwnerDrawListWindow(store_page_, SettingsPropertyPage2::kList, sheet_.store.list,
                                          wxDefaultPosition, wxSize(360, 170));
        auto* column = new wxBoxSizer(wxVERTICAL);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(store_page_, wxID_ANY, "Merchant:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
        row->Add(combo_, 1);
        column->Add(row, 0, wxALL | wxEXPAND, 5);
        column->Add(ListWithButtons(store_page_, stores_), 1, wxEXPAND);
        store_page_->SetSizerAndFit(column);
        BindList(stores_, store_page_, sheet_.store);
        combo_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
            sheet_.store.OnSelChangeMerchant(combo_->GetSelection());
            Mirror();
        });
        book_->AddPage(store_page_, "Store");
    }

    void AddDefaultsPage() {
        defaults_page_ = new wxPanel(book_, 105);
        SettingsPropertyPage3& d = sheet_.defaults;
        auto* grid = new wxFlexGridSizer(3, 5, 5);
        const char* labels[] = {"User Defined1:", "User Defined2:", "User Sequence Number:"};
        bool* flags[] = {&d.show_user1, &d.show_user2, &d.show_sequence};
        std::string* texts[] = {&d.user1_label, &d.user2_label, &d.sequence_label};
        for (int i = 0; i < 3; ++i) {
            grid->Add(new wxStaticText(defaults_page_, wxID_ANY, labels[i]), 0, wxALIGN_CENTER_VERTICAL);
            grid->Add(Edit(defaults_page_, 1044 + i, SettingsPropertyPage3::kLabelLimit, *texts[i], d), 1, wxEXPAND);
            grid->Add(Check(defaults_page_, 1041 + i, "Show", *flags[i], d), 0, wxALIGN_CENTER_VERTICAL);
        }
        grid->Add(new wxStaticText(defaults_page_, wxID_ANY, "Company Name:"), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(Edit(defaults_page_, 1108, SettingsPropertyPage3::kCompanyLimit, d.company, d), 1, wxEXPAND);
        grid->AddSpacer(1);
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(grid, 0, wxALL | wxEXPAND, 8);
        column->Add(Check(defaults_page_, 1107, "Show Highlight Bars for alternating records", d.highlight, d), 0,
                    wxALL, 8);
        defaults_page_->SetSizerAndFit(column);
        book_->AddPage(defaults_page_, "Defaults");
    }

    void AddDatasourcePage() {
        datasource_page_ = new wxPanel(book_, 106);
        SettingsPropertyPage4& d = sheet_.datasource;
        auto* grid = new wxFlexGridSizer(3, 5, 5);
        grid->Add(new wxStaticText(datasource_page_, wxID_ANY, "User Name:"), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(Edit(datasource_page_, 1100, 0, d.user_name, d), 1, wxEXPAND);
        grid->AddSpacer(1);
        grid->Add(new wxStaticText(datasource_page_, wxID_ANY, "Datasource Name:"), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(Edit(datasource_page_, 1061, 0, d.data_source, d), 1, wxEXPAND);
        grid->Add(new wxButton(datasource_page_, 1063, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT));
        datasource_page_->SetSizerAndFit(grid);
        datasource_page_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            sheet_.datasource.OnBrowse();
            Mirror();
        }, 1063);
        book_->AddPage(datasource_page_, "Datasource");
    }

    // An edit whose every change reaches the field and marks its page modified.
    template <typename Page>
    wxTextCtrl* Edit(wxWindow* page, int id, std::size_t limit, std::string& field, Page& model) {
        auto* edit = new wxTextCtrl(page, id, wxEmptyString, wxDefaultPosition, wxSize(200, -1));
        if (limit) edit->SetMaxLength(limit);
        edit->Bind(wxEVT_TEXT, [this, edit, &field, &model](wxCommandEvent&) {
            field = Utf8(edit->GetValue());
            model.OnChange();
            FindWindow(wxID_APPLY)->Enable(true);
        });
        return edit;
    }
    wxCheckBox* Check(wxWindow* page, int id, const char* caption, bool& field, SettingsPropertyPage3& model) {
        auto* check = new wxCheckBox(page, id, caption);
        check->Bind(wxEVT_CHECKBOX, [this, check, &field, &model](wxCommandEvent&) {
            field = check->GetValue();
            model.OnChange();
            FindWindow(wxID_APPLY)->Enable(true);
        });
        return check;
    }

    CSettingsPropertySheet& sheet_;
    wxNotebook* book_;
    wxPanel *merchant_page_ = nullptr, *store_page_ = nullptr, *defaults_page_ = nullptr,
            *datasource_page_ = nullptr;
    OwnerDrawListWindow *merchants_ = nullptr, *stores_ = nullptr;
    wxChoice* combo_ = nullptr;
};

}  // namespace

void ShowSettingsSheet(CSettingsPropertySheet& sheet) {
    SettingsWindow window(sheet);
    window.ShowModal();
}

}  // namespace fwd
