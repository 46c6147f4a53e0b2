#include "serial/port_names.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace serial {
namespace {

struct PortNames : ::testing::Test {
    void TearDown() override {
        clear_port_paths();
        ::unsetenv("ZOV_SERIAL_COM9");
    }
};

TEST_F(PortNames, OnlyComNamesHaveNumbers) {
    struct Case {
        const char* name;
        int number;
    } cases[] = {
        {"COM1", 1},   {"com3", 3},  {"CoM16", 16}, {"COM07", 7}, {"COM256", 256},
        {"COM257", 0}, {"COM0", 0},  {"COM", 0},    {"COMX", 0},  {"COM1:", 0},
        {"LPT1", 0},   {"COM-1", 0}, {"COM 1", 0},  {"", 0},      {"/dev/ttyS0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.number, port_number(c.name));
    }
}

TEST_F(PortNames, SettingBeforeEnvironmentBeforeDefault) {
    EXPECT_EQ("/dev/ttyS0", device_path("COM1"));
    EXPECT_EQ("/dev/ttyS8", device_path("com9"));

    ::setenv("ZOV_SERIAL_COM9", "/dev/ttyUSB0", 1);
    EXPECT_EQ("/dev/ttyUSB0", device_path("COM9"));

    EXPECT_TRUE(set_port_path(9, "/dev/pts/5"));
    EXPECT_EQ("/dev/pts/5", device_path("COM9"));
    EXPECT_EQ("/dev/ttyS1", device_path("COM2"));  // other ports keep their default

    EXPECT_TRUE(set_port_path(9, ""));
    EXPECT_EQ("/dev/ttyUSB0", device_path("COM9"));
}

TEST_F(PortNames, NoPathForOtherNamesOrNumbers) {
    EXPECT_EQ("", device_path("LPT1"));
    EXPECT_EQ("", device_path("../etc/passwd"));
    EXPECT_FALSE(set_port_path(0, "/dev/pts/1"));
    EXPECT_FALSE(set_port_path(kMaxPortNumber + 1, "/dev/pts/1"));
}

}  // namespace
}  // namespace serial
