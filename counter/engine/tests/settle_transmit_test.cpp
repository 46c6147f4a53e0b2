// Settlement passes of processors that write their records to an upload file, on a copy of the
// sample installation with the batch review stood in.
#include <filesystem>

#include "settle_test_support.h"

namespace zov::testing {
namespace {

struct SettleUploadTest : SettleInstallationTest {
    const std::string stamp = "\"12-26-2026\"\r\n";
    void SettleThrough(const std::string& processor) {
        std::string set = Read("VANDRELL.SET");
        for (std::size_t p = set.find("\"V\",\"V\""); p != std::string::npos;
             p = set.find("\"V\",\"V\"", p))
            set.replace(p, 7, "\"V\",\"" + processor + "\"");
        Write("VANDRELL.SET", set);
        Write("VANDRELX.000", stamp + Sale("1.00", "12-26-2026") + Sale("2.50", "12-26-2026"));
    }
};

TEST_F(SettleUploadTest, AnUploadWriteThatFailsFailsThePassAndLeavesTheBatch) {
    SettleThrough("D");
    ASSERT_EQ("", Answer("I1").substr(0, 0));
    ASSERT_EQ(1, G().EngineInitialized);
    SetMessage(514, "/dev/full");  // the upload file: every write fails
    const std::string batch = Read("VANDRELX.000");
    const std::string answer = Answer("\"ST\"");
    EXPECT_EQ('N', answer.at(0)) << answer;
    EXPECT_NE(std::string::npos, answer.find("ERROR: /dev/full")) << answer;
    EXPECT_EQ(0, G().TransferDoneFlag) << "nothing was handed to the file transfer";
    EXPECT_EQ(batch, Read("VANDRELX.000"));
    EXPECT_EQ("", Archive());
}

TEST_F(SettleUploadTest, ProcessorQWritesFixedRecordsToTheUploadAndItsSavedCopy) {
    SettleThrough("q");
    std::filesystem::create_directory(dir / "SAVE");
    ASSERT_EQ("", Answer("I1").substr(0, 0));
    const std::string answer = Answer("\"ST\"");
    EXPECT_EQ(0u, answer.find("YOK SETTLED000001")) << answer;
    // Named after the slot's first text (the card name) and the sequence text.
    const std::string upload = Read("DINERS C.001");
    ASSERT_EQ(132u, upload.size()) << "the header alone, padded to the record width";
    EXPECT_EQ('1', upload[0]);
    EXPECT_EQ(std::string(52, ' '), upload.substr(80));
    std::string copy;
    for (const auto& e : std::filesystem::directory_iterator(dir / "SAVE")) copy = ReadFile(e.path());
    EXPECT_EQ(upload, copy);
    using std::filesystem::perms;
    for (const auto& e : std::filesystem::directory_iterator(dir / "SAVE"))
        EXPECT_EQ(perms::none,
                  std::filesystem::status(e).permissions() & (perms::group_all | perms::others_all));
}

}  // namespace
}  // namespace zov::testing
