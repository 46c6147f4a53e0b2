#include "zovmlt32_dialog.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "win32/clock.h"
#include "win32/last_error.h"
#include "win32/message_box.h"

namespace {

using zovmlt32::CZovmlt32Dlg;

struct Call {
    std::string request;
    unsigned capacity;
    bool notify;
};

// Records what the dialog sends; answers with a result, an answer text and status texts.
struct RecordingEngine {
    std::vector<Call> calls;
    int result = 0;
    std::string answer;
    std::vector<std::string> statusTexts;
    std::uint32_t lastError = 0;
    const char* const* inserts = nullptr;

    zovmlt32::EngineProcess Process() {
        return [this](ZQREQUEST* r) {
            calls.push_back({std::string(r->lpszRequestString, r->cbRequestStringSize),
                             r->cbAnswerStringSize, r->pNotifyTarget != 0});
            EXPECT_EQ(std::string(r->cbAnswerStringSize, ' '), r->lpszAnswerString);
            for (const std::string& t : statusTexts)
                if (r->pNotifyTarget) reinterpret_cast<ZQNOTIFYPROC>(r->pNotifyTarget)(t.c_str());
            std::snprintf(r->lpszAnswerString, r->cbAnswerStringSize + 1, "%s", answer.c_str());
            win32::set_last_error(lastError);
            r->pResultBlock = const_cast<char**>(inserts);
            return result;
        };
    }
};

struct RecordingView : zovmlt32::DialogView {
    std::vector<std::string> progress;
    std::vector<int> focus;
    bool initialized = false;
    void ShowProgressNow(const std::string& text) override { progress.push_back(text); }
    void ShowInitialized() override { initialized = true; }
    void Focus(int control) override { focus.push_back(control); }
};

class Zovmlt32Test : public ::testing::Test {
  protected:
    void SetUp() override {
        win32::clock::use_manual({2026, 5, 6, 8, 0, 0, 3});
        char pattern[] = "/tmp/zovmlt32-test-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir_ = pattern;
        previous_ = win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes_.push_back(r.text);
            return win32::kIdOk;
        });
    }
    void TearDown() override {
        win32::set_message_box_handler(previous_);
        win32::clock::use_real();
        std::filesystem::remove_all(dir_);
    }
    void Advance(int ms) {
        win32::clock::advance_ms(ms);
        win32::timers::run_due();
    }
    void WriteSettings(const std::string& text) {
        std::ofstream(dir_ + "/zovmlt32.ini", std::ios::binary) << text;
    }
    std::string ReadSettings() {
        std::ifstream in(dir_ + "/zovmlt32.ini", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    RecordingEngine engine_;
    RecordingView view_;
    std::string dir_;
    std::vector<std::string> boxes_;
    win32::MessageBoxHandler previous_;
};

TEST_F(Zovmlt32Test, InitializesOnceThenProcessesTheDirectoryEveryInterval) {
    CZovmlt32Dlg dlg(engine_.Process(), dir_, false, &view_);
    dlg.OnInitDialog();
    dlg.values().initString = "abc";
    dlg.values().requestDir = " D:\\SHARE ";
    dlg.OnInitialize();
    ASSERT_EQ(1u, engine_.calls.size());
    EXPECT_EQ("\"I1\",\"abc\"", engine_.calls[0].request);
    EXPECT_EQ(5u, engine_.calls[0].capacity);
    EXPECT_TRUE(engine_.calls[0].notify);
    EXPECT_TRUE(dlg.initialized());
    EXPECT_TRUE(view_.initialized);
    EXPECT_EQ(zovmlt32::kHelp, view_.focus.back());
    EXPECT_TRUE(boxes_.empty());

    Advance(2999);
    EXPECT_EQ(1u, engine_.calls.size());
    Advance(1);
    ASSERT_EQ(2u, engine_.calls.size());
    EXPECT_EQ("\"M0\",\"D:\\SHARE\\\",\"\"", engine_.calls[1].request);
    EXPECT_EQ(255u, engine_.calls[1].capacity);
    EXPECT_TRUE(engine_.calls[1].notify);
    EXPECT_EQ("D:\\SHARE\\", dlg.values().requestDir);  // the box shows the backslash
    Advance(3000);
    ASSERT_EQ(3u, engine_.calls.size());
    EXPECT_EQ(engine_.calls[1].request, engine_.calls[2].request);

    dlg.OnDestroy();
    EXPECT_EQ("InitializationString=abc\r\nRequestDirectory=D:\\SHARE\\\r\nInterval=3\r\n",
              ReadSettings());
    Advance(3000);
    EXPECT_EQ(3u, engine_.calls.size());  // the timer stopped with the dialog
}

TEST_F(Zovmlt32Test, InitializeRefusals) {
    struct Case {
        const char* name;
        std::string dir;
        int interval;
        int result;
        std::string box;
        size_t calls;
    } cases[] = {
        {"blank directory", "   ", 3, 0, "Please fill in REQUEST DIRECTORY field.", 0},
        {"engine failed", "D:\\SHARE", 3, 1, "DLL failed to initialize !", 1},
        {"interval out of range", "D:\\SHARE", 1000, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine_ = {};
        engine_.result = c.result;
        boxes_.clear();
        CZovmlt32Dlg dlg(engine_.Process(), dir_, false, &view_);
        dlg.values().requestDir = c.dir;
        dlg.values().interval = c.interval;
        dlg.OnInitialize();
        EXPECT_EQ(c.calls, engine_.calls.size());
        EXPECT_EQ(c.box.empty() ? 0u : 1u, boxes_.size());
        if (!c.box.empty() && !boxes_.empty()) {
            EXPECT_EQ(c.box, boxes_[0]);
        }
        EXPECT_FALSE(dlg.initialized());
        Advance(5000);
        EXPECT_EQ(c.calls, engine_.calls.size());  // no processing timer
    }
    EXPECT_EQ(zovmlt32::kRequestDir, view_.focus.front());
}

TEST_F(Zovmlt32Test, AutoStartInitializesHalfASecondAfterOpening) {
    WriteSettings("InitializationString=xyz\r\nRequestDirectory=/srv/req\r\nInterval=7\r\n");
    CZovmlt32Dlg dlg(engine_.Process(), dir_, true, &view_);
    dlg.OnInitDialog();
    EXPECT_TRUE(engine_.calls.empty());
    Advance(500);
    ASSERT_EQ(1u, engine_.calls.size());
    EXPECT_EQ("\"I1\",\"xyz\"", engine_.calls[0].request);
    Advance(500);
    EXPECT_EQ(1u, engine_.calls.size());  // the start timer ran once
    Advance(6500);
    ASSERT_EQ(2u, engine_.calls.size());
    EXPECT_EQ("\"M0\",\"/srv/req\\\",\"\"", engine_.calls[1].request);
}

TEST_F(Zovmlt32Test, SettingsFileLinesArePositional) {
    struct Case {
        const char* name;
        const char* file;
        std::string init, dir;
        int interval;
    } cases[] = {
        {"blank value", "InitializationString=   \r\nRequestDirectory= D:\\R \r\nInterval=9\r\n",
         "", "D:\\R", 9},
        {"empty value", "InitializationString=\nRequestDirectory=x\n", "", "x", 3},
        {"keys on other lines", "RequestDirectory=x\r\nInterval=5\r\nInitializationString=a\r\n",
         "", "", 3},
        {"no file", nullptr, "", "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir_ + "/zovmlt32.ini");
        if (c.file) WriteSettings(c.file);
        CZovmlt32Dlg dlg(engine_.Process(), dir_, false, &view_);
        dlg.OnInitDialog();
        EXPECT_EQ(c.init, dlg.values().initString);
        EXPECT_EQ(c.dir, dlg.values().requestDir);
        EXPECT_EQ(c.interval, dlg.values().interval);
    }
}

TEST_F(Zovmlt32Test, StatusTextFromTheEngineResultAndTheLastError) {
    const char* engineText[] = {"Modem did not answer\r\n", nullptr};
    struct Case {
        const char* name;
        int result;
        std::uint32_t error;
        const char* const* inserts;
        std::string status;
    } cases[] = {
        {"system text of the last error", 1, 2, nullptr, "No such file or directory"},
        {"no error", 0, 0, nullptr, "Success"},
        {"engine text as first insert", static_cast<int>(0xE0000001u), 0, engineText,
         "Modem did not answer"},
        {"no text for the number", 1, 0xE0000001u, nullptr, "FormatMessage() failed!"},
        {"own table", static_cast<int>(0x20000005u), 0xE0000001u, engineText,
         "Modem did not answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine_ = {};
        engine_.result = c.result;
        engine_.lastError = c.error;
        engine_.inserts = c.inserts;
        CZovmlt32Dlg dlg(engine_.Process(), dir_, false, &view_);
        dlg.values().requestDir = "D:\\SHARE";
        dlg.ProcessRequestFiles();
        EXPECT_EQ(c.status, dlg.values().status);
    }
}

TEST_F(Zovmlt32Test, ProgressTextsAreShownWhileTheEngineWorksAndClearedAfterAPass) {
    engine_.statusTexts = {"Dialing...", "Sending..."};
    CZovmlt32Dlg dlg(engine_.Process(), dir_, false, &view_);
    dlg.values().requestDir = "D:\\SHARE";
    dlg.OnInitialize();
    EXPECT_EQ(engine_.statusTexts, view_.progress);
    EXPECT_EQ("Sending...", dlg.values().progress);
    dlg.ProcessRequestFiles();
    EXPECT_EQ("", dlg.values().progress);
    EXPECT_EQ(-1, CZovmlt32Dlg::ShowProgress("x"));
}

TEST_F(Zovmlt32Test, EngineVersionForTheAboutBox) {
    CZovmlt32Dlg dlg(engine_.Process(), dir_, false, &view_);
    EXPECT_EQ(3u, dlg.AboutLines().size());  // not initialised: no engine line, no call
    EXPECT_TRUE(engine_.calls.empty());
    dlg.values().requestDir = "D:\\SHARE";
    dlg.OnInitialize();
    engine_.answer = " Y4.20 ";
    EXPECT_EQ("4.20", dlg.GetEngineVersion());
    ASSERT_EQ(2u, engine_.calls.size());
    EXPECT_EQ("\"UI\",\"0\"", engine_.calls[1].request);
    EXPECT_EQ(64u, engine_.calls[1].capacity);
    EXPECT_FALSE(engine_.calls[1].notify);
    EXPECT_EQ("VANDRELL  DLL      Version  4.20", dlg.AboutLines().back());
    EXPECT_EQ(2u, engine_.calls.size());  // kept
}

TEST_F(Zovmlt32Test, MissingHelpFileIsReported) {
    setenv("ZOV_SHELL_OPEN", "false", 1);
    CZovmlt32Dlg dlg(engine_.Process(), dir_, false, &view_);
    dlg.OnHelp();
    unsetenv("ZOV_SHELL_OPEN");
    ASSERT_EQ(1u, boxes_.size());
    EXPECT_EQ("Cannot open  " + dir_ +
                  "/ZOVMLT32.HLP  help file.\nPlease make sure this file "
                  "exists in\n" +
                  dir_ + " working directory.",
              boxes_[0]);
}

TEST(Zovmlt32Start, ProgramNameAndAutoStartSwitch) {
    EXPECT_TRUE(zovmlt32::AcceptedProgramName("/opt/zov/zovmlt32"));
    EXPECT_TRUE(zovmlt32::AcceptedProgramName("ZOVMLT32"));
    EXPECT_FALSE(zovmlt32::AcceptedProgramName("/opt/zov/zovgui32"));
    EXPECT_TRUE(zovmlt32::AutoStartRequested({"-a"}));
    EXPECT_TRUE(zovmlt32::AutoStartRequested({"x", "-A"}));
    EXPECT_TRUE(zovmlt32::AutoStartRequested({"-Embedding"}));
    EXPECT_FALSE(zovmlt32::AutoStartRequested({"/A"}));
    EXPECT_FALSE(zovmlt32::AutoStartRequested({}));
}

}  // namespace
