// Chain programs "T" and "I" of the sample installation through the library entry, with the
// simulated host on the modem line: a file uploaded for request "TR", and the engine serving a
// remote system for "HB".
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "sample_host_test.h"

namespace zov::testing {
namespace {

namespace sim = zov::hostsim;

struct BatchStepsEndToEnd : SampleHostTest {
    void SetUp() override {
        SampleInstallationTest::SetUp();
        // The copy's menu gets an upload item; its field names the file to send.
        Append("VANDRELL.FRM", "\"FIL\",\"FILE NAME\",\"0\",\"-1\",\"60\",\"\"\r\n");
        std::string menu = Read("VANDRELL.MNU");
        const std::string item = "\"SETTLE BATCH\",";
        const auto at = menu.find(item);
        ASSERT_NE(std::string::npos, at);
        menu.insert(at, "\"UPLOAD FILE\",\"aSTR UPLOAD FILE,FIL \"\r\n");
        std::ofstream(dir / "VANDRELL.MNU", std::ios::binary) << menu;
    }
    // The host of a file transfer sits on the slot's direct line (not the modem's).
    void Start(sim::HostScript host) {
        ASSERT_TRUE(simulator.ok()) << simulator.error();
        serial::set_port_path(1, simulator.slave_path());
        win32::clock::set_manual_wait_hook([this] { simulator.WaitIdle(); });
        ASSERT_TRUE(simulator.StartDirect(std::move(host)));
    }
    void Append(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary | std::ios::app) << text;
    }
};

// Bytes of every value, lines of CR LF and a run longer than one block.
std::string UploadBytes() {
    std::string s;
    for (int i = 0; i < 1500; ++i) s += static_cast<char>((i * 37 + i / 256) & 0xFF);
    return s + "\r\nLAST LINE\r\n";
}

TEST_F(BatchStepsEndToEnd, TrUploadsTheNamedFileUnchanged) {
    sim::HostScript host;
    sim::YmodemReceive receive;
    receive.repeat_start = 10;
    host.ReceiveFile(receive).ExpectHangUp();
    Start(std::move(host));
    const std::string bytes = UploadBytes();
    std::ofstream(dir / "UPLOAD.DAT", std::ios::binary) << bytes;
    Answer("I1");
    const std::string answer = Answer("\"TR\",\"" + (dir / "UPLOAD.DAT").string() + "\"");
    EXPECT_EQ("Y", answer.substr(0, 1)) << answer << simulator.failure();
    ASSERT_TRUE(simulator.WaitHostsEnded(1));
    const auto results = simulator.results(0);
    ASSERT_FALSE(results.empty());
    EXPECT_TRUE(results[0].ok) << results[0].detail;
    EXPECT_EQ("UPLOAD.DAT", results[0].file_name);
    EXPECT_TRUE(bytes == results[0].data.substr(0, bytes.size()))
        << results[0].data.size() << " bytes received";
}

TEST_F(BatchStepsEndToEnd, AHostThatRefusesTheFileGivesANo) {
    sim::HostScript host;
    host.HangUp();
    Start(std::move(host));
    std::ofstream(dir / "UPLOAD.DAT", std::ios::binary) << UploadBytes();
    Answer("I1");
    const std::string answer = Answer("\"TR\",\"" + (dir / "UPLOAD.DAT").string() + "\"");
    EXPECT_EQ("N", answer.substr(0, 1)) << answer;
}

// The remote system's request texts: a header of 28 characters (blank set-file code at 17-20),
// "@", the entry type and the items.
std::string RemoteText(const std::string& header, const std::string& items) {
    return header + "@K" + items;
}

TEST_F(BatchStepsEndToEnd, HbServesTheRemoteSystemUntilItCancels) {
    // The copy's set file names the group file; its menu gets the item that starts serving.
    std::string set = Read("VANDRELL.SET");
    const std::string phone = "\"217-555-0100\",\"\"";
    const auto at = set.find(phone);
    ASSERT_NE(std::string::npos, at);
    set.replace(at, phone.size(), "\"217-555-0100\",\"" + (dir / "GROUP.DAT").string() + "\"");
    std::ofstream(dir / "VANDRELL.SET", std::ios::binary) << set;
    std::string menu = Read("VANDRELL.MNU");
    menu.insert(menu.find("\"SETTLE BATCH\","),
                "\"REMOTE REQUESTS\",\"aSHB REMOTE REQUESTS,'SERVE THE REMOTE SYSTEM' \"\r\n");
    std::ofstream(dir / "VANDRELL.MNU", std::ios::binary) << menu;

    const std::string fs = "\x1c";
    // "@" at position 28: the header is one character short.
    const std::string bad = RemoteText("0123456789ABCDEF    GHIJKLM", "4111111111111111" + fs +
                                                                         "1228" + fs + fs + "1234" +
                                                                         fs + "C1");
    const std::string keyed = RemoteText("0123456789ABCDEF    GHIJKLMN",
                                         "9999999999999999" + fs + "1228" + fs + fs + "1234" +
                                             fs + "C1");
    // The engine polls with ENQ; the remote answers each poll with a request block and
    // acknowledges the answer.
    sim::HostScript remote;
    const std::string poll(1, sim::kEnq);
    remote.ExpectText(poll)
        .SendFrame(bad)
        .ExpectFrame()
        .Send(sim::kAck)
        .ExpectText(poll)
        .SendFrame(keyed)
        .ExpectText(poll)
        .SendFrame("CANCELLED");
    Start(std::move(remote));
    for (int port = 2; port <= 4; ++port) serial::set_port_path(port, simulator.slave_path());
    Answer("I1");
    const std::string answer = Answer("\"HB\"");
    ASSERT_TRUE(simulator.WaitHostsEnded(1));
    EXPECT_EQ("", simulator.failure()) << simulator.log().Render();
    EXPECT_EQ("NCANCELLED", answer) << "the conversation ends with the remote's cancel";
    const auto results = simulator.results(0);
    ASSERT_GE(results.size(), 3u);
    // The answer's leading blank is the place the message assembly gives the header, which the
    // second-port kinds go without: the remote system gets its own characters 24-36 first.
    const std::string reply = results[2].data;
    EXPECT_EQ(bad.substr(23, 13), reply.substr(0, 13)) << reply;
    EXPECT_NE(std::string::npos, reply.find("INVALID REQUEST")) << reply;
    const std::string group = Read("GROUP.DAT");
    EXPECT_NE(std::string::npos, group.find("\"C1\",\"9999999999999999\"")) << group;
    EXPECT_NE(std::string::npos, group.find("\"12.34\"")) << group;
    EXPECT_EQ(std::string::npos, group.find("4111111111111111")) << "the bad text is not stored";
}

}  // namespace
}  // namespace zov::testing
