#pragma once
// A page device: where laid-out text is drawn page by page, in device units. The device reports
// its font's metrics, its printable area and where that area sits on the paper, and draws text
// in a rectangle. Two devices exist: one that records what was drawn (tests, preview) and one
// that makes PDF pages and hands them to the printer's spooler queue or file.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace printer {

struct PageRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const PageRect&) const = default;
};

struct TextMetrics {
    int height = 0;
    int external_leading = 0;
    int average_char_width = 0;
};

enum class TextAlign { kLeft, kCentre, kRight };

struct DrawnText {
    PageRect rect;
    TextAlign align = TextAlign::kLeft;
    std::string text;
    bool operator==(const DrawnText&) const = default;
};
using DrawnPage = std::vector<DrawnText>;

class PageDevice {
  public:
    PageDevice() = default;
    PageDevice(const PageDevice&) = delete;
    PageDevice& operator=(const PageDevice&) = delete;
    virtual ~PageDevice() = default;

    virtual TextMetrics text_metrics() const = 0;
    // Origin at the printable area's top left corner.
    virtual PageRect printable_area() const = 0;
    // Where the printable area's corner lies from the paper's corner.
    virtual int physical_offset_x() const = 0;
    virtual int physical_offset_y() const = 0;
    virtual int text_width(std::string_view text) const = 0;

    // False when a document was started already.
    virtual bool start_document(const std::string& name) = 0;
    // False outside a document or inside a page.
    virtual bool start_page() = 0;
    // Lines end at CR LF (or a lone LF), each a line below the last; lines that start at or
    // below the rectangle's bottom are not drawn. Outside a page nothing is drawn.
    virtual void draw_text(std::string_view text, const PageRect& rect, TextAlign align) = 0;
    virtual bool end_page() = 0;
    // False when the pages did not reach their destination.
    virtual bool end_document() = 0;
    // Drops the document; nothing is sent.
    virtual void abort_document() = 0;
};

// A fixed-pitch device on a grid of rows and columns: every character is one column wide and
// every line one row high. It keeps the pages drawn; `finish` decides where they go.
class GridPageDevice : public PageDevice {
  public:
    static constexpr int kColumnWidth = 6, kFontHeight = 9, kLeading = 1;
    static constexpr int kRowHeight = kFontHeight + kLeading;

    GridPageDevice(int columns, int rows, int offset_columns, int offset_rows);

    TextMetrics text_metrics() const override;
    PageRect printable_area() const override;
    int physical_offset_x() const override { return offset_columns_ * kColumnWidth; }
    int physical_offset_y() const override { return offset_rows_ * kRowHeight; }
    int text_width(std::string_view text) const override;
    bool start_document(const std::string& name) override;
    bool start_page() override;
    void draw_text(std::string_view text, const PageRect& rect, TextAlign align) override;
    bool end_page() override;
    bool end_document() override;
    void abort_document() override;

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // A page's text as rows, trailing blanks and blank rows at the end left out.
    std::vector<std::string> page_rows(const DrawnPage& page) const;

  protected:
    // The finished document's pages; false when they could not be delivered.
    virtual bool finish(const std::string& name, std::vector<DrawnPage> pages) = 0;

  private:
    int columns_, rows_, offset_columns_, offset_rows_;
    std::string name_;
    bool started_ = false, in_page_ = false;
    std::vector<DrawnPage> pages_;
};

struct RecordedPages {
    std::string printer_name;
    std::string name;
    std::vector<DrawnPage> pages;
    std::vector<std::vector<std::string>> rows;  // each page as page_rows gives it
};

// Keeps its finished documents.
class RecordingPageDevice : public GridPageDevice {
  public:
    explicit RecordingPageDevice(std::string printer_name = {}, int columns = 80, int rows = 66)
        : GridPageDevice(columns, rows, 0, 0), printer_name_(std::move(printer_name)) {}
    const std::vector<RecordedPages>& documents() const { return documents_; }

  protected:
    bool finish(const std::string& name, std::vector<DrawnPage> pages) override;

  private:
    std::string printer_name_;
    std::vector<RecordedPages> documents_;
};

// The device of a printer name (see open_printer): PDF pages to its spooler queue or file, a
// spooler job titled with the document's name. While page recording is on, a device whose
// documents go to the record instead.
std::unique_ptr<PageDevice> open_page_device(const std::string& printer_name);

// The default printer: a setting, "PRN" (the spooler's default queue) unless set. Set empty,
// there is no printer.
std::string default_printer();
void set_default_printer(std::string printer_name);
// The default printer's device; nullptr when there is no default printer.
std::unique_ptr<PageDevice> open_default_page_device();

void record_page_documents(bool on);
std::vector<RecordedPages> recorded_page_documents();
void clear_recorded_page_documents();

}  // namespace printer
