#include "setup/trans_password_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "base_fixture.h"
#include "protect/protect.h"
#include "setup/setup_file.h"

namespace orlen {
namespace {

// A fresh machine: its key folder and Windows folder in the test's folder.
class TransPasswordFileTest : public testing::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        protect::set_key_file(Path("machine/machine.key"));
        std::filesystem::create_directory(Path("windows"));
    }
    void TearDown() override {
        protect::set_key_file("");
        EngineTest::TearDown();
    }
    CTransPasswordFile Store() {
        return CTransPasswordFile(Path("machine/transaction.key"), Path("windows/dontdel.tpf"));
    }
    void WriteLegacy(const std::vector<Byte>& data) {
        CSetupFile file;
        ASSERT_EQ(file.Open(Path("windows/dontdel.tpf")), 0);
        ASSERT_NE(file.PutResource(data.data(), "TrPx", 1, std::uint16_t(data.size()), ""),
                  nullptr);
        file.Close();
    }
    static std::string Key(const Byte* out) {
        return std::string(reinterpret_cast<const char*>(out + 1), out[0]);
    }
    std::string FileBytes(const std::string& name) {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(TransPasswordFileTest, AFreshMachineHasNoKeyAndGetsNoFile) {
    CTransPasswordFile store = Store();
    Byte out[8];
    std::memset(out, 0x55, sizeof out);
    EXPECT_EQ(store.GetPassword(out), 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(store.GetPassword(out), 0);
    EXPECT_TRUE(std::filesystem::is_empty(Path("windows")));
    EXPECT_FALSE(std::filesystem::exists(Path("machine/transaction.key")));
}

TEST_F(TransPasswordFileTest, ALegacyKeyMovesIntoTheStoreOnce) {
    WriteLegacy({4, '1', '2', '3', '4'});
    {
        CTransPasswordFile store = Store();
        Byte out[8];
        ASSERT_EQ(store.GetPassword(out), 4);
        EXPECT_EQ(Key(out), "1234");
    }
    EXPECT_FALSE(std::filesystem::exists(Path("windows/dontdel.tpf")));
    EXPECT_EQ(FileBytes("machine/transaction.key").find("1234"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(Path("machine/transaction.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    // The next start finds it in the store.
    CTransPasswordFile next = Store();
    Byte out[8];
    ASSERT_EQ(next.GetPassword(out), 4);
    EXPECT_EQ(Key(out), "1234");
}

TEST_F(TransPasswordFileTest, UnusableLegacyRecordsGiveNoKeyForTheRun) {
    const std::vector<Byte> records[] = {
        {4, '1', '2', '3', '4', '5', '6', '7', '8'},  // nine bytes
        {6, '1', '2', '3'},                           // claims more than it holds
        {0},
    };
    for (const auto& data : records) {
        std::filesystem::remove(Path("windows/dontdel.tpf"));
        WriteLegacy(data);
        CTransPasswordFile store = Store();
        Byte out[8];
        EXPECT_EQ(store.GetPassword(out), 0) << int(data[0]) << "/" << data.size();
        // A later key file is not looked at again in this run.
        std::filesystem::remove(Path("windows/dontdel.tpf"));
        WriteLegacy({4, '1', '2', '3', '4'});
        EXPECT_EQ(store.GetPassword(out), 0);
    }
}

TEST_F(TransPasswordFileTest, SetPasswordIsReadBackAndRefusesLongKeys) {
    CTransPasswordFile store = Store();
    Byte out[8];
    EXPECT_EQ(store.GetPassword(out), 0);
    const Byte key[] = {4, '5', '6', '7', '8'};
    ASSERT_TRUE(store.SetPassword(key));
    ASSERT_EQ(store.GetPassword(out), 4);
    EXPECT_EQ(Key(out), "5678");
    const Byte eight[] = {8, '1', '2', '3', '4', '5', '6', '7', '8'};
    const Byte empty[] = {0};
    EXPECT_FALSE(store.SetPassword(eight));
    EXPECT_FALSE(store.SetPassword(empty));
    CTransPasswordFile next = Store();
    ASSERT_EQ(next.GetPassword(out), 4);
    EXPECT_EQ(Key(out), "5678");
    // No clear key anywhere in the machine folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        EXPECT_EQ(FileBytes(entry.path().lexically_relative(folder).string()).find("5678"),
                  std::string::npos)
            << entry.path();
    }
}

TEST_F(TransPasswordFileTest, ThreadsAtTheFirstReadAllGetTheKey) {
    {
        CTransPasswordFile seed = Store();
        const Byte key[] = {4, '2', '4', '6', '8'};
        ASSERT_TRUE(seed.SetPassword(key));
    }
    CTransPasswordFile store = Store();
    std::atomic<int> ready{0};
    std::vector<std::string> keys(8);
    std::vector<std::thread> threads;
    for (int n = 0; n < 8; ++n) {
        threads.emplace_back([&, n] {
            ++ready;
            while (ready < 8) std::this_thread::yield();
            Byte out[8];
            store.GetPassword(out);
            keys[std::size_t(n)] = Key(out);
        });
    }
    for (auto& thread : threads) thread.join();
    for (const std::string& key : keys) EXPECT_EQ(key, "2468");
}

}  // namespace
}  // namespace orlen
