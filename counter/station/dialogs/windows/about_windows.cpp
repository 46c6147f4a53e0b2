#include "dialogs/windows/about_windows.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/modalhook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>

#include "common/windows/product_bitmaps.h"
#include "dialogs/tips.h"
#include "shell/main_frame.h"
#include "shell/path_cleanup.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"

namespace station {
namespace {

wxString W(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

// The start-up tip blocks nothing, so a dialog may open while it shows: the tip steps aside
// while any modal dialog runs (one already running when the tip came included) and comes back
// after the last one.
class TipStepsAside : public wxModalDialogHook {
  public:
    explicit TipStepsAside(wxDialog* tip) : tip_(tip) {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(top); d && d != tip_ && d->IsModal()) ++running_;
        Register();
    }
    ~TipStepsAside() override { Unregister(); }
    TipStepsAside(const TipStepsAside&) = delete;
    TipStepsAside& operator=(const TipStepsAside&) = delete;
    // Shows the tip unless a modal dialog runs now.
    void Show() {
        if (running_ == 0) tip_->Show(true);
    }

  private:
    int Enter(wxDialog* dialog) override {
        if (dialog != tip_ && running_++ == 0) tip_->Hide();
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        if (dialog != tip_ && running_ > 0 && --running_ == 0 &&
            !wxTheApp->IsScheduledForDestruction(tip_))
            tip_->Show(true);
    }
    wxDialog* tip_;
    int running_ = 0;
};

}  // namespace

CAboutDlg::CAboutDlg(wxWindow* parent, CMainFrame& frame)
    : ZQDialog(5019, parent, true, "About VANDRELL"),
      frames_(StripFrames(
          LoadProductBitmap(frame.Settings().m_strProgramDir, AboutStripFor(wxDisplayDepth())),
          kAboutFrameWidth, kAboutFrameHeight, kAboutFrames)),
      state_(frames_.empty() ? 0 : kAboutFrames) {
    CZOVgui32App* app = TheApp();
    const AboutTexts texts =
        app ? MakeAboutTexts(*app, frame.Settings().m_strProgramDir, "Engine version ",
                             "VANDRELL station\nVersion ", "Licensed to ")
            : AboutTexts{};
    auto* lines = new wxBoxSizer(wxVERTICAL);
    lines->Add(new wxStaticText(this, 5802, W(texts.program)), 0, wxALL, 6);
    if (!texts.engine.empty())
        lines->Add(new wxStaticText(this, 5800, W(texts.engine)), 0, wxALL, 6);
    if (!texts.item12.empty())
        lines->Add(new wxStaticText(this, 5805, W(texts.item12)), 0, wxALL, 6);
    // The animation is drawn on the dialog itself: its place is kept free of controls.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(kAboutFrameX + kAboutFrameWidth + kAboutFrameX, kAboutFrameY + kAboutFrameHeight);
    row->Add(lines, 1, wxTOP, kAboutFrameY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(row);
    sizer->Add(CreateButtonSizer(wxOK), 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(sizer);
    Bind(wxEVT_PAINT, &CAboutDlg::OnPaint, this);
    timer_ = win32::timers::set_timer(kAboutTimerMs, [this] { OnTimer(); });
}

CAboutDlg::~CAboutDlg() { win32::timers::kill_timer(timer_); }

void CAboutDlg::OnTimer() {
    const int frame = state_.Tick();
    if (frame < 0) return;
    shown_ = frame;
    RefreshRect(wxRect(kAboutFrameX, kAboutFrameY, kAboutFrameWidth, kAboutFrameHeight), false);
}

void CAboutDlg::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    Draw(dc);
}

void CAboutDlg::Draw(wxDC& dc) const {
    // The toolkit draws windows only when they paint: the frame a tick chose is drawn here.
    if (shown_ >= 0)
        dc.DrawBitmap(frames_[static_cast<std::size_t>(shown_)], kAboutFrameX, kAboutFrameY, true);
}

CTipHeading::CTipHeading(wxWindow* parent, const std::string& programDir)
    : wxPanel(parent, 5233), picture_(LoadProductBitmap(programDir, kTipPicture)) {
    SetMinSize(wxSize(360, picture_.IsOk() ? picture_.GetHeight() : 32));
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(this);
        Draw(dc);
    });
}

void CTipHeading::Draw(wxDC& dc) const {
    const wxSize size = GetClientSize();
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawRectangle(0, 0, size.x, size.y);
    int x = 0;
    if (picture_.IsOk()) {
        dc.DrawBitmap(picture_, 0, 0, false);
        x = picture_.GetWidth() + 6;
    }
    const wxString text = W(S(11007));
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(text, x, (size.y - dc.GetTextExtent(text).y) / 2);
}

void RunAboutDlg(wxWindow* parent, CMainFrame& frame) {
    if (!TheApp()) return;
    CAboutDlg dialog(parent, frame);
    dialog.CentreOnParent();
    dialog.ShowModal();
}

void RunTipDlg(wxWindow* parent, CMainFrame& frame) {
    CZOVgui32App* app = TheApp();
    if (!app) return;
    TipOfTheDay tips(app->Profile(),
                     WithTrailingSeparator(frame.Settings().m_strProgramDir) + "tips.txt");
    ZQDialog dialog(5001, parent, true, "Tip of the day");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new CTipHeading(&dialog, frame.Settings().m_strProgramDir), 0, wxEXPAND | wxALL, 6);
    auto* tip = new wxTextCtrl(&dialog, 5230, W(tips.Tip()), wxDefaultPosition, wxSize(360, 100),
                               wxTE_MULTILINE | wxTE_READONLY);
    tip->SetBackgroundColour(*wxWHITE);
    sizer->Add(tip, 1, wxEXPAND | wxALL, 6);
    auto* startUp = new wxCheckBox(&dialog, 5231, "Show tips at start-up");
    startUp->SetValue(tips.StartUp());
    sizer->Add(startUp, 0, wxALL, 6);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* next = new wxButton(&dialog, 5232, "Next tip");
    next->Enable(tips.NextEnabled());
    row->Add(next, 0, wxALL, 4);
    row->Add(new wxButton(&dialog, wxID_OK, "Close"), 0, wxALL, 4);
    sizer->Add(row);
    dialog.SetSizerAndFit(sizer);
    next->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        tips.Next();
        tip->ChangeValue(W(tips.Tip()));
        next->Enable(tips.NextEnabled());
    });
    dialog.CentreOnParent();
    dialog.ShowModal();
    tips.Close(startUp->GetValue());
}

void ShowTipAtStartup(wxWindow* parent, CMainFrame& frame) {
    CZOVgui32App* app = TheApp();
    if (!app || !TipOfTheDay::WantedAtStartUp(app->Profile())) return;
    const std::string path = WithTrailingSeparator(frame.Settings().m_strProgramDir) + "tips.txt";
    // Each read keeps its place in the profile at once: the window holds no file open.
    auto read = [path](std::string& text, bool& more) {
        CZOVgui32App* a = TheApp();
        if (!a) return false;
        TipOfTheDay tips(a->Profile(), path);
        text = tips.Tip();
        more = tips.NextEnabled();
        return true;
    };
    std::string text;
    bool more = false;
    if (!read(text, more)) return;
    auto* dialog = new ZQDialog(5001, parent, true, "Tip of the day");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new CTipHeading(dialog, frame.Settings().m_strProgramDir), 0, wxEXPAND | wxALL, 6);
    auto* tip = new wxTextCtrl(dialog, 5230, W(text), wxDefaultPosition, wxSize(360, 100),
                               wxTE_MULTILINE | wxTE_READONLY);
    tip->SetBackgroundColour(*wxWHITE);
    sizer->Add(tip, 1, wxEXPAND | wxALL, 6);
    auto* startUp = new wxCheckBox(dialog, 5231, "Show tips at start-up");
    startUp->SetValue(true);
    sizer->Add(startUp, 0, wxALL, 6);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* next = new wxButton(dialog, 5232, "Next tip");
    next->Enable(more);
    row->Add(next, 0, wxALL, 4);
    row->Add(new wxButton(dialog, wxID_OK, "Close"), 0, wxALL, 4);
    sizer->Add(row);
    dialog->SetSizerAndFit(sizer);
    next->Bind(wxEVT_BUTTON, [read, tip, next](wxCommandEvent&) {
        std::string t;
        bool m = false;
        if (!read(t, m)) return;
        tip->ChangeValue(W(t));
        next->Enable(m);
    });
    auto aside = std::make_shared<TipStepsAside>(dialog);
    auto close = [dialog, startUp, aside] {
        if (CZOVgui32App* a = TheApp())
            TipOfTheDay::StoreStartUp(a->Profile(), startUp->GetValue());
        dialog->Destroy();
    };
    dialog->Bind(
        wxEVT_BUTTON, [close](wxCommandEvent&) { close(); }, wxID_OK);
    dialog->Bind(wxEVT_CLOSE_WINDOW, [close](wxCloseEvent&) { close(); });
    dialog->CentreOnParent();
    aside->Show();
}

}  // namespace station
