#include "registry/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "registry/profile.h"

namespace {

namespace fs = std::filesystem;

struct RegistryTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zov-registry-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        registry::set_root((dir / "hives").string());
    }
    void TearDown() override {
        registry::set_root({});
        fs::remove_all(dir);
    }
};

TEST_F(RegistryTest, KeysAndNamesCompareWithoutCaseAndKindsStayApart) {
    using registry::Hive;
    EXPECT_FALSE(registry::read_string(Hive::CurrentUser, "Software\\A", "x"));
    ASSERT_TRUE(registry::write_string(Hive::CurrentUser, "Software\\Zov\\Sec", "Entry", "one"));
    EXPECT_EQ("one", registry::read_string(Hive::CurrentUser, "SOFTWARE\\zov\\sec\\", "ENTRY"));
    ASSERT_TRUE(registry::write_string(Hive::CurrentUser, "software\\ZOV\\SEC", "entry", "two"));
    EXPECT_EQ("two", registry::read_string(Hive::CurrentUser, "Software\\Zov\\Sec", "Entry"));
    // A text is no integer; the other hive is another file.
    EXPECT_FALSE(registry::read_integer(Hive::CurrentUser, "Software\\Zov\\Sec", "Entry"));
    EXPECT_FALSE(registry::read_string(Hive::LocalMachine, "Software\\Zov\\Sec", "Entry"));
    ASSERT_TRUE(registry::write_integer(Hive::CurrentUser, "Software\\Zov\\Sec", "n", -42));
    EXPECT_EQ(-42, registry::read_integer(Hive::CurrentUser, "Software\\Zov\\Sec", "N"));
    EXPECT_TRUE(registry::delete_value(Hive::CurrentUser, "Software\\Zov\\Sec", "N"));
    EXPECT_FALSE(registry::read_integer(Hive::CurrentUser, "Software\\Zov\\Sec", "n"));
    struct stat st;
    ASSERT_EQ(0, ::stat(registry::hive_file(Hive::CurrentUser).c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);
}

TEST_F(RegistryTest, ValuesReadAsBytesAndTooLongAReadIsRefusedWhole) {
    using registry::Hive;
    using registry::Type;
    const std::vector<std::uint8_t> blob = {0x00, 0xFF, 0x3C, 0x00};
    ASSERT_TRUE(registry::write_binary(Hive::LocalMachine, "S\\K", "pw", blob));
    ASSERT_TRUE(registry::write_string(Hive::LocalMachine, "S\\K", "text", "abc"));
    ASSERT_TRUE(registry::write_integer(Hive::LocalMachine, "S\\K", "n", 0x01020304));
    ASSERT_TRUE(registry::write_integer(Hive::LocalMachine, "S\\K", "big", 1LL << 40));
    const struct {
        const char* name;
        Type type;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"pw", Type::Binary, blob},
        {"TEXT", Type::String, {'a', 'b', 'c', 0}},
        {"n", Type::DWord, {4, 3, 2, 1}},
        {"big", Type::QWord, {0, 0, 0, 0, 0, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        auto v = registry::read_value(Hive::LocalMachine, "s\\k", c.name, c.bytes.size());
        ASSERT_TRUE(v) << c.name;
        EXPECT_EQ(c.type, v->type) << c.name;
        EXPECT_EQ(c.bytes, v->bytes) << c.name;
        EXPECT_FALSE(registry::read_value(Hive::LocalMachine, "S\\K", c.name, c.bytes.size() - 1))
            << c.name;
    }
    EXPECT_FALSE(registry::read_value(Hive::LocalMachine, "S\\K", "none"));
    EXPECT_FALSE(registry::read_integer(Hive::LocalMachine, "S\\K", "pw"));
    EXPECT_EQ((std::vector<std::string>{"big", "n", "pw", "text"}),
              registry::value_names(Hive::LocalMachine, "S\\K"));
}

TEST_F(RegistryTest, KeysAreCreatedWithAClassCountedByIndexAndDeletedLeafFirst) {
    using registry::Hive;
    const Hive m = Hive::LocalMachine;
    EXPECT_FALSE(registry::key_exists(m, "Soft\\Srv"));
    ASSERT_TRUE(registry::create_key(m, "Soft\\Srv\\Stores\\Store1", "REG_SZ"));
    ASSERT_TRUE(registry::write_integer(m, "Soft\\Srv\\Stores\\Store0", "ValidStore", 1));
    ASSERT_TRUE(registry::create_key(m, "Soft\\Srv\\Stores\\Store0", "REG_DWORD"));
    // The first creation names the class; a key holding values already has none of its own.
    EXPECT_EQ("REG_SZ", registry::key_class(m, "soft\\srv\\stores\\store1"));
    EXPECT_EQ("", registry::key_class(m, "Soft\\Srv\\Stores\\Store0"));
    ASSERT_TRUE(registry::create_key(m, "Soft\\Srv\\Stores\\Store1", "REG_BINARY"));
    EXPECT_EQ("REG_SZ", registry::key_class(m, "Soft\\Srv\\Stores\\Store1"));
    EXPECT_FALSE(registry::key_class(m, "Soft\\Srv\\Stores\\Store2"));

    EXPECT_EQ((std::vector<std::string>{"Store0", "Store1"}),
              registry::subkeys(m, "Soft\\Srv\\Stores"));
    EXPECT_EQ("Store1", registry::subkey_at(m, "Soft\\Srv\\Stores", 1));
    EXPECT_FALSE(registry::subkey_at(m, "Soft\\Srv\\Stores", 2));
    EXPECT_EQ((std::vector<std::string>{"Soft"}), registry::subkeys(m, ""));

    EXPECT_FALSE(registry::delete_key(m, "Soft\\Srv\\Stores"));  // it has subkeys
    EXPECT_TRUE(registry::delete_key(m, "Soft\\Srv\\Stores\\STORE0"));
    EXPECT_FALSE(registry::read_integer(m, "Soft\\Srv\\Stores\\Store0", "ValidStore"));
    EXPECT_FALSE(registry::delete_key(m, "Soft\\Srv\\Stores\\Store0"));
    EXPECT_TRUE(registry::delete_key(m, "Soft\\Srv\\Stores\\Store1"));
    // The key above stays, empty, as it was created.
    EXPECT_TRUE(registry::key_exists(m, "Soft\\Srv\\Stores"));
    EXPECT_TRUE(registry::subkeys(m, "Soft\\Srv\\Stores").empty());
}

TEST_F(RegistryTest, ARefusedKeyAndTheKeysBelowItReadAsMissingAndRefuseWrites) {
    using registry::Hive;
    ASSERT_TRUE(registry::write_string(Hive::LocalMachine, "S\\A\\DB", "DSN", "d"));
    ASSERT_TRUE(registry::write_string(Hive::LocalMachine, "S\\AB", "x", "y"));
    registry::set_refused_keys(Hive::LocalMachine, {"s\\a"});
    EXPECT_FALSE(registry::key_exists(Hive::LocalMachine, "S\\A\\DB"));
    EXPECT_FALSE(registry::read_string(Hive::LocalMachine, "S\\A\\DB", "DSN"));
    EXPECT_FALSE(registry::write_string(Hive::LocalMachine, "S\\A", "v", "w"));
    EXPECT_FALSE(registry::create_key(Hive::LocalMachine, "S\\A\\New", ""));
    EXPECT_TRUE(registry::subkeys(Hive::LocalMachine, "S\\A").empty());
    // A sibling sharing the name's first letters is not below it; the other hive is untouched.
    EXPECT_EQ("y", registry::read_string(Hive::LocalMachine, "S\\AB", "x"));
    EXPECT_TRUE(registry::write_string(Hive::CurrentUser, "S\\A", "v", "w"));
    registry::set_refused_keys(Hive::LocalMachine, {});
    EXPECT_EQ("d", registry::read_string(Hive::LocalMachine, "S\\A\\DB", "DSN"));
}

TEST_F(RegistryTest, AnotherProcessSeesWhatOneWrote) {
    registry::Profile profile("ZOVWIN20", "ZOVGUI32");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        registry::Profile own("ZOVWIN20", "ZOVGUI32");
        _exit(own.write_string("Modes", "Debug", "ON") && own.write_int("Modes", "Station", 7) ? 0
                                                                                               : 1);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_EQ(0, status);
    EXPECT_EQ("ON", profile.get_string("MODES", "debug"));
    EXPECT_EQ(7, profile.get_int("modes", "STATION", 0));
    EXPECT_EQ(3, profile.get_int("modes", "Debug", 3));  // stored as text
    EXPECT_EQ("dflt", profile.get_string("modes", "none", "dflt"));
    EXPECT_EQ("Software\\ZOVWIN20\\ZOVGUI32\\Modes", profile.section_key("Modes"));
}

// Another process holding the hive's write lock for longer than a few seconds (a store program
// in the middle of its long writes): a write waits its turn instead of failing.
TEST_F(RegistryTest, AWriteWaitsOutAnotherProcessHoldingTheLockForSeconds) {
    using registry::Hive;
    ASSERT_TRUE(registry::write_string(Hive::LocalMachine, "S\\Shop", "v", "before"));
    int holding[2];
    ASSERT_EQ(0, ::pipe(holding));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(holding[0]);
        registry::Batch batch(Hive::LocalMachine);
        const bool wrote = registry::write_string(Hive::LocalMachine, "S\\Shop", "v", "child");
        const char byte = wrote ? 'h' : 'x';
        if (::write(holding[1], &byte, 1) != 1) _exit(2);
        // Past the wait a writer used to give up after.
        std::this_thread::sleep_for(std::chrono::seconds(7));
        _exit(batch.commit() ? 0 : 1);
    }
    ::close(holding[1]);
    char byte = 0;
    ASSERT_EQ(1, ::read(holding[0], &byte, 1));
    ::close(holding[0]);
    ASSERT_EQ('h', byte);
    EXPECT_TRUE(registry::write_string(Hive::LocalMachine, "S\\Shop", "w", "parent"));
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_EQ(0, status);
    EXPECT_EQ("child", registry::read_string(Hive::LocalMachine, "S\\Shop", "v"));
    EXPECT_EQ("parent", registry::read_string(Hive::LocalMachine, "S\\Shop", "w"));
}

// A hive file removed, or another put in its place, while this thread has read it before: the
// next call reads the file that is there now.
TEST_F(RegistryTest, AHiveRemovedOrReplacedIsReadAsItIsNow) {
    using registry::Hive;
    const std::string file = registry::hive_file(Hive::CurrentUser);
    ASSERT_TRUE(registry::write_string(Hive::CurrentUser, "Software\\Zov", "v", "first"));
    ASSERT_EQ("first", registry::read_string(Hive::CurrentUser, "Software\\Zov", "v"));
    fs::remove(file);
    EXPECT_FALSE(registry::read_string(Hive::CurrentUser, "Software\\Zov", "v"));
    ASSERT_TRUE(registry::write_string(Hive::CurrentUser, "Software\\Zov", "v", "second"));
    EXPECT_EQ("second", registry::read_string(Hive::CurrentUser, "Software\\Zov", "v"));

    // Another root's hive, moved over this one.
    registry::set_root((dir / "other").string());
    ASSERT_TRUE(registry::write_string(Hive::CurrentUser, "Software\\Zov", "v", "third"));
    const std::string other = registry::hive_file(Hive::CurrentUser);
    registry::set_root((dir / "hives").string());
    fs::rename(other, file);
    EXPECT_EQ("third", registry::read_string(Hive::CurrentUser, "Software\\Zov", "v"));
}

}  // namespace

namespace {

// What another thread reads while this one writes a record in a batch: nothing of it until the
// batch ends, then all of it; a second batch on the other thread waits for the first.
TEST_F(RegistryTest, ABatchIsSeenWholeOrNotAtAll) {
    using registry::Hive;
    const auto read_elsewhere = [](const char* name) {
        std::optional<std::string> seen;
        std::thread([&] { seen = registry::read_string(Hive::LocalMachine, "S\\Shop", name); })
            .join();
        return seen;
    };
    {
        registry::Batch batch(Hive::LocalMachine);
        ASSERT_TRUE(registry::write_string(Hive::LocalMachine, "S\\Shop", "Merchant", "42"));
        ASSERT_TRUE(registry::write_string(Hive::LocalMachine, "S\\Shop", "Address", "10.0.0.1"));
        EXPECT_EQ("42", registry::read_string(Hive::LocalMachine, "S\\Shop", "Merchant"));
        EXPECT_FALSE(read_elsewhere("Merchant"));
        // Changes of several statements join the batch; one that fails undoes only itself.
        EXPECT_TRUE(registry::create_key(Hive::LocalMachine, "S\\Made", "C"));
        EXPECT_FALSE(registry::delete_key(Hive::LocalMachine, "S\\Missing"));
    }
    EXPECT_EQ("42", read_elsewhere("Merchant"));
    EXPECT_EQ("10.0.0.1", read_elsewhere("Address"));
    EXPECT_EQ("C", registry::key_class(Hive::LocalMachine, "S\\Made"));

    std::optional<std::string> after_wait;
    {
        registry::Batch batch(Hive::LocalMachine);
        ASSERT_TRUE(registry::write_string(Hive::LocalMachine, "S\\Shop", "Address", "10.0.0.2"));
        std::thread other([&] {
            registry::Batch second(Hive::LocalMachine);
            after_wait = registry::read_string(Hive::LocalMachine, "S\\Shop", "Address");
        });
        ASSERT_TRUE(batch.commit());
        other.join();
    }
    EXPECT_EQ("10.0.0.2", after_wait);
}

}  // namespace
