#include "common/registry_access.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "common/frame.h"

namespace {

namespace fs = std::filesystem;
using registry::Hive;

struct RegistryAccess : ::testing::Test {
    fs::path dir;
    fwd::CRegistryAccess server;  // reads up to 1000 bytes
    fwd::CRegistryAccess library{fwd::kLibraryValueSize};
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "fwd-registry-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        registry::set_root((dir / "hives").string());
        for (auto* r : {&server, &library}) r->SetBaseKey("SOFTWARE\\Tessaro\\Store Information\\");
    }
    void TearDown() override {
        registry::set_root({});
        fs::remove_all(dir);
    }
};

TEST_F(RegistryAccess, FlagsNumbersAndTextsReadAsTheLineExpects) {
    EXPECT_EQ(1, server.SetString("Shop", "On", "TRUE"));
    server.SetString("Shop", "Lower", "true");
    EXPECT_EQ(1, server.GetBool("Shop", "On"));
    EXPECT_EQ(0, server.GetBool("Shop", "Lower"));
    EXPECT_EQ(0, server.GetBool("Shop", "Missing"));
    server.SetBool("Shop", "Off", 0);
    EXPECT_EQ("FALSE", server.GetString("Shop", "Off"));

    EXPECT_EQ(-1, server.GetDWord("Shop", "Missing"));
    EXPECT_EQ(-1, server.GetDWord("Nowhere", "Port"));
    EXPECT_EQ(1, server.SetDWord("Shop", "Port", 1530));
    EXPECT_EQ(1530, server.GetDWord("Shop", "Port"));
    server.SetDWord("Shop", "Neg", -2);
    EXPECT_EQ(-2, server.GetDWord("Shop", "Neg"));
    // The type is not checked: "ab" and its NUL are 3 raw bytes; "TRUE" and its NUL are 5.
    server.SetString("Shop", "Short", "ab");
    EXPECT_EQ(0x006261, server.GetDWord("Shop", "Short"));
    EXPECT_EQ(-1, server.GetDWord("Shop", "On"));

    // The held text is the object's: the next read replaces it.
    const std::string& first = server.GetString("Shop", "On");
    server.GetString("Shop", "Off");
    EXPECT_EQ("FALSE", first);
    EXPECT_EQ("", server.GetString("Shop", "Missing"));
    EXPECT_EQ("TRUE", server.GetString("Shop", "On"));
    // A key gets the class of the write that created it.
    EXPECT_EQ("REG_SZ", registry::key_class(Hive::LocalMachine,
                                            "SOFTWARE\\Tessaro\\Store Information\\Shop"));
}

TEST_F(RegistryAccess, AStringLongerThanTheValueSizeReadsEmpty) {
    const std::string s999(998, 'x');  // 999 bytes with its NUL
    server.SetString("", "Long", s999);
    EXPECT_EQ(s999, server.GetString("", "Long"));
    EXPECT_EQ("", library.GetString("", "Long"));
    server.SetString("", "Edge", std::string(999, 'y'));  // 1000 with its NUL: fits
    EXPECT_EQ(999u, server.GetString("", "Edge").size());
    server.SetString("", "Over", std::string(1000, 'z'));
    EXPECT_EQ("", server.GetString("", "Over"));
    library.SetString("", "Fits", std::string(99, 'a'));
    EXPECT_EQ(99u, library.GetString("", "Fits").size());
}

TEST_F(RegistryAccess, ScrambledStringsAreBinaryOfTheTextAndItsNul) {
    EXPECT_EQ(1, server.SetScrambledString("Logon", "Password", "abc"));
    auto stored = registry::read_value(Hive::LocalMachine,
                                       "SOFTWARE\\Tessaro\\Store Information\\Logon", "Password");
    ASSERT_TRUE(stored);
    EXPECT_EQ(registry::Type::Binary, stored->type);
    EXPECT_EQ(fwd::ScrambleBuffer(fwd::Bytes{'a', 'b', 'c', 0}), stored->bytes);
    EXPECT_EQ("abc", server.GetScrambledString("Logon", "Password"));
    EXPECT_EQ("", server.GetScrambledString("Logon", "None"));
    EXPECT_EQ("REG_BINARY", registry::key_class(Hive::LocalMachine,
                                                "SOFTWARE\\Tessaro\\Store Information\\Logon"));

    EXPECT_EQ(1, server.DeleteValue("Logon", "Password"));
    EXPECT_EQ(0, server.DeleteValue("Logon", "Password"));
    EXPECT_EQ(0, server.DeleteValue("Nowhere", "Password"));
}

TEST_F(RegistryAccess, SubKeysByIndexAndDeletion) {
    EXPECT_EQ(0u, server.GetSubKeyCount(""));
    EXPECT_EQ(0, server.KeyExists("Store1"));
    for (const char* name : {"Store0", "Store1", "Store2"})
        server.SetString(name, "StoreName", name);
    EXPECT_EQ(3u, server.GetSubKeyCount(""));
    EXPECT_EQ("Store1", server.EnumSubKey("", 1));
    EXPECT_EQ("", server.EnumSubKey("", 3));
    EXPECT_EQ(1, server.KeyExists("store1"));
    EXPECT_EQ(1, server.KeyExists(""));
    EXPECT_EQ(1, server.DeleteKey("Store1"));
    EXPECT_EQ(0, server.KeyExists("Store1"));
    EXPECT_EQ(0, server.DeleteKey("Store1"));
    EXPECT_EQ("Store2", server.EnumSubKey("", 1));
    EXPECT_EQ(2u, server.GetSubKeyCount(""));
    EXPECT_EQ(1, server.UseDefaultKeySecurity());

    // Another root is another hive.
    fwd::CRegistryAccess user;
    user.SetRootKey(Hive::CurrentUser);
    user.SetBaseKey("SOFTWARE\\Tessaro\\Store Information\\");
    EXPECT_EQ(0u, user.GetSubKeyCount(""));
}

}  // namespace
