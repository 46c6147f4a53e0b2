#include "printer/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "printer_test_fixture.h"

namespace {

using namespace printer_testing;
namespace fs = std::filesystem;

TEST_F(Printer, NamesOfTheSpooler) {
    struct Case {
        const char* name;
        std::optional<std::string> queue;
    } cases[] = {
        {"PRN", ""},
        {"prn:", ""},
        {"LPT1", ""},
        {"lpt9:", ""},
        {"LP:receipts", "receipts"},
        {"lp:", ""},
        {"LPT0", std::nullopt},
        {"LPT10", std::nullopt},
        {"receipt.txt", std::nullopt},
        {"/tmp/PRN", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.queue, printer::spooler_queue(c.name));
    }
}

TEST_F(Printer, FileSinkAppends) {
    fs::path out = dir / "printer.txt";
    std::ofstream(out) << "before\r\n";
    auto sink = printer::open_printer(out.string());
    ASSERT_NE(nullptr, sink);
    EXPECT_TRUE(sink->write("one "));
    EXPECT_TRUE(sink->write("line\r\n"));
    EXPECT_TRUE(sink->close());
    EXPECT_TRUE(sink->close());
    EXPECT_FALSE(sink->write("late"));
    EXPECT_EQ("before\r\none line\r\n", Slurp(out));
    EXPECT_EQ(nullptr, printer::open_file((dir / "missing" / "x").string()));
}

TEST_F(Printer, SpoolerJobIsHandedOverOnClose) {
    printer::set_spooler_command({StandIn(0).string()});
    auto sink = printer::open_printer("LP:receipts");
    ASSERT_NE(nullptr, sink);
    EXPECT_EQ(1u, WorkFiles());
    EXPECT_TRUE(sink->write("TOTAL 1.00\r\n"));
    EXPECT_FALSE(fs::exists(dir / "job"));  // nothing goes to the spooler before the close
    EXPECT_TRUE(sink->close());
    EXPECT_EQ("TOTAL 1.00\r\n", Slurp(dir / "job"));
    std::string args = Slurp(dir / "args");
    EXPECT_EQ(0u, args.find("-dreceipts\n" + dir.string() + "/zov-print-")) << args;
    EXPECT_EQ(0u, WorkFiles());
}

TEST_F(Printer, DefaultQueueAndCommandArguments) {
    printer::set_spooler_command({StandIn(0).string(), "-o", "raw"});
    auto sink = printer::open_printer("PRN");
    ASSERT_NE(nullptr, sink);
    EXPECT_TRUE(sink->close());
    EXPECT_EQ(0u, Slurp(dir / "args").find("-o\nraw\n" + dir.string() + "/zov-print-"));
}

TEST_F(Printer, RefusedJobsReportFailureAndLeaveNoWorkFile) {
    printer::set_spooler_command({StandIn(1).string()});
    auto refused = printer::open_spooler("");
    ASSERT_NE(nullptr, refused);
    refused->write("x");
    EXPECT_FALSE(refused->close());

    printer::set_spooler_command({(dir / "no-such-spooler").string()});
    auto missing = printer::open_spooler("");
    ASSERT_NE(nullptr, missing);
    EXPECT_FALSE(missing->close());

    auto dropped = printer::open_spooler("q");  // destroyed without close: no job, no file
    dropped.reset();
    EXPECT_EQ(0u, WorkFiles());
}

TEST_F(Printer, QueueNamesNeverBecomeOptions) {
    for (const char* bad : {"-x", "a b", "q;rm", "$(x)", "a\nb"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(nullptr, printer::open_spooler(bad));
    }
    EXPECT_NE(nullptr, printer::open_spooler("office-2.floor@host/instance"));
}

}  // namespace

namespace {

TEST(SpoolerQueues, PlainNamesOfTheListerOrNone) {
    printer::set_queue_list_command({"printf", "counter\\n-bad\\nreport_2 \\nwith space\\n\\n"});
    EXPECT_EQ((std::vector<std::string>{"counter", "report_2"}), printer::spooler_queues());
    printer::set_queue_list_command({"sh", "-c", "echo counter; exit 1"});
    EXPECT_TRUE(printer::spooler_queues().empty());
    printer::set_queue_list_command({"no-such-lister-program"});
    EXPECT_TRUE(printer::spooler_queues().empty());
    printer::set_queue_list_command({"lpstat", "-e"});
}

}  // namespace
