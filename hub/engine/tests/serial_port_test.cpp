#include "serial_port.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base_fixture.h"
#include "plugin_builder/plugin_builder.h"
#include "serial/port_names.h"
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
    ASSERT_EQ(host.lines.size(), 3u);
    EXPECT_EQ(host.lines[0], ProgramString(kStrPortOpenFailed));
    EXPECT_EQ(host.lines[1], ProgramString(kStrPortOpenAdvice));
    EXPECT_EQ(host.lines[2], "\t Error = -2");
}

}  // namespace
}  // namespace orlen::testing
