#include "ui/print_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <cstdlib>
#include <cstring>

namespace ui {

namespace {

bool DialogsToStderr() {
    const char* boxes = std::getenv("ZOV_BOXES");
    return boxes != nullptr && std::strcmp(boxes, "stderr") == 0;
}

wxColour ToWx(Color c) { return wxColour(c.r, c.g, c.b); }

class PreviewFrame : public wxFrame {
  public:
    PreviewFrame(wxWindow* parent, const std::string& title, PrintPreview preview)
        : wxFrame(parent, wxID_ANY, wxString::FromUTF8(title), wxDefaultPosition,
                  wxSize(520, 700)),
          preview_(std::move(preview)) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        auto* bar = new wxBoxSizer(wxHORIZONTAL);
        previous_ = new wxButton(this, wxID_ANY, "&Previous");
        next_ = new wxButton(this, wxID_ANY, "&Next");
        auto* close = new wxButton(this, wxID_CLOSE, "&Close");
        page_ = new wxStaticText(this, wxID_ANY, "");
        bar->Add(previous_, 0, wxALL, 4);
        bar->Add(next_, 0, wxALL, 4);
        bar->Add(close, 0, wxALL, 4);
        bar->Add(page_, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
        sheet_ = new wxPanel(this);
        sheet_->SetBackgroundColour(*wxLIGHT_GREY);
        sizer->Add(bar);
        sizer->Add(sheet_, 1, wxEXPAND);
        SetSizer(sizer);
        previous_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Move(false); });
        next_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Move(true); });
        close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
        sheet_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(sheet_);
            const wxSize size = sheet_->GetClientSize();
            DrawElements(dc, preview_.PageDrawing({8, 8, size.x - 8, size.y - 8}));
        });
        Refresh();
        Sync();
    }

  private:
    void Move(bool forward) {
        forward ? preview_.Next() : preview_.Previous();
        Sync();
        sheet_->Refresh();
    }
    void Sync() {
        previous_->Enable(preview_.CanPrevious());
        next_->Enable(preview_.CanNext());
        page_->SetLabel(preview_.PageText());
    }

    PrintPreview preview_;
    wxButton* previous_;
    wxButton* next_;
    wxStaticText* page_;
    wxPanel* sheet_;
};

}  // namespace

bool RunPrintDialog(wxWindow* parent, PrintSetup& setup) {
    if (DialogsToStderr()) return CheckPrintSetup(setup).empty();
    wxDialog dialog(parent, wxID_ANY, "Print");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    grid->Add(new wxStaticText(&dialog, wxID_ANY, "&Printer:"), 0, wxALIGN_CENTER_VERTICAL);
    auto* printers = new wxChoice(&dialog, wxID_ANY);
    for (const auto& name : setup.printers) printers->Append(wxString::FromUTF8(name));
    if (printers->IsEmpty()) printers->Append(wxString::FromUTF8(setup.printer));
    const int chosen = printers->FindString(wxString::FromUTF8(setup.printer));
    printers->SetSelection(chosen == wxNOT_FOUND ? 0 : chosen);
    grid->Add(printers, 1, wxEXPAND);
    auto* all = new wxRadioButton(&dialog, wxID_ANY, "&All", wxDefaultPosition, wxDefaultSize,
                                  wxRB_GROUP);
    auto* range = new wxRadioButton(&dialog, wxID_ANY, "Pa&ges");
    (setup.all_pages ? all : range)->SetValue(true);
    grid->Add(all);
    grid->AddSpacer(0);
    grid->Add(range);
    auto* pages = new wxBoxSizer(wxHORIZONTAL);
    auto* from = new wxSpinCtrl(&dialog, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS, setup.min_page, setup.max_page, setup.from_page);
    auto* to = new wxSpinCtrl(&dialog, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                              wxSP_ARROW_KEYS, setup.min_page, setup.max_page, setup.to_page);
    pages->Add(new wxStaticText(&dialog, wxID_ANY, "&from:"), 0, wxALIGN_CENTER_VERTICAL);
    pages->Add(from);
    pages->Add(new wxStaticText(&dialog, wxID_ANY, "&to:"), 0, wxALIGN_CENTER_VERTICAL);
    pages->Add(to);
    grid->Add(pages);
    grid->Add(new wxStaticText(&dialog, wxID_ANY, "&Copies:"), 0, wxALIGN_CENTER_VERTICAL);
    auto* copies = new wxSpinCtrl(&dialog, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                  wxSP_ARROW_KEYS, 1, 999, setup.copies);
    grid->Add(copies);
    sizer->Add(grid, 1, wxALL | wxEXPAND, 10);
    sizer->Add(dialog.CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 10);
    dialog.SetSizerAndFit(sizer);

    PrintSetup edited = setup;
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
        if (event.GetId() != wxID_OK) {
            event.Skip();
            return;
        }
        edited.printer = printers->GetStringSelection().utf8_string();
        edited.all_pages = all->GetValue();
        edited.from_page = from->GetValue();
        edited.to_page = to->GetValue();
        edited.copies = copies->GetValue();
        const std::string why = CheckPrintSetup(edited);
        if (why.empty()) {
            event.Skip();
            return;
        }
        wxMessageBox(wxString::FromUTF8(why), "Print", wxOK | wxICON_EXCLAMATION, &dialog);
    });
    if (dialog.ShowModal() != wxID_OK) return false;
    setup = edited;
    return true;
}

void ShowPrintPreview(wxWindow* parent, const std::string& title, PrintPreview preview) {
    (new PreviewFrame(parent, title, std::move(preview)))->Show();
}

void DrawElements(wxDC& dc, const Drawing& drawing, const PictureSource& pictures) {
    for (const auto& e : drawing) {
        const wxRect box(e.rect.left, e.rect.top, e.rect.right - e.rect.left,
                         e.rect.bottom - e.rect.top);
        switch (e.kind) {
            case DrawElement::Kind::kRectangle:
                dc.SetBrush(wxBrush(ToWx(e.fill)));
                dc.DrawRectangle(box);
                break;
            case DrawElement::Kind::kFrame:
                dc.SetPen(wxPen(ToWx(e.fill)));
                dc.SetBrush(*wxTRANSPARENT_BRUSH);
                dc.DrawRectangle(box);
                dc.SetPen(*wxBLACK_PEN);
                break;
            case DrawElement::Kind::kPolyline:
                if (e.points.size() < 2) break;
                dc.SetPen(wxPen(ToWx(e.pen), e.width));
                for (std::size_t i = 1; i < e.points.size(); ++i)
                    dc.DrawLine(e.points[i - 1].x, e.points[i - 1].y, e.points[i].x,
                                e.points[i].y);
                dc.SetPen(*wxBLACK_PEN);
                break;
            case DrawElement::Kind::kText: {
                wxFont font = dc.GetFont();
                font.SetWeight(e.bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
                dc.SetFont(font);
                dc.SetTextForeground(ToWx(e.pen));
                const int align = e.align == 1   ? wxALIGN_CENTER_HORIZONTAL
                                  : e.align == 2 ? wxALIGN_RIGHT
                                                 : wxALIGN_LEFT;
                wxString text = wxString::From8BitData(e.text.data(), e.text.size());
                text.Replace("\r\n", "\n");
                dc.DrawLabel(text, box, align | wxALIGN_TOP);
                break;
            }
            case DrawElement::Kind::kPicture:
                if (pictures)
                    if (const wxBitmap* bitmap = pictures(e.id))
                        dc.DrawBitmap(*bitmap, e.rect.left, e.rect.top, true);
                break;
        }
    }
}

}  // namespace ui
