#include "page_device.h"

#include <algorithm>
#include <mutex>

#include "pdf_pages.h"
#include "printer.h"

namespace printer {

namespace {

std::mutex g_mutex;
bool g_recording = false;
std::string g_default_printer = "PRN";
std::vector<RecordedPages> g_recorded;

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (;;) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Recording devices made by open_page_device hand their documents to the shared record.
class SharedRecordDevice : public RecordingPageDevice {
  public:
    using RecordingPageDevice::RecordingPageDevice;

  protected:
    bool finish(const std::string& name, std::vector<DrawnPage> pages) override {
        RecordingPageDevice::finish(name, std::move(pages));
        std::lock_guard lock(g_mutex);
        g_recorded.push_back(documents().back());
        return true;
    }
};

class PdfPageDevice : public GridPageDevice {
  public:
    PdfPageDevice(std::string printer_name, const PdfLayout& layout)
        : GridPageDevice(int((layout.page_width - 2 * layout.margin) / (0.6 * layout.font_size)),
                         int((layout.page_height - 2 * layout.margin) / (1.15 * layout.font_size)),
                         int(layout.margin / (0.6 * layout.font_size)),
                         int(layout.margin / (1.15 * layout.font_size))),
          printer_name_(std::move(printer_name)),
          layout_(layout) {}

  protected:
    bool finish(const std::string& name, std::vector<DrawnPage> pages) override {
        std::vector<std::vector<std::string>> rows;
        for (const auto& page : pages) rows.push_back(page_rows(page));
        const std::string pdf = pdf_from_pages(rows, layout_);
        if (pdf.empty()) return false;
        auto sink = open_printer(printer_name_, name);
        if (!sink) return false;
        const bool written = sink->write(pdf);
        return sink->close() && written;
    }

  private:
    std::string printer_name_;
    PdfLayout layout_;
};

}  // namespace

GridPageDevice::GridPageDevice(int columns, int rows, int offset_columns, int offset_rows)
    : columns_(std::max(columns, 1)),
      rows_(std::max(rows, 1)),
      offset_columns_(offset_columns),
      offset_rows_(offset_rows) {}

TextMetrics GridPageDevice::text_metrics() const { return {kFontHeight, kLeading, kColumnWidth}; }

PageRect GridPageDevice::printable_area() const {
    return {0, 0, columns_ * kColumnWidth, rows_ * kRowHeight};
}

int GridPageDevice::text_width(std::string_view text) const {
    int widest = 0;
    for (const auto line : split_lines(text)) widest = std::max(widest, int(line.size()));
    return widest * kColumnWidth;
}

bool GridPageDevice::start_document(const std::string& name) {
    if (started_) return false;
    started_ = true;
    name_ = name;
    pages_.clear();
    return true;
}

bool GridPageDevice::start_page() {
    if (!started_ || in_page_) return false;
    in_page_ = true;
    pages_.emplace_back();
    return true;
}

void GridPageDevice::draw_text(std::string_view text, const PageRect& rect, TextAlign align) {
    if (!in_page_ || text.empty()) return;
    pages_.back().push_back({rect, align, std::string(text)});
}

bool GridPageDevice::end_page() {
    if (!in_page_) return false;
    in_page_ = false;
    return true;
}

bool GridPageDevice::end_document() {
    if (!started_ || in_page_) {
        abort_document();
        return false;
    }
    started_ = false;
    return finish(name_, std::move(pages_));
}

void GridPageDevice::abort_document() {
    started_ = in_page_ = false;
    pages_.clear();
}

std::vector<std::string> GridPageDevice::page_rows(const DrawnPage& page) const {
    std::vector<std::string> rows(static_cast<std::size_t>(rows_));
    for (const auto& drawn : page) {
        int top = drawn.rect.top;
        for (const auto line : split_lines(drawn.text)) {
            if (top >= drawn.rect.bottom) break;
            const int row = top / kRowHeight;
            top += kRowHeight;
            if (row < 0 || row >= rows_) continue;
            const int width = int(line.size()) * kColumnWidth;
            int x = drawn.rect.left;
            if (drawn.align == TextAlign::kRight) x = drawn.rect.right - width;
            if (drawn.align == TextAlign::kCentre)
                x = drawn.rect.left + (drawn.rect.right - drawn.rect.left - width) / 2;
            const int column = std::max(x, 0) / kColumnWidth;
            if (column >= columns_) continue;
            std::string& out = rows[std::size_t(row)];
            const std::string_view kept = line.substr(0, std::size_t(columns_ - column));
            if (out.size() < column + kept.size()) out.resize(column + kept.size(), ' ');
            out.replace(std::size_t(column), kept.size(), kept);
        }
    }
    for (auto& row : rows) row.erase(row.find_last_not_of(' ') + 1);
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

bool RecordingPageDevice::finish(const std::string& name, std::vector<DrawnPage> pages) {
    RecordedPages document{printer_name_, name, std::move(pages), {}};
    for (const auto& page : document.pages) document.rows.push_back(page_rows(page));
    documents_.push_back(std::move(document));
    return true;
}

std::unique_ptr<PageDevice> open_page_device(const std::string& printer_name) {
    {
        std::lock_guard lock(g_mutex);
        if (g_recording) return std::make_unique<SharedRecordDevice>(printer_name);
    }
    return std::make_unique<PdfPageDevice>(printer_name, PdfLayout{});
}

std::string default_printer() {
    std::lock_guard lock(g_mutex);
    return g_default_printer;
}

void set_default_printer(std::string printer_name) {
    std::lock_guard lock(g_mutex);
    g_default_printer = std::move(printer_name);
}

std::unique_ptr<PageDevice> open_default_page_device() {
    const std::string name = default_printer();
    if (name.empty()) return nullptr;
    return open_page_device(name);
}

void record_page_documents(bool on) {
    std::lock_guard lock(g_mutex);
    g_recording = on;
}

std::vector<RecordedPages> recorded_page_documents() {
    std::lock_guard lock(g_mutex);
    return g_recorded;
}

void clear_recorded_page_documents() {
    std::lock_guard lock(g_mutex);
    g_recorded.clear();
}

}  // namespace printer
