#include "hostmsg/report_printer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine_fixture.h"
#include "runtime/engine_globals.h"
#include "runtime/printer.h"
#include "win32/clock.h"

namespace zov {
namespace {

namespace fs = std::filesystem;

struct ReportPrinter : testing::EngineTest {
    fs::path dir;
    fs::path out;

    void SetUp() override {
        EngineTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "zov-report-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        dir = pattern;
        out = dir / "REPORT.PRN";
        G().PathSeparator = "/";
    }
    void TearDown() override {
        std::int32_t close = 0, status = 0;
        PrinterOutput(close, "", status);
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    std::string Printed() const {
        std::ifstream in(out, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Opens the report printer on the file; gives the width.
    std::int32_t Open(const std::string& suffix = "", std::int32_t screenStyle = -1) {
        G().PrinterSetting = out.string() + suffix;
        G().ScreenStyle = screenStyle;
        std::int32_t width = 0, status = 99;
        OpenReportPrinter(width, status);
        EXPECT_EQ(0, status);
        return width;
    }
    // Prints one line to the printer; gives the state afterwards.
    std::int32_t PrintLine(const std::string& line, std::int32_t width, std::int32_t state,
                           std::int32_t indent = 0) {
        Str text = line;
        std::int32_t counter = 4;
        PrintReportLine(text, 0, counter, indent, width, state);
        EXPECT_TRUE(text.empty());
        EXPECT_EQ(5, counter);
        return state;
    }
};

TEST_F(ReportPrinter, OpensTheConfiguredPrinterWithItsWidth) {
    EXPECT_EQ(132, Open(" 132"));
    EXPECT_TRUE(fs::exists(out));
    EXPECT_EQ(79, Open(" 15"));  // a width must be above 20
    EXPECT_EQ(79, Open());
    G().ReportToPrinter = -1;
    PrintLine("LINE", 79, 0);
    EXPECT_EQ("LINE\r\n", Printed());
}

TEST_F(ReportPrinter, PrinterThatCannotBeOpenedGivesMinusOne) {
    G().PrinterSetting = (dir / "missing" / "REPORT.PRN").string();
    std::int32_t width = 0, status = 0;
    OpenReportPrinter(width, status);
    EXPECT_EQ(-1, status);
    EXPECT_EQ(79, width);
}

TEST_F(ReportPrinter, CentresIndentsCutsAndTrimsPrintedLines) {
    const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    Open();
    G().ReportToPrinter = -1;
    EXPECT_EQ(0, PrintLine(twenty, 40, kCentreNextLine));
    EXPECT_EQ(0, PrintLine(twenty, 20, kCentreNextLine));  // as wide as the line: not centred
    EXPECT_EQ(0, PrintLine(twenty, 12, kCentreNextLine));  // wider than the page: cut to it
    // However wide a page is asked, a line is centred on the widest page there is.
    EXPECT_EQ(0, PrintLine(twenty, INT32_MAX, kCentreNextLine));
    EXPECT_EQ(0, PrintLine(std::string(kWidestReportPage + 8, 'w'), INT32_MAX, kCentreNextLine));
    PrintLine("TOTAL   ", 10, 0, 3);                       // indented, trailing blanks off
    PrintLine("0123456789ABCDEF", 10, 0, 2);               // cut to width + indent
    PrintLine("", 10, 0, 3);                               // an empty line is not indented
    PrintLine("WIDE", Open(" 2147483647"), 0, 2);          // the widest width a setting gives
    EXPECT_EQ(std::string(10, ' ') + twenty + "\r\n" + twenty + "\r\n" +
                  twenty.substr(0, 12) + "\r\n" +
                  std::string((kWidestReportPage - 20) / 2, ' ') + twenty + "\r\n" +
                  std::string(kWidestReportPage, 'w') + "\r\n" + "   TOTAL\r\n" +
                  "  0123456789\r\n" + "\r\n" + "  WIDE\r\n",
              Printed());
}

TEST_F(ReportPrinter, PausingPrinterWaitsAfterEachLine) {
    Open();
    G().ReportToPrinter = 1;
    G().PrinterKind = kPausingPrinterKind;
    const auto before = win32::clock::ticks();
    PrintLine("ONE", 79, 0);
    EXPECT_GE(win32::clock::ticks() - before, 5);
    EXPECT_EQ("ONE\r\n", Printed());
}

TEST_F(ReportPrinter, ScreenLinesNeverReachThePrinter) {
    Open();
    G().ReportToPrinter = 0;
    EXPECT_EQ(0, PrintLine("ON THE SCREEN", 40, kCentreNextLine));
    EXPECT_EQ("", Printed());
}

TEST_F(ReportPrinter, PackedLinesGoIntoTheRecordBinaryField) {
    auto& g = G();
    g.ExtensionValue5 = "X";
    Str text(50, 'p');
    std::int32_t counter = 260, state = 0;
    PrintReportLine(text, 1, counter, 0, 79, state);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(262, counter);
    EXPECT_EQ(std::string("X\x23\x04\x03", 4) + std::string(1, '\0') + std::string(35, 'p'),
              g.ExtensionValue5);

    text.clear();
    PrintReportLine(text, 1, counter, 0, 79, state);
    EXPECT_EQ(262, counter);  // an empty line adds nothing
    EXPECT_EQ(40u, g.ExtensionValue5.size());
}

TEST_F(ReportPrinter, WideTextCodesOnlyForPrintersThatKnowThem) {
    Open();
    std::int32_t status = 7;
    G().PrinterKind = 0;
    SendWideTextCodes(-1, status);
    EXPECT_EQ(7, status);
    G().PrinterKind = 1;
    SendWideTextCodes(0, status);
    EXPECT_EQ(7, status);
    EXPECT_EQ("", Printed());

    SendWideTextCodes(-1, status);
    EXPECT_EQ(0, status);
    EXPECT_EQ("\x12\x0e", Printed());  // no line end
}

}  // namespace
}  // namespace zov
