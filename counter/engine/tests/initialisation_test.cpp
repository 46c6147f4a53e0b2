// "I1" and the first requests on a copy of the sample installation.
#include <filesystem>

#include "record/field_values.h"
#include "runtime/messages.h"
#include "sample_installation.h"
#include "win32/last_error.h"

namespace zov::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string>* g_texts;

struct SampleInstallation : SampleInstallationTest {
    static Request Notified(const std::string& text, unsigned capacity = 64) {
        Request r(text, capacity);
        r.block.nNotifyMode = 0;
        r.block.pNotifyTarget = reinterpret_cast<std::uintptr_t>(
            static_cast<ZQNOTIFYPROC>([](const char* t) -> std::int32_t {
                g_texts->push_back(t);
                return -1;
            }));
        return r;
    }
};

TEST_F(SampleInstallation, FirstInitialisationSucceedsAndASecondIsAnswered) {
    std::vector<std::string> texts;
    g_texts = &texts;
    Request init = Notified("\"I1\"");
    EXPECT_EQ(0, init.run());
    EXPECT_EQ(0u, win32::last_error());
    EXPECT_EQ((std::vector<std::string>{"Initializing DLL...", "DLL successfully initialized"}),
              texts);
    EXPECT_TRUE(boxes.empty()) << boxes[0].caption << ": " << boxes[0].text;
    EXPECT_EQ(1, G().EngineInitialized);
    EXPECT_FALSE(FormatSetting(1).empty());
    EXPECT_EQ(MsgText(105), G().SessionLabels[5]);
    EXPECT_NE(std::string::npos, G().SessionLabels[5].find_first_not_of(' '));

    texts.clear();
    Request again = Notified("I1", 10);
    EXPECT_EQ(0, again.run());
    EXPECT_EQ("YAlready I", again.answer());
    EXPECT_TRUE(texts.empty());
}

TEST_F(SampleInstallation, ARequestBeforeAnyInitialisationRunsOne) {
    std::vector<std::string> texts;
    g_texts = &texts;
    Request sale = Notified("\"C1\",\"4111111111111111\",\"1227\",\"1.00\"");
    sale.run();
    EXPECT_EQ("", G().InitArguments);
    EXPECT_EQ(1, G().EngineInitialized);
    // The initialisation's two notices come first; the sale's host session adds its own.
    ASSERT_LE(2u, texts.size());
    EXPECT_EQ("DLL successfully initialized", texts[1]);
    EXPECT_FALSE(sale.answer().empty());  // the request itself was answered
}

TEST_F(SampleInstallation, AMissingSetFileFailsTheInitialisationOnly) {
    fs::remove(dir / "VANDRELL.SET");
    std::vector<std::string> texts;
    g_texts = &texts;
    Request init = Notified("I1");
    EXPECT_EQ(1, init.run());
    EXPECT_EQ(1u, win32::last_error());
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(std::string::npos, boxes.back().caption.find("VANDRELL.SET"));
    EXPECT_EQ(0, G().EngineInitialized);

    Request w3("W3");
    EXPECT_EQ(0, w3.run());
    EXPECT_EQ("YOK", w3.answer());
}

}  // namespace
}  // namespace zov::testing
