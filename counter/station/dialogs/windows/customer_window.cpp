#include "dialogs/windows/customer_window.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "dialogs/customers.h"
#include "shell/station_strings.h"
#include "shell/station_view.h"

namespace station {
namespace {

wxString W(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

constexpr int kFieldIds[kCustomerFields] = {1481, 1485, 1484, 1492, 1489, 1496, 1491,
                                            1493, 1488, 1494, 1490, 1497, 1486, 1487};
constexpr int kFieldLimits[kCustomerFields] = {30, 0, 0, 19, 5, 0, 0, 0, 0, 0, 10, 0, 0, 0};

}  // namespace

void RunCustomerDlg(wxWindow* parent, CZOVgui32View& view) {
    const std::string path = view.CustomerFilePath();
    if (path.empty()) {
        ShowMessage(11941);
        return;
    }
    CustomerList model;
    model.Load(path);

    wxDialog dialog(parent, 371, "Customers", wxDefaultPosition, wxDefaultSize,
                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* list = new wxListCtrl(&dialog, 1482, wxDefaultPosition, wxSize(700, 200),
                                wxLC_REPORT | wxLC_SINGLE_SEL);
    for (int i = 0; i < kCustomerFields; ++i)
        list->InsertColumn(i, CustomerHeaders()[static_cast<std::size_t>(i)], wxLIST_FORMAT_LEFT,
                           700 / 7);
    sizer->Add(list, 1, wxEXPAND | wxALL, 4);
    auto* grid = new wxFlexGridSizer(4, 4, 8);
    wxTextCtrl* fields[kCustomerFields];
    for (int i = 0; i < kCustomerFields; ++i) {
        grid->Add(new wxStaticText(&dialog, wxID_ANY, CustomerHeaders()[static_cast<std::size_t>(i)]),
                  0, wxALIGN_CENTER_VERTICAL);
        fields[i] = new wxTextCtrl(&dialog, kFieldIds[i], wxEmptyString, wxDefaultPosition,
                                   wxSize(150, -1));
        if (kFieldLimits[i]) fields[i]->SetMaxLength(static_cast<unsigned long>(kFieldLimits[i]));
        grid->Add(fields[i], 1, wxEXPAND);
    }
    sizer->Add(grid, 0, wxEXPAND | wxALL, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    const std::pair<int, const char*> labels[] = {{1499, "Add"},    {1500, "Copy"},
                                                  {1483, "Delete"}, {1498, "Clear"},
                                                  {372, "Delete all"}, {1495, "Save"},
                                                  {1515, "Close"}};
    for (const auto& [id, label] : labels) buttons->Add(new wxButton(&dialog, id, label), 0, wxALL, 4);
    sizer->Add(buttons);
    dialog.SetSizerAndFit(sizer);

    auto showRows = [&] {
        list->DeleteAllItems();
        for (std::size_t r = 0; r < model.rows.size(); ++r) {
            const long item = list->InsertItem(static_cast<long>(r), W(model.rows[r][0]));
            for (int c = 1; c < kCustomerFields; ++c)
                list->SetItem(item, c, W(model.rows[r][static_cast<std::size_t>(c)]));
        }
    };
    auto current = [&] {
        return static_cast<int>(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED));
    };
    auto clear = [&] {
        for (auto* f : fields) f->ChangeValue(wxEmptyString);
    };
    auto copy = [&] {
        CustomerRow entry;
        if (!model.Copy(current(), entry)) return;
        for (int i = 0; i < kCustomerFields; ++i) fields[i]->ChangeValue(W(entry[static_cast<std::size_t>(i)]));
    };
    showRows();
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        CustomerRow entry;
        for (int i = 0; i < kCustomerFields; ++i)
            entry[static_cast<std::size_t>(i)] = std::string(fields[i]->GetValue().utf8_str());
        if (!model.Add(entry)) return;
        showRows();
        clear();
    }, 1499);
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { copy(); }, 1500);
    list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [&](wxListEvent&) { copy(); });
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        model.Delete(current());
        showRows();
    }, 1483);
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { clear(); }, 1498);
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        if (model.DeleteAll()) showRows();
    }, 372);
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        if (model.Save(path)) view.RefreshCustomerCombos();
    }, 1495);
    auto close = [&] {
        if (model.Close(path)) {
            view.RefreshCustomerCombos();
            dialog.EndModal(wxID_CANCEL);
        }
    };
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { close(); }, 1515);
    dialog.Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent&) { close(); });
    dialog.CentreOnParent();
    dialog.ShowModal();
}

}  // namespace station
