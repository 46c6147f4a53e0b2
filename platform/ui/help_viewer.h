#pragma once
// The program's own help window over a help file of HTML text: no browser is needed. The
// file is read afresh each time it is shown and served to the help window as a one-page book.
#include <wx/window.h>

#include <memory>
#include <string>

class wxHtmlHelpController;
class wxHtmlHelpFrame;

namespace ui {

class HelpViewer {
  public:
    HelpViewer();
    ~HelpViewer();
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;

    // Shows the file in the help window, titled; false with the reason when it cannot be read.
    bool Show(wxWindow* parent, const std::string& path, const std::string& title,
              std::string& why);
    // The help window once shown, else nullptr.
    wxHtmlHelpFrame* Frame() const;

  private:
    std::unique_ptr<wxHtmlHelpController> controller_;
    std::string shownText_;  // the text the book holds
};

}  // namespace ui
