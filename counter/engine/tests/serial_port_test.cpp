#include "port/serial_port.h"

#include <poll.h>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine_fixture.h"
#include "runtime/str_runtime.h"
#include "serial/port_names.h"
#include "serial/pty_pair.h"
#include "win32/last_error.h"

namespace zov::testing {
namespace {

// Port-settings text with IRQ 4, R value 3, no parity digit and the address.
Str SettingsFor(std::int32_t address) { return Str("\x04\x03") + "0" + StrFromInt(address); }

struct SerialPort : EngineTest {
    std::vector<std::unique_ptr<serial::PtyPair>> pairs;

    void SetUp() override {
        EngineTest::SetUp();
        // Nothing a test does may reach a real device of this machine.
        for (int n = 1; n <= 16; ++n)
            serial::set_port_path(n, "/nonexistent/COM" + std::to_string(n));
    }
    void TearDown() override {
        EngineTest::TearDown();  // fresh globals close every port
        serial::clear_port_paths();
    }

    // A pseudo-terminal behind COMn; the test holds its far end.
    serial::PtyPair& Behind(int n) {
        pairs.push_back(std::make_unique<serial::PtyPair>());
        serial::set_port_path(n, pairs.back()->device_path());
        return *pairs.back();
    }

    // Selects the port and opens it through the export.
    std::int32_t Open(std::int32_t port, std::int32_t baud, const char* parity,
                      const Str& settings) {
        EXPECT_EQ(port, ComSetActivePort(&port));
        std::int32_t status = 99;
        EXPECT_EQ(1, ComOpen(&port, &baud, parity, &status, settings.c_str()));
        return status;
    }

    // Reads from the active port until count bytes came (poll is only a safety net).
    Str ReadExact(std::size_t count) {
        Str out;
        while (out.size() < count) {
            char buffer[64];
            std::uint32_t got = 0;
            if (!ComReadFile(buffer, sizeof buffer, &got)) break;
            out.append(buffer, got);
            if (got == 0) {
                pollfd p{ComPortDescriptor(G().ComPortState.ActivePort), POLLIN, 0};
                if (::poll(&p, 1, 10000) <= 0) break;
            }
        }
        return out;
    }

    speed_t DeviceSpeed(std::int32_t port) {
        const termios t = DeviceLine(port);
        return ::cfgetospeed(&t);
    }

    // The near end's settings as the device holds them.
    termios DeviceLine(std::int32_t port) {
        termios t{};
        EXPECT_EQ(0, ::tcgetattr(ComPortDescriptor(port), &t));
        return t;
    }
};

TEST_F(SerialPort, ParseSettingsTable) {
    struct Case {
        const char* description;
        Str settings;  // IRQ, R value, parity digit, address
    } cases[] = {
        {"1", Str("\x04\x03") + "0 1016"},          {"2", Str("\x03\x03") + "0 760"},
        {"3", Str("\x04\x03") + "0 1000"},          {"4", Str("\x03\x03") + "0 744"},
        {"2 E", Str("\x03\x03") + "2 760"},         {"1 N", Str("\x04\x03") + "1 1016"},
        {"4 O", Str("\x03\x03") + "3 744"},         {"1 R5 E", Str("\x04\x05") + "2 1016"},
        {"1 E R5", Str("\x04\x03") + "2 1016"},  // R after the parity letter is cut off with it
        {"04 2F8", Str("\x04\x03") + "0 760"},      {"05   3E8 O", Str("\x05\x03") + "3 1000"},
        {"11 2E8 R7 N", Str("\x0b\x07") + "1 744"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        Str settings = c.description;
        Str unused = "kept";
        std::int32_t status = 5;
        ComParseSettings(settings, unused, status);
        EXPECT_EQ(c.settings, settings);
        EXPECT_EQ(0, status);
        EXPECT_EQ("kept", unused);
    }
}

TEST_F(SerialPort, AddressNamesTheDevice) {
    struct Case {
        std::int32_t address;
        const char* name;
    } cases[] = {{760, "COM2"}, {1000, "COM3"}, {744, "COM4"}, {1016, "COM1"},
                 {0, "COM1"},   {759, "COM1"},  {-760, "COM1"}};
    for (const auto& c : cases) EXPECT_EQ(c.name, ComDeviceName(c.address)) << c.address;

    // The same rule picks the device that the exported open uses.
    serial::PtyPair& com3 = Behind(3);
    ASSERT_EQ(0, Open(1, 2400, "E", SettingsFor(1000)));
    EXPECT_EQ("COM3", G().ComPortState.Ports[1].DeviceName);
    EXPECT_TRUE(com3.near_open());
}

TEST_F(SerialPort, LineSettingsText) {
    EXPECT_EQ("baud=2400 parity=E data=7 stop=1", ComLineSettingsText(2400, 'E'));
    EXPECT_EQ("baud=1200 parity=N data=8 stop=1", ComLineSettingsText(1200, 'N'));
    EXPECT_EQ("baud=9600 parity=n data=8 stop=1", ComLineSettingsText(9600, 'n'));
    EXPECT_EQ("baud=300 parity=o data=7 stop=1", ComLineSettingsText(300, 'o'));
}

TEST_F(SerialPort, ActivePortRange) {
    for (std::int32_t port : {0, 1, 16}) {
        EXPECT_EQ(port, ComSetActivePort(&port));
        EXPECT_EQ(port, G().ComPortState.ActivePort);
    }
    for (std::int32_t port : {-1, 17, 1000}) {
        G().RtErrorFlag = 0;
        EXPECT_EQ(-1, ComSetActivePort(&port));
        EXPECT_EQ(16, G().ComPortState.ActivePort);
        EXPECT_EQ(-1, G().RtErrorFlag);
    }

    // An engine open of a bad index opens nothing, not even the port that is active.
    serial::PtyPair& com1 = Behind(1);
    std::int32_t port = 17, baud = 2400, mode = 0;
    Str parity = "E", settings = SettingsFor(1016);
    ComPortOpen(port, baud, parity, mode, settings);
    EXPECT_EQ(-1, mode);
    EXPECT_FALSE(com1.near_open());
    EXPECT_EQ(16, G().ComPortState.ActivePort);
}

TEST_F(SerialPort, ExportedOpenTalksBothWays) {
    serial::PtyPair& com2 = Behind(2);
    ASSERT_EQ(0, Open(2, 2400, "E", SettingsFor(760)));
    EXPECT_EQ(speed_t(B2400), DeviceSpeed(2));
    EXPECT_EQ(0u, DeviceLine(2).c_lflag & (ICANON | ECHO));

    std::uint32_t written = 0;
    ASSERT_EQ(1, ComWriteFile("AT\r", 3, &written));
    EXPECT_EQ(3u, written);
    EXPECT_EQ("AT\r", com2.read_exact(3));

    ASSERT_TRUE(com2.write(std::string("\r\nOK\r\n\0\x80", 8)));
    EXPECT_EQ(std::string("\r\nOK\r\n\0\x80", 8), ReadExact(8));

    EXPECT_EQ(1, ComClose());
    EXPECT_FALSE(com2.near_open());
    EXPECT_EQ(nullptr, G().ComPortState.Ports[2].Handle);
}

TEST_F(SerialPort, ExportedOpenStatus) {
    Behind(1);
    // No device behind COM2.
    EXPECT_EQ(-1, Open(2, 1200, "N", SettingsFor(760)));
    EXPECT_NE(0u, win32::last_error());
    // A speed the line cannot run: open, but the line settings are refused.
    EXPECT_EQ(1, Open(1, 1234, "N", SettingsFor(1016)));
    EXPECT_NE(nullptr, G().ComPortState.Ports[1].Handle);
    EXPECT_EQ(1, ComClose());
    // A parity letter the settings do not know.
    EXPECT_EQ(1, Open(1, 2400, "X", SettingsFor(1016)));
    EXPECT_EQ(1, ComClose());
    // Held by another port index: the device is not shared.
    EXPECT_EQ(0, Open(1, 2400, "E", SettingsFor(1016)));
    EXPECT_EQ(-1, Open(3, 2400, "E", SettingsFor(1016)));
}

TEST_F(SerialPort, W2OverrideIsUsedByComOpenOnly) {
    serial::PtyPair& com7 = Behind(7);
    serial::PtyPair& com2 = Behind(2);
    G().EngineInitialized = 1;  // the "W" codes are then answered without a run
    Request w2("\"W2\",\"com7\"");
    ASSERT_EQ(0, w2.run());

    ASSERT_EQ(0, Open(1, 2400, "E", SettingsFor(760)));
    EXPECT_EQ("COM7", G().ComPortState.Ports[1].DeviceName);
    EXPECT_TRUE(com7.near_open());
    EXPECT_FALSE(com2.near_open());
    std::uint32_t written = 0;
    ASSERT_EQ(1, ComWriteFile("ATZ\r", 4, &written));
    EXPECT_EQ("ATZ\r", com7.read_exact(4));

    // The engine's own open follows the settings text.
    std::int32_t port = 2, baud = 2400, mode = 0;
    Str parity = "E", settings = SettingsFor(760);
    ComPortOpen(port, baud, parity, mode, settings);
    EXPECT_EQ(0, mode);
    EXPECT_EQ("COM2", G().ComPortState.Ports[2].DeviceName);
    EXPECT_TRUE(com2.near_open());

    // After "W3" the settings text decides again.
    std::int32_t one = 1;
    ComSetActivePort(&one);
    ComClose();
    Request w3("\"W3\"");
    ASSERT_EQ(0, w3.run());
    serial::PtyPair& com4 = Behind(4);
    ASSERT_EQ(0, Open(1, 2400, "E", SettingsFor(744)));
    EXPECT_TRUE(com4.near_open());
    EXPECT_FALSE(com7.near_open());
}

TEST_F(SerialPort, CarrierWhileTheFarEndIsOpen) {
    std::int32_t port = 1;
    ComSetActivePort(&port);
    EXPECT_EQ(0, ComCarrierInt());  // closed

    serial::PtyPair& com1 = Behind(1);
    ASSERT_EQ(0, Open(1, 2400, "E", SettingsFor(1016)));
    EXPECT_EQ(0, G().ComPortState.Ports[1].CarrierFlag);
    EXPECT_EQ(1, ComCarrierInt());
    EXPECT_EQ(1, G().ComPortState.Ports[1].CarrierFlag);
    std::int32_t off = 0, on = -1;
    EXPECT_EQ(1, ComDataTerminalReady(&off));
    EXPECT_EQ(1, ComDataTerminalReady(&on));

    com1.close_far();
    EXPECT_EQ(0, ComCarrierInt());
    EXPECT_EQ(0, G().ComPortState.Ports[1].CarrierFlag);

    // Writing to a line that hung up fails and says so.
    G().RtErrorFlag = 0;
    comprint("ATH\r");
    EXPECT_EQ(-1, G().RtErrorFlag);
    std::uint32_t written = 0;
    EXPECT_EQ(0, ComWriteFile("x", 1, &written));
}

TEST_F(SerialPort, ReadsReturnAtOnceWhenNothingIsThere) {
    Behind(1);
    ASSERT_EQ(0, Open(1, 9600, "N", SettingsFor(1016)));
    char buffer[16];
    std::uint32_t got = 77;
    EXPECT_NE(0, ComReadFile(buffer, sizeof buffer, &got));
    EXPECT_EQ(0u, got);
    EXPECT_EQ(1, ComEOFInt());
    EXPECT_EQ(0, ComLOCInt());
    Str text = "old";
    std::int32_t count = 5;
    G().RtErrorFlag = -1;
    ComInputChars(text, count);
    EXPECT_EQ("", text);
    EXPECT_EQ(0, G().RtErrorFlag);
}

TEST_F(SerialPort, LookAheadByteComesAloneFirst) {
    serial::PtyPair& com1 = Behind(1);
    ASSERT_EQ(0, Open(1, 9600, "N", SettingsFor(1016)));
    ASSERT_TRUE(com1.write("hello"));
    EXPECT_EQ(0, ComEOFInt());
    EXPECT_EQ(0, ComEOFInt());  // still the same byte waiting
    EXPECT_EQ(1, ComLOCInt());
    char buffer[10];
    std::uint32_t got = 0;
    ASSERT_NE(0, ComReadFile(buffer, sizeof buffer, &got));
    ASSERT_EQ(1u, got);
    EXPECT_EQ('h', buffer[0]);
    EXPECT_EQ("ello", ReadExact(4));

    // ComInputChars counts the waiting byte as one of its bytes and keeps zero bytes.
    ASSERT_TRUE(com1.write(std::string("a\0b\0c", 5)));
    EXPECT_EQ(0, ComAtEof());
    Str text;
    std::int32_t count = 3;
    ComInputChars(text, count);
    EXPECT_EQ(std::string("a\0b", 3), text);
    count = 1;
    ComInputChars(text, count);
    EXPECT_EQ(std::string("\0", 1), text);
    ComInputChars(text, count);
    EXPECT_EQ("c", text);
}

TEST_F(SerialPort, FlushDiscardsPendingInputButNotTheLookAhead) {
    serial::PtyPair& com1 = Behind(1);
    ASSERT_EQ(0, Open(1, 9600, "N", SettingsFor(1016)));
    ASSERT_TRUE(com1.write("stale"));
    EXPECT_EQ(1, ComFlushBuffer());
    EXPECT_EQ(1, ComEOFInt());

    ASSERT_TRUE(com1.write("xy"));
    EXPECT_EQ(0, ComEOFInt());  // x read ahead
    ComFlushInput();            // y discarded
    ASSERT_TRUE(com1.write("z"));
    EXPECT_EQ("xz", ReadExact(2));
}

TEST_F(SerialPort, PortsKeepTheirOwnState) {
    serial::PtyPair& com1 = Behind(1);
    serial::PtyPair& com2 = Behind(2);
    ASSERT_EQ(0, Open(1, 9600, "N", SettingsFor(1016)));
    ASSERT_EQ(0, Open(2, 9600, "N", SettingsFor(760)));
    ASSERT_TRUE(com1.write("1"));
    ASSERT_TRUE(com2.write("2"));

    std::int32_t port = 1;
    ComSetActivePort(&port);
    EXPECT_EQ(0, ComAtEof());  // "1" read ahead on port 1
    port = 2;
    ComSetActivePort(&port);
    EXPECT_EQ("2", ReadExact(1));
    comprint("to two");
    EXPECT_EQ("to two", com2.read_exact(6));
    port = 1;
    ComSetActivePort(&port);
    EXPECT_EQ("1", ReadExact(1));
}

TEST_F(SerialPort, EnginePortOpenModes) {
    serial::PtyPair& com2 = Behind(2);
    std::int32_t port = 2, baud = 1200, mode = -1;
    Str parity = "N";
    Str settings =
        "\x03\x05"
        "2 760";

    // Mode -1 only makes the port active.
    ComPortOpen(port, baud, parity, mode, settings);
    EXPECT_EQ(-1, mode);
    EXPECT_EQ(2, G().ComPortState.ActivePort);
    EXPECT_FALSE(com2.near_open());
    EXPECT_EQ("N", parity);

    // Mode -2 opens without setting the line.
    mode = -2;
    ComPortOpen(port, baud, parity, mode, settings);
    EXPECT_EQ(-2, mode);
    EXPECT_TRUE(com2.near_open());
    EXPECT_EQ("E", parity);  // from the parity digit
    EXPECT_EQ(5, G().ComPortState.Ports[2].RValue);
    EXPECT_NE(0u, DeviceLine(2).c_lflag & ICANON);

    // Mode 0 closes, opens again and sets the line.
    mode = 0;
    ComPortOpen(port, baud, parity, mode, settings);
    EXPECT_EQ(0, mode);
    EXPECT_EQ(0u, DeviceLine(2).c_lflag & ICANON);
    EXPECT_EQ(speed_t(B1200), DeviceSpeed(2));
    comprint("ATDT5551234\r");
    EXPECT_EQ(0, G().RtErrorFlag);
    EXPECT_EQ("ATDT5551234\r", com2.read_exact(12));

    // A speed the line refuses: the port is open, the mode says the setting failed.
    baud = 1234;
    mode = 0;
    ComPortOpen(port, baud, parity, mode, settings);
    EXPECT_EQ(-1, mode);
    EXPECT_TRUE(com2.near_open());

    // No device: the open fails.
    settings =
        "\x04\x03"
        "0 1016";
    baud = 1200;
    mode = 0;
    ComPortOpen(port, baud, parity, mode, settings);
    EXPECT_EQ(-1, mode);
    EXPECT_FALSE(com2.near_open());  // closed before the new open
}

TEST_F(SerialPort, SetcomRefusedApplyLeavesTheFlag) {
    Behind(1);
    std::int32_t port = 1;
    ComSelectPort(port);
    opencomx(1016, 4);
    ASSERT_EQ(0, G().RtErrorFlag);
    ComLineBlock bad{1234, 'N'};
    setcom(bad);
    EXPECT_EQ(-1, G().RtErrorFlag);
    ComLineBlock good{2400, 'E'};
    setcom(good);
    EXPECT_EQ(0, G().RtErrorFlag);
}

// The host line is opened again for every call, at the same speed and parity: a pseudo-terminal
// keeps 8 data bits without parity, which the trace tells, and every open succeeds.
TEST_F(SerialPort, HostLineOpensCallAfterCallAtTheSameSettings) {
    std::string folder = (std::filesystem::temp_directory_path() / "zov-com-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    G().TraceBaseName = folder + "/T";
    G().TraceLevel = 2;
    serial::PtyPair& line = Behind(1);
    Str settings = SettingsFor(1016);
    for (int call = 1; call <= 3; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        std::int32_t port = 1, baud = 2400, mode = 0;
        Str parity = "E";
        ComPortOpen(port, baud, parity, mode, settings);
        EXPECT_EQ(0, mode);
        EXPECT_EQ(speed_t(B2400), DeviceSpeed(1));
        comprint("AT\r");
        EXPECT_EQ("AT\r", line.read_exact(3));
        closecom();
        EXPECT_FALSE(line.near_open());
    }
    // The exported open takes the line the same way.
    std::int32_t baud = 2400;
    EXPECT_EQ(0, Open(1, baud, "E", settings));
    closecom();

    std::ifstream in(folder + "/TDBG", std::ios::binary);
    const std::string trace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(folder);
    EXPECT_EQ(std::string::npos, trace.find("Unable to set comm state")) << trace;
    std::size_t told = 0;
    for (std::size_t at = 0;
         (at = trace.find("port:COM1 refused parity=E data=7, keeps parity=N data=8", at)) !=
         std::string::npos;
         ++at)
        ++told;
    EXPECT_EQ(4u, told) << trace;
}

TEST_F(SerialPort, ClosedAndFailedPorts) {
    std::int32_t port = 3;
    ComSetActivePort(&port);
    // Closed: reads and writes fail, control does nothing, nothing crashes.
    char buffer[4];
    std::uint32_t count = 9;
    EXPECT_EQ(0, ComReadFile(buffer, sizeof buffer, &count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(0, ComWriteFile("x", 1, &count));
    EXPECT_EQ(1, ComEOFInt());
    EXPECT_EQ(1, ComFlushBuffer());
    Str text = "old";
    std::int32_t n = 2;
    ComInputChars(text, n);
    EXPECT_EQ("", text);
    EXPECT_EQ(-1, G().RtErrorFlag);
    comprint("x");
    EXPECT_EQ(-1, G().RtErrorFlag);
    EXPECT_EQ(1, ComClose());

    // A failed open leaves a handle that the next close takes away.
    opencomx(1000, 4);
    EXPECT_EQ(-1, G().RtErrorFlag);
    EXPECT_NE(nullptr, G().ComPortState.Ports[3].Handle);
    EXPECT_EQ(-1, ComPortDescriptor(3));
    EXPECT_EQ(1, ComClose());
    EXPECT_EQ(nullptr, G().ComPortState.Ports[3].Handle);
}

}  // namespace
}  // namespace zov::testing
