#pragma once
// Printing without a toolkit: what the print dialog edits (printer, page range, copies), the
// pages a job prints, and the preview of pages drawn on a recording page device. The wx dialog
// and preview window (print_dialog.h) show these; tests use them directly.
#include <string>
#include <vector>

#include "printer/page_device.h"
#include "ui/drawing.h"

namespace ui {

struct PrintSetup {
    std::vector<std::string> printers;  // offered; the first is the default
    std::string printer;
    int min_page = 1, max_page = 1;
    bool all_pages = true;  // else from_page to to_page
    int from_page = 1, to_page = 1;
    int copies = 1;
};

// Why the setup cannot print ("" when it can): a range outside the limits or reversed, copies
// outside 1-999.
std::string CheckPrintSetup(const PrintSetup& setup);

// The pages in the order they print: the range once per copy.
std::vector<int> PrintedPages(const PrintSetup& setup);

// The pages of a finished document shown one at a time, scaled to fit a view.
class PrintPreview {
  public:
    PrintPreview(std::vector<printer::DrawnPage> pages, printer::PageRect area);

    int Pages() const { return int(pages_.size()); }
    int Current() const { return current_; }  // from 1; 0 without pages
    bool CanPrevious() const { return current_ > 1; }
    bool CanNext() const { return current_ < Pages(); }
    void Previous();
    void Next();
    // "Page 2 of 3".
    std::string PageText() const;
    // The current page on a white sheet within `view`, its texts scaled and offset to it.
    Drawing PageDrawing(Rect view) const;

  private:
    std::vector<printer::DrawnPage> pages_;
    printer::PageRect area_;
    int current_;
};

}  // namespace ui
