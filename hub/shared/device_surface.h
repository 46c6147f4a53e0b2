#pragma once
// The engine's text boxes drawn on a page device while a report page prints.
#include "printer/page_device.h"
#include "shared/utilities.h"

namespace orlen {

class DevicePrintSurface : public PrintSurface {
  public:
    explicit DevicePrintSurface(printer::PageDevice& device) : device_(device) {}
    void DrawText(const std::string& text, const TextRect& r, int alignment) override {
        const auto align = alignment == 1   ? printer::TextAlign::kCentre
                           : alignment == 2 ? printer::TextAlign::kRight
                                            : printer::TextAlign::kLeft;
        device_.draw_text(text, {r.left, r.top, r.right, r.bottom}, align);
    }
    int TextWidth(const std::string& text) override { return device_.text_width(text); }

  private:
    printer::PageDevice& device_;
};

}  // namespace orlen
