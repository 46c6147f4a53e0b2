#include "station_fixture.h"

namespace station::testing {
namespace {

using BridgeTest = StationTest;

TEST_F(BridgeTest, SetupScriptGetsProgramAndSetFileAndItsExitDecides) {
    app->ParseCommandLine("-E " + dir.string());
    app->CompleteWorkDir("/elsewhere");
    ASSERT_EQ(dir.string() + "/VANDRELL.SET", app->m_strSetFile);
    ASSERT_FALSE(app->SetFileExists());
    // (A script cannot see its argument 0: the kernel puts the script's path there.)
    Write(dir / "ZQSETUP.EXE",
          "#!/bin/sh\nprintf '%s|%s|' \"$#\" \"$1\" > got\npwd >> got\nexit 224\n");
    fs::permissions(dir / "ZQSETUP.EXE", fs::perms::owner_all);
    EXPECT_TRUE(app->HandleMissingSetFile());
    EXPECT_EQ("1|" + app->m_strSetFile + "|" + fs::canonical(dir).string() + "\n",
              Read(dir / "got"));
    EXPECT_EQ(std::vector<std::string>{Msg(12128)}, boxes);

    // A setup program that cannot run ends with -1, which arrives as 255: told as not startable.
    boxes.clear();
    Write(dir / "ZQSETUP.EXE", "#!/bin/sh\nexit 255\n");
    EXPECT_FALSE(app->HandleMissingSetFile());
    EXPECT_EQ(std::vector<std::string>{Msg(11295, {"ZQSETUP.EXE", dir.string()})}, boxes);

    // The program is missing: the directory is named without its last separator.
    boxes.clear();
    fs::remove(dir / "ZQSETUP.EXE");
    EXPECT_FALSE(app->HandleMissingSetFile());
    EXPECT_EQ(std::vector<std::string>{Msg(11295, {"ZQSETUP.EXE", dir.string()})}, boxes);

    // A -P set file that is missing is asked about first; No ends start-up (the default of
    // the box is Yes, so answer No here).
    boxes.clear();
    win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return win32::kIdNo;
    });
    app->m_bHadSetFileName = true;
    EXPECT_FALSE(app->HandleMissingSetFile());
    EXPECT_EQ(std::vector<std::string>{Msg(11294, {app->m_strSetFile})}, boxes);
}

TEST_F(BridgeTest, FirstRequestInitialisesAndForwardsEveryModeThenOnlyChanges) {
    app->ParseCommandLine("log.txt -P TEST.SET -E /data");
    app->CompleteWorkDir("/cwd");
    frame->ChangeSettings([&](StationSettings& s) {
        s.m_bMultiMerchant = true;
        s.m_strMerchantId = "0002";
    });
    answer = [](const std::string& text) {
        return text.rfind("\"US\"", 0) == 0 ? std::pair<std::string, int>{"NNO SUCH", 0}
                                            : std::pair<std::string, int>{"YOK", 0};
    };
    EngineRequest first(RequestText({"UI", "11"}), 255, nullptr);
    ASSERT_EQ(0, app->SendEngineRequest(first.block(), false));
    EXPECT_TRUE(app->m_bEngineReady);
    const std::vector<std::string> expected = {"\"I1\",\"-P TEST.SET -E /data\"",
                                               "\"US\",\"0002\"",
                                               "\"UX\",\"0\"",
                                               "\"UD\",\"N\"",
                                               "\"UO\",\"N\"",
                                               "\"UI\",\"11\""};
    EXPECT_EQ(expected, RequestTexts());
    EXPECT_EQ(64u, requests[0].answerSize);
    EXPECT_TRUE(requests[0].withCallback);
    EXPECT_EQ(255u, requests.back().answerSize);
    EXPECT_EQ(std::vector<std::string>{Msg(12122, {"0002"})}, boxes);
    EXPECT_FALSE(frame->Settings().m_bMultiMerchant);

    requests.clear();
    frame->ChangeSettings([&](StationSettings& s) { s.m_bTrainingMode = true; });
    EngineRequest next(RequestText({"UI", "12"}), 64, nullptr);
    ASSERT_EQ(0, app->SendEngineRequest(next.block(), false));
    EXPECT_EQ((std::vector<std::string>{"\"UD\",\"Y\"", "\"UI\",\"12\""}), RequestTexts());
    EXPECT_EQ(0, ui.waitDepth);

    // A refused mode shows its message and returns the engine's result.
    requests.clear();
    frame->ChangeSettings([&](StationSettings& s) { s.m_bDebugMode = true; });
    answer = [](const std::string&) { return std::pair<std::string, int>{"N", 1}; };
    EXPECT_EQ(1, app->SendEngineRequest(next.block(), false));
    EXPECT_EQ(Msg(11443), boxes.back());
    EXPECT_EQ(std::vector<std::string>{"\"UX\",\"2\""}, RequestTexts());
}

TEST_F(BridgeTest, RefusedInitialisationShowsItsMessage) {
    answer = [](const std::string&) { return std::pair<std::string, int>{"N", 1}; };
    EXPECT_EQ(1, app->SendEngineRequest(nullptr, true));
    EXPECT_FALSE(app->m_bEngineReady);
    EXPECT_EQ(std::vector<std::string>{Msg(11442)}, boxes);
}

TEST(RequestTextBuilder, QuotesAndLineEndsNeverAddFieldsOrLines) {
    EXPECT_EQ("\"C1\",\"a~b\",\"x~~y\",\"\"", RequestText({"C1", "a\"b", "x\r\ny", ""}));
}

// A client station: requests travel as files; a fake master answers on the clock's waits.
struct ClientStationTest : StationTest {
    fs::path share;
    std::function<void()> master;  // called on every wait of the bridge
    void SetUp() override {
        StationTest::SetUp();
        share = dir / "share" / "req";
        fs::create_directories(share);
        frame->ChangeSettings([&](StationSettings& s) {
            s.m_bMultiUser = true;
            s.m_nStationNumber = 7;
            s.m_strRequestDir = share.string();
            s.m_bMultiMerchant = true;
            s.m_strMerchantId = "0002";
        });
        win32::clock::use_manual({2026, 12, 28, 10, 0, 0, 1});
        win32::clock::set_manual_wait_hook([this] {
            if (master) master();
        });
        answer = [](const std::string&) -> std::pair<std::string, int> {
            ADD_FAILURE() << "a client station never calls the engine";
            return {"", 1};
        };
    }
    std::vector<unsigned> requestModes;
    fs::path RequestFile() const { return share / "vandr007.req"; }
    fs::path AnswerFile() const { return share / "vandr007.ans"; }
    // A master that takes the request (keeping its text) and writes the answer file.
    void MasterAnswers(const std::string& answerFile, std::string* taken) {
        master = [this, answerFile, taken] {
            if (!fs::exists(RequestFile())) return;
            if (taken) *taken = Read(RequestFile());
            requestModes.push_back(static_cast<unsigned>(fs::status(RequestFile()).permissions()));
            fs::remove(RequestFile());
            Write(AnswerFile(), answerFile);
        };
    }
};

struct FakeLineItems : PendingView {
    int CurrentListKind() const override { return 0; }
    bool LineItemSwitchesOn() const override { return true; }
    int LineItemCount() const override { return 3; }
    std::string GetLineItemRecord(int n) const override {
        return n == 1 ? "" : "\"P0\",\"item" + std::to_string(n) + "\"\r\n";
    }
};

TEST_F(ClientStationTest, RequestFileHoldsModeLinesRequestLineItemsAndEndText) {
    FakeLineItems items;
    app->Attach(frame.get(), &items, &ui);
    std::string taken;
    MasterAnswers("\"Q\"\r\n\"YOK\",\"x\"\r\n", &taken);
    EngineRequest sale(RequestText({"C1", "4111111111111111"}), 64, nullptr);
    ASSERT_EQ(0, app->SendEngineRequest(sale.block(), false));
    EXPECT_EQ("YOK", sale.Answer());
    EXPECT_EQ(3u, sale.block()->cbAnswerStringSize);
    const std::string modes = "\"UX\",\"0\"\r\n\"UD\",\"N\"\r\n\"UO\",\"N\"\r\n\"US\",\"0002\"\r\n";
    EXPECT_EQ(modes + "\"C1\",\"4111111111111111\"\r\n\"P0\",\"item0\"\r\n\"P0\",\"item2\"\r\n" +
                  S(12129),
              taken);
    EXPECT_FALSE(fs::exists(AnswerFile()));
    EXPECT_TRUE(requests.empty());
    // The request holds the card number: owner and group (the master's user), never others.
    EXPECT_EQ(std::vector<unsigned>{0660u}, requestModes);
    EXPECT_EQ(0770u, static_cast<unsigned>(fs::status(share).permissions()));

    MasterAnswers("Y12345\r\n", &taken);
    EngineRequest query(RequestText({"UI", "11"}), 255, nullptr);
    ASSERT_EQ(0, app->SendEngineRequest(query.block(), false));
    EXPECT_EQ("Y12345", query.Answer());
    EXPECT_EQ(modes + "\"UI\",\"11\"\r\n" + S(12129), taken);

    MasterAnswers("", nullptr);
    EngineRequest empty(RequestText({"UI", "12"}), 255, nullptr);
    EXPECT_EQ(0, app->SendEngineRequest(empty.block(), false));
    EXPECT_EQ("", empty.Answer());

    // The answer is cut to the caller's capacity.
    MasterAnswers("\"Y0123456789\"", nullptr);
    EngineRequest small(RequestText({"UI", "12"}), 4, nullptr);
    EXPECT_EQ(0, app->SendEngineRequest(small.block(), false));
    EXPECT_EQ("Y012", small.Answer());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ClientStationTest, TimeOutsAndUnwritableDirectory) {
    // Never taken: at 121 s the request file is deleted.
    EngineRequest r(RequestText({"UI", "11"}), 64, nullptr);
    const auto start = win32::clock::elapsed_ms();
    EXPECT_EQ(kRequestFileFailure, app->SendEngineRequest(r.block(), false));
    EXPECT_GT(win32::clock::elapsed_ms() - start, 120000);
    EXPECT_LT(win32::clock::elapsed_ms() - start, 121000);
    EXPECT_EQ(std::vector<std::string>{Msg(11440)}, boxes);
    EXPECT_EQ(S(11447), r.Answer());
    EXPECT_FALSE(fs::exists(RequestFile()));

    // Taken but never answered: 300 s.
    boxes.clear();
    master = [this] { fs::remove(RequestFile()); };
    EngineRequest r2(RequestText({"UI", "11"}), 64, nullptr);
    EXPECT_EQ(kRequestFileFailure, app->SendEngineRequest(r2.block(), false));
    EXPECT_EQ(std::vector<std::string>{Msg(11441)}, boxes);
    EXPECT_EQ(S(11448), r2.Answer());

    // An answer that is no regular file is not read.
    boxes.clear();
    master = [this] {
        if (!fs::exists(RequestFile())) return;
        fs::remove(RequestFile());
        fs::create_directory(AnswerFile());
    };
    EngineRequest r3(RequestText({"UI", "11"}), 64, nullptr);
    EXPECT_EQ(kRequestFileFailure, app->SendEngineRequest(r3.block(), false));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(0u, boxes[0].find("Cannot read answer file."));
    fs::remove(AnswerFile());

    boxes.clear();
    frame->ChangeSettings(
        [&](StationSettings& s) { s.m_strRequestDir = (dir / "no" / "such").string(); });
    EngineRequest r4(RequestText({"UI", "11"}), 64, nullptr);
    EXPECT_EQ(kRequestFileFailure, app->SendEngineRequest(r4.block(), false));
    EXPECT_EQ(std::vector<std::string>{"Cannot create request file.\nPlease confirm that the "
                                       "master station drive\nand request directory are fully "
                                       "shared."},
              boxes);
}

}  // namespace
}  // namespace station::testing
