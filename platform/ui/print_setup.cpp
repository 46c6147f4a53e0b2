#include "print_setup.h"

#include <algorithm>

namespace ui {

std::string CheckPrintSetup(const PrintSetup& setup) {
    if (setup.copies < 1 || setup.copies > 999) return "The number of copies must be 1 to 999.";
    if (!setup.all_pages &&
        (setup.from_page < setup.min_page || setup.to_page > setup.max_page ||
         setup.from_page > setup.to_page))
        return "The pages must lie within " + std::to_string(setup.min_page) + " to " +
               std::to_string(setup.max_page) + ", the first not after the last.";
    return {};
}

std::vector<int> PrintedPages(const PrintSetup& setup) {
    std::vector<int> pages;
    if (!CheckPrintSetup(setup).empty()) return pages;
    const int from = setup.all_pages ? setup.min_page : setup.from_page;
    const int to = setup.all_pages ? setup.max_page : setup.to_page;
    for (int copy = 0; copy < setup.copies; ++copy)
        for (int page = from; page <= to; ++page) pages.push_back(page);
    return pages;
}

PrintPreview::PrintPreview(std::vector<printer::DrawnPage> pages, printer::PageRect area)
    : pages_(std::move(pages)), area_(area), current_(pages_.empty() ? 0 : 1) {}

void PrintPreview::Previous() {
    if (CanPrevious()) --current_;
}

void PrintPreview::Next() {
    if (CanNext()) ++current_;
}

std::string PrintPreview::PageText() const {
    return "Page " + std::to_string(current_) + " of " + std::to_string(Pages());
}

Drawing PrintPreview::PageDrawing(Rect view) const {
    Drawing drawing;
    const int width = std::max(area_.right - area_.left, 1);
    const int height = std::max(area_.bottom - area_.top, 1);
    const int viewWidth = std::max(view.right - view.left, 1);
    const int viewHeight = std::max(view.bottom - view.top, 1);
    // Keep the page's proportions: the smaller of the two scales, as a fraction.
    long num = viewWidth, den = width;
    if (long(viewHeight) * width < long(viewWidth) * height) num = viewHeight, den = height;
    auto x = [&](int v) { return view.left + int(long(v - area_.left) * num / den); };
    auto y = [&](int v) { return view.top + int(long(v - area_.top) * num / den); };
    drawing.push_back(Rectangle({view.left, view.top, x(area_.right), y(area_.bottom)}, kWhite));
    if (current_ == 0) return drawing;
    for (const auto& text : pages_[std::size_t(current_ - 1)]) {
        const int align = text.align == printer::TextAlign::kCentre  ? 1
                          : text.align == printer::TextAlign::kRight ? 2
                                                                     : 0;
        drawing.push_back(Text(text.text,
                               {x(text.rect.left), y(text.rect.top), x(text.rect.right),
                                y(text.rect.bottom)},
                               align));
    }
    return drawing;
}

}  // namespace ui
