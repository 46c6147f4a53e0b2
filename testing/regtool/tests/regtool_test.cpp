#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "program_output.h"
#include "registry/registry.h"

namespace {

namespace fs = std::filesystem;
using testing_tools::RunProgram;

struct Regtool : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "regtool-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        registry::set_root(dir.string());
    }
    void TearDown() override {
        registry::set_root({});
        fs::remove_all(dir);
    }
    testing_tools::ProgramOutput Run(std::vector<std::string> args) {
        return RunProgram(REGTOOL, args, {{"ZOV_REGISTRY_ROOT", dir.string()}});
    }
};

TEST_F(Regtool, SetsGetsListsAndDeletesWhatTheProgramsSee) {
    const std::string key = "SOFTWARE\\Tessaro\\Server\\2.5";
    EXPECT_EQ(0, Run({"set", "HKLM", key, "TessaroID", "sz", "001"}).status);
    EXPECT_EQ(0, Run({"set", "hklm", key, "TransactionPort", "dword", "1530"}).status);
    EXPECT_EQ(0, Run({"set", "HKEY_LOCAL_MACHINE", key, "Mode", "dword", "0xFFFFFFFF"}).status);
    EXPECT_EQ(
        0, Run({"set", "HKLM", key + "\\Posports\\Posport0", "Pw", "binary", "3c99 3C63"}).status);
    EXPECT_EQ(1530, registry::read_integer(registry::Hive::LocalMachine, key, "transactionport"));
    EXPECT_EQ(-1, registry::read_integer(registry::Hive::LocalMachine, key, "Mode"));
    EXPECT_EQ("REG_BINARY",
              registry::key_class(registry::Hive::LocalMachine, key + "\\Posports\\Posport0"));

    const struct {
        std::vector<std::string> args;
        int status;
        const char* out;
    } cases[] = {
        {{"get", "HKLM", key, "TessaroID"}, 0, "001\n"},
        {{"get", "HKLM", key, "TransactionPort"}, 0, "1530\n"},
        {{"get", "HKLM", key + "\\Posports\\Posport0", "Pw"}, 0, "3C993C63\n"},
        {{"get", "HKLM", key, "Missing"}, 1, ""},
        {{"get", "HKCU", key, "TessaroID"}, 1, ""},
        {{"list", "HKLM", key},
         0,
         "Posports\\\nMode\tdword\t4294967295\nTessaroID\tsz\t001\nTransactionPort\tdword\t1530\n"},
        {{"delete", "HKLM", key + "\\Posports"}, 1, ""},  // it has a subkey
        {{"delete", "HKLM", key + "\\Posports\\Posport0"}, 0, ""},
        {{"delete", "HKLM", key, "Mode"}, 0, ""},
        {{"delete", "HKLM", key, "Mode"}, 1, ""},
        {{"list", "HKLM", key},
         0,
         "Posports\\\nTessaroID\tsz\t001\nTransactionPort\tdword\t1530\n"},
        {{"list", "HKLM", "SOFTWARE\\None"}, 1, ""},
        {{"set", "HKLM", key, "X", "dword", "12x"}, 2, ""},
        {{"set", "HKLM", key, "X", "binary", "ABC"}, 2, ""},
        {{"set", "HKLM", key, "X", "multi", "a"}, 2, ""},
        {{"get", "HKXX", key, "X"}, 2, ""},
        {{"get", "HKLM"}, 2, ""},
    };
    for (const auto& c : cases) {
        const auto r = Run(c.args);
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        EXPECT_EQ(c.status, r.status) << line;
        EXPECT_EQ(c.out, r.out) << line;
    }
}

}  // namespace
