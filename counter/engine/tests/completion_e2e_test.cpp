// Requests through the library entry on a copy of the sample installation, answered by the
// completion step.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "runtime/messages.h"
#include "sample_installation.h"
#include "serial/port_names.h"

namespace zov::testing {
namespace {

struct CompletionEndToEnd : SampleInstallationTest {
    std::string Answer(const std::string& request) {
        Request r(request, 128);
        r.run();
        return r.answer();
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Every file of the installation with its size, data files included.
    std::map<std::string, std::uintmax_t> Sizes() const {
        std::map<std::string, std::uintmax_t> sizes;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            if (e.is_regular_file()) sizes[e.path().string()] = e.file_size();
        return sizes;
    }
};

TEST_F(CompletionEndToEnd, SettingQueryMessageUpdateAndADeclinedSale) {
    ASSERT_EQ("", Answer("I1").substr(0, 0));
    EXPECT_EQ("Y217-555-0100", Answer("\"UI\",\"4\""));

    const std::string before = Read("VANDRELL.MSG");
    EXPECT_EQ("YOK", Answer("\"U4\",\"201\",\"abc \""));
    std::string expected = before;
    const std::string anchor = "199,\"APPROVE\"\r\n";
    expected.insert(expected.find(anchor) + anchor.size(), "201,\"ABC\"\r\n");
    EXPECT_EQ(expected, Read("VANDRELL.MSG"));

    EXPECT_EQ("NNOT SETTLED", Answer("\"RD\""));  // a report that took no record fails
    EXPECT_EQ("YN", Answer("\"UI\",\"23\",\"4111111111111111\""));  // a card of a per-record host

    // No line reaches the host: the sale is declined and nothing is recorded.
    serial::set_port_path(1, (dir / "no-such-line").string());
    const auto sizes = Sizes();
    EXPECT_EQ("N", Answer("\"C1\",\"4111111111111111\",\"1227\",\"1.00\"").substr(0, 1));
    serial::clear_port_paths();
    for (const auto& [name, size] : Sizes())
        if (name.find(".000") != std::string::npos || name.find(".INB") != std::string::npos) {
            if (!sizes.count(name)) {
                EXPECT_EQ("\"" + G().TodayText + "\"\r\n",
                          Read(name.substr(dir.string().size() + 1)))
                    << name << " holds more than its day stamp";
                continue;
            }
            EXPECT_EQ(sizes.at(name), size) << name;
        }
}

// A text rewritten by "U4" or "UP" is the engine's text at once, not at the next load: the
// answers of the same load show it.
TEST_F(CompletionEndToEnd, AMessageUpdateShowsInTheSameLoad) {
    ASSERT_EQ("", Answer("I1").substr(0, 0));
    EXPECT_EQ("YOK", Answer("\"U4\",\"250\",\"hello world\""));
    EXPECT_EQ("HELLO WORLD", MsgText(250));
    EXPECT_NE(std::string::npos, Read("VANDRELL.MSG").find("250,\"HELLO WORLD\"\r\n"));
    // The answer of an action that leaves no reply is a message too: its own request shows it.
    EXPECT_EQ("YALL DONE", Answer("\"U4\",\"682\",\"all done\""));
    EXPECT_EQ("YALL DONE", Answer("\"U4\",\"250\",\"hello again\""));
    EXPECT_EQ("HELLO AGAIN", MsgText(250));
}

// The sample menu's credit report "RC" (report target, start date, end date).
struct ReportEndToEnd : CompletionEndToEnd {
    void SetUp() override {
        CompletionEndToEnd::SetUp();
        std::ofstream(dir / "VANDRELC.000", std::ios::binary)
            << "\"12-26-2026\"\r\n" + Record("36111111111111", "5.00", "12-26-2026") +
                   Record("36222222224444", "7.50", "12-26-2026") +
                   Record("36333333337777", "9.00", "12-20-2026");  // an older day of the batch
    }
    static std::string Quoted(const std::vector<std::string>& items) {
        std::string line;
        for (std::size_t i = 0; i < items.size(); ++i) line += (i ? ",\"" : "\"") + items[i] + "\"";
        return line + "\r\n";
    }
    static std::string Record(const std::string& account, const std::string& amount,
                              const std::string& date) {
        std::vector<std::string> main = {"C1", account, "1227", amount};
        main.resize(22);
        return Quoted(main) + Quoted({date, "10:00:00", "APPROVED 123456", "", "", ""});
    }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(ReportEndToEnd, AReportToAFileOfTheDataDirectoryListsTheBatchWithMaskedAccounts) {
    ASSERT_EQ("", Answer("I1").substr(0, 0));
    const std::string batch = Read("VANDRELC.000");
    EXPECT_EQ("YOK", Answer("\"RC\",\"list.txt\",\"12-26-2026\",\"12-26-2026\""));
    const std::string listing = Read("list.txt");
    const auto lines = Lines(listing);
    ASSERT_FALSE(lines.empty()) << listing;
    EXPECT_EQ(0u, lines[0].find("BATCH DATE:12-26-2026 DATE:12-26-2026 TIME:10:00:00")) << listing;
    EXPECT_NE(std::string::npos, lines[0].find("PAGE: 1")) << listing;
    // A report from today to today has no date window: every section of the request that takes
    // the card type lists the whole batch, in file order, each record on one detail line with its
    // date and time clear of the amounts.
    const struct {
        const char* account;
        const char* amountDateTime;
    } kDetails[] = {{"XXXXXXXXXX1111", "    5.00 12-26 10:00"},
                    {"XXXXXXXXXX4444", "    7.50 12-26 10:00"},
                    {"XXXXXXXXXX7777", "    9.00 12-20 10:00"}};
    std::vector<std::string> details;
    for (const auto& line : lines)
        if (line.find("XXXXXXXXXX") != std::string::npos) details.push_back(line);
    ASSERT_FALSE(details.empty()) << listing;
    ASSERT_EQ(0u, details.size() % 3) << listing;
    for (std::size_t i = 0; i < details.size(); ++i) {
        EXPECT_EQ(kDetails[i % 3].account, details[i].substr(7, 14)) << listing;
        EXPECT_EQ(kDetails[i % 3].amountDateTime, details[i].substr(29, 20)) << listing;
    }
    for (const char* digits : {"3611111111", "3622222222", "3633333333"})
        EXPECT_EQ(std::string::npos, listing.find(digits)) << digits;
    EXPECT_EQ(batch, Read("VANDRELC.000"));  // the listing leaves the batch as it was
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
              fs::status(dir / "list.txt").permissions());
}

TEST_F(ReportEndToEnd, TwoVisaSalesAreListedAsMaskedRowsAndTheReportAnswersOk) {
    std::ofstream(dir / "VANDRELC.000", std::ios::binary | std::ios::trunc)
        << "\"12-26-2026\"\r\n" + Record("4111111111111111", "1.00", "12-26-2026") +
               Record("4111111111111111", "1.00", "12-26-2026");
    ASSERT_EQ("", Answer("I1").substr(0, 0));
    EXPECT_EQ("YOK", Answer("\"RC\",\"list.txt\",\"12-26-2026\",\"12-26-2026\""));
    const std::string listing = Read("list.txt");
    std::size_t rows = 0;
    for (const auto& line : Lines(listing))
        if (line.find("1111") != std::string::npos) {
            EXPECT_EQ(0u, line.find("S VISA XXXXXXXXXXXX1111 1227*")) << listing;
            ++rows;
        }
    EXPECT_NE(0u, rows) << listing;
    EXPECT_EQ(0u, rows % 2) << listing;
    EXPECT_EQ(std::string::npos, listing.find("411111111111")) << listing;
}

TEST_F(ReportEndToEnd, AReportDeviceOutsideTheDataDirectoryIsRefusedAndNothingIsWrittenThere) {
    ASSERT_EQ("", Answer("I1").substr(0, 0));
    const std::filesystem::path outside = dir.string() + "-outside";
    std::filesystem::create_directory(outside);
    for (const std::string& device :
         {(outside / "list.txt").string(),
          std::string("../") + outside.filename().string() + "/list.txt"}) {
        const std::string answer =
            Answer("\"RC\",\"" + device + "\",\"12-26-2026\",\"12-26-2026\"");
        EXPECT_EQ("NCANNOT OPEN FILE", answer) << device;
        EXPECT_TRUE(std::filesystem::is_empty(outside)) << device;
    }
    std::filesystem::remove_all(outside);
}

}  // namespace
}  // namespace zov::testing
