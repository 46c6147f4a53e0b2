#pragma once
// The program's own help window over a help file of HTML text: no browser is needed. The
// file is read afresh each time it is shown and served to the help window as a one-page book.
#include <wx/window.h>

#include <memory>
#include <string>
#include <vector>

class wxHtmlHelpController;
class wxHtmlHelpFrame;

namespace ui {

// One entry of the help beside the file's own page, such as a field's help: kept in the book
// under its key and shown in place of the contents.
struct HelpTopic {
    std::string key;    // names the topic's page: fit for a file name
    std::string title;  // the page's heading
    std::vector<std::string> lines;
};

class HelpViewer {
  public:
    HelpViewer();
    ~HelpViewer();
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;

    // Shows the file in the help window, titled, at its contents or at the topic when one is
    // given; false with the reason when the file cannot be read.
    bool Show(wxWindow* parent, const std::string& path, const std::string& title,
              std::string& why, const HelpTopic* topic = nullptr);
    // The page's name in the book of a topic's key.
    static std::string TopicPage(const std::string& key);
    // The help window once shown, else nullptr.
    wxHtmlHelpFrame* Frame() const;

  private:
    std::unique_ptr<wxHtmlHelpController> controller_;
    std::string shownText_;  // the text the book holds
};

}  // namespace ui
