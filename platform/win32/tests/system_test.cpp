#include <gtest/gtest.h>

#include <thread>

#include "win32/last_error.h"
#include "win32/memory.h"
#include "win32/string_table.h"

namespace {

using namespace win32;

TEST(LastError, IsPerThread) {
    set_last_error(17);
    std::uint32_t other = 99;
    std::thread([&] { other = last_error(); }).join();
    EXPECT_EQ(0u, other);
    EXPECT_EQ(17u, last_error());
    set_last_error(0);
}

TEST(StringTable, LoadsRegisteredNumbersOnly) {
    register_string_table("testmod", {{100, "hundred"}, {7, ""}});
    EXPECT_EQ("hundred", load_string("testmod", 100).value());
    EXPECT_EQ("", load_string("testmod", 7).value());
    EXPECT_FALSE(load_string("testmod", 101));
    EXPECT_FALSE(load_string("nomodule", 100));
}

TEST(Memory, ParsesMemAvailable) {
    EXPECT_EQ(2048u * 1024, parse_meminfo_available("MemTotal: 9 kB\nMemAvailable:    2048 kB\n"));
    EXPECT_EQ(0u, parse_meminfo_available("MemTotal: 9 kB\n"));
    EXPECT_GT(available_physical_memory(), 0u);
}

}  // namespace

#include "win32/local_memory.h"

namespace {

TEST(LocalMemory, FreesOnlyItsOwnBlocksOnce) {
    void* p = win32::local_alloc(16);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0, static_cast<unsigned char*>(p)[15]);
    EXPECT_TRUE(win32::local_is_block(p));
    EXPECT_TRUE(win32::local_free(p));
    EXPECT_FALSE(win32::local_is_block(p));
    EXPECT_FALSE(win32::local_free(p));
    int stack_value = 0;
    EXPECT_FALSE(win32::local_free(&stack_value));
    EXPECT_FALSE(win32::local_free(nullptr));
}

}  // namespace

#include "win32/os_version.h"

namespace {

TEST(OsVersion, ComesFromSettingsWithTheInstallersSystemAsDefault) {
    struct Case {
        const char *version, *platform, *service_pack;
        unsigned major, minor;
        win32::OsPlatform kind;
    } cases[] = {{nullptr, nullptr, nullptr, 4, 0, win32::OsPlatform::NT},
                 {"3.51", "windows", "", 3, 51, win32::OsPlatform::Windows},
                 {"5", "WIN32S", "Service Pack 6", 5, 0, win32::OsPlatform::Win32s}};
    for (const Case& c : cases) {
        for (const auto& [name, value] :
             {std::pair{"ZOV_OS_VERSION", c.version}, std::pair{"ZOV_OS_PLATFORM", c.platform},
              std::pair{"ZOV_OS_SERVICE_PACK", c.service_pack}}) {
            if (value)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        }
        const win32::OsVersion v = win32::os_version();
        EXPECT_EQ(v.major, c.major);
        EXPECT_EQ(v.minor, c.minor);
        EXPECT_EQ(v.platform, c.kind);
        EXPECT_EQ(v.service_pack, c.service_pack ? c.service_pack : "Service Pack 3");
        EXPECT_EQ(win32::uses_program_manager(v), c.major <= 3);
    }
    for (const char* name : {"ZOV_OS_VERSION", "ZOV_OS_PLATFORM", "ZOV_OS_SERVICE_PACK"})
        ::unsetenv(name);
}

}  // namespace
