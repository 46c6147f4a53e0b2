#include "ui/help_viewer.h"

#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace ui {
namespace {

// The book's files in the memory file system; the page under a name that says HTML.
const char* const kProject = "zov-help/help.hhp";
const char* const kContents = "zov-help/help.hhc";
const char* const kPage = "zov-help/help.htm";

void PutFile(const char* name, const std::string& text) {
    static bool handlerAdded = false;
    if (!handlerAdded) {
        wxFileSystem::AddHandler(new wxMemoryFSHandler);
        handlerAdded = true;
    }
    wxFileSystem files;
    if (std::unique_ptr<wxFSFile> old(files.OpenFile(wxString("memory:") + name)); old)
        wxMemoryFSHandler::RemoveFile(name);
    // Pages by their type: the help window shows any other file as plain text.
    const std::string n(name);
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".htm") == 0)
        wxMemoryFSHandler::AddFileWithMimeType(name, text.data(), text.size(), "text/html");
    else
        wxMemoryFSHandler::AddFile(name, text.data(), text.size());
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

}  // namespace

std::string HelpViewer::TopicPage(const std::string& key) { return "topic-" + key + ".htm"; }

HelpViewer::HelpViewer() = default;
HelpViewer::~HelpViewer() = default;

wxHtmlHelpFrame* HelpViewer::Frame() const {
    return controller_ ? controller_->GetFrame() : nullptr;
}

bool HelpViewer::Show(wxWindow* parent, const std::string& path, const std::string& title,
                      std::string& why, const HelpTopic* topic) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        why = std::strerror(errno);
        return false;
    }
    if (!controller_ || text.str() != shownText_) {
        shownText_ = text.str();
        PutFile(kPage, shownText_);
        PutFile(kContents,
                "<ul><li><object type=\"text/sitemap\"><param name=\"Name\" value=\"" + title +
                    "\"><param name=\"Local\" value=\"help.htm\"></object></ul>\n");
        PutFile(kProject, "[OPTIONS]\nContents file=help.hhc\nDefault topic=help.htm\nTitle=" +
                              title + "\nCharset=utf-8\n");
        // A new controller (the old one takes its window along): a book once added stays.
        controller_ = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE, parent);
        if (!controller_->AddBook(wxString("memory:") + kProject)) {
            why = "not a help text";
            controller_.reset();
            return false;
        }
    }
    if (topic) {
        std::string page = "<html><head><meta charset=\"utf-8\"><title>" + Escaped(topic->title) +
                           "</title></head><body><h3>" + Escaped(topic->title) + "</h3>";
        for (const std::string& line : topic->lines) page += "<p>" + Escaped(line) + "</p>";
        page += "<p><a href=\"help.htm\">" + Escaped(title) + "</a></p></body></html>\n";
        PutFile(("zov-help/" + TopicPage(topic->key)).c_str(), page);
        if (!controller_->Display(wxString::FromUTF8(TopicPage(topic->key).c_str())))
            controller_->DisplayContents();
    } else {
        controller_->DisplayContents();
    }
    if (wxHtmlHelpFrame* frame = controller_->GetFrame()) frame->Raise();
    return true;
}

}  // namespace ui
