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
