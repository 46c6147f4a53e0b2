#include "protect/protect.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class ProtectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/protect-test-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        protect::set_key_file(folder_ + "/keys/machine.key");
    }
    void TearDown() override {
        protect::set_key_file("");
        std::filesystem::remove_all(folder_);
    }
    std::string folder_;
};

TEST_F(ProtectTest, SealedTextOpensAndHidesTheClearTextUnderAnOwnerOnlyKey) {
    for (const std::string& plain : {std::string(), std::string("secret"), std::string(1000, 'x')}) {
        auto sealed = protect::SealText(plain);
        ASSERT_TRUE(sealed);
        EXPECT_TRUE(protect::IsSealedText(*sealed));
        if (!plain.empty()) {
            EXPECT_EQ(sealed->find(plain), std::string::npos);
        }
        EXPECT_EQ(protect::OpenText(*sealed), plain);
        // A fresh nonce each time.
        EXPECT_NE(protect::SealText(plain), sealed);
    }
    struct stat info {};
    ASSERT_EQ(::stat((folder_ + "/keys/machine.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    EXPECT_EQ(info.st_size, 32);
}

TEST_F(ProtectTest, ChangedOrForeignValuesAreRefused) {
    auto sealed = protect::SealText("secret");
    ASSERT_TRUE(sealed);
    std::string changed = *sealed;
    changed[10] = changed[10] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(protect::OpenText(changed));
    EXPECT_FALSE(protect::OpenText("secret"));
    EXPECT_FALSE(protect::OpenText("zp1:"));
    EXPECT_FALSE(protect::OpenText("zp1:@@@@"));
    // Under another machine's key the value does not open.
    protect::set_key_file(folder_ + "/other.key");
    EXPECT_FALSE(protect::OpenText(*sealed));
}

TEST_F(ProtectTest, SealedFilesAreOwnerOnlyAndOpenOnlyUnderTheirKey) {
    EXPECT_EQ(protect::machine_folder(), folder_ + "/keys");
    const std::string path = protect::machine_folder() + "/value";
    const std::string plain = "1234";
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(plain.data()),
                                              plain.size());
    EXPECT_FALSE(protect::ReadSealedFile(path));
    ASSERT_TRUE(protect::WriteSealedFile(path, bytes));
    ASSERT_TRUE(protect::WriteSealedFile(path, bytes)) << "rewritten over the old one";
    const auto read = protect::ReadSealedFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(read->begin(), read->end()), plain);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ + "/keys")) {
        static_cast<void>(entry);
        ++files;
    }
    EXPECT_EQ(files, 2) << "the key and the value, no work file left";
    protect::set_key_file(folder_ + "/other.key");
    EXPECT_FALSE(protect::ReadSealedFile(path));
}

}  // namespace
