#include "runtime/fatal.h"

#include "engine_fixture.h"
#include "win32/last_error.h"

namespace zov::testing {
namespace {

using FatalError = OwnFolderEngineTest;

const char* const kDosOpen = "I/O error occured. Program File=ZQDOSQ Line=920\n";

TEST_F(FatalError, ShowsTheErrorAndEndsTheRequest) {
    struct Case {
        const char* name;
        std::int32_t code;
        const char* pending;
        std::int32_t lastError;
        const char* messageText;
        std::string text;
        std::string caption;
    } cases[] = {
        {"application error under its message", 0, kDosOpen, 2, "Set file damaged",
         "Application error:", "Set file damaged"},
        {"application error without a message", 0, "", 0, "",
         "Application error:", "An unhandled error occured: Application error:"},
        {"file error other than not found", 9, kDosOpen, 13, "ignored", kDosOpen,
         std::string("An unhandled error occured: ") + kDosOpen},
        {"keystroke script read", 9, "I/O error occured. Program File=ZQCOMOPN Line=353\n", 2, "",
         "I/O error occured. Program File=ZQCOMOPN Line=353\n",
         "An unhandled error occured: I/O error occured. Program File=ZQCOMOPN Line=353\n"},
        {"text without a module", 9, "disk full", 2, "", "disk full",
         "An unhandled error occured: disk full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        G().PendingIoErrorText = c.pending;
        G().RtLastErrorNumber = c.lastError;
        G().RtMessageText = c.messageText;
        G().RtErrorFlag = 0;
        try {
            RtFatalError(c.code);
            ADD_FAILURE() << "returned";
        } catch (const EngineFatalEnd& end) {
            EXPECT_EQ(c.code, end.code);
        }
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(c.text, boxes[0].text);
        EXPECT_EQ(c.caption, boxes[0].caption);
        EXPECT_EQ(0x30u, boxes[0].style);
        EXPECT_EQ(0u, boxes[0].owner);
        EXPECT_EQ(0, G().RtErrorFlag);
    }
}

TEST_F(FatalError, FileNotFoundReturnsWithFlag76) {
    G().PendingIoErrorText = kDosOpen;
    G().RtLastErrorNumber = 2;
    RtFatalError(9);
    EXPECT_EQ(76, G().RtErrorFlag);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FatalError, TraceModuleEndsWithoutABox) {
    G().PendingIoErrorText = "I/O error occured. Program File=ZQCOMSND Line=77\n";
    G().RtLastErrorNumber = 2;
    EXPECT_THROW(RtFatalError(9), EngineFatalEnd);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(0, G().RtErrorFlag);
}

// The fatal end inside a request fails that request only: the caller's process goes on and the
// library takes the next request.
TEST_F(FatalError, EndsOnlyTheRequestInsideTheLibrary) {
    static int calls;
    calls = 0;
    Request failing("I1");
    failing.block.nNotifyMode = 0;
    failing.block.pNotifyTarget =
        reinterpret_cast<std::uintptr_t>(static_cast<ZQNOTIFYPROC>([](const char*) -> std::int32_t {
            ++calls;
            G().RtMessageText = "Bad configuration";
            RtFatalError(0);
            return -1;
        }));
    G().AnswerText = "left over";
    EXPECT_EQ(1, failing.run());
    EXPECT_EQ(1, calls);
    EXPECT_EQ(1u, win32::last_error());
    EXPECT_EQ(0, G().EngineBusy);
    EXPECT_EQ(0, G().EngineInitialized);
    EXPECT_EQ("", G().AnswerText);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Application error:", boxes[0].text);
    EXPECT_EQ("Bad configuration", boxes[0].caption);

    Request next("W3");
    EXPECT_EQ(0, next.run());
    EXPECT_EQ("YOK", next.answer());

    // The next initialisation runs as usual (and fails only for want of a configuration).
    static std::vector<std::string> texts;
    texts.clear();
    Request again("I1");
    again.block.nNotifyMode = 0;
    again.block.pNotifyTarget = reinterpret_cast<std::uintptr_t>(
        static_cast<ZQNOTIFYPROC>([](const char* t) -> std::int32_t {
            texts.push_back(t);
            return -1;
        }));
    EXPECT_EQ(1, again.run());
    EXPECT_EQ(std::vector<std::string>{"Initializing DLL..."}, texts);
    EXPECT_EQ(3u, boxes.size());  // both later initialisations show their missing set file
    EXPECT_EQ(0, G().EngineBusy);
}

}  // namespace
}  // namespace zov::testing
