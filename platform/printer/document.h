#pragma once
// A printed document: a named job of text pages, each page a fixed number of rows. Rows are
// placed by number; a page goes out as its rows ended by CR LF and a form feed. Nothing reaches
// the printer before the document ends, so an aborted document sends nothing.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace printer {

// A printer's page: how many rows it holds and how many rows at its top are not printable.
struct PageSettings {
    int lines_per_page = 66;
    int top_offset = 0;
};

// The settings of a printer name (the defaults when none were set).
PageSettings page_settings(const std::string& printer_name);
void set_page_settings(const std::string& printer_name, PageSettings settings);

// A finished document as the recording sink keeps it: each page's rows, trailing blank rows
// left out.
struct RecordedDocument {
    std::string printer_name;
    std::string name;
    std::vector<std::vector<std::string>> pages;
};

// While recording, documents go to the record in place of any printer (tests).
void record_documents(bool on);
std::vector<RecordedDocument> recorded_documents();
void clear_recorded_documents();

class Document {
  public:
    // The printer as open_printer names it; nullptr when it cannot be opened. The spooler's job
    // takes the document's name as its title.
    static std::unique_ptr<Document> open(const std::string& printer_name);
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    ~Document();

    const PageSettings& settings() const { return settings_; }
    // False when a document was started already.
    bool start(const std::string& name);
    // False outside a started document or inside a page.
    bool start_page();
    // Row 0 is the page's first printable row; rows outside the page are lost.
    void text_at(int row, std::string_view text);
    bool end_page();
    // Sends the pages; false when the printer did not take them.
    bool end();
    // Drops everything; nothing is sent.
    void abort();
    int pages() const { return static_cast<int>(pages_.size()); }

  private:
    explicit Document(std::string printer_name);
    std::string printer_name_;
    PageSettings settings_;
    std::string name_;
    bool started_ = false, in_page_ = false, done_ = false;
    std::vector<std::map<int, std::string>> pages_;
};

}  // namespace printer
