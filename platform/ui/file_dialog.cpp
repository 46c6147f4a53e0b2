#include "ui/file_dialog.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/generic/filectrlg.h>
#include <wx/sizer.h>

#include <filesystem>

#include "win32/message_box.h"

namespace ui {
namespace {

wxString W(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string U(const wxString& text) { return std::string(text.utf8_str()); }

class FileDialog : public wxDialog {
  public:
    FileDialog(wxWindow* parent, const FileDialogRequest& request)
        : wxDialog(parent, wxID_ANY, W(request.title), wxDefaultPosition, wxSize(620, 440),
                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
          request_(request) {
        namespace fs = std::filesystem;
        std::string folder, name;
        if (!request.initial.empty()) {
            std::error_code error;
            if (fs::is_directory(request.initial, error)) {
                folder = request.initial;
            } else {
                const fs::path path(request.initial);
                folder = path.parent_path().string();
                name = path.filename().string();
            }
        }
        if (folder.empty() || !fs::is_directory(folder)) folder = U(wxGetCwd());
        long style = request.save ? wxFC_SAVE : wxFC_OPEN;
        if (request.multiple && !request.save) style |= wxFC_MULTIPLE;
        files_ = new wxGenericFileCtrl(this, wxID_ANY, W(folder), W(name),
                                       W(ToolkitFilter(request.filter)), style);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(files_, 1, wxEXPAND | wxALL, 6);
        sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
        SetSizer(sizer);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Accept(); }, wxID_OK);
        files_->Bind(wxEVT_FILECTRL_FILEACTIVATED, [this](wxFileCtrlEvent&) { Accept(); });
    }

    std::vector<std::string> paths;

  private:
    void Accept() {
        wxArrayString chosen;
        files_->GetPaths(chosen);
        std::vector<std::string> result;
        for (const wxString& p : chosen) {
            std::string path = U(p);
            if (path.empty() || wxDirExists(p)) continue;
            if (request_.save) {
                const std::filesystem::path name(path);
                if (!request_.default_extension.empty() && !name.has_extension())
                    path += "." + request_.default_extension;
                if (request_.overwrite_prompt && std::filesystem::exists(path) &&
                    win32::message_box(0, path + " already exists.\nDo you want to replace it?",
                                       U(GetTitle()), win32::kMbYesNo | win32::kMbIconWarning) !=
                        win32::kIdYes)
                    return;
            } else if (!std::filesystem::is_regular_file(path)) {
                win32::message_box(0, path + "\nFile not found.", U(GetTitle()),
                                   win32::kMbOk | win32::kMbIconWarning);
                return;
            }
            result.push_back(path);
        }
        if (result.empty()) return;
        paths = std::move(result);
        EndModal(wxID_OK);
    }

    FileDialogRequest request_;
    wxGenericFileCtrl* files_;
};

}  // namespace

std::string ToolkitFilter(const std::string& filter) {
    std::string text = filter;
    while (!text.empty() && text.back() == '|') text.pop_back();
    return text;
}

std::vector<std::string> RunFileDialog(wxWindow* parent, const FileDialogRequest& request) {
    FileDialog dialog(parent, request);
    if (dialog.ShowModal() != wxID_OK) return {};
    return dialog.paths;
}

}  // namespace ui
