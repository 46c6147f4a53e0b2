#pragma once
// Text pages as a PDF document: each page's rows in fixed-pitch Courier, so columns line up.
// Texts are code-page bytes (WinAnsi), written as they are. The creation date is the platform
// clock's and the document carries no random identifier, so the same pages give the same bytes.
#include <string>
#include <vector>

namespace printer {

struct PdfLayout {
    double page_width = 612, page_height = 792;  // points
    double margin = 36;
    double font_size = 8;
};

// Empty when the library cannot make the document.
std::string pdf_from_pages(const std::vector<std::vector<std::string>>& pages,
                           const PdfLayout& layout = {});

}  // namespace printer
