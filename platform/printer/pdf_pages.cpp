#include "printer/pdf_pages.h"

#include <hpdf.h>

#include <memory>

#include "win32/clock.h"

namespace printer {

namespace {

void IgnoreError(HPDF_STATUS, HPDF_STATUS, void*) {}

struct DocDeleter {
    void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
};

}  // namespace

std::string pdf_from_pages(const std::vector<std::vector<std::string>>& pages,
                           const PdfLayout& layout) {
    std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocDeleter> doc(
        HPDF_New(IgnoreError, nullptr));
    if (!doc) return {};
    HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL);
    const auto now = win32::clock::local_now();
    HPDF_Date date{};
    date.year = now.year;
    date.month = now.month;
    date.day = now.day;
    date.hour = now.hour;
    date.minutes = now.minute;
    date.seconds = now.second;
    date.ind = 'Z';
    if (HPDF_SetInfoDateAttr(doc.get(), HPDF_INFO_CREATION_DATE, date) != HPDF_OK) return {};
    HPDF_Font font = HPDF_GetFont(doc.get(), "Courier", "WinAnsiEncoding");
    if (!font) return {};
    const double leading = layout.font_size * 1.15;
    auto add_page = [&](const std::vector<std::string>& rows) {
        HPDF_Page page = HPDF_AddPage(doc.get());
        if (!page) return false;
        HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(layout.page_width));
        HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(layout.page_height));
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, font, static_cast<HPDF_REAL>(layout.font_size));
        double y = layout.page_height - layout.margin - layout.font_size;
        for (const auto& row : rows) {
            if (!row.empty())
                HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(layout.margin),
                                  static_cast<HPDF_REAL>(y), row.c_str());
            y -= leading;
        }
        return HPDF_Page_EndText(page) == HPDF_OK;
    };
    if (pages.empty()) {
        if (!add_page({})) return {};
    }
    for (const auto& rows : pages)
        if (!add_page(rows)) return {};
    if (HPDF_SaveToStream(doc.get()) != HPDF_OK) return {};
    HPDF_ResetStream(doc.get());
    std::string bytes;
    for (;;) {
        HPDF_BYTE buffer[8192];
        HPDF_UINT32 size = sizeof buffer;
        const HPDF_STATUS status = HPDF_ReadFromStream(doc.get(), buffer, &size);
        bytes.append(reinterpret_cast<const char*>(buffer), size);
        if (status == HPDF_STREAM_EOF) break;
        if (status != HPDF_OK) return {};
    }
    return bytes;
}

}  // namespace printer
