// Text pages as PDF: the same pages at the same clock time give the same bytes, and the text
// reads back out of the document.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "printer/pdf_pages.h"
#include "win32/clock.h"

namespace {

TEST(PdfPages, RepeatsByteForByteAndCarriesItsText) {
    win32::clock::use_manual({1998, 7, 10, 13, 30, 0, 5});
    const std::vector<std::vector<std::string>> pages{{"Transaction  -  Page 1", "", "caf\xe9 12.50"},
                                                      {"Transaction  -  Page 2"}};
    const std::string first = printer::pdf_from_pages(pages);
    const std::string second = printer::pdf_from_pages(pages);
    win32::clock::advance_ms(60000);
    const std::string later = printer::pdf_from_pages(pages);
    win32::clock::use_real();
    ASSERT_EQ(0u, first.rfind("%PDF-", 0));
    EXPECT_EQ(first, second);
    EXPECT_NE(first, later);
    EXPECT_NE(std::string::npos, first.find("D:19980710133000"));

    char pattern[] = "/tmp/pdfpages-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    std::ofstream(dir + "/a.pdf", std::ios::binary) << first;
    const std::string command = "pdftotext -layout " + dir + "/a.pdf " + dir + "/a.txt 2>/dev/null";
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(dir + "/a.txt", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(std::string::npos, text.find("Page 2"));
        EXPECT_NE(std::string::npos, text.find("caf\xc3\xa9 12.50"));
    } else {
        ADD_FAILURE() << "pdftotext (poppler-utils) is needed";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
