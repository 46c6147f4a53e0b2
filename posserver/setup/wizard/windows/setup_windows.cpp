#include "setup_windows.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include <cstdio>

namespace setup {

namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string U(const wxString& s) { return std::string(s.utf8_str().data()); }

// The copy gauge: the filled part in the highlight colours, the percentage across both parts.
class GaugePanel : public wxPanel {
  public:
    GaugePanel(wxWindow* parent, const CXGauge& gauge)
        : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(360, 24)), m_gauge(gauge) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) { Paint(); });
    }

  private:
    void Paint() {
        wxAutoBufferedPaintDC dc(this);
        const wxSize size = GetClientSize();
        dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
        dc.Clear();
        if (!m_gauge.Percent()) return;
        const wxColour high = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
        const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
        const int filled = m_gauge.FilledWidth(size.x);
        const wxString text = W(m_gauge.Text());
        const wxSize extent = dc.GetTextExtent(text);
        const wxPoint at((size.x - extent.x) / 2, (size.y - extent.y) / 2);
        for (int part = 0; part < 2; ++part) {
            const wxRect rect = part == 0 ? wxRect(0, 0, filled, size.y)
                                          : wxRect(filled, 0, size.x - filled, size.y);
            if (rect.width <= 0) continue;
            wxDCClipper clip(dc, rect);
            dc.SetBrush(wxBrush(part == 0 ? high : window));
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(rect);
            dc.SetTextForeground(part == 0 ? window : high);
            dc.DrawText(text, at);
        }
    }
    const CXGauge& m_gauge;
};

}  // namespace

// One page: its texts, edit, gauge and buttons from View(), with the bar of Back, Next and Cancel
// when the page carries it.
class PageWindow : public wxFrame {
  public:
    PageWindow(CWizardPage& page, bool corner)
        : wxFrame(nullptr, wxID_ANY, W(page.View().title), wxDefaultPosition, wxDefaultSize,
                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
          m_page(page) {
        SetBackgroundColour(wxColour(192, 192, 192));
        const PageView view = page.View();
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        for (const std::string& text : view.texts) {
            auto* label = new wxStaticText(this, wxID_ANY, W(text));
            label->Wrap(420);
            m_texts.push_back(label);
            sizer->Add(label, 0, wxALL, 6);
        }
        if (!view.choices.empty()) {
            wxArrayString names;
            for (const std::string& c : view.choices) names.Add(W(c));
            auto* choice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, names);
            choice->SetSelection(view.choice);
            choice->Bind(wxEVT_CHOICE,
                         [this, choice](wxCommandEvent&) { m_page.OnChoice(choice->GetSelection()); });
            sizer->Add(choice, 0, wxALL | wxEXPAND, 6);
        }
        if (view.has_edit) {
            if (!view.edit_label.empty())
                sizer->Add(new wxStaticText(this, wxID_ANY, W(view.edit_label)), 0, wxLEFT | wxTOP,
                           6);
            const long style = view.edit_multiline ? wxTE_MULTILINE | wxTE_READONLY
                               : view.password  ? wxTE_PASSWORD
                                                : 0;
            m_edit =
                new wxTextCtrl(this, wxID_ANY, W(view.edit), wxDefaultPosition,
                               view.edit_multiline ? wxSize(440, 220) : wxSize(360, -1), style);
            m_edit->Enable(view.edit_enabled || view.edit_multiline);
            m_edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
                if (!m_filling) m_page.OnEditChanged(U(m_edit->GetValue()));
                if (m_next) m_next->Enable(m_page.NextAllowed());
            });
            sizer->Add(m_edit, view.edit_multiline ? 1 : 0, wxALL | wxEXPAND, 6);
        }
        if (view.has_second_edit) {
            sizer->Add(new wxStaticText(this, wxID_ANY, W(view.second_label)), 0,
                       wxLEFT | wxTOP, 6);
            m_second = new wxTextCtrl(this, wxID_ANY, W(view.second_edit), wxDefaultPosition,
                                      wxSize(360, -1), view.password ? wxTE_PASSWORD : 0);
            m_second->Enable(view.edit_enabled);
            m_second->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
                if (!m_filling) m_page.OnSecondEditChanged(U(m_second->GetValue()));
                if (m_next) m_next->Enable(m_page.NextAllowed());
            });
            sizer->Add(m_second, 0, wxALL | wxEXPAND, 6);
        }
        if (view.has_gauge) {
            if (auto* copy = dynamic_cast<CCopyPage*>(&page)) {
                m_gauge = new GaugePanel(this, copy->m_gauge);
                sizer->Add(m_gauge, 0, wxALL | wxEXPAND, 6);
            }
        }
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        for (const PageButton& b : view.buttons) {
            auto* button = new wxButton(this, wxID_ANY, W(b.label));
            button->Enable(b.enabled);
            const int id = b.id;
            button->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { Press(id); });
            buttons->Add(button, 0, wxALL, 4);
            m_buttons.push_back(button);
        }
        if (page.m_bar) {
            AddBar(buttons, "< &Back", kIdBack, page.BackAllowed());
            m_next = AddBar(buttons, "Next >", kIdOk, page.NextAllowed());
            AddBar(buttons, "Cancel", kIdCancel, page.CancelAllowed());
        }
        sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
        SetSizerAndFit(sizer);
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
            if (e.CanVeto()) {
                e.Veto();
                m_page.OnCancel();
            } else {
                Destroy();
            }
        });
        if (corner)
            Move(0, 0);
        else
            Centre(wxBOTH);
    }

    void Refresh_() {
        const PageView view = m_page.View();
        for (std::size_t i = 0; i < m_texts.size() && i < view.texts.size(); ++i)
            m_texts[i]->SetLabel(W(view.texts[i]));
        if (m_edit && U(m_edit->GetValue()) != view.edit) {
            m_filling = true;
            m_edit->ChangeValue(W(view.edit));
            m_filling = false;
        }
        if (m_edit && !view.edit_multiline) m_edit->Enable(view.edit_enabled);
        if (m_second) m_second->Enable(view.edit_enabled || !view.has_edit);
        for (std::size_t i = 0; i < m_buttons.size() && i < view.buttons.size(); ++i) {
            m_buttons[i]->SetLabel(W(view.buttons[i].label));
            m_buttons[i]->Enable(view.buttons[i].enabled);
        }
        if (m_next) m_next->Enable(m_page.NextAllowed());
        if (m_gauge) m_gauge->Refresh(false);
        Update();
    }

  private:
    wxButton* AddBar(wxBoxSizer* sizer, const char* label, int id, bool enabled) {
        auto* button = new wxButton(this, wxID_ANY, label);
        button->Enable(enabled);
        button->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { Press(id); });
        sizer->Add(button, 0, wxALL, 4);
        return button;
    }
    void Press(int id) {
        if (m_edit && !m_edit->IsMultiLine()) m_page.OnEditChanged(U(m_edit->GetValue()));
        if (m_second) m_page.OnSecondEditChanged(U(m_second->GetValue()));
        if (id == kIdOk)
            m_page.OnOK();
        else if (id == kIdCancel)
            m_page.OnCancel();
        else if (id == kIdBack)
            m_page.OnBack();
        else {
            m_page.OnButton(id);
            Refresh_();
        }
    }

    CWizardPage& m_page;
    std::vector<wxStaticText*> m_texts;
    wxTextCtrl* m_edit = nullptr;
    wxTextCtrl* m_second = nullptr;
    wxButton* m_next = nullptr;
    std::vector<wxButton*> m_buttons;
    GaugePanel* m_gauge = nullptr;
    bool m_filling = false;
};

WxSetupUi::WxSetupUi() = default;

WxSetupUi::~WxSetupUi() = default;

void WxSetupUi::CreateBackground(const std::string& title, bool minimized) {
    // The handlers use the frame itself: m_background is cleared when the wizard ends, while the
    // frame, destroyed later, may still be asked to paint.
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, W(title), wxDefaultPosition, wxDefaultSize,
                                 wxBORDER_SIMPLE | wxMINIMIZE_BOX | wxMAXIMIZE_BOX);
    m_background = frame;
    frame->SetBackgroundStyle(wxBG_STYLE_PAINT);
    frame->Bind(wxEVT_PAINT, [frame](wxPaintEvent&) {
        // Blue at the top fading to black at the bottom, line by line.
        wxAutoBufferedPaintDC dc(frame);
        const wxSize size = frame->GetClientSize();
        for (int y = 0; y < size.y; ++y) {
            const int blue = 255 - 255 * y / std::max(1, size.y);
            dc.SetPen(wxPen(wxColour(0, 0, static_cast<unsigned char>(blue))));
            dc.DrawLine(0, y, size.x, y);
        }
        dc.SetTextForeground(*wxWHITE);
        dc.SetFont(wxFontInfo(24).Bold());
        dc.DrawText(frame->GetTitle(), 24, 24);
    });
    frame->Bind(wxEVT_CLOSE_WINDOW, [this, frame](wxCloseEvent& e) {
        if (e.CanVeto() && m_app && !m_app->Ended()) {
            e.Veto();
            if (MessageBox(LoadString(5), "", BoxKind::YesNo, BoxIcon::Question)) {
                m_app->m_bSuccess = false;
                m_app->GoToPage(-1, false);
            }
            return;
        }
        frame->Destroy();
        if (m_background == frame) m_background = nullptr;
    });
    m_background->Maximize(true);
    m_background->Show();
    if (minimized) m_background->Iconize(true);
}

bool WxSetupUi::MessageBox(const std::string& text, const std::string& caption, BoxKind kind,
                           BoxIcon icon) {
    if (Unattended()) {
        std::fprintf(stderr, "setup: %s\n", text.c_str());
        return true;
    }
    long style = kind == BoxKind::YesNo ? wxYES_NO : wxOK;
    if (icon == BoxIcon::Question) style |= wxICON_QUESTION;
    if (icon == BoxIcon::Warning) style |= wxICON_WARNING;
    if (icon == BoxIcon::Information) style |= wxICON_INFORMATION;
    wxMessageDialog box(nullptr, W(text), W(caption), style);
    const int answer = box.ShowModal();
    return answer == wxID_YES || answer == wxID_OK;
}

void WxSetupUi::ShowPage(CWizardPage& page) {
    PageWindow*& window = m_windows[page.m_id];
    if (!window) window = new PageWindow(page, Unattended());
    window->Refresh_();
    window->Show();
    window->Raise();
}

void WxSetupUi::HidePage(CWizardPage& page) {
    if (auto found = m_windows.find(page.m_id); found != m_windows.end() && found->second)
        found->second->Hide();
}

void WxSetupUi::UpdatePage(CWizardPage& page) {
    if (auto found = m_windows.find(page.m_id); found != m_windows.end() && found->second)
        found->second->Refresh_();
}

void WxSetupUi::PostStep() {
    wxTheApp->CallAfter([this] {
        if (m_app) m_app->RunPendingStep();
    });
}

void WxSetupUi::PumpMessages() {
    if (wxTheApp) wxTheApp->Yield(true);
}

bool WxSetupUi::InsertDiskette(CInsertDisketteDialog& dialog) {
    if (Unattended()) {
        std::fprintf(stderr, "setup: %s\n", dialog.Prompt().c_str());
        return false;
    }
    for (;;) {
        wxTextEntryDialog ask(nullptr, W(dialog.Prompt() + "\n\n" + dialog.Explanation()),
                              "Insert Diskette", W(dialog.m_folder));
        if (ask.ShowModal() != wxID_OK) return false;
        dialog.m_folder = U(ask.GetValue());
        if (dialog.OnOK()) return true;
        wxBell();
    }
}

bool WxSetupUi::ConfirmDiskSpace(const CDiskSpaceDialog& dialog) {
    const std::string text = dialog.Text() + "\n\nRequired: " + std::to_string(dialog.m_required) +
                             "\nAvailable: " + std::to_string(dialog.m_available) + "\n\n" +
                             LoadString(60006);
    if (Unattended()) {
        std::fprintf(stderr, "setup: %s\n", text.c_str());
        return false;
    }
    wxMessageDialog box(nullptr, W(text), "Insufficient Disk Space",
                        wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING);
    return box.ShowModal() == wxID_OK;
}

bool WxSetupUi::ErrorDialog(const ErrorReport& report) {
    const std::string text = report.message + "\n\n" + report.title + "\n\nFurther Information:\n" +
                             report.details + "\n\nError Information:\n" + report.error_info;
    if (Unattended()) {
        std::fprintf(stderr, "setup: %s\n", text.c_str());
        return report.continue_choice;
    }
    long style = wxICON_EXCLAMATION | (report.continue_choice ? wxOK | wxCANCEL : wxOK);
    wxMessageDialog box(nullptr, W(text), "Warning", style);
    if (report.continue_choice) box.SetOKCancelLabels(W(LoadString(14)), W(LoadString(15)));
    return box.ShowModal() == wxID_OK;
}

void WxSetupUi::EndWizard() {
    for (auto& [id, window] : m_windows)
        if (window) window->Destroy();
    m_windows.clear();
    if (m_background) {
        m_background->Destroy();
        m_background = nullptr;
    }
    wxTheApp->CallAfter([] { wxTheApp->ExitMainLoop(); });
}

}  // namespace setup
