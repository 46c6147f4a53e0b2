#include "windows/setup_windows.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "recent_files.h"
#include "setup_editor.h"
#include "setup_strings.h"
#include "setup_wizard.h"
#include "ui/single_instance.h"
#include "win32/message_box.h"

namespace zqsetup {
namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }

wxChoice* MakeChoice(wxWindow* parent, const std::vector<std::string>& items, int selection) {
    auto* c = new wxChoice(parent, wxID_ANY);
    for (const auto& i : items) c->Append(W(i));
    if (selection >= 0 && selection < static_cast<int>(items.size())) c->SetSelection(selection);
    return c;
}

// The wizard: one dialog whose body shows the current page of the model.
class WizardDialog : public wxDialog {
  public:
    WizardDialog(SetupWizard& model)
        : wxDialog(nullptr, wxID_ANY, W(model.Title()), wxDefaultPosition, wxSize(620, 480)),
          model_(model),
          timer_(this) {
        auto* top = new wxBoxSizer(wxVERTICAL);
        body_ = new wxPanel(this);
        top->Add(body_, 1, wxEXPAND | wxALL, 8);
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        back_ = new wxButton(this, wxID_BACKWARD, "< &Back");
        next_ = new wxButton(this, wxID_FORWARD, "&Next >");
        auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
        auto* help = new wxButton(this, wxID_HELP, "Help");
        for (auto* b : {back_, next_, cancel, help}) buttons->Add(b, 0, wxALL, 4);
        top->Add(buttons, 0, wxALIGN_RIGHT);
        SetSizer(top);
        back_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Store(), model_.Back(), Rebuild(); });
        next_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            Store();
            model_.Next();
            Rebuild();
        });
        cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { model_.Cancel(), Rebuild(); });
        help->Bind(wxEVT_BUTTON,
                   [this](wxCommandEvent&) { OpenSetupHelp(model_.Data().dataDirectory); });
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { model_.Cancel(), Rebuild(); });
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (ui::take_stop_request()) model_.Cancel(), Rebuild();
            if (ui::take_raise_request()) Raise();
        });
        timer_.Start(200);
        Rebuild();
    }

  private:
    void Rebuild() {
        if (model_.Page() == WizardPage::kClosed) {
            EndModal(model_.Finished() ? wxID_OK : wxID_CANCEL);
            return;
        }
        SetTitle(W(model_.Title()));
        body_->DestroyChildren();
        slots_.clear();
        choices_.clear();
        checks_.clear();
        texts_.clear();
        auto* s = new wxFlexGridSizer(2, 6, 8);
        s->AddGrowableCol(1);
        auto label = [&](const std::string& t) {
            auto* text = new wxStaticText(body_, wxID_ANY, W(t));
            text->Wrap(t.size() > 60 ? 400 : -1);
            s->Add(text);
        };
        auto text = [&](const std::string& caption, const std::string& value, int limit) {
            label(caption);
            auto* t = new wxTextCtrl(body_, wxID_ANY, W(value));
            t->SetMaxLength(static_cast<unsigned long>(limit));
            s->Add(t, 1, wxEXPAND);
            texts_.push_back(t);
        };
        auto choice = [&](const std::string& caption, const std::vector<std::string>& items,
                          int sel) {
            label(caption);
            auto* c = MakeChoice(body_, items, sel);
            s->Add(c, 1, wxEXPAND);
            choices_.push_back(c);
            return c;
        };
        auto check = [&](const std::string& caption, bool on) {
            s->AddSpacer(1);
            auto* c = new wxCheckBox(body_, wxID_ANY, W(caption));
            c->SetValue(on);
            s->Add(c);
            checks_.push_back(c);
            return c;
        };
        switch (model_.Page()) {
            case WizardPage::kIntro:
                label(
                    "This wizard sets up the processors, the merchant information, the modem "
                    "and the printers.");
                break;
            case WizardPage::kSelection: {
                const auto& sel = model_.GetSelection();
                const Kind kinds[] = {Kind::kCredit, Kind::kDebit, Kind::kCheck};
                const std::vector<std::string>* lists[] = {&sel.credit, &sel.debit, &sel.check};
                const int indexes[] = {sel.creditIndex, sel.debitIndex, sel.checkIndex};
                const char* captions[] = {"Credit cards", "Debit cards", "Check guarantee"};
                for (int k = 0; k < 3; ++k) {
                    wxChoice* c = choice(captions[k], *lists[k], indexes[k]);
                    c->Bind(wxEVT_CHOICE, [this, kind = kinds[k]](wxCommandEvent& e) {
                        model_.ChooseProcessor(kind, e.GetSelection());
                        Rebuild();
                    });
                }
                wxCheckBox* split = check("Split dialing", sel.split);
                split->Enable(sel.splitEnabled);
                split->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
                    model_.ClickSplit(e.IsChecked());
                    Rebuild();
                });
                check("Private label cards", sel.privateLabel)
                    ->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
                        model_.ClickPrivateLabel();
                        Rebuild();
                    });
                break;
            }
            case WizardPage::kSplit:
            case WizardPage::kPrivate: {
                const bool priv = model_.Page() == WizardPage::kPrivate;
                const char* rows[] = {"VISA", "MasterCard", "NOVUS", "American Express",
                                      "DBO Cards"};
                const auto& names = model_.Data().creditNames;
                for (int r = 0; r < kSplitRows; ++r) {
                    const std::string name =
                        priv ? "Other " + std::to_string(r + 1) : std::string(rows[r]);
                    const auto& row = model_.SplitRows()[static_cast<std::size_t>(r)];
                    choice(name + " authorization", names, row.auth)
                        ->Bind(wxEVT_CHOICE, [this, r](wxCommandEvent& e) {
                            model_.ChooseSplit(r, false, e.GetSelection());
                            Rebuild();
                        });
                    choice(name + " settlement", names, row.settle)
                        ->Bind(wxEVT_CHOICE, [this, r](wxCommandEvent& e) {
                            model_.ChooseSplit(r, true, e.GetSelection());
                        });
                }
                break;
            }
            case WizardPage::kProcessor:
                if (model_.ShowsIntroduction()) {
                    label(SetupString(4013));
                    auto* skip = new wxButton(body_, wxID_ANY, "Skip >>");
                    skip->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { model_.Skip(), Rebuild(); });
                    s->Add(skip);
                } else {
                    for (int i = 0; i < kScreenSlots; ++i) {
                        const FieldRow& row = model_.Screen()[static_cast<std::size_t>(i)];
                        if (!row.shown) continue;
                        text(row.label, row.text, row.limit);
                        texts_.back()->Enable(!row.readOnly);
                        slots_.push_back(i);
                    }
                }
                break;
            case WizardPage::kMerchant: {
                auto& m = model_.MerchantPage();
                text("Merchant name", m.name, 40);
                text("Address", m.address, 40);
                text("City, state, ZIP", m.city, 35);
                text("Phone", m.phone, 35);
                choice("Type of business", SetupStringList(117), m.businessType);
                check("Address verification", m.addressVerify);
                text("Business description", m.description, 23);
                break;
            }
            case WizardPage::kModem: {
                auto& m = model_.ModemPage();
                choice("Modem", model_.ModemList(), m.modem)
                    ->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
                        Store();
                        model_.ChooseModem(e.GetSelection());
                        Rebuild();
                    });
                text("Modem port", m.port, 48);
                text("Init string", m.initString, 128);
                text("Wait for connect", std::to_string(m.waitSeconds), 3);
                text("Outside line prefix", m.prefix, 5);
                auto* detect = new wxButton(body_, wxID_ANY, "Auto Detect");
                detect->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
                    Store();
                    model_.AutoDetect();
                    Rebuild();
                });
                s->AddSpacer(1);
                s->Add(detect);
                break;
            }
            case WizardPage::kPrinter: {
                auto& p = model_.PrinterPage();
                text("Report printer port", p.reportPort, 45);
                text("Receipt printer port", p.receiptPort, 45);
                choice("Receipt printer type", SetupStringList(120), p.printerType);
                text("Number of receipts", std::to_string(p.receipts), 3);
                check("Short receipt", p.shortReceipt);
                break;
            }
            case WizardPage::kFinish: {
                label("Press Finish to save the setup.");
                auto* adv = new wxButton(body_, wxID_ANY, "Advanced &Setup ...");
                adv->Bind(wxEVT_BUTTON,
                          [this](wxCommandEvent&) { model_.AdvancedSetup(), Rebuild(); });
                s->Add(adv);
                break;
            }
            default:
                break;
        }
        body_->SetSizer(s);
        body_->Layout();
        back_->Enable(model_.BackEnabled());
        next_->SetLabel(model_.FinishShown() ? "Finish" : "&Next >");
        next_->SetDefault();
        // The processor page hands the focus to Next whenever it is shown, so Enter walks on.
        if (model_.Page() == WizardPage::kProcessor) next_->SetFocus();
        Layout();
    }

    // The page's controls into the model.
    void Store() {
        auto txt = [this](std::size_t i) {
            return i < texts_.size() ? U(texts_[i]->GetValue()) : "";
        };
        auto num = [&](std::size_t i) { return std::atoi(txt(i).c_str()); };
        switch (model_.Page()) {
            case WizardPage::kProcessor:
                for (std::size_t i = 0; i < slots_.size(); ++i) model_.Type(slots_[i], txt(i));
                break;
            case WizardPage::kMerchant: {
                auto& m = model_.MerchantPage();
                m.name = txt(0), m.address = txt(1), m.city = txt(2), m.phone = txt(3);
                m.description = txt(4);
                m.businessType = choices_[0]->GetSelection();
                m.addressVerify = checks_[0]->GetValue();
                break;
            }
            case WizardPage::kModem: {
                auto& m = model_.ModemPage();
                m.port = txt(0), m.initString = txt(1), m.waitSeconds = num(2);
                if (txt(3) != m.prefix) model_.SetPrefix(txt(3));
                break;
            }
            case WizardPage::kPrinter: {
                auto& p = model_.PrinterPage();
                p.reportPort = txt(0), p.receiptPort = txt(1), p.receipts = num(2);
                p.printerType = choices_[0]->GetSelection();
                p.shortReceipt = checks_[0]->GetValue();
                break;
            }
            default:
                break;
        }
    }

    SetupWizard& model_;
    wxTimer timer_;
    wxPanel* body_;
    wxButton *back_, *next_;
    std::vector<int> slots_;
    std::vector<wxChoice*> choices_;
    std::vector<wxCheckBox*> checks_;
    std::vector<wxTextCtrl*> texts_;
};

constexpr int kStatusBarItem = wxID_HIGHEST + 1;

// The editor's main frame: the record tabs, the card list and the rows of the current record.
class EditorFrame : public wxFrame {
  public:
    EditorFrame(SetupEditor& editor, CSetupApp& app, WxSetupWindows& windows, wxEventLoopBase& loop)
        : wxFrame(nullptr, wxID_ANY, "VANDRELL Setup", wxDefaultPosition, wxSize(640, 480)),
          editor_(editor),
          app_(app),
          windows_(windows),
          loop_(loop),
          timer_(this) {
        auto* file = new wxMenu;
        file->Append(wxID_NEW, "&New...\tCtrl+N");
        file->Append(wxID_OPEN, "&Open...\tCtrl+O");
        file->Append(wxID_SAVE, "&Save\tCtrl+S");
        file->Append(wxID_SAVEAS, "Save &As...");
        file->Append(4001, "Setup &Wizard ...\tCtrl+W");
        file->AppendSeparator();
        recentMenu_ = new wxMenu;
        file->AppendSubMenu(recentMenu_, "Recent File");
        file->AppendSeparator();
        file->Append(wxID_EXIT, "E&xit");
        // The edit commands go to the focused edit box, which enables them as it can.
        auto* edit = new wxMenu;
        edit->Append(wxID_UNDO, "&Undo\tCtrl+Z");
        edit->AppendSeparator();
        edit->Append(wxID_CUT, "Cu&t\tCtrl+X");
        edit->Append(wxID_COPY, "&Copy\tCtrl+C");
        edit->Append(wxID_PASTE, "&Paste\tCtrl+V");
        auto* view = new wxMenu;
        view->AppendCheckItem(kStatusBarItem, "&Status Bar")->Check(true);
        auto* help = new wxMenu;
        help->Append(wxID_HELP, "&Help\tF1");
        help->Append(wxID_ABOUT, "&About VANDRELL Setup...");
        auto* bar = new wxMenuBar;
        bar->Append(file, "&File");
        bar->Append(edit, "&Edit");
        bar->Append(view, "&View");
        bar->Append(help, "&Help");
        SetMenuBar(bar);
        CreateStatusBar();
        tabs_ = new wxNotebook(this, wxID_ANY);
        for (int t = 0; t < kEditorTabs; ++t)
            tabs_->AddPage(new wxPanel(tabs_), W(editor_.TabCaption(t)));
        panel_ = new wxScrolledWindow(this);
        panel_->SetScrollRate(0, 12);
        auto* top = new wxBoxSizer(wxVERTICAL);
        top->Add(tabs_, 0, wxEXPAND);
        top->Add(panel_, 1, wxEXPAND | wxALL, 6);
        SetSizer(top);
        auto* grid = new wxFlexGridSizer(2, 2, 6);
        grid->AddGrowableCol(1);
        for (int i = 0; i < kEditorSlots; ++i) {
            labels_[i] = new wxStaticText(panel_, wxID_ANY, "");
            edits_[i] = new wxTextCtrl(panel_, wxID_ANY);
            grid->Add(labels_[i]);
            if (i == 0) {
                // Row 0 holds the card list on the credit-card tab instead of its edit box.
                cards_ = MakeChoice(panel_, editor_.CardList(), 0);
                auto* first = new wxBoxSizer(wxHORIZONTAL);
                first->Add(edits_[0], 1, wxEXPAND);
                first->Add(cards_, 1, wxEXPAND);
                grid->Add(first, 1, wxEXPAND);
            } else {
                grid->Add(edits_[i], 1, wxEXPAND);
            }
            edits_[i]->Bind(wxEVT_TEXT, [this, i](wxCommandEvent&) {
                if (!filling_) editor_.Type(i, U(edits_[i]->GetValue()));
            });
            edits_[i]->Bind(wxEVT_SET_FOCUS, [this, i](wxFocusEvent& e) {
                SetStatusText(W(editor_.Help(i)));
                e.Skip();
            });
            edits_[i]->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
                editor_.Commit();
                e.Skip();
            });
        }
        panel_->SetSizer(grid);
        tabs_->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
            editor_.SelectTab(e.GetSelection());
            Fill();
        });
        cards_->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
            editor_.SelectCard(e.GetSelection());
            Fill();
        });
        Bind(
            wxEVT_MENU, [this](wxCommandEvent&) { SaveAs(); }, wxID_SAVEAS);
        Bind(
            wxEVT_MENU,
            [this](wxCommandEvent&) {
                if (editor_.Path().empty()) return SaveAs();
                editor_.Save();
            },
            wxID_SAVE);
        Bind(
            wxEVT_MENU,
            [this](wxCommandEvent&) {
                if (!editor_.QueryClose()) return;
                editor_.New();
                std::unique_ptr<SetupData>& data = app_.StartData();
                data.reset(editor_.Data() ? new SetupData(*editor_.Data()) : nullptr);
                if (!data) return;
                data->startupMarker = 0;
                windows_.RunWizard(app_, data);
                if (data->modified) *editor_.Data() = *data, editor_.SetModified(true);
                data.reset();
                editor_.WizardRan(false);
                Fill();
            },
            wxID_NEW);
        Bind(
            wxEVT_MENU,
            [this](wxCommandEvent&) {
                if (!editor_.QueryClose()) return;
                wxFileDialog d(this, "Open", "", "", "VANDRELL Setup Files (*.set)|*.set;*.SET",
                               wxFD_OPEN | wxFD_FILE_MUST_EXIST);
                if (d.ShowModal() == wxID_OK) OpenFile(U(d.GetPath()));
            },
            wxID_OPEN);
        Bind(
            wxEVT_MENU,
            [this](wxCommandEvent& e) {
                const auto list = recent_.List();
                const std::size_t i = static_cast<std::size_t>(e.GetId() - wxID_FILE1);
                if (i >= list.size() || !editor_.QueryClose()) return;
                if (!recent_.Check(list[i])) return FillRecent();
                OpenFile(list[i]);
            },
            wxID_FILE1, wxID_FILE4);
        Bind(
            wxEVT_MENU, [this](wxCommandEvent&) { OpenSetupHelp(app_.DataDirectory()); },
            wxID_HELP);
        Bind(
            wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_EXIT);
        Bind(
            wxEVT_MENU,
            [this](wxCommandEvent&) {
                editor_.Commit();
                std::unique_ptr<SetupData> data(editor_.Data() ? new SetupData(*editor_.Data())
                                                               : nullptr);
                if (!data) return;
                data->startupMarker = 0;
                data->modified = false;
                windows_.RunWizard(app_, data);
                const bool changed = data->modified;
                if (changed) *editor_.Data() = *data;
                editor_.WizardRan(changed);
                Fill();
            },
            4001);
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
            if (e.CanVeto() && !editor_.QueryClose()) return e.Veto();
            if (!editor_.Path().empty()) recent_.Add(editor_.Path());
            loop_.Exit();
            Destroy();
        });
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (ui::take_stop_request()) Close(true);
            if (ui::take_raise_request()) Raise();
        });
        timer_.Start(200);
        if (!editor_.Path().empty()) recent_.Add(editor_.Path());
        FillRecent();
        Fill();
    }

  private:
    void OpenFile(const std::string& path) {
        if (!editor_.Open(path)) return;
        recent_.Add(path);
        FillRecent();
        Fill();
    }
    void FillRecent() {
        while (recentMenu_->GetMenuItemCount() > 0)
            recentMenu_->Destroy(recentMenu_->FindItemByPosition(0));
        int id = wxID_FILE1;
        for (const auto& path : recent_.List()) recentMenu_->Append(id++, W(path));
    }
    void SaveAs() {
        wxFileDialog d(this, "Save As", "", "VANDRELL.SET", "VANDRELL Setup Files (*.set)|*.set",
                       wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (d.ShowModal() == wxID_OK && editor_.Save(U(d.GetPath()))) {
            recent_.Add(editor_.Path());
            FillRecent();
            Fill();
        }
    }
    void Fill() {
        filling_ = true;
        const bool cardTab = editor_.Tab() == kCardTab;
        for (int i = 0; i < kEditorSlots; ++i) {
            const FieldRow& row = editor_.Rows()[static_cast<std::size_t>(i)];
            labels_[i]->SetLabel(W(row.label));
            labels_[i]->Show(row.shown);
            const bool box = row.shown && !row.blank && !(cardTab && i == 0);
            edits_[i]->Show(box && !(i == 0 && cardTab));
            edits_[i]->ChangeValue(W(row.text));
            edits_[i]->SetMaxLength(static_cast<unsigned long>(row.limit));
            edits_[i]->Enable(!row.readOnly);
        }
        edits_[0]->Show(!cardTab && editor_.Rows()[0].shown);
        cards_->Show(cardTab);
        if (editor_.FirstFocus() >= 0) edits_[editor_.FirstFocus()]->SetFocus();
        panel_->FitInside();
        panel_->Layout();
        filling_ = false;
    }

    SetupEditor& editor_;
    CSetupApp& app_;
    WxSetupWindows& windows_;
    wxEventLoopBase& loop_;
    wxTimer timer_;
    RecentFiles recent_{registry::Profile("ZOVWIN20", "ZQSETUP")};
    wxMenu* recentMenu_ = nullptr;
    wxNotebook* tabs_;
    wxScrolledWindow* panel_;
    wxChoice* cards_ = nullptr;
    wxStaticText* labels_[kEditorSlots];
    wxTextCtrl* edits_[kEditorSlots];
    bool filling_ = false;
};

}  // namespace

bool WxSetupWindows::RunWizard(CSetupApp& app, std::unique_ptr<SetupData>& data) {
    SetupWizard model(data, [&app] { return app.NewData(); });
    WizardDialog dialog(model);
    dialog.ShowModal();
    return model.AdvancedEditor();
}

void WxSetupWindows::RunEditor(CSetupApp& app) {
    SetupEditor editor(app);
    if (!editor.Open(app.Lock().Path())) return;
    wxGUIEventLoop loop;
    auto* frame = new EditorFrame(editor, app, *this, loop);
    frame->Show();
    loop.Run();
    editor.Close();
}

}  // namespace zqsetup
