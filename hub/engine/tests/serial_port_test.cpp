#include "serial_port.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <string>
#include <vector>

#include "base_fixture.h"
#include "plugin_builder/plugin_builder.h"
#include "serial/port_names.h"
#include "serial/pty_pair.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"
#include "shared/program_strings.h"

namespace orlen::testing {
namespace {

class SerialPortTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(serial::set_port_path(1, "/nonexistent/orlen-com1"));
        E().engineMode = 2;
        E().primaryAgencyNumber = 7;
    }
    void TearDown() override {
        SetCurrentWorkStation(nullptr);
        FreePluginResources();
        serial::clear_port_paths();
        EngineTest::TearDown();
    }
    void LoadAgency(int portAlertOptions) {
        builder::AgencyEntry agency;
        agency.port_alert_options = portAlertOptions;
        PluginResources().LoadBytes(
            builder::PluginFile().Add("AgcY", 7, "North", agency.bytes()).bytes());
    }
};

TEST_F(SerialPortTest, AMissingDeviceShowsThePortAlert) {
    LoadAgency(0);
    CSerialPort line;
    EXPECT_FALSE(line.Open());
    EXPECT_FALSE(line.IsOpen());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Acknowledge");
    EXPECT_EQ(boxes[0].text, ProgramString(kStrPortOpenFailed) + ProgramString(kStrPortOpenAdvice));
    EXPECT_EQ(boxes[0].text.rfind("Cannot open or access the serial port.", 0), 0u);
}

TEST_F(SerialPortTest, TheAgencyOrTheStationsServicesTurnTheAlertOff) {
    LoadAgency(0x10);
    {
        CSerialPort line;
        EXPECT_FALSE(line.Open());
    }
    FreePluginResources();
    LoadAgency(0);
    CWorkStation station;
    Byte services[468] = {};
    services[42] = 1;
    station.context[3] = services;
    SetCurrentWorkStation(&station);
    CSerialPort line;
    EXPECT_FALSE(line.Open());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SerialPortTest, TheHubWritesThePortErrorToItsLog) {
    struct LogHost : Host {
        std::vector<std::string> lines;
        void AppendLogLine(const Byte* text) override { lines.push_back(S(text)); }
    } host;
    SetHost(&host);
    E().engineMode = 1;
    CSerialPort line;
    EXPECT_FALSE(line.Open());
    EXPECT_TRUE(boxes.empty());
    // Each a line of the hub log, after its time stamp, without the box's line breaks.
    ASSERT_EQ(host.lines.size(), 3u);
    const auto ends = [](const std::string& line, std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return line.size() > text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0;
    };
    EXPECT_TRUE(ends(host.lines[0], ProgramString(kStrPortOpenFailed))) << host.lines[0];
    EXPECT_TRUE(ends(host.lines[1], ProgramString(kStrPortOpenAdvice))) << host.lines[1];
    EXPECT_TRUE(ends(host.lines[2], "\t Error = -2")) << host.lines[2];
}

TEST_F(SerialPortTest, ALineWordReachesTheOpenPort) {
    serial::PtyPair pair;
    ASSERT_TRUE(serial::set_port_path(1, pair.device_path()));
    CSerialPort line;
    ASSERT_TRUE(line.Open());
    EXPECT_TRUE(line.IsOpen());
    const auto farBaud = [&] {
        termios t{};
        tcgetattr(line.LineHandle()->port().native_handle(), &t);
        return serial::from_termios(t).baud;
    };
    EXPECT_EQ(farBaud(), 1200u);
    SerialConfig after;
    EXPECT_TRUE(line.SetLineParameters(line.LineConfig(), after, 380));
    EXPECT_EQ(farBaud(), 300u);
    EXPECT_EQ(after.baudIndex, 1);
    EXPECT_EQ(after.parity, 0);
    EXPECT_EQ(line.LineConfig().baudIndex, 1);
    EXPECT_TRUE(line.SetLineParameters(line.LineConfig(), line.LineConfig(), 94 | 0x3000));
    EXPECT_EQ(farBaud(), 1200u);
    EXPECT_FALSE(line.Open());  // open already
    line.Close();
    EXPECT_FALSE(line.IsOpen());
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace orlen::testing
