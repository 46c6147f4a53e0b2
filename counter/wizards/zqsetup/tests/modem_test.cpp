// Modem detection through the engine's serial exports, against the simulated modem on COM3.
#include "hostsim/simulator.h"
#include "modem_setup.h"
#include "registry/registry.h"
#include "serial/port_names.h"
#include "setup_fixture.h"
#include "setup_strings.h"
#include "win32/clock.h"
#include "win32/message_box.h"
#include "zovdll32.h"

namespace zqsetup::testing {
namespace {

using zov::hostsim::ModemReply;
using zov::hostsim::ModemScript;
using zov::hostsim::Simulator;

struct ModemTest : SetupTest {
    Simulator sim;
    std::vector<std::string> boxes;
    win32::MessageBoxHandler previous;

    void SetUp() override {
        SetupTest::SetUp();
        ASSERT_TRUE(sim.ok()) << sim.error();
        registry::set_root((dir / "registry").string());
        serial::set_port_path(1, (dir / "no-com1").string());
        serial::set_port_path(2, (dir / "no-com2").string());
        serial::set_port_path(3, sim.slave_path());
        serial::set_port_path(4, (dir / "no-com4").string());
        win32::clock::use_manual({2027, 3, 15, 9, 5, 0, 1});
        win32::clock::set_manual_wait_hook([this] { sim.WaitIdle(); });
        previous = win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return (r.style & 0xF) == win32::kMbYesNo ? win32::kIdYes : win32::kIdOk;
        });
    }
    void TearDown() override {
        win32::set_message_box_handler(previous);
        win32::clock::set_manual_wait_hook({});
        win32::clock::use_real();
        serial::clear_port_paths();
        registry::set_root("");
        sim.Stop();
        SetupTest::TearDown();
    }
    // A modem that answers "AT" and the given lines with "0\r", and every other line with "4\r".
    void StartModem(const std::vector<std::string>& accepted) {
        ModemScript modem;
        modem.Verbose(false).OnCommand("AT", ModemReply::kOk).OnOtherCommand(ModemReply::kError);
        for (const auto& a : accepted) modem.OnCommand(a, ModemReply::kOk);
        ASSERT_TRUE(sim.StartModem(modem));
    }
};

TEST_F(ModemTest, DetectionOnComThreeBuildsTheInitStringFromAcceptedCommands) {
    StartModem({"ATX4E1V1", "ATEE1V1", "ATX4EE1V1", "~ATE1V1"});
    data.SetFieldText(10, 1, "ATZ", true);
    std::vector<std::string> list = {"Generic"};
    EXPECT_EQ(1, DetectModem(data, list));
    EXPECT_EQ("3", data.GetFieldText(10, 0));
    EXPECT_EQ("ATX4E~ATDT", data.GetFieldText(10, 1));
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ("Auto Detected:  ", list[1]);
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ("Modem found on COM3.\nUse this modem?\n \n", boxes[0]);
    EXPECT_EQ(SetupString(125), boxes[1]);
    const std::string sent = sim.log().Received();
    EXPECT_EQ(0u, sent.find("AT\r"));
    for (const char* line :
         {"ATX4E1V1\r", "ATS9=12E1V1\r", "AT&Q0E1V1\r", "ATX4EE1V1\r", "~ATE1V1\r"})
        EXPECT_NE(std::string::npos, sent.find(line)) << line;
}

TEST_F(ModemTest, AListedModelTakesItsListedInitStringWithoutProbing) {
    StartModem({});
    const std::string key = std::string(kModemRegistryKey) + "\\0001";
    registry::write_string(registry::Hive::LocalMachine, std::string(kModemRegistryKey) + "\\0000",
                           "AttachedTo", "COM1");
    registry::write_string(registry::Hive::LocalMachine, key, "AttachedTo", "COM3");
    registry::write_string(registry::Hive::LocalMachine, key, "Model", "Zoom V.34");
    ASSERT_TRUE(LoadModemList(data));
    std::vector<std::string> list = data.modemNames;
    const int zoom = DetectModem(data, list);
    ASSERT_LE(0, zoom);
    EXPECT_EQ("Zoom V.34", list[static_cast<std::size_t>(zoom)]);
    EXPECT_EQ(data.modemInits[static_cast<std::size_t>(zoom)], data.GetFieldText(10, 1));
    EXPECT_EQ("AT\r", sim.log().Received());
}

TEST_F(ModemTest, NoModemLeavesRecordTenAndSaysSo) {
    serial::set_port_path(3, (dir / "no-com3").string());
    StartModem({});
    std::vector<std::string> list;
    EXPECT_EQ(-1, DetectModem(data, list));
    EXPECT_EQ("1", data.GetFieldText(10, 0));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(SetupString(121), boxes[0]);
}

}  // namespace
}  // namespace zqsetup::testing
