#include "ui/sheet_window.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/simplebook.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "ui/dialog_window.h"

namespace ui {

namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }

using Kind = ControlKind;

class ModelPage : public wxPanel {
  public:
    ModelPage(wxWindow* parent, SheetWindowPage& page)
        : wxPanel(parent), model_(*page.model), handler_(page.handler), runtime_(page.runtime) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        wxSizer* group = sizer;
        int radioFirst = 0;
        for (const PageControl& c : page.layout) {
            wxWindow* w = nullptr;
            switch (c.kind) {
                case Kind::kGroup: {
                    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, W(c.text));
                    sizer->Add(box, 0, wxALL | wxEXPAND, 4);
                    group = box;
                    if (c.id != 0) groups_[c.id] = box;
                    continue;
                }
                case Kind::kLabel:
                    w = new wxStaticText(this, c.id != 0 ? c.id : wxID_ANY, W(c.text));
                    break;
                case Kind::kEdit:
                case Kind::kPassword:
                case Kind::kMultiline: {
                    const long style = c.kind == Kind::kMultiline  ? wxTE_MULTILINE
                                       : c.kind == Kind::kPassword ? wxTE_PASSWORD
                                                                   : 0;
                    w = new wxTextCtrl(this, c.id, "", wxDefaultPosition, wxDefaultSize, style);
                    const int id = c.id;
                    w->Bind(wxEVT_TEXT, [this, id](wxCommandEvent&) { Event(id, PageEvent::kChanged); });
                    w->Bind(wxEVT_SET_FOCUS, [this, id](wxFocusEvent& e) {
                        e.Skip();
                        Event(id, PageEvent::kFocus);
                    });
                    w->Bind(wxEVT_KILL_FOCUS, [this, id](wxFocusEvent& e) {
                        e.Skip();
                        CallAfter([this, id] { Event(id, PageEvent::kLeave); });
                    });
                    break;
                }
                case Kind::kCheck:
                    w = new wxCheckBox(this, c.id, W(c.text));
                    Bind(
                        wxEVT_CHECKBOX,
                        [this, id = c.id](wxCommandEvent&) { Event(id, PageEvent::kClicked); },
                        c.id);
                    break;
                case Kind::kRadioFirst:
                case Kind::kRadio:
                    if (c.kind == Kind::kRadioFirst) radioFirst = c.id;
                    w = new wxRadioButton(this, c.id, W(c.text), wxDefaultPosition, wxDefaultSize,
                                          c.kind == Kind::kRadioFirst ? wxRB_GROUP : 0);
                    radios_[radioFirst].push_back(c.id);
                    Bind(
                        wxEVT_RADIOBUTTON,
                        [this, id = c.id](wxCommandEvent&) { Event(id, PageEvent::kClicked); },
                        c.id);
                    break;
                case Kind::kList:
                    w = new wxChoice(this, c.id);
                    Bind(
                        wxEVT_CHOICE,
                        [this, id = c.id](wxCommandEvent&) { Event(id, PageEvent::kSelected); },
                        c.id);
                    break;
                case Kind::kListBox:
                    w = new wxListBox(this, c.id, wxDefaultPosition, wxSize(-1, 90));
                    Bind(
                        wxEVT_LISTBOX_DCLICK,
                        [this, id = c.id](wxCommandEvent&) { Event(id, PageEvent::kActivated); },
                        c.id);
                    break;
                case Kind::kButton:
                    w = new wxButton(this, c.id, W(c.text));
                    Bind(
                        wxEVT_BUTTON,
                        [this, id = c.id](wxCommandEvent&) { Event(id, PageEvent::kClicked); },
                        c.id);
                    break;
                case Kind::kSpin: {
                    auto* spin = new wxSpinButton(this, c.id, wxDefaultPosition, wxDefaultSize,
                                                  wxSP_VERTICAL | wxSP_WRAP);
                    // The model steps its buddy itself; the toolkit's own position plays no part.
                    spin->SetRange(-1000, 1000);
                    spin->Bind(wxEVT_SPIN_UP, [this, id = c.id](wxSpinEvent&) {
                        Event(id, PageEvent::kSpinUp);
                    });
                    spin->Bind(wxEVT_SPIN_DOWN, [this, id = c.id](wxSpinEvent&) {
                        Event(id, PageEvent::kSpinDown);
                    });
                    w = spin;
                    break;
                }
                case Kind::kOwn: {
                    OwnControl own = page.own(this, c.id, [this](int id, PageEvent event) { Event(id, event); });
                    w = own.window;
                    own_[c.id] = std::move(own);
                    break;
                }
            }
            if (c.id != 0) widgets_[c.id] = {c.kind, w};
            group->Add(w, 0, wxALL | wxEXPAND, 3);
        }
        SetSizerAndFit(sizer);
        if (page.made) page.made(this);
    }

    void ToModel() {
        if (runtime_) {
            const RuntimeControls rc = runtime_();
            if (rc.version == runtimeVersion_)
                for (std::size_t i = 0; i < rc.edits.size() && i < runtimeEdits_.size(); ++i)
                    rc.edits[i]->SetWindowText(U(runtimeEdits_[i]->GetValue()));
        }
        PageControls& m = model_.Controls();
        for (auto& [id, entry] : widgets_) {
            switch (entry.kind) {
                case Kind::kEdit:
                case Kind::kPassword:
                case Kind::kMultiline:
                    m[id].text = U(static_cast<wxTextCtrl*>(entry.window)->GetValue());
                    break;
                case Kind::kCheck:
                    m[id].value = static_cast<wxCheckBox*>(entry.window)->GetValue() ? 1 : 0;
                    break;
                case Kind::kList:
                    m[id].value = static_cast<wxChoice*>(entry.window)->GetSelection();
                    break;
                case Kind::kListBox:
                    m[id].value = static_cast<wxListBox*>(entry.window)->GetSelection();
                    break;
                case Kind::kOwn:
                    if (own_[id].toModel) own_[id].toModel(m[id]);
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

    void FromModel() {
        PageControls& m = model_.Controls();
        // A group shown or hidden takes its texts with it; its controls then follow their own.
        for (auto& [id, box] : groups_) {
            if (m.Has(id)) box->ShowItems(m[id].visible);
        }
        for (auto& [id, entry] : widgets_) {
            if (!m.Has(id)) continue;
            auto& c = m[id];
            entry.window->Enable(c.enabled);
            entry.window->Show(c.visible);
            switch (entry.kind) {
                case Kind::kEdit:
                case Kind::kPassword:
                case Kind::kMultiline: {
                    auto* edit = static_cast<wxTextCtrl*>(entry.window);
                    if (U(edit->GetValue()) != c.text) edit->ChangeValue(W(c.text));
                    if (c.selectPending) {
                        c.selectPending = false;
                        edit->SetSelection(c.selectFrom, c.selectTo < 0 ? edit->GetLastPosition() : c.selectTo);
                    }
                    // The toolkit limits typing in single-line edits only; the page's own check
                    // refuses a longer text in the others.
                    if (entry.kind != Kind::kMultiline)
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
                case Kind::kList:
                case Kind::kListBox: {
                    auto* list = static_cast<wxItemContainer*>(
                        entry.kind == Kind::kList
                            ? static_cast<wxItemContainer*>(static_cast<wxChoice*>(entry.window))
                            : static_cast<wxItemContainer*>(static_cast<wxListBox*>(entry.window)));
                    bool same = int(list->GetCount()) == int(c.items.size());
                    for (std::size_t i = 0; same && i < c.items.size(); ++i)
                        same = U(list->GetString(unsigned(i))) == c.items[i];
                    if (!same) {
                        list->Clear();
                        for (const auto& item : c.items) list->Append(W(item));
                    }
                    list->SetSelection(c.value >= 0 && c.value < int(list->GetCount())
                                           ? c.value
                                           : wxNOT_FOUND);
                    break;
                }
                case Kind::kOwn:
                    if (own_[id].fromModel) own_[id].fromModel(c);
                    break;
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
        if (runtime_) FromRuntime(runtime_());
        Layout();
    }

  private:
    // Made anew when the model made them anew; the edits show the model's texts.
    void FromRuntime(const RuntimeControls& rc) {
        if (rc.version != runtimeVersion_) {
            runtimeVersion_ = rc.version;
            runtimeEdits_.clear();
            if (runtimeWindow_ != nullptr) {
                GetSizer()->Detach(runtimeWindow_);
                runtimeWindow_->Destroy();
                runtimeWindow_ = nullptr;
            }
            if (rc.description != nullptr && !rc.description->items.empty()) {
                runtimeWindow_ = CreateDialogWindow(this, *rc.description);
                GetSizer()->Add(runtimeWindow_, 0, wxALL | wxEXPAND, 4);
                for (wxWindow* child : runtimeWindow_->GetChildren())
                    if (auto* edit = dynamic_cast<wxTextCtrl*>(child)) runtimeEdits_.push_back(edit);
                GetSizer()->Fit(this);
            }
        }
        for (std::size_t i = 0; i < rc.edits.size() && i < runtimeEdits_.size(); ++i) {
            const wxString text = W(rc.edits[i]->GetWindowText());
            if (runtimeEdits_[i]->GetValue() != text) runtimeEdits_[i]->ChangeValue(text);
        }
    }

    void Event(int id, PageEvent event) {
        if (busy_) return;
        busy_ = true;
        ToModel();
        if (handler_ && handler_(id, event)) FromModel();
        busy_ = false;
    }

    struct Entry {
        Kind kind;
        wxWindow* window;
    };
    CPropertyPage& model_;
    std::function<bool(int, PageEvent)> handler_;
    std::map<int, Entry> widgets_;
    std::map<int, OwnControl> own_;
    std::map<int, std::vector<int>> radios_;
    std::map<int, wxStaticBoxSizer*> groups_;
    bool busy_ = false;
    std::function<RuntimeControls()> runtime_;
    wxWindow* runtimeWindow_ = nullptr;
    int runtimeVersion_ = -1;
    std::vector<wxTextCtrl*> runtimeEdits_;
};

}  // namespace

bool RunSheetWindow(wxWindow* parent, CPropertySheet& sheet, std::vector<SheetWindowPage>& models,
                    const std::function<std::string()>& endButtonText, wxDialog*& shown,
                    const std::function<bool()>& ended) {
    wxDialog dialog(parent, wxID_ANY, W(sheet.Caption()));
    shown = &dialog;
    auto endIfEnded = [&] {
        if (ended && ended())
            dialog.CallAfter([&dialog] {
                if (dialog.IsModal()) dialog.EndModal(wxID_CANCEL);
            });
    };
    if (ended)
        for (SheetWindowPage& page : models) {
            page.handler = [handler = page.handler, endIfEnded](int id, PageEvent event) {
                const bool changed = handler && handler(id, event);
                endIfEnded();
                return changed;
            };
        }
    const bool trace = std::getenv("ZOV_SHEET_TRACE") != nullptr;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* title = new wxStaticText(&dialog, wxID_ANY, "");
    sizer->Add(title, 0, wxALL, 8);
    const bool wizard = sheet.IsWizardMode();
    // A wizard steps with its buttons; otherwise the pages are tabs.
    wxBookCtrlBase* book = wizard
                               ? static_cast<wxBookCtrlBase*>(new wxSimplebook(&dialog, wxID_ANY))
                               : new wxNotebook(&dialog, wxID_ANY);
    std::vector<ModelPage*> pages;
    for (SheetWindowPage& page : models) {
        pages.push_back(new ModelPage(book, page));
        book->AddPage(pages.back(), W(page.caption));
    }
    sizer->Add(book, 1, wxALL | wxEXPAND, 8);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    wxButton* back = nullptr;
    if (wizard) {
        back = new wxButton(&dialog, wxID_BACKWARD, "< Back");
        buttons->Add(back, 0, wxALL, 4);
    }
    auto* end = new wxButton(&dialog, wxID_OK, wizard ? "Next >" : "OK");
    end->SetDefault();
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
        endIfEnded();
        pages[std::size_t(index)]->FromModel();
        if (moveBook) book->ChangeSelection(std::size_t(index));
        pages[std::size_t(index)]->SetFocus();
        const std::string& caption = models[std::size_t(index)].caption;
        title->SetLabel(W(caption));
        end->SetLabel(W(endButtonText()));
        if (back) back->Enable(index > 0);
        if (trace)
            std::fprintf(stderr, "setup page %d: %s [%s]\n", index + 1, caption.c_str(),
                         endButtonText().c_str());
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
            if (wizard && sheet.FinishText().empty() && at + 1 < sheet.GetPageCount()) {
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
    // Return presses the default button wherever the focus is on a page (a list or a check box
    // would otherwise keep it); a multi-line edit and a focused button keep their own Return.
    dialog.Bind(wxEVT_CHAR_HOOK, [&](wxKeyEvent& e) {
        const int key = e.GetKeyCode();
        if ((key != WXK_RETURN && key != WXK_NUMPAD_ENTER) || e.HasAnyModifiers()) {
            e.Skip();
            return;
        }
        wxWindow* focus = wxWindow::FindFocus();
        auto* edit = dynamic_cast<wxTextCtrl*>(focus);
        if ((edit != nullptr && edit->IsMultiLine()) || dynamic_cast<wxButton*>(focus) != nullptr) {
            e.Skip();
            return;
        }
        wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
        press.SetEventObject(end);
        end->GetEventHandler()->ProcessEvent(press);
    });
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

}  // namespace ui
