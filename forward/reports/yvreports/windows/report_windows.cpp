#include "windows/report_windows.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/status_trace.h"

namespace fwd {

void* PreviewFrames::Show(const std::string& title, const std::vector<std::vector<std::string>>& pages,
                          int left, int top, int width, int height, std::uint32_t) {
    const int kDefault = static_cast<int>(0x80000000u);
    const wxPoint place = left == kDefault || top == kDefault ? wxDefaultPosition : wxPoint(left, top);
    const wxSize size = width == kDefault || height == kDefault ? wxSize(900, 700) : wxSize(width, height);
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxString::From8BitData(title.c_str()), place, size);
    std::string text;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (p) text += "\n\f\n";
        for (const auto& line : pages[p]) {
            text += line + "\n";
            ui::trace_status("preview", line);
        }
    }
    auto* view = new wxTextCtrl(frame, wxID_ANY, wxString::From8BitData(text.c_str()), wxDefaultPosition,
                                wxDefaultSize, wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL | wxTE_DONTWRAP);
    view->SetFont(wxFont(wxFontInfo(9).Family(wxFONTFAMILY_TELETYPE)));
    ++*open_;
    // The count outlives this object: frames still open at the end go after it.
    frame->Bind(wxEVT_DESTROY, [open = open_, frame](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == frame) --*open;
        e.Skip();
    });
    frame->Show();
    return frame;
}

CCloseReportsDlg::CCloseReportsDlg() : wxDialog(nullptr, wxID_ANY, "Close Report Windows") {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Press close when finished viewing the reports."), 0,
               wxALL, 12);
    sizer->Add(new wxButton(this, wxID_CANCEL, "Close"), 0, wxALIGN_CENTER | wxBOTTOM, 12);
    SetSizerAndFit(sizer);
}

}  // namespace fwd
