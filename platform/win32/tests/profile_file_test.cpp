#include "win32/profile_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace std::string_literals;
namespace text = win32::profile_text;

constexpr char kFile[] =
    "; merchants\r\n"
    "[MerchantNumber]\r\n"
    "Shop = 123456789012\r\n"
    "  Kiosk=\"0099\"  \r\n"
    "Shop=999\r\n"
    "[123456789012]\n"
    "RemoteIP1=127.0.0.1\n"
    "RemotePort1=1531x\n"
    "Minus=-5\n"
    "Word=port\n"
    "[merchantnumber]\n"
    "Late=1\n";

TEST(ProfileText, ValuesByNameWithoutRegardToCaseFirstLineWinning) {
    struct Case {
        const char* section;
        const char* key;
        std::size_t size;
        std::string want;
    } cases[] = {
        {"MerchantNumber", "Shop", 256, "123456789012"},
        {"MERCHANTNUMBER", "shop", 256, "123456789012"},
        {"MerchantNumber", "Kiosk", 256, "0099"},   // quotes and blanks taken off
        {"MerchantNumber", "Late", 256, "1"},       // a section named again goes on
        {"MerchantNumber", "Shop", 5, "1234"},      // cut to the buffer
        {"MerchantNumber", "Nobody", 256, "~~~~"},  // the default
        {"MerchantNumber", "Nobody", 3, "~~"},      // the default is cut too
        {"Absent", "Shop", 256, "~~~~"},
        {"123456789012", "RemoteIP1", 256, "127.0.0.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.want, text::get_string(kFile, c.section, c.key, "~~~~", c.size))
            << c.section << "/" << c.key << "/" << c.size;
}

TEST(ProfileText, KeyNamesAreZeroSeparatedAndCutToTheBuffer) {
    EXPECT_EQ("Shop\0Kiosk\0Shop\0Late\0"s, text::get_keys(kFile, "MerchantNumber", "NONE", 1024));
    // Ten bytes hold eight of the list, a zero, and the list's final zero.
    EXPECT_EQ("Shop\0Kios\0"s, text::get_keys(kFile, "MerchantNumber", "NONE", 11));
    EXPECT_EQ("NONE", text::get_keys(kFile, "StoreNumber", "NONE", 1024));
    EXPECT_EQ("", text::get_keys("[StoreNumber]\n", "StoreNumber", "NONE", 1024));
    EXPECT_EQ((std::vector<std::string>{"Shop", "Kiosk", "Shop", "Late"}),
              win32::split_zero_separated(text::get_keys(kFile, "MerchantNumber", "", 1024)));
}

TEST(ProfileText, SectionNamesComeOnceInFileOrderAndALongListIsCutToItsSizeLessTwo) {
    const std::string text = "[b]\nx=1\n[A]\n[B]\ny=2\n[c d]\n";
    EXPECT_EQ(win32::profile_text::get_section_names(text, 100), std::string("b\0A\0c d\0", 8));
    EXPECT_EQ(win32::profile_text::get_section_names(text, 6), std::string("b\0A\0", 4));
    EXPECT_EQ(win32::profile_text::get_section_names("", 100), "");
}

TEST(ProfileText, IntegersTakeTheLeadingDigits) {
    EXPECT_EQ(1531, text::get_int(kFile, "123456789012", "RemotePort1", 1530));
    EXPECT_EQ(-5, text::get_int(kFile, "123456789012", "Minus", 1530));
    EXPECT_EQ(0, text::get_int(kFile, "123456789012", "Word", 1530));
    EXPECT_EQ(1530, text::get_int(kFile, "123456789012", "RemotePort2", 1530));
}

TEST(ProfileFile, ABareNameLiesInTheWindowsDirectoryFoundWithoutRegardToCase) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("profile-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ::setenv("ZOV_WINDOWS_DIR", dir.c_str(), 1);
    EXPECT_EQ("NONE", win32::get_private_profile_string("MerchantNumber", "Shop", "NONE", 256,
                                                        "ppaddr.ini"));
    std::ofstream(dir / "PPADDR.INI") << kFile;
    EXPECT_EQ("123456789012", win32::get_private_profile_string("MerchantNumber", "Shop", "NONE",
                                                                256, "ppaddr.ini"));
    EXPECT_EQ(1531, win32::get_private_profile_int("123456789012", "RemotePort1", 0, "ppaddr.ini"));
    EXPECT_EQ("Shop\0Kiosk\0Shop\0Late\0"s,
              win32::get_private_profile_keys("MerchantNumber", "", 2048, "ppaddr.ini"));
    ::unsetenv("ZOV_WINDOWS_DIR");
    std::filesystem::remove_all(dir);
}

}  // namespace

TEST(ProfileText, SettingReplacesTheFirstKeyLineOrAddsToItsSectionOrAddsTheSection) {
    const std::string text = "[a]\nx=1\n\n[B]\nk=old\nk=second\n";
    EXPECT_EQ(win32::profile_text::set_string(text, "b", "K", "new"),
              "[a]\nx=1\n\n[B]\nK=new\nk=second\n");
    EXPECT_EQ(win32::profile_text::set_string(text, "A", "y", "2"),
              "[a]\nx=1\ny=2\n\n[B]\nk=old\nk=second\n");
    EXPECT_EQ(win32::profile_text::set_string("", "s", "k", "v"), "[s]\nk=v\n");
    EXPECT_EQ(win32::profile_text::set_string("[s]", "s", "k", "v"), "[s]\nk=v\n");
}
