#include "win32/program_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(ProgramFolder, IsTheFolderOfTheRunningFileWithItsSlash) {
    const std::string folder = win32::program_folder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ('/', folder.back());
    EXPECT_EQ(0, ::access((folder + "platform_win32_tests").c_str(), X_OK));
}

TEST(KeyState, HeldKeysAreThoseSetUntilReleased) {
    win32::set_key_down(win32::kVkControl, true);
    win32::set_key_down(win32::kVkShift, true);
    win32::set_key_down(win32::kVkShift, false);
    EXPECT_TRUE(win32::is_key_down(win32::kVkControl));
    EXPECT_FALSE(win32::is_key_down(win32::kVkShift));
    win32::release_all_keys();
    EXPECT_FALSE(win32::is_key_down(win32::kVkControl));
}

TEST(Beeps, AreRecordedInOrderAndTakenOnce) {
    win32::take_beeps();
    win32::message_beep();
    win32::message_beep(0x30);
    EXPECT_EQ((std::vector<unsigned>{0, 0x30}), win32::take_beeps());
    EXPECT_TRUE(win32::take_beeps().empty());
}

}  // namespace
