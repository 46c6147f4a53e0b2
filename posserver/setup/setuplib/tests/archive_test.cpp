#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "archive_writer.h"
#include "multi_file.h"

namespace setup {
namespace {

namespace fs = std::filesystem;

setup_archive::Entry E(std::string name, std::string data, std::uint32_t method,
                       const std::function<void(setup_archive::Entry&)>& more = {}) {
    setup_archive::Entry e;
    e.name = std::move(name);
    e.data = std::move(data);
    e.method = method;
    if (more) more(e);
    return e;
}

// Bytes that do not deflate to nothing.
std::string Noise(std::size_t size) {
    std::string out(size, '\0');
    std::uint32_t x = 12345;
    for (char& c : out) c = char((x = x * 1103515245 + 12345) >> 16);
    return out;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Follows a continued entry into the next volume as the installer does: the last character of
// the volume's name goes up by one (here in a folder of its own per diskette).
class FollowingArchive : public CMultiFileArchive {
  public:
    int EndOfVolume() override {
        Close();
        if (!m_entry || !m_entry->m_header.continues) return 1;
        const fs::path current(GetPathName());
        std::string folder = current.parent_path().string();
        std::string name = current.filename().string();
        ++name.back();
        ++folder.back();
        ReopenForRead(folder + "/" + name);
        CheckVolumeHeader();
        return 0;
    }
    void BlockTick() override { ++ticks; }
    int ticks = 0;
};

class ArchiveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("setup_archive_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "out");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Volume(int n) const {
        return (dir_ / ("disk0" + std::to_string(n)) / ("PS.MF" + std::to_string(n))).string();
    }

    // Extracts every entry into out/; the names of the entries seen.
    std::vector<std::string> ExtractAll(FollowingArchive& archive) {
        std::vector<std::string> names;
        archive.Open(Volume(1));
        auto entry = archive.CreateEntry();
        while (archive.NextEntry(*entry)) {
            names.push_back(entry->m_header.file_name);
            entry->SetOutputPath((dir_ / "out" / entry->m_header.file_name).string());
            archive.Extract(*entry);
        }
        return names;
    }

    fs::path dir_;
};

TEST(ArchiveChecksum, ShiftsBySixWithoutComplement) {
    EXPECT_EQ(CXCrc32::Of("abc", 3), 0x3E105F31u);
    EXPECT_EQ(setup_archive::Checksum("abc"), 0x3E105F31u);
    EXPECT_EQ(CXCrc32::Of("", 0), 0u);
}

TEST_F(ArchiveTest, EntriesExtractWithTheirBytesTimesAndAttributes) {
    const std::string big = Noise(100000);
    ASSERT_TRUE(setup_archive::WriteArchive(
        {Volume(1)}, {E("a.txt", "hello", 2, [](setup_archive::Entry& e) { e.time = 1000000000; }),
                      E("big.bin", big, 4),
                      E("empty", "", 2, [](setup_archive::Entry& e) { e.attributes = 0x21; })}));
    FollowingArchive archive;
    EXPECT_EQ(ExtractAll(archive), (std::vector<std::string>{"a.txt", "big.bin", "empty"}));
    EXPECT_EQ(ReadAll(dir_ / "out/a.txt"), "hello");
    EXPECT_EQ(ReadAll(dir_ / "out/big.bin"), big);
    EXPECT_EQ(fs::file_size(dir_ / "out/empty"), 0u);
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "out/a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1000000000);
    ASSERT_EQ(::stat((dir_ / "out/empty").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_GT(archive.ticks, 0);
}

TEST_F(ArchiveTest, AnEntryGoesOnIntoTheNextVolumeWithoutAGap) {
    const std::string data = Noise(20000);
    for (std::uint32_t method : {2u, 4u}) {
        ASSERT_TRUE(setup_archive::WriteArchive(
            {Volume(1), Volume(2)},
            {E("first", "1", 2),
             E("split", data, method, [](setup_archive::Entry& e) { e.split_after = 777; }),
             E("after", "z", 2)}));
        FollowingArchive archive;
        EXPECT_EQ(ExtractAll(archive), (std::vector<std::string>{"first", "split", "after"}));
        EXPECT_EQ(ReadAll(dir_ / "out/split"), data) << method;
        EXPECT_EQ(ReadAll(dir_ / "out/after"), "z");
    }
}

TEST_F(ArchiveTest, EndsAndFailuresAsTheReaderReportsThem) {
    FollowingArchive archive;
    ASSERT_TRUE(setup_archive::WriteArchive({Volume(1)}, {}));
    EXPECT_TRUE(ExtractAll(archive).empty());

    // A header cut short at the end is the end of the archive.
    { std::ofstream(Volume(1), std::ios::binary | std::ios::app) << "mfen-short"; }
    EXPECT_TRUE(ExtractAll(archive).empty());

    auto cause_of = [&](auto&& prepare) -> std::pair<std::string, int> {
        prepare();
        try {
            ExtractAll(archive);
        } catch (const CXException& e) {
            return {e.ClassName(), e.Cause()};
        }
        return {"none", -1};
    };
    using P = std::pair<std::string, int>;
    EXPECT_EQ(cause_of([&] { std::ofstream(Volume(1)) << "mfl"; }), P("CXFileException", 14));
    EXPECT_EQ(cause_of([&] { std::ofstream(Volume(1)) << "abcdefgh"; }),
              P("CMultiFileException", 2));
    EXPECT_EQ(cause_of([&] { std::ofstream(Volume(1)) << "mflh0000" << std::string(346, 'q'); }),
              P("CMultiFileException", 3));
    EXPECT_EQ(cause_of([&] { setup_archive::WriteArchive({Volume(1)}, {E("m3", "x", 3)}); }),
              P("CMultiFileException", 1));
    auto deflated = setup_archive::ArchiveVolumes({E("bad", std::string(5000, 'a'), 4)});
    deflated[0][8 + 346 + 2] ^= 0x55;
    EXPECT_EQ(cause_of([&] { std::ofstream(Volume(1), std::ios::binary) << deflated[0]; }),
              P("CZLibException", 3));
    auto cut = setup_archive::ArchiveVolumes({E("cut", "stored", 2)});
    cut[0].resize(cut[0].size() - 2);
    EXPECT_EQ(cause_of([&] { std::ofstream(Volume(1), std::ios::binary) << cut[0]; }),
              P("CXFileException", 14));
}

TEST_F(ArchiveTest, AChecksumOfZeroIsNotCheckedAndAWrongOneFailsAfterTheFileIsWritten) {
    FollowingArchive archive;
    setup_archive::WriteArchive(
        {Volume(1)}, {E("zero", "abc", 4, [](setup_archive::Entry& e) { e.checksum = 0; })});
    EXPECT_NO_THROW(ExtractAll(archive));
    setup_archive::WriteArchive(
        {Volume(1)}, {E("wrong", "abc", 4, [](setup_archive::Entry& e) { e.checksum = 7; })});
    try {
        ExtractAll(archive);
        ADD_FAILURE() << "no exception";
    } catch (const CMultiFileException& e) {
        EXPECT_EQ(e.Cause(), 5);
    }
    EXPECT_EQ(ReadAll(dir_ / "out/wrong"), "abc");
}

TEST_F(ArchiveTest, ANameThatCouldLeaveItsFolderIsDamageAndWritesNothing) {
    for (const char* name : {"../x", "a/b", "a\\b", "C:x", ".."}) {
        setup_archive::WriteArchive({Volume(1)}, {E(name, "evil", 2)});
        FollowingArchive archive;
        archive.Open(Volume(1));
        auto entry = archive.CreateEntry();
        ASSERT_TRUE(archive.NextEntry(*entry));
        entry->SetOutputPath((dir_ / "out" / entry->m_header.file_name).string());
        try {
            archive.Extract(*entry);
            ADD_FAILURE() << name;
        } catch (const CMultiFileException& e) {
            EXPECT_EQ(e.Cause(), 4) << name;
        }
    }
    EXPECT_FALSE(fs::exists(dir_ / "x"));
    EXPECT_TRUE(fs::is_empty(dir_ / "out"));
}

class AbortingArchive : public FollowingArchive {
  public:
    void BlockTick() override { Abort(); }
};

TEST_F(ArchiveTest, AnAbortCompletesTheEntryAndThenCancels) {
    setup_archive::WriteArchive({Volume(1)}, {E("long", std::string(50000, 'l'), 2)});
    AbortingArchive archive;
    EXPECT_THROW(ExtractAll(archive), CXUserException);
    EXPECT_EQ(fs::file_size(dir_ / "out/long"), 50000u);
}

}  // namespace
}  // namespace setup
