// Chain programs "T" and "I" of the sample installation through the library entry, with the
// simulated host on the modem line: a file uploaded for request "TR", and the engine serving a
// remote system for "HB".
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../sample_installation.h"
#include "hostsim/hostsim.h"
#include "serial/port_names.h"
#include "win32/clock.h"

namespace zov::testing {
namespace {

namespace sim = zov::hostsim;

struct BatchStepsEndToEnd : SampleInstallationTest {
    sim::Simulator simulator;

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
    // The host of a file transfer sits on the slot's direct line.
    void Start(sim::HostScript host) {
        ASSERT_TRUE(simulator.ok()) << simulator.error();
        serial::set_port_path(1, simulator.slave_path());
        win32::clock::set_manual_wait_hook([this] { simulator.WaitIdle(); });
        ASSERT_TRUE(simulator.StartDirect(std::move(host)));
    }
    void TearDown() override {
        simulator.Stop();
        win32::clock::set_manual_wait_hook({});
        serial::clear_port_paths();
        SampleInstallationTest::TearDown();
    }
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

}  // namespace
}  // namespace zov::testing
