#include "interface/request_entry.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "win32/last_error.h"
#include "win32/local_memory.h"

namespace zov::testing {
namespace {

using RequestEntry = OwnFolderEngineTest;
using RequestAfterInit = InitialisedEngineTest;

TEST_F(RequestAfterInit, PortOverrideNames) {
    struct Case {
        const char* request;
        int result;
        const char* answer;
        const char* box;  // nullptr: no box
    } cases[] = {
        {"\"W2\",\"com7\"", 0, "YOK", nullptr},
        {"\"W2\",\"COM16\"", 0, "YOK", nullptr},
        {"\"W2\",\"COM17\"", 1, "N", "Must be COM1 through COM16, not COM17"},
        {"\"W2\",\"COM0\"", 1, "N", "Must be COM1 through COM16, not COM0"},
        {"\"W2\",\"COMX\"", 1, "N", "Must be COM1 through COM16, not COMX"},
        {"\"W2\",\"LPT1\"", 1, "N", "Error in string LPT1, Must be COMxx"},
        {"\"W2\",\"COM123\"", 1, "N", "Error in string COM123, Must be COMxx"},
        {"\"W2\"", 1, "N", "Error in string , Must be COMxx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        boxes.clear();
        Request r(c.request);
        char* own_buffer = r.block.lpszAnswerString;
        EXPECT_EQ(c.result, r.run());
        EXPECT_EQ(c.answer, r.answer());
        EXPECT_EQ('\x7f', own_buffer[0]);  // answered through the pointer, buffer untouched
        if (c.box) {
            ASSERT_EQ(1u, boxes.size());
            EXPECT_EQ(c.box, boxes[0].text);
            EXPECT_EQ("Error in W2 Request", boxes[0].caption);
            EXPECT_EQ(win32::kMbIconError, boxes[0].style & 0xF0);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
}

TEST_F(RequestAfterInit, PortOverrideSkipsEmptyFieldsAndW3ClearsIt) {
    Request w2("\"W2\",\"\",\"COM2\"");
    EXPECT_EQ(0, w2.run());
    EXPECT_EQ("COM2", G().PortOverrideName);
    EXPECT_EQ(1, G().PortOverrideActive);

    Request bad("\"W2\",\"COM99\"");
    EXPECT_EQ(1, bad.run());
    EXPECT_EQ("COM2", G().PortOverrideName);  // a refused name keeps the override

    Request w3("w3");
    EXPECT_EQ(0, w3.run());
    EXPECT_EQ("YOK", w3.answer());
    EXPECT_EQ(0, G().PortOverrideActive);
}

TEST_F(RequestAfterInit, W1ShowsItsTestBox) {
    Request r("W1");
    EXPECT_EQ(0, r.run());
    EXPECT_EQ("YOK", r.answer());
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Test - in W1 (use TCP/IP) processing", boxes[0].text);
    EXPECT_EQ("Oink", boxes[0].caption);
    EXPECT_EQ(win32::kMbOk, boxes[0].style);
}

TEST_F(RequestEntry, InitialisationWithoutConfigurationFailsHonestly) {
    std::vector<std::string> texts;
    static std::vector<std::string>* sink;
    sink = &texts;
    Request r("\"I1\",\"-S007\"");
    r.block.nNotifyMode = 0;
    r.block.pNotifyTarget = reinterpret_cast<std::uintptr_t>(
        static_cast<ZQNOTIFYPROC>([](const char* t) -> std::int32_t {
            sink->push_back(t);
            return -1;
        }));
    EXPECT_EQ(1, r.run());
    EXPECT_EQ(1u, win32::last_error());
    EXPECT_EQ(std::vector<std::string>{"Initializing DLL..."}, texts);
    EXPECT_FALSE(boxes.empty());  // the missing set file is shown, the caller goes on
    EXPECT_EQ(0, G().EngineInitialized);
    EXPECT_EQ("-S007", G().InitArguments);
    EXPECT_EQ(0, G().EngineBusy);
    EXPECT_EQ(std::string(65, '\x7f'), std::string(r.buffer.data(), 65));  // nothing written

    // The next request, of any code, initialises again; failing again, the request is refused
    // with the fault rather than run on what was left of the configuration.
    texts.clear();
    Request sale("\"CA\",\"\",\"1.00\"");
    sale.block.nNotifyMode = 0;
    sale.block.pNotifyTarget = r.block.pNotifyTarget;
    EXPECT_EQ(1, sale.run());
    EXPECT_EQ(1u, win32::last_error());
    EXPECT_EQ(std::vector<std::string>{"Initializing DLL..."}, texts);
    EXPECT_EQ("", G().InitArguments);
    EXPECT_EQ('N', sale.answer()[0]);
    EXPECT_NE(std::string::npos, sale.answer().find(" is missing")) << sale.answer();
    EXPECT_EQ(0, G().RequestRun);
    EXPECT_EQ("", G().FieldValueArray[1]);  // the request was not read
    EXPECT_EQ(0, G().EngineBusy);
}

TEST_F(RequestEntry, InitialisationDeletesTheLockFile) {
    std::filesystem::path lock = std::filesystem::path(WorkingDirectory()) / "vandrell.lrc";
    std::ofstream(lock) << "x";
    Request("I1").run();
    EXPECT_FALSE(std::filesystem::exists(lock));
}

TEST_F(RequestEntry, AnswerIsCutToCapacityOrZeroFilled) {
    G().EngineInitialized = 1;
    Request shortcap("I1", 5);
    EXPECT_EQ(0, shortcap.run());
    EXPECT_EQ("YAlre", std::string(shortcap.buffer.data()));
    EXPECT_EQ('\0', shortcap.buffer[5]);

    Request roomy("i1", 30);
    EXPECT_EQ(0, roomy.run());
    std::string expected = "YAlready Initialized";
    expected.resize(31, '\0');
    EXPECT_EQ(expected, std::string(roomy.buffer.data(), 31));
    EXPECT_EQ(0u, win32::last_error());
}

TEST_F(RequestEntry, RequestWithoutCodeIsRefusedWithTheInitialisationFault) {
    Request r(",\"\",,\"");
    EXPECT_EQ(1, r.run());
    EXPECT_EQ(1u, win32::last_error());
    // Only the initialisation run in front of a first request; no set file here, so it is the
    // set file that the answer names.
    EXPECT_EQ(0, G().RequestRun);
    EXPECT_EQ('N', r.answer()[0]);
    EXPECT_NE(std::string::npos, r.answer().find(" is missing")) << r.answer();
    // The no-code box comes first; the start-up's own box follows it.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ("D32ZQProcess: apszTransactionCode == NULL", boxes[0].text);
    EXPECT_EQ(0, G().EngineBusy);
}

TEST_F(RequestAfterInit, BlockChecksWarnAndContinue) {
    Request negative("W3");
    negative.block.cbRequestStringSize = -1;
    negative.block.cbAnswerStringSize = 0x18000;  // low 16 bits negative
    EXPECT_EQ(0, negative.run());
    EXPECT_EQ("YOK", negative.answer());
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ("D32ZQProcess: cbRequestStringSize < 0", boxes[0].text);
    EXPECT_EQ("D32ZQProcess: cbAnswerStringSize < 0", boxes[1].text);
}

TEST_F(RequestAfterInit, RequestWithoutCodeIsAnInvalidRequest) {
    SetMessage(166, "INVALID REQUEST");
    const std::string empty = "D32ZQProcess: *lpszRequestString == 0",
                      noCode = "D32ZQProcess: apszTransactionCode == NULL";
    struct Case {
        const char* text;
        std::vector<std::string> boxes;
    };
    for (const Case& c : {Case{"", {empty, noCode}}, Case{",", {noCode}},
                          Case{",\"\",,\"", {noCode}}}) {
        SCOPED_TRACE(c.text);
        boxes.clear();
        Request r(c.text);
        EXPECT_EQ(1, r.run());
        EXPECT_EQ(1u, win32::last_error());
        EXPECT_EQ("NINVALID REQUEST", r.answer());
        ASSERT_EQ(c.boxes.size(), boxes.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(c.boxes[i], boxes[i].text);
            EXPECT_EQ("DLL Code: Internal Error", boxes[i].caption);
            EXPECT_EQ(win32::kMbIconError, boxes[i].style & 0xF0);
        }
        EXPECT_EQ(0, G().RequestRun);  // the program did not run
        EXPECT_EQ(0, G().EngineBusy);
    }
}

TEST_F(RequestAfterInit, ResultFieldsAreClearedOnEntry) {
    Request r("W3");
    r.block.wResultLow = 5;
    r.block.wResultHigh = 6;
    int dummy;
    r.block.pResultBlock = &dummy;
    r.run();
    EXPECT_EQ(0, r.block.wResultLow);
    EXPECT_EQ(0, r.block.wResultHigh);
    EXPECT_EQ(nullptr, r.block.pResultBlock);
}

TEST_F(RequestAfterInit, CompanionCallbackCodes) {
    Request r("W3");
    EXPECT_EQ(0u, D32Callback(&r.block, 104));
    EXPECT_EQ("YOK", r.answer());
    const char* text = "status";
    EXPECT_EQ(0u, D32Callback(&text, 106));
    EXPECT_EQ(0u, D32Callback(nullptr, 105));
}

TEST_F(RequestEntry, NoCompanionOnThisSystem) {
    EXPECT_EQ(0, SynSpawn("ls", 1));
    EXPECT_EQ(-1, SharedOpen("x", 0, 0, 0));
    EXPECT_GT(D32GetFreeSpace(), 0u);
    EXPECT_EQ(0u, win32::last_error());
}

TEST_F(RequestEntry, FreeResultFreesOnlyKnownBlocks) {
    auto* outer = static_cast<ZQREQUEST*>(win32::local_alloc(sizeof(ZQREQUEST)));
    outer->pResultBlock = win32::local_alloc(32);
    void* inner = outer->pResultBlock;
    EXPECT_EQ(0, ZQSFreeResult(outer));
    EXPECT_FALSE(win32::local_is_block(inner));
    EXPECT_EQ(-28, ZQSFreeResult(outer));  // already freed

    ZQREQUEST on_stack{};
    EXPECT_EQ(-28, ZQSFreeResult(&on_stack));

    auto* lonely = static_cast<ZQREQUEST*>(win32::local_alloc(sizeof(ZQREQUEST)));
    EXPECT_EQ(-15, ZQSFreeResult(lonely));  // no inner block
    EXPECT_FALSE(win32::local_is_block(lonely));
}

}  // namespace
}  // namespace zov::testing
