#pragma once
// A fresh engine with a PIN pad on COM2 (port slot 1) and a customer device on COM3 (port slot
// 2), both simulated; the ports are closed and the port names dropped at the end.
#include <memory>

#include "devices/customer_device.h"
#include "devices/pin_pad_link.h"
#include "devicesim.h"
#include "files_test_support.h"
#include "port/serial_port.h"
#include "serial/port_names.h"

namespace zov::testing {

struct DeviceTest : FilesTest {
    std::unique_ptr<devicesim::Device> pad, customer;

    void SetUp() override {
        FilesTest::SetUp();
        auto& g = G();
        g.AuxDeviceActive = -1;
        g.AuxPortSlot = 1;
        g.AuxPortSpec = PortSettings("2");
        g.AuxDeviceMode = 0;
        g.DeviceType = -1;
    }
    void TearDown() override {
        for (std::int32_t p = 0; p <= kMaxComPortIndex; ++p) {
            std::int32_t port = p;
            ComSelectPort(port);
            closecom();
        }
        pad.reset();
        customer.reset();
        serial::clear_port_paths();
        FilesTest::TearDown();
    }
    static Str PortSettings(Str spec) {
        Str unused;
        std::int32_t status = 0;
        ComParseSettings(spec, unused, status);
        return spec;
    }
    devicesim::Device& Pad() {
        if (!pad) pad = std::make_unique<devicesim::Device>(2);
        return *pad;
    }
    // A customer device of the type on COM3, configured as the set file's field 12 leaves it.
    devicesim::Device& Customer(std::int32_t type) {
        if (!customer) customer = std::make_unique<devicesim::Device>(3);
        auto& g = G();
        g.DeviceType = type;
        g.FieldValueArray[12] = "COM3";
        std::int32_t mode = kDeviceConfigure, highest = 1;
        Str flag = " 0";
        CustomerDevice(mode, highest, flag);
        return *customer;
    }
    static void Open() {
        Str none;
        std::int32_t mode = kPadOpen;
        PinPadExchange(none, mode);
    }
    static void SendToPad(const Str& message) {
        Str text = message;
        std::int32_t mode = kPadSend;
        PinPadExchange(text, mode);
    }
    static Str Receive() {
        Str text;
        std::int32_t mode = kPadReceive;
        PinPadExchange(text, mode);
        return text;
    }
    // The device has seen everything written so far, every step ran and nothing else came.
    static void ExpectScriptDone(devicesim::Device& d) {
        d.Poll();
        EXPECT_EQ("", d.failure());
        EXPECT_TRUE(d.done());
        EXPECT_EQ("", devicesim::Hex(d.unexpected()));
    }
};

}  // namespace zov::testing
